// The condition-diagram form as uic builds it: widget kinds, ranges, initial states, layout
// places, item lists and every text.
#include "condition_diagram/ui_condition_diagram_form.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QtTest>

using condition_diagram::Ui_MainWindow;

namespace {
// The text goes into the markup unescaped, so a character such as < or & in a tooltip would have
// to be written as an entity. The result is compared with the form's tooltip character by
// character, so the font list, the size and the spacing of this wrapper must stay exactly as the
// form has them.
QString rich(const QString& inner) {
    return QStringLiteral("<html><head/><body><p><span style=\" font-family:'Source Han Sans "
                          "SC','sans-serif'; font-size:8pt;\">") +
           inner + QStringLiteral("</span></p></body></html>");
}

// A layout's items by object name, in order.
QStringList items_of(QLayout* layout) {
    // Only one level is listed: a nested layout appears by its own name and is not entered, so
    // each layout needs its own row in group_layouts_data. An item that is neither widget nor
    // layout becomes the word "spacer", which makes a stray spacer show up as a difference in the
    // list.
    QStringList out;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget()) {
            out << w->objectName();
        } else if (QLayout* l = item->layout()) {
            out << l->objectName();
        } else {
            out << QStringLiteral("spacer");
        }
    }
    return out;
}

// Both ends are included when the step divides the distance: 400 to 2000 by 50 gives 1600 / 50 + 1
// = 33 entries. The step must be positive, or the loop does not end.
QStringList range_items(int from, int to, int step) {
    QStringList out;
    for (int v = from; v <= to; v += step) {
        out << QString::number(v);
    }
    return out;
}
} // namespace

// Each test looks at a newly built form that has had no input, so the values it compares are the
// ones setupUi leaves behind. The slots ending in _data fill the table for the slot of the same
// name, which then runs once per row.
class FormTest : public QObject {
    Q_OBJECT

    QMainWindow* window_ = nullptr;
    // Holds pointers to the widgets but does not own them; they belong to window_ through Qt's
    // parent chain.
    Ui_MainWindow* ui_ = nullptr;

    // Searches all levels below the window by object name and gives null for an unknown name, so
    // callers verify the result before using it.
    QWidget* w(const QString& name) const { return window_->findChild<QWidget*>(name); }

private slots:
    // Qt Test runs this before every test function and again before every data row, so nothing a
    // row does to the form can reach the next one.
    void init() {
        window_ = new QMainWindow;
        ui_ = new Ui_MainWindow;
        ui_->setupUi(window_);
    }
    void cleanup() {
        // Deleting the window also deletes its child widgets, layouts and the button group. The
        // structure of pointers is a separate allocation and needs its own delete. Both members
        // dangle until the next init sets them again.
        delete window_;
        delete ui_;
    }

