// Every field of the five tabs shows the longest value it takes whole, in the program's own
// fonts, at the size each tab gives the main window and at the smallest size it allows.
#include "app/main_window.h"
#include "common/fonts.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QtTest>
#include <memory>

namespace {

struct Field {
    int tab;
    const char* name;
    const char* text; // the longest value the field takes
};

// Compositions with four decimals, lengths with five digits, the feed condition and the
// intercepts with a sign, every read-only result at the longest text its rule writes.
const QList<Field> kFields = {
    {0, "lineEdit_HT", "12345"},
    {0, "lineEdit_HD", "12345"},
    {0, "lineEdit_HB", "12345"},
    {0, "lineEdit_H2", "12345"},
    {0, "lineEdit_H1", "12345"},
    {0, "lineEdit_h1", "12345"},
    {0, "lineEdit_RK_FBU", "120,140,160,180,200"},
    {0, "lineEdit_tubeN1_DO", "12345"},
    {0, "lineEdit_tubeN1_Th", "12345"},
    {0, "lineEdit_tubeN2_DO", "12345"},
    {0, "lineEdit_tubeN2_Th", "12345"},
    {0, "lineEdit_tubeN3_DO", "12345"},
    {0, "lineEdit_tubeN3_Th", "12345"},
    {0, "lineEdit_tubeN4_DO", "12345"},
    {0, "lineEdit_tubeN4_Th", "12345"},
    {0, "lineEdit_tubeN5_DO", "12345"},
    {0, "lineEdit_tubeN5_Th", "12345"},
    {0, "lineEdit_H", "123456.0"}, // the total height, a sum of lengths
    {1, "tb_lineEdit_hole_d0", "12345"},
    {1, "tb_lineEdit_hole_dstnce", "12345"},
    {1, "tb_lineEdit_dysjx_di", "12345"},
    {1, "tb_lineEdit_dysjx_h", "12345"},
    {1, "tb_lineEdit_Wc", "12345"},
    {1, "tb_lineEdit_yly_frt_Ws", "12345"},
    {1, "tb_lineEdit_jky_behd_Ws", "12345"},
    {1, "tb_lineEdit_lw", "3999.999"}, // typed, or found from Wd to 3 decimals
    {1, "tb_lineEdit_Wd", "1999.999"}, // found from lw to 3 decimals (D up to 4000)
    {1, "tb_lineEdit_lw_BI_D", "0.99999"},
    {1, "tb_lineEdit_real_holes", "1000000"},
    {1, "tb_lineEdit_real_kong_area", "12.5664"},
    {2, "lineEdit_XF_LK", "0.0235"},
    {2, "lineEdit_XD_LK", "0.9765"},
    {2, "lineEdit_XW_LK", "0.0235"},
    {2, "lineEdit_distill_k", "0.7143"},
    {2, "lineEdit_distill_b", "0.2714"},
    {2, "lineEdit_stripping_k", "1.3845"},
    {2, "lineEdit_stripping_b", "-0.0235"},
    {2, "lineEdit_alpha", "12.4735"},
    {3, "fig_lineEdit_XD_LK", "0.9765"},
    {3, "fig_lineEdit_XW_LK", "0.0235"},
    {3, "fig_lineEdit_distill_k", "0.7143"},
    {3, "fig_lineEdit_distill_b", "0.2714"},
    {3, "fig_lineEdit_stripping_k", "1.3845"},
    {3, "fig_lineEdit_stripping_b", "-0.0235"},
    {4, "idc_lineEdit_XF_LK", "0.0235"},
    {4, "idc_lineEdit_XD_LK", "0.9765"},
    {4, "idc_lineEdit_XW_LK", "0.0235"},
    {4, "idc_lineEdit_q", "-0.2345"},
    {4, "idc_lineEdit_rvsrmin", "1.2345"},
    {4, "idc_lineEdit_alpha", "12.4735"},
    {4, "idc_lineEdit_jllx", "0.208"},  // computed to 3 decimals
    {4, "idc_lineEdit_jlly", "0.4512"}, // typed when "手动" is ticked
};

// Room for text inside a line edit: its contents rectangle less the text margins and the
// 2 px QLineEdit keeps beside the text on either side.
int text_room(const QLineEdit* e) {
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth =
        e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect contents = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    return contents.width() - m.left() - m.right() - 2 * 2;
}

// What a line edit needs to show its text unscrolled: the text and the 1 px text cursor.
int text_need(const QLineEdit* e) {
    return e->fontMetrics().horizontalAdvance(e->text()) + 1;
}

// Room for the current item in a combo box: its edit field, less the icon the item shows.
int combo_room(const QComboBox* b, int item) {
    QStyleOptionComboBox opt;
    opt.initFrom(b);
    opt.editable = b->isEditable();
    opt.frame = b->hasFrame();
    const QRect field =
        b->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, b);
    return field.width() - (b->itemIcon(item).isNull() ? 0 : b->iconSize().width() + 4);
}

