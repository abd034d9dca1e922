// The tray-layout form as setupUi builds it: the widget tree with its layouts, fonts and
// settings, and every text that retranslateUi gives it.
#include "tray_layout/ui_tray_layout_form.h"

#include <QtTest>

using tray_layout::Ui_MainWindow;

namespace {

// How a layout item shows in the tables: a widget or a layout by its object name, a spacer
// by its size hint.
QString item_name(QLayoutItem* item) {
    // The order of the tests matters only in that the spacer comes last: widget() and layout()
    // each return null for an item of another kind, so whatever passes both has no object name to
    // show.
    if (QWidget* w = item->widget()) {
        return w->objectName();
    }
    if (QLayout* l = item->layout()) {
        return l->objectName();
    }
    // A spacer's size hint is the width and height it was built with, so a 40 by 20 spacer reads
    // "spacer 40x20" and a changed size shows up as a changed table entry.
    const QSize s = item->sizeHint();
    return QStringLiteral("spacer %1x%2").arg(s.width()).arg(s.height());
}

// Lists one level only, in index order, which is the order on screen. A nested layout appears by
// its name and is not opened, so checking its content takes another call on that layout.
QStringList items_of(QLayout* layout) {
    QStringList out;
    for (int i = 0; i < layout->count(); ++i) {
        out << item_name(layout->itemAt(i));
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as tests and feeds each X() with the rows of X_data(). init() and
// cleanup() surround every single row, so a test sees a form fresh from setupUi and cannot be
// affected by what an earlier row changed.
class FormTest : public QObject {
    Q_OBJECT

    QMainWindow* window_ = nullptr;
    // Holds the pointers to the widgets that setupUi creates. It is not a QObject child of the
    // window, so cleanup() has to delete it separately.
    Ui_MainWindow* ui_ = nullptr;

    // findChild searches the whole subtree, so a control inside a group box is found by name
    // alone. The central widget itself and the status bar lie outside this search. An unknown name
    // gives null, hence the QVERIFY in the callers before the pointer is used.
    QWidget* widget(const QString& name) const {
        return ui_->centralwidget->findChild<QWidget*>(name);
    }

private slots:
    void init() {
        window_ = new QMainWindow;
        ui_ = new Ui_MainWindow;
        ui_->setupUi(window_);
    }
    // Runs even after a failed check, because a failing QCOMPARE or QVERIFY only returns from the
    // test function. Deleting the window also destroys the widgets parented below it.
    void cleanup() {
        delete window_;
        delete ui_;
    }

    void window_frame() {
        // The window made in init() has no name, so this name comes from setupUi. The named window
        // at the end of this test covers the other case.
        QCOMPARE(window_->objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(window_->size(), QSize(730, 684));
        QCOMPARE(window_->windowTitle(), QStringLiteral("MainWindow"));
        QVERIFY(window_->font().kerning());
        // The form font must not sit on the window: family and weight still equal the
        // application's. It is set further down, on the group boxes and many of their controls, as
        // widgets_data() lists.
        QCOMPARE(window_->font().family(), QApplication::font().family());
        QCOMPARE(window_->font().bold(), QApplication::font().bold());
        QCOMPARE(window_->centralWidget(), ui_->centralwidget);
        QCOMPARE(window_->centralWidget()->layout(), ui_->verticalLayout_5);
        // QMainWindow::statusBar() creates a bar when there is none, so a non-null result would
        // prove nothing. Comparing with the form's own pointer shows that this very bar was
        // installed.
        QCOMPARE(window_->statusBar(), ui_->statusbar);
        QVERIFY(ui_->statusbar->currentMessage().isEmpty());
        // A window with a name of its own keeps it.
        QMainWindow named;
        // The name has to be set before setupUi runs, since the point is that setupUi finds it
        // there and leaves it alone.
        named.setObjectName(QStringLiteral("own"));
        Ui_MainWindow other;
        other.setupUi(&named);
        QCOMPARE(named.objectName(), QStringLiteral("own"));
    }

    // Each row names a layout and its direct items in order. A nested layout is an entry in its
    // parent's row and then gets a row of its own, so the rows together spell out the tree. A
    // group box ends a chain, because it is a widget item; the layout inside it starts a new one,
    // for example verticalLayout_22 for tb_groupBox_13.
    void layouts_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("items");
        auto row = [](const char* layout, QStringList items) {
            QTest::newRow(layout) << QString::fromLatin1(layout) << items;
        };
        // The outer frame: verticalLayout_5 leads through verticalLayout_4 to verticalLayout_3,
        // which stacks two rows of group boxes, with the message board's group in
        // horizontalLayout_3 below them.
        row("verticalLayout_5", {"verticalLayout_4"});
        row("verticalLayout_4", {"verticalLayout_3", "horizontalLayout_3"});
        row("verticalLayout_3", {"horizontalLayout_2", "horizontalLayout_5"});
        // Three columns side by side: two stacked groups, one group alone, and two stacked groups
        // again.
        row("horizontalLayout_2", {"verticalLayout", "tb_groupBox_12", "verticalLayout_2"});
        row("verticalLayout", {"tb_groupBox_13", "tb_groupBox_6"});
        row("verticalLayout_2", {"tb_groupBox_11", "tb_groupBox_14"});
        row("horizontalLayout_5", {"tb_groupBox_15", "tb_groupBox_10", "tb_groupBox_8"});
        row("horizontalLayout_3", {"tb_groupBox_9"});
        // Type and diameter.
        row("verticalLayout_22", {"verticalLayout_24", "verticalLayout_23", "horizontalLayout_22"});
        row("verticalLayout_24", {"horizontalLayout_29"});
        row("horizontalLayout_29", {"tb_label_tubeN1_8", "tb_comboBox_taban_cat"});
        row("verticalLayout_23", {"horizontalLayout_20"});
        row("horizontalLayout_20", {"tb_label_tubeN1_4", "tb_comboBox_yiliushu"});
        row("horizontalLayout_22", {"tb_label_tubeN1_6", "tb_comboBox_shouyepan_cat"});
        row("verticalLayout_10", {"verticalLayout_9"});
        row("verticalLayout_9", {"horizontalLayout_17"});
        row("horizontalLayout_17", {"tb_label_tubeN1", "tb_comboBox_D"});
        // Panels and hole pattern.
        row("verticalLayout_20",
            {"verticalLayout_21", "horizontalLayout_23", "verticalLayout_26", "horizontalLayout_36",
             "horizontalLayout_37", "horizontalLayout_40"});
        row("verticalLayout_21", {"horizontalLayout_19"});
        row("horizontalLayout_19",
            {"tb_label_tubeN1_3", "tb_comboBox_taban_fenkuai", "tb_checkBox_IF_auto_tbfk"});
        row("horizontalLayout_23", {"tb_label_tubeN1_7", "tb_comboBox_hole_layout"});
        row("verticalLayout_26", {"horizontalLayout_34"});
        // The usual pattern for a measured value: label, line edit, then a combo box that holds
        // only the unit (see combo_items_data). The numbering of the unit boxes does not follow
        // the order on screen.
        row("horizontalLayout_34", {"tb_label_tubeN1_11", "tb_lineEdit_hole_d0", "comboBox_5"});
        row("horizontalLayout_36", {"tb_label_tubeN1_13", "tb_lineEdit_hole_dstnce", "comboBox_6"});
        row("horizontalLayout_37", {"tb_label_tubeN1_14", "tb_lineEdit_dysjx_di", "comboBox_7"});
        row("horizontalLayout_40", {"tb_label_tubeN1_15", "tb_lineEdit_dysjx_h", "comboBox_8"});
        // Ineffective and calming zones.
        row("verticalLayout_15", {"verticalLayout_19"});
        row("verticalLayout_19", {"horizontalLayout_18"});
        row("horizontalLayout_18", {"tb_label_tubeN1_2", "tb_lineEdit_Wc", "comboBox_4"});
        row("verticalLayout_16", {"verticalLayout_28", "horizontalLayout_25", "horizontalLayout"});
        row("verticalLayout_28", {"horizontalLayout_24"});
        row("horizontalLayout_24", {"tb_label_tubeN1_16", "tb_lineEdit_yly_frt_Ws", "comboBox_3"});
        row("horizontalLayout_25", {"tb_label_tubeN1_17", "tb_lineEdit_jky_behd_Ws", "comboBox_2"});
        row("horizontalLayout", {"spacer 40x20", "checkBox_IF_auto_ws_same"});
        // Downcomer zone.
        row("verticalLayout_29", {"horizontalLayout_13", "horizontalLayout_38", "verticalLayout_30",
                                  "horizontalLayout_39", "horizontalLayout_4"});
        row("horizontalLayout_13",
            {"tb_label_13", "tb_radioButton_base_lw", "tb_radioButton_base_wd"});
        row("horizontalLayout_38", {"tb_label_tubeN1_19", "tb_lineEdit_lw", "comboBox_10"});
        row("verticalLayout_30", {"horizontalLayout_28"});
        row("horizontalLayout_28", {"tb_label_tubeN1_18", "tb_lineEdit_Wd", "comboBox_11"});
        // The ratio field has no unit box; a 125x20 spacer takes the third place instead.
        row("horizontalLayout_39", {"tb_label_tubeN1_20", "tb_lineEdit_lw_BI_D", "spacer 125x20"});
        row("horizontalLayout_4", {"spacer 20x20", "label_yiliuqu"});
        // Other settings.
        row("verticalLayout_18", {"verticalLayout_25"});
        row("verticalLayout_25",
            {"horizontalLayout_32", "horizontalLayout_27", "horizontalLayout_33",
             "horizontalLayout_35", "horizontalLayout_7"});
        row("horizontalLayout_32", {"tb_label_9", "tb_comboBox_yxckp_ab"});
        row("horizontalLayout_27", {"tb_label_8", "tb_comboBox_sheetsize"});
        row("horizontalLayout_33", {"tb_label_tubeN1_12", "tb_lineEdit_real_holes"});
        row("horizontalLayout_35",
            {"tb_label_tubeN1_21", "tb_lineEdit_real_kong_area", "comboBox_12"});
        row("horizontalLayout_7", {"spacer 20x20", "label_else"});
        // Buttons and board.
        row("verticalLayout_14", {"verticalLayout_13"});
        row("verticalLayout_13", {"horizontalLayout_30", "horizontalLayout_31"});
        row("horizontalLayout_30", {"tb_pushButton_check", "tb_pushButton_draw"});
        row("horizontalLayout_31", {"tb_pushButton_opendrawpic", "tb_pushButton_exit"});
        row("verticalLayout_17", {"tb_plainTextEdit_messageboard"});
    }
    // A layout nested in another is its QObject child, and a group's top layout is a child of the
    // group box, so one recursive findChild from the central widget reaches them all.
    void layouts() {
        QFETCH(QString, layout);
        QFETCH(QStringList, items);
        auto* l = ui_->centralwidget->findChild<QLayout*>(layout);
        QVERIFY(l);
        QCOMPARE(items_of(l), items);
        // The item lists are equal by now, so this loop covers exactly the expected items. It
        // guards against a stretch factor or an alignment slipping in, which would move widgets
        // without changing the item list.
        for (int i = 0; i < l->count(); ++i) {
            // Stretch factors exist only on box layouts, so another kind of layout skips this
            // check, while the alignment below is asked of every item.
            if (auto* box = qobject_cast<QBoxLayout*>(l)) {
                QCOMPARE(box->stretch(i), 0);
            }
            // An empty Qt::Alignment means that the item fills its cell, which is the default.
            QCOMPARE(l->itemAt(i)->alignment(), Qt::Alignment());
        }
    }

    // The parent column is the parent widget, not the layout. Layouts never become parents of
    // widgets, so a control several layouts deep still has its group box as parent, and that is
    // also where it inherits its font from.
    void widgets_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("parent");
        // "form": the form font set on the widget; "link": the same underlined; "": none of
        // its own, the group's form font inherited.
        QTest::addColumn<QString>("font");
        auto row = [](const char* name, const char* cls, const char* parent, const char* font) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls)
                                << QString::fromLatin1(parent) << QString::fromLatin1(font);
        };
        // The nine group boxes differ only in name here, so they share one row pattern. They are
        // children of the central widget even though they sit in nested layouts.
        for (const char* g : {"tb_groupBox_13", "tb_groupBox_6", "tb_groupBox_12", "tb_groupBox_11",
                              "tb_groupBox_14", "tb_groupBox_15", "tb_groupBox_10", "tb_groupBox_8",
                              "tb_groupBox_9"}) {
            row(g, "QGroupBox", "centralwidget", "form");
        }
        row("tb_label_tubeN1_8", "QLabel", "tb_groupBox_13", "form");
        row("tb_comboBox_taban_cat", "QComboBox", "tb_groupBox_13", "form");
        row("tb_label_tubeN1_4", "QLabel", "tb_groupBox_13", "form");
        row("tb_comboBox_yiliushu", "QComboBox", "tb_groupBox_13", "form");
        row("tb_label_tubeN1_6", "QLabel", "tb_groupBox_13", "form");
        row("tb_comboBox_shouyepan_cat", "QComboBox", "tb_groupBox_13", "form");
        row("tb_label_tubeN1", "QLabel", "tb_groupBox_6", "form");
        row("tb_comboBox_D", "QComboBox", "tb_groupBox_6", "form");
        row("tb_label_tubeN1_3", "QLabel", "tb_groupBox_12", "form");
        row("tb_comboBox_taban_fenkuai", "QComboBox", "tb_groupBox_12", "form");
        row("tb_checkBox_IF_auto_tbfk", "QCheckBox", "tb_groupBox_12", "form");
        row("tb_label_tubeN1_7", "QLabel", "tb_groupBox_12", "form");
        row("tb_comboBox_hole_layout", "QComboBox", "tb_groupBox_12", "form");
        row("tb_label_tubeN1_11", "QLabel", "tb_groupBox_12", "form");
        // The single-line fields and the unit boxes are the ones without a font of their own. A
        // new control of either kind that calls setFont would need "form" here instead of an empty
        // text.
        row("tb_lineEdit_hole_d0", "QLineEdit", "tb_groupBox_12", "");
        row("comboBox_5", "QComboBox", "tb_groupBox_12", "");
        row("tb_label_tubeN1_13", "QLabel", "tb_groupBox_12", "form");
        row("tb_lineEdit_hole_dstnce", "QLineEdit", "tb_groupBox_12", "");
        row("comboBox_6", "QComboBox", "tb_groupBox_12", "");
        row("tb_label_tubeN1_14", "QLabel", "tb_groupBox_12", "form");
        row("tb_lineEdit_dysjx_di", "QLineEdit", "tb_groupBox_12", "");
        row("comboBox_7", "QComboBox", "tb_groupBox_12", "");
        row("tb_label_tubeN1_15", "QLabel", "tb_groupBox_12", "form");
        row("tb_lineEdit_dysjx_h", "QLineEdit", "tb_groupBox_12", "");
        row("comboBox_8", "QComboBox", "tb_groupBox_12", "");
        row("tb_label_tubeN1_2", "QLabel", "tb_groupBox_11", "form");
        row("tb_lineEdit_Wc", "QLineEdit", "tb_groupBox_11", "");
        row("comboBox_4", "QComboBox", "tb_groupBox_11", "");
        row("tb_label_tubeN1_16", "QLabel", "tb_groupBox_14", "form");
        row("tb_lineEdit_yly_frt_Ws", "QLineEdit", "tb_groupBox_14", "");
        row("comboBox_3", "QComboBox", "tb_groupBox_14", "");
        row("tb_label_tubeN1_17", "QLabel", "tb_groupBox_14", "form");
        row("tb_lineEdit_jky_behd_Ws", "QLineEdit", "tb_groupBox_14", "");
        row("comboBox_2", "QComboBox", "tb_groupBox_14", "");
        row("checkBox_IF_auto_ws_same", "QCheckBox", "tb_groupBox_14", "form");
        row("tb_label_13", "QLabel", "tb_groupBox_15", "form");
        row("tb_radioButton_base_lw", "QRadioButton", "tb_groupBox_15", "form");
        row("tb_radioButton_base_wd", "QRadioButton", "tb_groupBox_15", "form");
        row("tb_label_tubeN1_19", "QLabel", "tb_groupBox_15", "form");
        row("tb_lineEdit_lw", "QLineEdit", "tb_groupBox_15", "");
        row("comboBox_10", "QComboBox", "tb_groupBox_15", "");
        row("tb_label_tubeN1_18", "QLabel", "tb_groupBox_15", "form");
        row("tb_lineEdit_Wd", "QLineEdit", "tb_groupBox_15", "");
        row("comboBox_11", "QComboBox", "tb_groupBox_15", "");
        row("tb_label_tubeN1_20", "QLabel", "tb_groupBox_15", "form");
        row("tb_lineEdit_lw_BI_D", "QLineEdit", "tb_groupBox_15", "");
        row("label_yiliuqu", "QLabel", "tb_groupBox_15", "link");
        row("tb_label_9", "QLabel", "tb_groupBox_10", "form");
        row("tb_comboBox_yxckp_ab", "QComboBox", "tb_groupBox_10", "form");
        row("tb_label_8", "QLabel", "tb_groupBox_10", "form");
        row("tb_comboBox_sheetsize", "QComboBox", "tb_groupBox_10", "form");
        row("tb_label_tubeN1_12", "QLabel", "tb_groupBox_10", "form");
        row("tb_lineEdit_real_holes", "QLineEdit", "tb_groupBox_10", "");
        row("tb_label_tubeN1_21", "QLabel", "tb_groupBox_10", "form");
        row("tb_lineEdit_real_kong_area", "QLineEdit", "tb_groupBox_10", "");
        row("comboBox_12", "QComboBox", "tb_groupBox_10", "");
        row("label_else", "QLabel", "tb_groupBox_10", "link");
        row("tb_pushButton_check", "QPushButton", "tb_groupBox_8", "form");
        row("tb_pushButton_draw", "QPushButton", "tb_groupBox_8", "form");
        row("tb_pushButton_opendrawpic", "QPushButton", "tb_groupBox_8", "form");
        row("tb_pushButton_exit", "QPushButton", "tb_groupBox_8", "form");
        row("tb_plainTextEdit_messageboard", "QPlainTextEdit", "tb_groupBox_9", "form");
    }
    // Looks the widget up, then applies the checks common to all rows, and after that only those
    // that fit its class, chosen by qobject_cast. One row can therefore pass several blocks or
    // none of them.
    void widgets() {
        QFETCH(QString, name);
        QFETCH(QString, cls);
        QFETCH(QString, parent);
        QFETCH(QString, font);
        QWidget* w = widget(name);
        QVERIFY(w);
        // className() gives the exact class, so a subclass put in the place of a standard widget
        // would fail although the casts further down would accept it.
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), cls);
        QCOMPARE(w->parentWidget()->objectName(), parent);
        // The bare form leaves all the listed widgets enabled. Locks such as the one on
        // tb_lineEdit_Wd appear only on tbMainWindow, which test_rules.cpp covers.
        QVERIFY(w->isEnabled());
        // WA_SetFont tells a font set on the widget itself from an inherited one. The font values
        // below are the same in both cases, so without this line a missing or needless setFont
        // would go unnoticed.
        QCOMPARE(w->testAttribute(Qt::WA_SetFont), !font.isEmpty());
        const QFont f = w->font();
        // QFont::family() returns the requested name, not the font that the system finds for it,
        // so the check also holds on a machine without this font installed.
        QCOMPARE(f.family(), QStringLiteral("Source Han Sans SC"));
        QCOMPARE(f.pointSize(), 9);
        QVERIFY(f.bold());
        QVERIFY(f.kerning());
        QCOMPARE(f.underline(), font == QLatin1String("link"));
        if (font == QLatin1String("link")) {
            // The static_cast relies on the class check above: the rows marked "link" say QLabel,
            // and a mismatch has already ended the test.
            auto* label = static_cast<QLabel*>(w);
            QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(label->textFormat(), Qt::RichText);
            QVERIFY(label->openExternalLinks());
        } else if (qobject_cast<QLabel*>(w)) {
            // A plain label must carry no cursor of its own, so that the pointing hand stays a
            // sign of the help labels.
            QVERIFY(!w->testAttribute(Qt::WA_SetCursor));
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QVERIFY(!combo->isEditable());
            // Qt selects the first item by itself when a combo box gets its first entry and
            // reports -1 for an empty one, so index 0 also proves that there are items.
            QCOMPARE(combo->currentIndex(), 0);
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            QVERIFY(edit->text().isEmpty());
            QVERIFY(edit->placeholderText().isEmpty());
            // These three fields show results and take no typing; the other line edits must stay
            // editable. A new result field has to be added to this list, or the comparison below
            // fails for it.
            const bool result_field = name == QLatin1String("tb_lineEdit_lw_BI_D") ||
                                      name == QLatin1String("tb_lineEdit_real_holes") ||
                                      name == QLatin1String("tb_lineEdit_real_kong_area");
            QCOMPARE(edit->isReadOnly(), result_field);
        }
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            QCOMPARE(button->maximumSize(), QSize(16777215, 2777215));
            // Qt turns autoDefault on by itself for buttons inside a QDialog. Here the form is in
            // a main window, so both flags stay off and Enter triggers no button through them.
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }
        // Only the check button has a tooltip.
        QCOMPARE(w->toolTip().isEmpty(), name != QLatin1String("tb_pushButton_check"));
    }

    // Covers start states that differ from widget to widget and therefore do not fit the widgets()
    // table, and the settings of the message board.
    void states_and_board() {
        QVERIFY(!ui_->tb_checkBox_IF_auto_tbfk->isChecked());
        QVERIFY(ui_->checkBox_IF_auto_ws_same->isChecked());
        // Both radio buttons have the same parent and are thus mutually exclusive, so exactly one
        // of them carries the start mode, which is weir length.
        QVERIFY(ui_->tb_radioButton_base_lw->isChecked());
        QVERIFY(!ui_->tb_radioButton_base_wd->isChecked());
        QPlainTextEdit* board = ui_->tb_plainTextEdit_messageboard;
        QVERIFY(board->isReadOnly());
        QCOMPARE(board->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // The placeholder is drawn only while the board has no text, so the empty start text is
        // what makes the hint below visible.
        QVERIFY(board->toPlainText().isEmpty());
        QCOMPARE(board->placeholderText(), QStringLiteral("运行中的问题将在此显示"));
        // The adjacent literals join into one string, so where they are split is of no account,
        // but each character of the markup counts, including the blank after style=".
        QCOMPARE(ui_->tb_pushButton_check->toolTip(),
                 QStringLiteral("<html><head/><body><p><span style=\" font-family:'Source Han Sans "
                                "SC','sans-serif'; font-size:8pt;\">仅验证数值逻辑</span></p></"
                                "body></html>"));
    }

    void texts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // The names are plain ASCII and go through fromLatin1. The texts arrive as QString, whose
        // conversion from a literal reads UTF-8; fromLatin1 would break each Chinese character
        // into several wrong ones.
        auto row = [](const char* name, const QString& text) {
            QTest::newRow(name) << QString::fromLatin1(name) << text;
        };
        // The trailing blanks belong to the label texts and are compared exactly. Writing them as
        // a count keeps them readable: blanks(26) after "孔径d0：" means 26 spaces at the end of that
        // label.
        auto blanks = [](int n) { return QString(n, QLatin1Char(' ')); };
        row("tb_groupBox_13", "类型");
        row("tb_groupBox_6", "塔径,mm");
        row("tb_groupBox_12", "塔板分布及孔排列");
        row("tb_groupBox_11", "无效区");
        row("tb_groupBox_14", "安定区宽度");
        row("tb_groupBox_15", "溢流区(几何关系约束)");
        row("tb_groupBox_10", "其他");
        row("tb_groupBox_8", "绘图");
        row("tb_groupBox_9", "消息面板");
        row("tb_label_tubeN1_8", "塔板：");
        row("tb_label_tubeN1_4", "溢流数：");
        row("tb_label_tubeN1_6", "受液盘：");
        row("tb_label_tubeN1", "直径D：");
        row("tb_label_tubeN1_3", "塔板分块数：");
        row("tb_label_tubeN1_7", "孔排列方式：");
        row("tb_label_tubeN1_11", "孔径d0：" + blanks(26));
        row("tb_label_tubeN1_13", "孔中心距t：" + blanks(21));
        row("tb_label_tubeN1_14", "单个三角形底边长t'：" + blanks(2));
        row("tb_label_tubeN1_15", "单个三角形高h'：" + blanks(10));
        row("tb_label_tubeN1_2", "无效区宽度Wc：" + blanks(4));
        row("tb_label_tubeN1_16", "溢流堰前Ws(左)：" + blanks(1));
        row("tb_label_tubeN1_17", "进口堰后Ws'(右)：");
        row("tb_label_13", "指定：");
        row("tb_label_tubeN1_19", "堰长lw：" + blanks(16));
        row("tb_label_tubeN1_18", "降液宽度Wd：" + blanks(5));
        row("tb_label_tubeN1_20", "实际lw/D：" + blanks(11));
        row("tb_label_9", "圆心处孔排列方式：");
        row("tb_label_8", "绘图图幅：");
        row("tb_label_tubeN1_12", "实际绘制孔数：" + blanks(18));
        row("tb_label_tubeN1_21", "实际开孔面积：" + blanks(4));
        // QLabel::text() hands back the markup as it was set, not the visible words, so the
        // expected value is the full HTML. The underline is not in it; it comes from the label's
        // font, the "link" case in widgets_data().
        const QString help = QStringLiteral("<html><head/><body><p><span style=\" "
                                            "color:#003e92;\">如何设置？</span></p></body></html>");
        row("label_yiliuqu", help);
        row("label_else", help);
        row("tb_checkBox_IF_auto_tbfk", "自动");
        row("checkBox_IF_auto_ws_same", "前后宽度一致");
        row("tb_radioButton_base_lw", "堰长");
        row("tb_radioButton_base_wd", "堰宽");
        row("tb_pushButton_check", "检查数据");
        row("tb_pushButton_draw", "绘制cad");
        row("tb_pushButton_opendrawpic", "查看结果");
        row("tb_pushButton_exit", "退出");
    }
    void texts() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QWidget* w = widget(name);
        QVERIFY(w);
        // A group box keeps its caption in "title", while labels, check boxes, radio buttons and
        // push buttons all use "text". A property that a class lacks reads as an empty string,
        // which matches no row, so a wrong choice here cannot pass silently.
        const char* property = qobject_cast<QGroupBox*>(w) ? "title" : "text";
        QCOMPARE(w->property(property).toString(), text);
    }

    void combo_items_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");
        auto row = [](const char* name, QStringList items) {
            QTest::newRow(name) << QString::fromLatin1(name) << items;
        };
        QStringList diameters;
        // The 38 steps of 100 run from 300 (i = 0) to 300 + 100 * 37 = 4000.
        for (int i = 0; i < 38; ++i) {
            diameters << QString::number(300 + 100 * i);
        }
        // These texts also serve as keys: test_rules.cpp selects entries by text, and
        // setCurrentText on a combo box that is not editable does nothing when no entry matches. A
        // changed wording has to be changed there too.
        row("tb_comboBox_taban_cat", {"筛板", "浮阀F1"});
        row("tb_comboBox_yiliushu", {"单"});
        row("tb_comboBox_shouyepan_cat", {"凹形"});
        row("tb_comboBox_D", diameters);
        // The plain numbers 3, 4 and 5 are the values that auto_panel_count returns, so each
        // automatic result has an entry to select.
        row("tb_comboBox_taban_fenkuai", {"整块式", "3", "4", "5"});
        row("tb_comboBox_hole_layout", {"正三角顺排", "正三角叉排", "等腰三角叉排"});
        row("tb_comboBox_yxckp_ab", {"A", "B"});
        row("tb_comboBox_sheetsize", {"A1", "A2", "A3", "A4"});
        for (const char* unit :
             {"comboBox_2", "comboBox_3", "comboBox_4", "comboBox_5", "comboBox_6", "comboBox_7",
              "comboBox_8", "comboBox_10", "comboBox_11"}) {
            row(unit, {"mm"});
        }
        row("comboBox_12", {"m²"});
    }
    // Reads the entries back by index, so their order is checked as well as their wording.
    void combo_items() {
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        auto* box = ui_->centralwidget->findChild<QComboBox*>(name);
        QVERIFY(box);
        QStringList have;
        for (int i = 0; i < box->count(); ++i) {
            have << box->itemText(i);
        }
        QCOMPARE(have, items);
        // items.first() needs a non-empty list, which each row provides. For tb_comboBox_D this
        // means that the bare form starts at 300.
        QCOMPARE(box->currentText(), items.first());
    }
};

// QTEST_MAIN supplies main() and the application object that widgets need. The moc output is
// included after it because the Q_OBJECT class is defined in this .cpp file and must be complete
// at that point.
QTEST_MAIN(FormTest)
#include "test_form.moc"