    void window_frame() {
        QCOMPARE(window_->objectName(), QStringLiteral("MainWindow"));
        // The window is never shown in these tests, so this is the size the form asks for, before
        // a window manager could change it.
        QCOMPARE(window_->size(), QSize(776, 720));
        QCOMPARE(window_->windowTitle(), QStringLiteral("MainWindow"));
        QCOMPARE(window_->centralWidget(), ui_->centralwidget);
        QCOMPARE(window_->statusBar(), ui_->statusbar);
        QVERIFY(window_->font().kerning());
        // A button group is not a widget and takes no place in a layout, so its parent here is the
        // window and not the box around the two radio buttons.
        QCOMPARE(ui_->buttonGroup_2->parent(), window_);
        QCOMPARE(ui_->buttonGroup_2->buttons(),
                 (QList<QAbstractButton*>{ui_->radioButton_RK, ui_->radioButton_SK}));
        // Exclusive means that checking one of the two buttons clears the other, which fits the
        // start states in widgets_data: radioButton_RK on, radioButton_SK off.
        QVERIFY(ui_->buttonGroup_2->exclusive());
        // The three rows of the column, and the groups of each row, in order.
        QCOMPARE(ui_->verticalLayout_19->count(), 3);
        // Asking an item for its layout when it holds a widget gives null, and the reverse too, so
        // each of these lines checks the kind of the item as well as its place. The count check
        // before them ends the test early if a row is missing, before itemAt could return null
        // here.
        QCOMPARE(ui_->verticalLayout_19->itemAt(0)->layout(), ui_->horizontalLayout_32);
        QCOMPARE(ui_->verticalLayout_19->itemAt(1)->layout(), ui_->horizontalLayout_22);
        QCOMPARE(ui_->verticalLayout_19->itemAt(2)->widget(), ui_->groupBox_9);
        QCOMPARE(ui_->horizontalLayout_32->itemAt(0)->widget(), ui_->groupBox);
        // The middle of the first row is a nested column with groupBox_2 above groupBox_5, while
        // its neighbours on both sides are single group boxes.
        QCOMPARE(ui_->horizontalLayout_32->itemAt(1)->layout(), ui_->verticalLayout_15);
        QCOMPARE(ui_->horizontalLayout_32->itemAt(2)->widget(), ui_->groupBox_3);
        QCOMPARE(ui_->verticalLayout_15->itemAt(0)->widget(), ui_->groupBox_2);
        QCOMPARE(ui_->verticalLayout_15->itemAt(1)->widget(), ui_->groupBox_5);
        QCOMPARE(ui_->horizontalLayout_22->itemAt(0)->widget(), ui_->groupBox_6);
        QCOMPARE(ui_->horizontalLayout_22->itemAt(1)->widget(), ui_->groupBox_7);
        QCOMPARE(ui_->horizontalLayout_22->itemAt(2)->widget(), ui_->groupBox_8);
        QCOMPARE(ui_->groupBox_4->parent(), ui_->groupBox_3);
        QVERIFY(ui_->groupBox_4->isFlat());
        QVERIFY(!ui_->groupBox_4->acceptDrops());
        // 16777215 is Qt's QWIDGETSIZE_MAX, meaning no limit: the help button is held to a width
        // of 30 and its height is left free.
        QCOMPARE(ui_->pushButton_how_set_kfbb->maximumSize(), QSize(30, 16777215));
        QCOMPARE(ui_->plainTextEdit_messageboard->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(ui_->plainTextEdit_messageboard->isReadOnly());
        QVERIFY(ui_->plainTextEdit_messageboard->toPlainText().isEmpty());
    }

    void fonts() {
        QFont form;
        form.setFamilies({QStringLiteral("Source Han Sans SC")});
        form.setPointSize(9);
        form.setBold(true);
        form.setKerning(true);
        const auto all = ui_->centralwidget->findChildren<QWidget*>();
        // Guards the loop below against passing on an empty or nearly empty list, as it would if
        // the widgets were no longer children of the central widget.
        QVERIFY(all.size() > 100);
        for (QWidget* x : all) {
            // Skip Qt's own inner widgets (viewports, scroll bars, spin-box editors).
            if (x == ui_->pushButton_how_set_kfbb || x->objectName().isEmpty() ||
                x->objectName().startsWith(QLatin1String("qt_"))) {
                // The help button is left out because it is expected to have no font of its own;
                // that is checked after the loop.
                continue;
            }
            // A child without a font of its own reports the one it inherits, so comparing font()
            // alone could not tell the two apart. This attribute is set when the widget was given
            // a font directly.
            QVERIFY2(x->testAttribute(Qt::WA_SetFont), qPrintable(x->objectName()));
            // These are the families asked for, not the font Qt finds on the machine, so the test
            // does not depend on Source Han Sans SC being installed.
            QCOMPARE(x->font().families(), form.families());
            QCOMPARE(x->font().pointSize(), 9);
            QVERIFY(x->font().bold());
        }
        // The counterpart of the loop: these two must not carry a font. The central widget has to
        // be tested separately because findChildren does not return the object it is called on.
        QVERIFY(!ui_->pushButton_how_set_kfbb->testAttribute(Qt::WA_SetFont));
        QVERIFY(!ui_->centralwidget->testAttribute(Qt::WA_SetFont));
    }

    void widgets_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("parent");
        // A variant, so that rows for widgets other than spin boxes can leave it invalid;
        // widgets() reads it for spin boxes only.
        QTest::addColumn<QVariant>("maximum");
        QTest::addColumn<QVariant>("value"); // spin value, check state or current text
        QTest::addColumn<QStringList>("items");
        // The object name is also the row's tag, so a failure names the widget. Names, kinds and
        // parents are read as Latin-1 and must be plain ASCII; values and items arrive as QString
        // and may hold other characters, such as the degree sign in comboBox_DZ_useT.
        auto row = [](const char* n, const char* k, const char* p, QVariant max, QVariant value,
                      QStringList items = {}) {
            QTest::newRow(n) << QString::fromLatin1(n) << QString::fromLatin1(k)
                             << QString::fromLatin1(p) << max << value << items;
        };
        const QStringList dn = QStringLiteral("10 15 20 25 32 40 50 65 80 100 125 150 200 250 "
                                              "300 350 400 450 500 600 700 800 900 1000 1200 "
                                              "1400 1600 1800 2000")
                                   .split(QLatin1Char(' '));
        // The step changes after 1600: nine entries from 800 to 1600 by 100, then seventeen from
        // 1800 to 5000 by 200, 26 in all. 1700 is therefore not offered.
        QStringList reaches = range_items(800, 1600, 100) + range_items(1800, 5000, 200);
        row("comboBox_D", "QComboBox", "groupBox", {}, QStringLiteral("400"),
            range_items(400, 5000, 100));
        // An empty value means the field starts without text. Any example shown in it is a
        // placeholder, which texts_data covers.
        row("lineEdit_HT", "QLineEdit", "groupBox", {}, QString());
        row("spinBox_NP", "QSpinBox", "groupBox", 200, 20);
        row("lineEdit_HD", "QLineEdit", "groupBox", {}, QString());
        row("lineEdit_HB", "QLineEdit", "groupBox", {}, QString());
        row("lineEdit_H2", "QLineEdit", "groupBox", {}, QString());
        row("spinBox_NF", "QSpinBox", "groupBox_2", 200, 10);
        row("comboBox_HF", "QComboBox", "groupBox_2", {}, QStringLiteral("400"),
            range_items(400, 2000, 50));
        row("checkBox_sta_FT", "QCheckBox", "groupBox_5", {}, true);
        row("lineEdit_H1", "QLineEdit", "groupBox_5", {}, QString());
        row("lineEdit_h1", "QLineEdit", "groupBox_5", {}, QString());
        row("radioButton_RK", "QRadioButton", "groupBox_4", {}, true);
        row("radioButton_SK", "QRadioButton", "groupBox_4", {}, false);
        // Written out because the steps are uneven: 250 is followed by 450, which range_items
        // could not produce.
        row("comboBox_DR", "QComboBox", "groupBox_3", {}, QStringLiteral("100"),
            {"100", "150", "200", "250", "450", "500", "600"});
        row("checkBox_RKSK_NUMFBU", "QCheckBox", "groupBox_3", {}, false);
        row("spinBox_NR", "QSpinBox", "groupBox_3", 200, 3);
        // The empty value is an invalid variant, so widgets() checks only the class, the parent
        // and that the button is enabled.
        row("pushButton_how_set_kfbb", "QPushButton", "groupBox_3", {}, {});
        row("lineEdit_RK_FBU", "QLineEdit", "groupBox_3", {}, QString());
        row("comboBox_HR", "QComboBox", "groupBox_3", {}, QStringLiteral("300"),
            range_items(300, 2000, 50));
        // Three rows for each nozzle, fifteen in all: the diameter list, which starts at 10, and
        // two empty fields. For k = 3 the names are comboBox_tubeN3_DN, lineEdit_tubeN3_DO and
        // lineEdit_tubeN3_Th.
        for (int k = 1; k <= 5; ++k) {
            const QByteArray c = QStringLiteral("comboBox_tubeN%1_DN").arg(k).toLatin1();
            const QByteArray o = QStringLiteral("lineEdit_tubeN%1_DO").arg(k).toLatin1();
            const QByteArray t = QStringLiteral("lineEdit_tubeN%1_Th").arg(k).toLatin1();
            QTest::newRow(c) << QString::fromLatin1(c) << "QComboBox"
                             << "groupBox_6" << QVariant() << QVariant(QStringLiteral("10")) << dn;
            QTest::newRow(o) << QString::fromLatin1(o) << "QLineEdit"
                             << "groupBox_6" << QVariant() << QVariant(QString()) << QStringList();
            QTest::newRow(t) << QString::fromLatin1(t) << "QLineEdit"
                             << "groupBox_6" << QVariant() << QVariant(QString()) << QStringList();
        }
        row("checkBox_IF_noDZ", "QCheckBox", "groupBox_7", {}, false);
        row("checkBox_IF_autoDZ", "QCheckBox", "groupBox_7", {}, true);
        row("comboBox_DZ_useT", "QComboBox", "groupBox_7", {}, QStringLiteral(">-20℃"),
            {QStringLiteral(">-20℃")});
        row("comboBox_DZ_W", "QComboBox", "groupBox_7", {}, QStringLiteral("500"), {"500", "1000"});
        row("comboBox_DZ_S", "QComboBox", "groupBox_7", {}, QStringLiteral("800"), reaches);
        row("lineEdit_H", "QLineEdit", "groupBox_8", {}, QString());
        row("comboBox_sheetsize", "QComboBox", "groupBox_8", {}, QStringLiteral("A1"),
            {"A1", "A2", "A3"});
        row("pushButton_check", "QPushButton", "groupBox_8", {}, {});
        row("pushButton_draw", "QPushButton", "groupBox_8", {}, {});
        row("pushButton_opendrawpic", "QPushButton", "groupBox_8", {}, {});
        row("pushButton_exit", "QPushButton", "groupBox_8", {}, {});
        row("plainTextEdit_messageboard", "QPlainTextEdit", "groupBox_9", {}, {});
    }