QString cut(const QString& what, int room, int need) {
    return QStringLiteral("%1: %2 px for %3 px").arg(what).arg(room).arg(need);
}

} // namespace

class TestFieldWidths : public QObject {
    Q_OBJECT

    std::unique_ptr<app::MainWindow> window_;

    // Shows the tab at the size it gives the window (size 0) or at its smallest (size 1).
    QWidget* show_tab(int tab, int size) {
        window_->tabs()->setCurrentIndex(tab);
        if (size == 1) {
            window_->resize(window_->minimumSize());
        }
        QApplication::processEvents();
        return window_->tabs()->widget(tab);
    }

private slots:
    void initTestCase() {
        // As the program starts: the shipped fonts registered from the run folder, the bold
        // family the application font.
        QVERIFY(qv::set_font(*qApp));
        QCOMPARE(QApplication::font().family(), qv::load_fonts(QStringLiteral("b")));
        QCOMPARE(QApplication::font().family(), qv::kFallbackFamily);
        window_ = std::make_unique<app::MainWindow>();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanupTestCase() { window_.reset(); }

    void line_edits_show_whole_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        for (int size = 0; size < 2; ++size) {
            for (const Field& f : kFields) {
                QTest::addRow("%s %s", f.name, size == 0 ? "given" : "smallest")
                    << f.tab << QString::fromLatin1(f.name) << QString::fromUtf8(f.text) << size;
            }
        }
    }
    void line_edits_show_whole() {
        QFETCH(int, tab);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, size);
        QWidget* page = show_tab(tab, size);
        auto* e = page->findChild<QLineEdit*>(field);
        QVERIFY2(e, qPrintable(field));
        const QString before = e->text();
        e->setText(text);
        const int room = text_room(e);
        const int need = text_need(e);
        e->setText(before);
        QVERIFY2(need <= room, qPrintable(cut(text, room, need)));
    }

    // The table above holds every line edit of the five tabs.
    void every_line_edit_is_measured() {
        for (int tab = 0; tab < 5; ++tab) {
            QSet<QString> listed;
            for (const Field& f : kFields) {
                if (f.tab == tab) {
                    listed << QString::fromLatin1(f.name);
                }
            }
            QSet<QString> found;
            for (const QLineEdit* e : window_->tabs()->widget(tab)->findChildren<QLineEdit*>()) {
                if (!qobject_cast<const QAbstractSpinBox*>(e->parentWidget())) {
                    found << e->objectName();
                }
            }
            QCOMPARE(found, listed);
        }
    }

    // Spin boxes at their largest value, combo boxes with each of their items.
    void spin_and_combo_boxes_show_whole_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("size");
        for (int size = 0; size < 2; ++size) {
            for (int tab = 0; tab < 5; ++tab) {
                QTest::addRow("tab %d %s", tab, size == 0 ? "given" : "smallest") << tab << size;
            }
        }
    }
    void spin_and_combo_boxes_show_whole() {
        QFETCH(int, tab);
        QFETCH(int, size);
        QWidget* page = show_tab(tab, size);
        QStringList failures;
        for (QSpinBox* s : page->findChildren<QSpinBox*>()) {
            const int before = s->value();
            s->setValue(s->maximum());
            const auto* e = s->findChild<QLineEdit*>();
            QVERIFY(e);
            if (text_need(e) > text_room(e)) {
                failures << cut(s->objectName(), text_room(e), text_need(e));
            }
            s->setValue(before);
        }
        for (const QComboBox* b : page->findChildren<QComboBox*>()) {
            for (int i = 0; i < b->count(); ++i) {
                const int need = b->fontMetrics().horizontalAdvance(b->itemText(i));
                if (need > combo_room(b, i)) {
                    failures << cut(b->objectName() + QLatin1Char(' ') + b->itemText(i),
                                    combo_room(b, i), need);
                }
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestFieldWidths)
#include "test_field_widths.moc"