    void widgets() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, parent);
        QFETCH(QVariant, maximum);
        QFETCH(QVariant, value);
        QFETCH(QStringList, items);
        QWidget* x = w(name);
        QVERIFY(x);
        // Compares the exact class name, so a subclass fails here although the casts below would
        // accept it.
        QCOMPARE(QString::fromLatin1(x->metaObject()->className()), kind);
        // The direct parent is compared. Layouts are not widgets and never count as a parent here,
        // however deeply they nest.
        QCOMPARE(x->parentWidget()->objectName(), parent);
        QVERIFY(x->isEnabled());
        // The branches choose the checks by kind. A widget that matches none of them, such as the
        // message panel, has passed once the common checks above are done.
        if (auto* s = qobject_cast<QSpinBox*>(x)) {
            QCOMPARE(s->minimum(), 0);
            QCOMPARE(s->maximum(), maximum.toInt());
            QCOMPARE(s->singleStep(), 1);
            QCOMPARE(s->value(), value.toInt());
        } else if (auto* c = qobject_cast<QComboBox*>(x)) {
            QVERIFY(!c->isEditable());
            QStringList got;
            for (int i = 0; i < c->count(); ++i) {
                got << c->itemText(i);
            }
            QCOMPARE(got, items);
            // The start choice is the first entry in every list, so the expected value must equal
            // items[0]: comboBox_D starts at 400, the first of 400 to 5000.
            QCOMPARE(c->currentIndex(), 0);
            QCOMPARE(c->currentText(), value.toString());
        } else if (auto* b = qobject_cast<QAbstractButton*>(x); b && value.isValid()) {
            // Only the check boxes and radio buttons get here. The push buttons have an invalid
            // value, fail the condition and then match no later branch.
            QCOMPARE(b->isChecked(), value.toBool());
        } else if (auto* e = qobject_cast<QLineEdit*>(x)) {
            QCOMPARE(e->text(), value.toString());
            // Expects lineEdit_H to be the one read-only field; its tooltip says the total height
            // is worked out from the other inputs.
            QCOMPARE(e->isReadOnly(), name == QLatin1String("lineEdit_H"));
            // The comparison is case-sensitive: lineEdit_H1 is expected without a frame, while
            // lineEdit_h1 beside it has one.
            QCOMPARE(e->hasFrame(), name != QLatin1String("lineEdit_H1"));
        }
    }

    void texts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");    // title, caption or placeholder
        QTest::addColumn<QString>("tooltip"); // full tooltip
        // A row without a tip still tests something: it requires the widget to have no tooltip,
        // since a null QString equals an empty one.
        auto row = [](const char* n, const QString& text, const QString& tip = QString()) {
            QTest::newRow(n) << QString::fromLatin1(n) << text << tip;
        };
        // Texts are compared exactly, including the width of the punctuation. This title has ASCII
        // brackets while the one of groupBox_7 has full-width ones, so evening them out here would
        // break the match.
        row("groupBox", QStringLiteral("主要尺寸(长度单位均为mm)"));
        row("label_D", QStringLiteral("塔直径D："));
        row("label_HT", QStringLiteral("塔板间距HT："));
        row("lineEdit_HT", QStringLiteral("例如：450"),
            rich(QStringLiteral("塔板间距，目前仅支持精馏段与提馏段一致")));
        row("label_NP", QStringLiteral("实际塔板数NP："));
        // Spin boxes and combo boxes have no caption that texts() reads, so their text stays empty
        // and the row checks the tooltip only.
        row("spinBox_NP", QString(), rich(QStringLiteral("实际塔板数，不包括冷凝器、再沸器")));
        row("label_HD", QStringLiteral("塔顶空间高HD："));
        row("lineEdit_HD", QString(), rich(QStringLiteral("第一块板到上封头下切线的距离")));
        row("label_HB", QStringLiteral("塔底空间高HB："));
        row("lineEdit_HB", QString(), rich(QStringLiteral("最后一块板到下封头上切线距离")));
        row("label_H2", QStringLiteral("裙座高H2："));
        row("lineEdit_H2", QStringLiteral("例如：3000"), rich(QStringLiteral("裙式支座的高度")));
        row("groupBox_2", QStringLiteral("进料板(仅支持1个进料口)"));
        row("label_NF", QStringLiteral("实际进料板NF："));
        row("spinBox_NF", QString(), rich(QStringLiteral("进料板的位置，目前仅支持一个进料口")));
        row("label_HF", QStringLiteral("进料处板间距HF："));
        row("comboBox_HF", QString(), rich(QStringLiteral("进料口的塔板间距，通常大于HT/HR")));
        row("groupBox_5", QStringLiteral("封头"));
        row("checkBox_sta_FT", QStringLiteral("标准椭圆封头"));
        row("label_H1", QStringLiteral("封头总深度H1："));
        row("lineEdit_H1", QStringLiteral("125"));
        row("label_h1", QStringLiteral("封头直边高度h1："));
        row("lineEdit_h1", QStringLiteral("25"));
        row("groupBox_3", QStringLiteral("人孔或手孔(不包括塔顶、塔底、裙座)"));
        row("groupBox_4", QString());
        row("label_13", QStringLiteral("人孔/手孔："));
        row("radioButton_RK", QStringLiteral("人孔"));
        row("radioButton_SK", QStringLiteral("手孔"));
        row("label_DR", QStringLiteral("人孔/手孔直径DR："));
        row("checkBox_RKSK_NUMFBU", QStringLiteral("自动计算孔数并分配孔的位置"));
        row("label_NR", QStringLiteral("人孔/手孔数NR："));
        row("spinBox_NR", QString(),
            rich(QStringLiteral("塔板区域(除了塔顶、塔底、裙座必有的三个孔)人孔或手孔的数量。"
                                "此外进料板必有一个人孔/手孔")));
        row("pushButton_how_set_kfbb", QStringLiteral("？"));
        row("label_RK_FBU", QStringLiteral("孔分布板:"));
        row("lineEdit_RK_FBU", QStringLiteral("如：3,10,17(与NR一致)"),
            rich(QStringLiteral("塔板区域(除了塔顶、塔底、裙座必有的三个孔)人孔或手孔的分布位"
                                "置，输入3,10,17即代表第3、10、17块板上有人孔或手孔。此外，进料"
                                "板上必有人孔")));
        row("label_HR", QStringLiteral("人孔/手孔处板间距HR："));
        row("comboBox_HR", QString(),
            rich(QStringLiteral("设人孔或手孔处塔板的板间距HR，不能小于HT")));
        row("groupBox_6", QStringLiteral("主要接管(法兰均为标准平焊、平面密封)"));
        // The leading spaces are part of the caption and of the comparison, as they are for
        // label_3.
        row("label", QStringLiteral("  接管名称 管口号："));
        row("label_2", QStringLiteral("公称直径"));
        row("label_3", QStringLiteral("   外径"));
        row("label_4", QStringLiteral("壁厚"));
        row("label_tubeN1", QStringLiteral("塔釜出料接管N1："));
        row("label_tubeN2", QStringLiteral("塔体进料接管N2："));
        row("label_tubeN3", QStringLiteral("塔顶回流接管N3："));
        row("label_tubeN4", QStringLiteral("塔顶蒸汽出口N4："));
        row("label_tubeN5", QStringLiteral("塔釜蒸汽接管N5："));
        row("lineEdit_tubeN3_DO", QString());
        row("groupBox_7", QStringLiteral("吊柱（目前仅支持常温吊柱）"));
        row("checkBox_IF_noDZ", QStringLiteral("无吊柱(塔高>15m时必须设置)"));
        row("checkBox_IF_autoDZ", QStringLiteral("自动选择合适的吊柱"));
        row("label_DZ_useT", QStringLiteral("使用温度,℃"));
        row("label_DZ_W", QStringLiteral("起吊质量W,kg"));
        row("label_DZ_S", QStringLiteral("悬臂长S,mm"));
        row("groupBox_8", QStringLiteral("计算塔高、绘图"));
        row("label_H", QStringLiteral("塔总高度H："));
        row("lineEdit_H", QString(),
            rich(
                QStringLiteral("塔总高，根据输入自动计算，H=(NP-1-NR)HT+HF+(NR-1)HR+HD+HW+H1+H2")));
        row("label_8", QStringLiteral("图幅："));
        row("pushButton_check", QStringLiteral("检查数据"), rich(QStringLiteral("仅验证数值逻辑")));
        row("pushButton_draw", QStringLiteral("绘制cad"));
        row("pushButton_opendrawpic", QStringLiteral("查看结果"));
        row("pushButton_exit", QStringLiteral("退出"));
        row("groupBox_9", QStringLiteral("消息面板"));
        row("plainTextEdit_messageboard", QStringLiteral("运行中的问题将在此显示"));
    }

    void texts() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, tooltip);
        QWidget* x = w(name);
        QVERIFY(x);
        // Stays null for the kinds not handled below, which equals the empty text their rows give.
        QString got;
        if (auto* g = qobject_cast<QGroupBox*>(x)) {
            got = g->title();
        } else if (auto* l = qobject_cast<QLabel*>(x)) {
            got = l->text();
        } else if (auto* b = qobject_cast<QAbstractButton*>(x)) {
            got = b->text();
        } else if (auto* e = qobject_cast<QLineEdit*>(x)) {
            // Reads the placeholder and not the content; widgets() checks the content.
            got = e->placeholderText();
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(x)) {
            got = p->placeholderText();
        }
        QCOMPARE(got, text);
        QCOMPARE(x->toolTip(), tooltip);
    }

    // The layouts inside the feed-tray, head, nozzle and davit groups: what each holds, in
    // order, placed without stretch or alignment.
    void group_layouts_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("items");
        auto row = [](const char* group, const char* layout, QStringList items) {
            // The layout name is the tag, so it should appear only once in the table for a failure
            // to point to one row.
            QTest::newRow(layout) << QString::fromLatin1(group) << QString::fromLatin1(layout)
                                  << items;
        };
        // Feed tray.
        row("groupBox_2", "verticalLayout_4", {"verticalLayout_3"});
        row("groupBox_2", "verticalLayout_3", {"horizontalLayout_7", "horizontalLayout_8"});
        row("groupBox_2", "horizontalLayout_7", {"label_NF", "spinBox_NF"});
        row("groupBox_2", "horizontalLayout_8", {"label_HF", "comboBox_HF"});
        // Head.
        row("groupBox_5", "verticalLayout_8", {"verticalLayout_7"});
        row("groupBox_5", "verticalLayout_7",
            {"checkBox_sta_FT", "horizontalLayout_15", "horizontalLayout_16"});
        row("groupBox_5", "horizontalLayout_15", {"label_H1", "lineEdit_H1"});
        row("groupBox_5", "horizontalLayout_16", {"label_h1", "lineEdit_h1"});
        // Nozzles.
        row("groupBox_6", "verticalLayout_10", {"horizontalLayout_23", "verticalLayout_9"});
        // The four headings stand over the four items of each nozzle row: label, diameter list and
        // the two fields.
        row("groupBox_6", "horizontalLayout_23", {"label", "label_2", "label_3", "label_4"});
        row("groupBox_6", "verticalLayout_9",
            {"horizontalLayout_17", "horizontalLayout_18", "horizontalLayout_19",
             "horizontalLayout_20", "horizontalLayout_21"});
        // Entry k - 1 belongs to nozzle k, in the same order as verticalLayout_9 lists the rows: k
        // = 3 gives horizontalLayout_19 with the widgets of N3.
        const char* nozzle_rows[] = {"horizontalLayout_17", "horizontalLayout_18",
                                     "horizontalLayout_19", "horizontalLayout_20",
                                     "horizontalLayout_21"};
        for (int k = 1; k <= 5; ++k) {
            const QString n = QStringLiteral("N%1").arg(k);
            row("groupBox_6", nozzle_rows[k - 1],
                {"label_tube" + n, "comboBox_tube" + n + "_DN", "lineEdit_tube" + n + "_DO",
                 "lineEdit_tube" + n + "_Th"});
        }
        // Davit.
        row("groupBox_7", "verticalLayout_16", {"verticalLayout_12"});
        // checkBox_IF_noDZ stands outside the inner layout, which holds the automatic choice and
        // the three davit lists.
        row("groupBox_7", "verticalLayout_12", {"checkBox_IF_noDZ", "verticalLayout_11"});
        row("groupBox_7", "verticalLayout_11",
            {"checkBox_IF_autoDZ", "horizontalLayout_28", "horizontalLayout_24",
             "horizontalLayout_25"});
        row("groupBox_7", "horizontalLayout_28", {"label_DZ_useT", "comboBox_DZ_useT"});
        row("groupBox_7", "horizontalLayout_24", {"label_DZ_W", "comboBox_DZ_W"});
        row("groupBox_7", "horizontalLayout_25", {"label_DZ_S", "comboBox_DZ_S"});
    }
    void group_layouts() {
        QFETCH(QString, group);
        QFETCH(QString, layout);
        QFETCH(QStringList, items);
        // The layout is then searched from this box and not from the window, so a layout of the
        // right name in another group is not found.
        auto* box = window_->findChild<QGroupBox*>(group);
        QVERIFY(box);
        // Each layout lies inside its own group, the outer one installed on the box.
        auto* l = box->findChild<QLayout*>(layout);
        QVERIFY(l);
        QCOMPARE(items_of(l), items);
        for (int i = 0; i < l->count(); ++i) {
            if (auto* b = qobject_cast<QBoxLayout*>(l)) {
                // Zero is the default stretch, and the empty alignment below means the item fills
                // its cell. Stretch is read through QBoxLayout because the plain QLayout has no
                // such query.
                QCOMPARE(b->stretch(i), 0);
            }
            QCOMPARE(l->itemAt(i)->alignment(), Qt::Alignment());
        }
        // Every widget of these groups has the group box as parent.
        for (const QString& name : items) {
            // Names that belong to nested layouts find no widget and are passed over. A widget in
            // a nested layout still has the box as its parent, because Qt parents it to the widget
            // on which the outermost layout is installed.
            if (QWidget* w = window_->findChild<QWidget*>(name)) {
                QCOMPARE(w->parentWidget(), box);
            }
        }
    }
    void group_outer_layouts() {
        // layout() returns only the layout installed on the box itself. The search by name in
        // group_layouts finds inner and outer layouts alike and could not tell which one is
        // installed.
        QCOMPARE(ui_->groupBox_2->layout(), ui_->verticalLayout_4);
        QCOMPARE(ui_->groupBox_5->layout(), ui_->verticalLayout_8);
        QCOMPARE(ui_->groupBox_6->layout(), ui_->verticalLayout_10);
        QCOMPARE(ui_->groupBox_7->layout(), ui_->verticalLayout_16);
    }

    void whats_this_of_total_height() {
        const QString expected = QStringLiteral(
            "<html><head/><body><p><span style=\" color:#000000;\">H=（NP-</span><span "
            "style=\" font-family:'JetBrains Mono','monospace'; color:#000000;\">1 - SR)  HT + "
            "HF +  (NR-1) HR + HD + HW+H1+H2</span></p></body></html>");
        // Checks the literal above before it is compared with the form, so a character lost or
        // added where the pieces join shows up as an error in the test's own text.
        QCOMPARE(expected.size(), 207);
        QCOMPARE(ui_->lineEdit_H->whatsThis(), expected);
        QVERIFY(ui_->lineEdit_H->placeholderText().isEmpty());
    }

    void label_alignments() {
        // AlignLeading has the same value as AlignLeft in Qt, so naming both adds nothing to the
        // flags compared.
        const Qt::Alignment left = Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter;
        QCOMPARE(ui_->label_D->alignment(), left);
        QCOMPARE(ui_->label_H2->alignment(), left);
        // The column headings of the nozzle group are centred both ways, unlike the two field
        // labels above.
        for (QLabel* l : {ui_->label, ui_->label_2, ui_->label_3, ui_->label_4}) {
            QCOMPARE(l->alignment(), Qt::Alignment(Qt::AlignCenter));
        }
    }
};

// Creates a QApplication, which must exist before any widget can be built; a main without a GUI
// would not do for this test.
QTEST_MAIN(FormTest)
#include "test_form.moc"
