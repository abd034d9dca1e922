// Tab 1 driven as the engineer drives it: the start-up state, the pattern pictures, the help
// labels, the check button, the draw button with its save dialog, and the open-result button.
#include "../../fake_opener.h"
#include "../../tab_harness.h"
#include "../../working_folder.h"
#include "common/desktop.h"
#include "common/logging.h"
#include "common/shell.h"
#include "common/svg_delegate.h"
#include "tray_layout/drawing/tb_cad_thread.h"
#include "tray_layout/hole_pictures.h"
#include "tray_layout/input_logic.h"
#include "tray_layout/input_record.h"
#include "tray_layout/rules.h"
#include "tray_layout/run_control.h"
#include "tray_layout/tab_state.h"
#include "tray_layout/tb_main_window.h"

#include <QPainter>
#include <QProcess>
#include <QSemaphore>
#include <QStandardItemModel>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace tray_layout;
using qv_test::Host;
using qv_test::stamp;

namespace {

// The records of the form filled by fill(): the drawing probe uses them too.
Taban sample_taban() {
    // The values match what read_taban() gives for the filled form, as run_records() checks field
    // by field. Wd is not a typed value: with D 1000 and lw 700 it is 500 - sqrt(500² - 350²) =
    // 142.929.
    Taban t;
    t.D = 1000;
    t.Wc = 60;
    t.Wd = 142.929;
    t.Ws1 = 70;
    t.Ws2 = 70;
    t.taban_kuaishu = 1;
    return t;
}

Holes sample_holes() {
    HoleData d;
    d.hole_space = 15;
    d.hole_diameter = 5;
    d.hole_cat = QStringLiteral("A");
    HoleData iso = d;
    // The in-line arrangement is selected, so the pitch of 15 goes to both regular records and the
    // isosceles record keeps the hole size and category but no pitch. read_holes() fills its
    // records the same way.
    iso.hole_space = 0;
    Holes h;
    h.arrangement = kRegularInline;
    h.regular_inline = d;
    h.regular_staggered = d;
    h.isosceles_staggered = iso;
    return h;
}

} // namespace

class TabTest : public QObject {
    Q_OBJECT

    std::unique_ptr<qv_test::WorkingFolder> dir_;
    // Replaced before each test. The save-dialog lambda reads this member when it is called, so it
    // compares against the current host and not the one that existed at installation.
    Host* host_ = nullptr;
    tbMainWindow* window_ = nullptr;
    Ui_MainWindow* ui_ = nullptr;
    // Counts the times the form asked for a save path, so a test can tell a refusal before the
    // dialog (0) from one after it (1).
    int save_asks_ = 0;
    // What the next save dialog returns. Empty plays the part of a cancelled dialog.
    QString save_answer_;
    // Written by the open-result worker's thread through the file-opener seam.
    qv_test::OpenedFiles opened_files_;
    // Message boxes caught by the recorder, each as title, a bar and the text.
    QStringList messages_;

    QStringList opened() const { return opened_files_.list(); }
    QString board() const { return ui_->tb_plainTextEdit_messageboard->toPlainText(); }
    QStringList lines() const { return board().split(QLatin1Char('\n')); }

    // True only when all five controls are disabled. It is not the opposite of unlocked(): a form
    // with some controls on and some off fails both, so a partial lock cannot pass for either
    // state.
    bool locked() const {
        return !ui_->tb_pushButton_check->isEnabled() && !ui_->tb_pushButton_draw->isEnabled() &&
               !ui_->tb_pushButton_opendrawpic->isEnabled() &&
               !ui_->tb_pushButton_exit->isEnabled() && !ui_->tb_comboBox_sheetsize->isEnabled();
    }
    bool unlocked() const {
        return ui_->tb_pushButton_check->isEnabled() && ui_->tb_pushButton_draw->isEnabled() &&
               ui_->tb_pushButton_opendrawpic->isEnabled() &&
               ui_->tb_pushButton_exit->isEnabled() && ui_->tb_comboBox_sheetsize->isEnabled();
    }

    // Types through key events, so the form's own edit handling runs as it does for a user.
    // keyClicks() adds to what a field holds, so this expects empty fields. Wd and the second
    // calming zone are not typed; run_records() shows the form supplying them as 142.929 and 70.
    void fill() {
        QTest::keyClicks(ui_->tb_lineEdit_hole_d0, "5");
        QTest::keyClicks(ui_->tb_lineEdit_hole_dstnce, "15");
        QTest::keyClicks(ui_->tb_lineEdit_Wc, "60");
        QTest::keyClicks(ui_->tb_lineEdit_yly_frt_Ws, "70");
        QTest::keyClicks(ui_->tb_lineEdit_lw, "700");
    }

    // Runs the event loop until neither the drawing worker nor the open-result worker is left in
    // the tab state. On a timeout the macro records the failure and returns from this helper only,
    // so the caller carries on.
    void wait_for_idle() {
        QTRY_VERIFY_WITH_TIMEOUT(!state_of(ui_).tb_cad_thread && !state_of(ui_).opendrawpic, 60000);
    }

    // Waits for the final message on the board, whether success or failure. The controls may be
    // released a little later, which is why callers go on to wait for unlocked() instead of
    // testing it at once.
    void wait_for_run_end() {
        QTRY_VERIFY_WITH_TIMEOUT(board().contains(QStringLiteral("绘制完成")) ||
                                     board().contains(QStringLiteral("绘制失败")),
                                 60000);
    }

private slots:
    void initTestCase() {
        // The drawing run logs the cause of a failure into the folder's Log/.
        dir_ = std::make_unique<qv_test::WorkingFolder>();
        QVERIFY(dir_->ok());
        // Replaces the native save dialog, which would block an unattended run. The parent, title,
        // suggested name and filter are checked on each call.
        qv::desktop::set_save_path_asker([this](QWidget* parent, const QString& title,
                                                const QString& name, const QString& filter) {
            // Counted before the arguments are checked, so a dialog opened with wrong arguments
            // still shows up in the count.
            ++save_asks_;
            if (parent != host_ || title != QStringLiteral("选择文件保存位置") ||
                name != QStringLiteral("塔板布置图.dxf") ||
                filter != QStringLiteral("图形文件 (*.dxf)")) {
                // A QVERIFY here could not stop the test that is running, so a mismatch comes back
                // as an odd path, which then upsets that test's own expectations.
                return QStringLiteral("wrong dialog");
            }
            return save_answer_;
        });
        opened_files_.install();
        qv_test::record_messages(messages_);
    }

    // Qt Test runs this before every test function and before every data row, so rows do not see
    // each other's input either.
    void init() {
        host_ = new Host;
        window_ = new tbMainWindow(host_);
        ui_ = window_->ui;
        // Setting the central widget hands the page to the host, so deleting host_ also deletes
        // the widgets reached through ui_. The window object is deleted separately.
        host_->setCentralWidget(ui_->centralwidget); // as the main window's tab holds it
        save_asks_ = 0;
        save_answer_.clear();
        opened_files_.clear();
        messages_.clear();
    }

    void cleanup() {
        // The tab state goes away with the host, so a worker that still uses it has to finish
        // before the deletes below.
        wait_for_idle();
        delete host_; // with the page and the tab state
        delete window_;
    }

    void start_up_state() {
        QCOMPARE(ui_->tb_comboBox_D->currentText(), QStringLiteral("1000"));
        QVERIFY(ui_->tb_radioButton_base_lw->isChecked());
        QVERIFY(!ui_->tb_checkBox_IF_auto_tbfk->isChecked());
        QCOMPARE(ui_->tb_comboBox_taban_fenkuai->currentText(), QStringLiteral("整块式"));
        QVERIFY(ui_->tb_comboBox_taban_fenkuai->isEnabled());
        // These fields are results or belong to choices that are not selected at start-up, so the
        // engineer cannot type in them yet.
        for (QLineEdit* e :
             {ui_->tb_lineEdit_lw_BI_D, ui_->tb_lineEdit_dysjx_di, ui_->tb_lineEdit_dysjx_h,
              ui_->tb_lineEdit_jky_behd_Ws, ui_->tb_lineEdit_Wd, ui_->tb_lineEdit_real_holes,
              ui_->tb_lineEdit_real_kong_area}) {
            QVERIFY2(!e->isEnabled(), qPrintable(e->objectName()));
        }
        for (QLineEdit* e : ui_->centralwidget->findChildren<QLineEdit*>()) {
            // An editable combo box owns a line edit that shows its current text, such as 1000 for
            // the diameter. Those are never empty, so they are left out of the emptiness check.
            if (qobject_cast<QComboBox*>(e->parentWidget())) {
                continue;
            }
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        }
        QVERIFY(ui_->tb_lineEdit_hole_d0->isEnabled());
        QVERIFY(ui_->tb_lineEdit_hole_dstnce->isEnabled());
        // Checked and greyed out together: the two calming zones are tied and cannot be untied in
        // the start-up state, which is why fill() types a single width.
        QVERIFY(ui_->checkBox_IF_auto_ws_same->isChecked());
        QVERIFY(!ui_->checkBox_IF_auto_ws_same->isEnabled());
        QCOMPARE(ui_->label_yiliuqu->styleSheet(),
                 QStringLiteral("QLabel { color: #003e92; text-decoration: underline; }"
                                "QLabel:hover { color: #0056b3; }"));
        QCOMPARE(ui_->label_else->styleSheet(), ui_->label_yiliuqu->styleSheet());
        QVERIFY(board().isEmpty());
        QVERIFY(unlocked());
    }

    void pattern_boxes_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("offset");
        QTest::newRow("centre") << "tb_comboBox_yxckp_ab" << QStringList{"A", "B"} << 70;
        QTest::newRow("arrangement")
            << "tb_comboBox_hole_layout" << QStringList{"正三角顺排", "正三角叉排", "等腰三角叉排"}
            << 50;
    }
    void pattern_boxes() {
        QFETCH(QString, box);
        QFETCH(QStringList, items);
        QFETCH(int, offset);
        // The data rows carry the object name, so one test body serves both boxes.
        auto* combo = ui_->centralwidget->findChild<QComboBox*>(box);
        QVERIFY(qobject_cast<QStandardItemModel*>(combo->model()));
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(combo->count(), items.size());
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(combo->itemText(i), items.at(i));
            // The picture travels with the item as SVG text under UserRole, and it must be the
            // very text that tb_svg_data() gives for the item's label.
            QCOMPARE(combo->itemData(i, Qt::UserRole).toString(), tb_svg_data(items.at(i)));
        }
        auto* delegate = qobject_cast<qv::SvgDelegate*>(combo->itemDelegate());
        QVERIFY(delegate);
        // The offset differs per box: 70 for the one-letter centre names, 50 for the longer
        // arrangement names.
        QCOMPARE(delegate->label_offset(items.first()), offset);
        QCOMPARE(delegate->sizeHint(QStyleOptionViewItem(), combo->model()->index(0, 0)),
                 QSize(180, 70));
        // The opened list paints every row without failing.
        QImage image(180, 70, QImage::Format_ARGB32);
        // Declared after the image so that it is destroyed first; a painter must not outlive the
        // device it paints on.
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 180, 70);
        for (int i = 0; i < items.size(); ++i) {
            delegate->paint(&painter, option, combo->model()->index(i, 0));
        }
    }

    // The numbers are counts of SVG elements in each picture. The arrangement pictures use a view
    // box that starts at x 160 and runs to 460, while A and B use the full 400 square.
    void pictures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRectF>("view_box");
        QTest::addColumn<int>("circles");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("polygons");
        QTest::addColumn<int>("texts");
        const QRectF square(0, 0, 400, 400);
        const QRectF tall(160, 0, 300, 400);
        QTest::newRow("A") << "A" << square << 7 << 4 << 0 << 0;
        QTest::newRow("B") << "B" << square << 4 << 2 << 0 << 0;
        QTest::newRow("staggered") << "正三角叉排" << tall << 3 << 1 << 2 << 1;
        QTest::newRow("in line") << "正三角顺排" << tall << 3 << 1 << 2 << 1;
        QTest::newRow("isosceles") << "等腰三角叉排" << tall << 3 << 3 << 2 << 1;
    }
    void pictures() {
        QFETCH(QString, name);
        QFETCH(QRectF, view_box);
        QFETCH(int, circles);
        QFETCH(int, lines);
        QFETCH(int, polygons);
        QFETCH(int, texts);
        const QString svg = tb_svg_data(name);
        // The text is checked twice: the renderer proves that Qt can load it and reports the view
        // box, and the XML reader below counts the shapes, which the renderer does not expose.
        QSvgRenderer renderer(svg.toUtf8());
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.viewBoxF(), view_box);
        QMap<QString, int> count;
        QXmlStreamReader xml(svg);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement) {
                // The map creates a missing entry as 0 before adding. Reading with value() further
                // down also gives 0 for an absent element, so rows expecting 0 polygons need no
                // special case.
                ++count[xml.name().toString()];
                if (xml.name() == QLatin1String("svg")) {
                    QCOMPARE(xml.namespaceUri().toString(),
                             QStringLiteral("http://www.w3.org/2000/svg"));
                }
            }
        }
        QVERIFY(!xml.hasError());
        QCOMPARE(count.value("circle"), circles);
        QCOMPARE(count.value("line"), lines);
        QCOMPARE(count.value("polygon"), polygons);
        QCOMPARE(count.value("text"), texts);
        // The quarter turn of the in-line picture puts its apex hole up at (240, 100).
        if (name == QStringLiteral("正三角顺排")) {
            // SVG applies the rightmost transform first. A point at (300, 200) turns by -90
            // degrees about (200, 200) to (200, 100), and the shift by 40 then takes it to (240,
            // 100).
            QVERIFY(svg.contains(QStringLiteral("translate(40,0) rotate(-90 200 200)")));
        }
    }

    // Either mouse button opens help. The host records each request as the section and a suffix,
    // so the three presses must leave three entries in order.
    void help_labels() {
        QTest::mouseClick(ui_->label_yiliuqu, Qt::LeftButton);
        QTest::mouseClick(ui_->label_else, Qt::RightButton);
        // The second press of a double click arrives as a double-click event: it is a press
        // too, and opens help again rather than reaching the label.
        const QPointF at(2, 2);
        // Built by hand because QTest::mouseDClick() would send ordinary presses as well and so
        // add further help calls.
        QMouseEvent again(QEvent::MouseButtonDblClick, at, ui_->label_else->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() returns whether the event was handled, so this fails if the double click is
        // let through.
        QVERIFY(QCoreApplication::sendEvent(ui_->label_else, &again));
        QCOMPARE(host_->calls, (QStringList{"4.2|_6", "4.2|_7", "4.2|_7"}));
        QVERIFY(messages_.isEmpty());
        // A tab window made without a main window that opens help says so.
        tbMainWindow alone(nullptr);
        QTest::mouseClick(alone.ui->label_else, Qt::LeftButton);
        // Exactly one message is expected, since the three presses above reached a host and left
        // the list empty.
        QCOMPARE(messages_, QStringList{QStringLiteral("提示|帮助功能暂不可用")});
    }

    void exit_button_ends_with_status_0() {
        QCOMPARE(qv_test::exit_status_after_click(ui_->tb_pushButton_exit), 0);
    }

    void check_button() {
        // A path from an earlier run, planted to show that checking alone never touches it.
        state_of(ui_).taban_path = QStringLiteral("earlier.dxf");
        ui_->tb_pushButton_check->click();
        QStringList l = lines();
        // The first line is a time stamp and changes with each run, so it is tested for its form
        // and removed before the exact comparison.
        QVERIFY(stamp(l.takeFirst()));
        // With nothing typed, all seven values are reported, Wd included, because it cannot be
        // derived without lw. The final empty entry comes from the line break that ends the
        // report.
        QCOMPARE(l,
                 (QStringList{"ℹ️数据检查完成,结果如下：",
                              "    ❌1.孔径d0中含有非数字(或空)", "    ❌2.孔心距t中含有非数字(或空)",
                              "    ❌3.无效区宽度Wc中含有非数字(或空)",
                              "    ❌4.溢流堰前安定区宽度Ws中含有非数字(或空)",
                              "    ❌5.进口堰后安定区宽度Ws'中含有非数字(或空)",
                              "    ❌6.堰长lw中含有非数字(或空)",
                              "    ❌7.降液管宽度Wd中含有非数字(或空)", ""}));
        QVERIFY(!state_of(ui_).tb_is_data_right);
        fill();
        ui_->tb_pushButton_check->click();
        l = lines();
        QVERIFY(stamp(l.takeFirst()));
        // The whole board is compared, so this also shows that the second check replaces the first
        // report instead of adding to it.
        QCOMPARE(l,
                 (QStringList{"ℹ️数据检查完成,结果如下：", "       ✅数据合理", ""}));
        QVERIFY(state_of(ui_).tb_is_data_right);
        QCOMPARE(state_of(ui_).taban_path, QStringLiteral("earlier.dxf"));
        QCOMPARE(save_asks_, 0);
        QVERIFY(unlocked());
    }

    // The check comes before the save dialog. A failed one must therefore ask nothing, start no
    // worker and leave the earlier path as it was, unlike a cancelled dialog, which clears it.
    void draw_with_failing_check_asks_nothing() {
        state_of(ui_).taban_path = QStringLiteral("earlier.dxf");
        ui_->tb_pushButton_draw->click();
        const QStringList l = lines();
        QCOMPARE(l.at(1), QStringLiteral("ℹ️数据检查完成,结果如下："));
        // Counted from the end, because the number of error lines in between depends on the input.
        QVERIFY(stamp(l.at(l.size() - 2)));
        QCOMPARE(l.last(), QStringLiteral("......❌数据检查不通过，不可以绘制......"));
        QCOMPARE(save_asks_, 0);
        QCOMPARE(state_of(ui_).taban_path, QStringLiteral("earlier.dxf"));
        QVERIFY(!state_of(ui_).tb_cad_thread);
        QVERIFY(unlocked());
    }

    // Both rows hold values the form check accepts, yet no hole can be placed. In the first, 1000
    // - 2 x 142.9 - 2 x 400 = -85.8, so nothing is left between the zones.
    void draw_of_a_tray_without_holes_data() {
        QTest::addColumn<QString>("Ws");
        QTest::addColumn<QString>("d0");
        QTest::addColumn<QString>("reason");
        // D 1000, lw 700: Wd 142.9, so two calming zones of 400 overlap.
        QTest::newRow("calming zones cross") << "400"
                                             << "5"
                                             << "两侧安定区的边线相交(D-2Wd-Ws-Ws'≤0)，开孔区为空";
        // 1000 - 2 x 142.9 - 2 x 300 = 114 across, but a hole of 120 fits nowhere.
        QTest::newRow("no hole fits") << "300"
                                      << "120"
                                      << "开孔区内放不下一个孔，实际孔数为0";
    }
    void draw_of_a_tray_without_holes() {
        QFETCH(QString, Ws);
        QFETCH(QString, d0);
        QFETCH(QString, reason);
        QTest::keyClicks(ui_->tb_lineEdit_hole_d0, d0);
        // Larger than both hole sizes used here, 5 and 120, so the pitch is not what stops the
        // drawing.
        QTest::keyClicks(ui_->tb_lineEdit_hole_dstnce, "150");
        QTest::keyClicks(ui_->tb_lineEdit_Wc, "60");
        QTest::keyClicks(ui_->tb_lineEdit_yly_frt_Ws, Ws);
        QTest::keyClicks(ui_->tb_lineEdit_lw, "700");
        // A marker for the last good result: a refused draw must not overwrite the shown hole
        // count.
        ui_->tb_lineEdit_real_holes->setText("12");
        // A usable path, so a dialog opened by mistake would lead to a real drawing and be noticed
        // by the checks on the count and the file.
        save_answer_ = QDir::current().absoluteFilePath(QStringLiteral("empty.dxf"));
        ui_->tb_pushButton_draw->click();
        const QStringList l = lines();
        QVERIFY(l.contains(QStringLiteral("       ✅数据合理")));
        QVERIFY(stamp(l.at(l.size() - 2)));
        QCOMPARE(l.last(),
                 QStringLiteral("......❌") + reason + QStringLiteral("，不可以绘制......"));
        QCOMPARE(save_asks_, 0);
        QVERIFY(!state_of(ui_).tb_cad_thread);
        QVERIFY(!QFileInfo::exists(save_answer_));
        QCOMPARE(ui_->tb_lineEdit_real_holes->text(), QStringLiteral("12"));
        QVERIFY(unlocked());
    }

    void draw_cancelled_or_refused_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cancel") << ""
                                << "......ℹ️取消选择保存位置......";
        QTest::newRow("template")
            << "kevra/c-tb.dxf"
            << "......ℹ️不能覆盖模板，请选择kevra文件夹以外的位置......";
        // Once cleaned, this path names the same template. A plain comparison of path text would
        // miss it.
        QTest::newRow("template through ..")
            << "out/../kevra/./c-tb.dxf"
            << "......ℹ️不能覆盖模板，请选择kevra文件夹以外的位置......";
    }
    void draw_cancelled_or_refused() {
        QFETCH(QString, answer);
        QFETCH(QString, reason);
        fill();
        state_of(ui_).taban_path = QStringLiteral("earlier.dxf");
        // An empty answer is passed on unchanged, because making it absolute would turn a cancel
        // into the path of a folder.
        save_answer_ = answer.isEmpty() ? answer : QDir::current().absoluteFilePath(answer);
        // A copy of the template's bytes, compared at the end to prove that a refused save left it
        // untouched.
        const QByteArray before = [] {
            QFile f(QStringLiteral("kevra/c-tb.dxf"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        ui_->tb_pushButton_draw->click();
        QCOMPARE(save_asks_, 1);
        QStringList l = lines();
        QVERIFY(stamp(l.takeFirst()));
        QCOMPARE(l, (QStringList{"......ℹ️选择保存位置......", "", reason, "",
                                 "......ℹ️取消绘制......"}));
        // Once the dialog has been opened, the earlier path is dropped even if no new one is
        // accepted, so the open-result button cannot open an outdated drawing.
        QVERIFY(state_of(ui_).taban_path.isEmpty());
        QVERIFY(!state_of(ui_).tb_cad_thread);
        QVERIFY(unlocked());
        QFile f(QStringLiteral("kevra/c-tb.dxf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // Checks how the widgets map to the records the run receives. The one-piece choice reads as 1
    // plate, and a numeric choice such as 4 as that number.
    void run_records() {
        fill();
        ui_->tb_comboBox_yxckp_ab->setCurrentText("B");
        Taban t = read_taban(ui_);
        QCOMPARE(t.D, 1000.0);
        QCOMPARE(t.Wc, 60.0);
        QCOMPARE(t.Wd, 142.929);
        QCOMPARE(t.Ws1, 70.0);
        QCOMPARE(t.Ws2, 70.0);
        QCOMPARE(t.taban_kuaishu, 1);
        ui_->tb_comboBox_taban_fenkuai->setCurrentText("4");
        QCOMPARE(read_taban(ui_).taban_kuaishu, 4);
        Holes h = read_holes(ui_);
        QCOMPARE(h.arrangement, QStringLiteral("正三角顺排"));
        for (const HoleData* d : {&h.regular_inline, &h.regular_staggered}) {
            QCOMPARE(d->hole_space, 15.0);
            QCOMPARE(d->hole_diameter, 5.0);
            QCOMPARE(d->hole_cat, QStringLiteral("B"));
        }
        // The isosceles record takes its spacings from its own two fields, which are not in use
        // while a regular arrangement is selected.
        QCOMPARE(h.isosceles_staggered.row_space, 0.0);
        QCOMPARE(h.isosceles_staggered.col_space, 0.0);
        // Must come before the typing below: the two triangle fields are disabled at start-up, and
        // key clicks do not reach a disabled widget.
        ui_->tb_comboBox_hole_layout->setCurrentText("等腰三角叉排");
        QTest::keyClicks(ui_->tb_lineEdit_dysjx_di, "20");
        QTest::keyClicks(ui_->tb_lineEdit_dysjx_h, "17.5");
        h = read_holes(ui_);
        QCOMPARE(h.arrangement, QStringLiteral("等腰三角叉排"));
        // The pitch of 15 typed earlier must not leak into the regular records now that the
        // isosceles arrangement is chosen. Hole size and category are still shared by all three.
        QCOMPARE(h.regular_inline.hole_space, 0.0);
        QCOMPARE(h.regular_staggered.hole_space, 0.0);
        QCOMPARE(h.regular_staggered.hole_diameter, 5.0);
        QCOMPARE(h.isosceles_staggered.row_space, 20.0);
        QCOMPARE(h.isosceles_staggered.col_space, 17.5);
        QCOMPARE(h.isosceles_staggered.hole_diameter, 5.0);
        QCOMPARE(h.isosceles_staggered.hole_cat, QStringLiteral("B"));
    }

    void open_result_without_a_file() {
        // Nothing saved yet; a file at a path the last dialog no longer names is not opened.
        QFile earlier(QStringLiteral("earlier.dxf"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.close();
        state_of(ui_).taban_path.clear();
        ui_->tb_pushButton_opendrawpic->click();
        QTRY_VERIFY_WITH_TIMEOUT(board().contains(QStringLiteral("未找到该文件")), 10000);
        const QStringList l = lines();
        // Two stamped messages: the notice that opening has begun and its outcome.
        QCOMPARE(l.size(), 4);
        QVERIFY(stamp(l.at(0)) && stamp(l.at(2)));
        QCOMPARE(l.at(1), QStringLiteral("......⏳正在打开绘图结果(请勿进行其他操作)......"));
        QCOMPARE(l.at(3), QStringLiteral("......❌打开失败:未找到该文件......"));
        QTRY_VERIFY(unlocked());
        QVERIFY(opened().isEmpty());
    }

    void open_result_of_a_file_that_is_no_drawing() {
        // The file exists but cannot be read as a drawing, so the refusal has to come from reading
        // its content and not from a missing path. The opener must not be called with it.
        QFile junk(QStringLiteral("junk.dxf"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a drawing");
        junk.close();
        state_of(ui_).taban_path = QStringLiteral("junk.dxf");
        ui_->tb_pushButton_opendrawpic->click();
        QTRY_VERIFY_WITH_TIMEOUT(board().contains(QStringLiteral("打开失败")), 10000);
        QCOMPARE(lines().last(),
                 QStringLiteral("......❌打开失败:可能有其他操作或文件不存在，请稍后或重启应用后再"
                                "次绘制......"));
        QTRY_VERIFY(unlocked());
        QVERIFY(opened().isEmpty());
    }

    // Inputs that pass the check but that the run itself refuses: retrying cannot help, so
    // the board says why.
    void run_refusal_is_shown_data() {
        QTest::addColumn<QString>("D");
        QTest::addColumn<QString>("d0");
        QTest::addColumn<QString>("pitch");
        QTest::addColumn<QString>("Wc");
        QTest::addColumn<QString>("Ws");
        QTest::addColumn<QString>("lw");
        QTest::addColumn<QString>("cause");
        // The counts agree with the input: across 4000 - 2 x 60 = 3880, rows 1.01 x 0.866 apart
        // give about 4436. For the columns Wd is 30.9, so 4000 - 61.7 - 140 = 3798.3, and divided
        // by 1.01 that is about 3761.
        QTest::newRow("holes at the form's minimums")
            << "4000"
            << "0.11"
            << "1.01"
            << "60"
            << "70"
            << "700"
            << "原因：孔位过多(4436排×3761列)，孔间距相对塔板过小";
        // The hole area's radius would be 500 - 600 = -100.
        QTest::newRow("Wc 600 on D 1000") << "1000"
                                          << "5"
                                          << "15"
                                          << "600"
                                          << "70"
                                          << "700"
                                          << "原因：无效区宽度Wc不小于塔半径，开孔区半径不为正";
        // The zone's edge would lie at 500 - 142.9 - 900 = -542.9 from the centre, outside the
        // hole area's radius of 440, so it has no chord. With Ws 400 the edge is at -42.9, still
        // inside, and that input is refused earlier, before the dialog.
        QTest::newRow("Ws 900 on D 1000, lw 700") << "1000"
                                                  << "5"
                                                  << "15"
                                                  << "60"
                                                  << "900"
                                                  << "700"
                                                  << "原因：安定区弦在开孔区之外，安定区弦无解";
    }
    void run_refusal_is_shown() {
        QFETCH(QString, D);
        QFETCH(QString, d0);
        QFETCH(QString, pitch);
        QFETCH(QString, Wc);
        QFETCH(QString, Ws);
        QFETCH(QString, lw);
        QFETCH(QString, cause);
        ui_->tb_comboBox_D->setCurrentText(D);
        QTest::keyClicks(ui_->tb_lineEdit_hole_d0, d0);
        QTest::keyClicks(ui_->tb_lineEdit_hole_dstnce, pitch);
        QTest::keyClicks(ui_->tb_lineEdit_Wc, Wc);
        QTest::keyClicks(ui_->tb_lineEdit_yly_frt_Ws, Ws);
        QTest::keyClicks(ui_->tb_lineEdit_lw, lw);
        save_answer_ = QDir::current().absoluteFilePath(QStringLiteral("refused.dxf"));
        ui_->tb_pushButton_draw->click();
        wait_for_run_end();
        // A failed run ends with two lines, the general one and then the cause, so both are found
        // by counting from the end.
        QCOMPARE(lines().at(lines().size() - 2),
                 QStringLiteral("......❌绘制失败：绘制过程中可能有其他操作，请稍后或重启应用后再"
                                "次绘制......"));
        QCOMPARE(lines().last(), cause);
        QVERIFY(!QFileInfo::exists(save_answer_));
        QTRY_VERIFY(unlocked());
    }

    void open_result_by_the_desktop_data() {
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QStringList>("end");
        const QString failed = QStringLiteral(
            "......❌打开失败:可能有其他操作或文件不存在，请稍后或重启应用后再次绘制......");
        // "%1" stands for the drawing's path.
        QTest::newRow("no program for DXF files")
            << 3
            << QStringList{failed, QStringLiteral("原因：无法打开 %1：没有为这类文件设置打开程序"
                                                  "（xdg-open退出码3）")};
        QTest::newRow("opened") << 0 << QStringList{QStringLiteral("......✅打开成功......")};
    }
    void open_result_by_the_desktop() {
        // A drawing that reads back, handed to the desktop's opener.
        QFETCH(int, exit_code);
        QFETCH(QStringList, end);
        QDir().mkpath(QStringLiteral("out"));
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("out/saved.dxf"));
        // QFile::copy() does not overwrite, so the copy left by the first data row would make the
        // second one fail.
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral("kevra/c-tb.dxf"), path));
        FakeOpener opener(exit_code);
        // An empty function takes the recording opener out, so the request goes through the
        // desktop's own route, where the fake program answers with the chosen exit code.
        qv::desktop::set_file_opener({});
        // Puts the recorder back on every way out, including the early return of a failed check,
        // so later tests do not start real programs.
        auto restore = qScopeGuard([this] { opened_files_.install(); });
        state_of(ui_).taban_path = path;
        ui_->tb_plainTextEdit_messageboard->clear();
        ui_->tb_pushButton_opendrawpic->click();
        // Both conditions are needed: the form may still be unlocked right after the click, and
        // the outcome may be on the board before the controls are released. More than three lines
        // means the outcome has been written.
        QTRY_VERIFY_WITH_TIMEOUT(unlocked() && lines().size() > 3, 20000);
        const QStringList l = lines();
        QCOMPARE(l.size(), 3 + end.size());
        QVERIFY(stamp(l.at(2)));
        for (QString& line : end) {
            line.replace(QStringLiteral("%1"), QDir::toNativeSeparators(path));
        }
        QCOMPARE(l.mid(3), end);
        QCOMPARE(opener.handed(), QStringList{QDir::toNativeSeparators(path)});
    }

    void failed_drawing_keeps_the_hole_count() {
        // Without its template the run fails.
        QVERIFY(QFile::rename(QStringLiteral("kevra/c-tb.dxf"), QStringLiteral("c-tb.away")));
        // The other tests need the template, so it is moved back even if a check below returns
        // early.
        auto restore = qScopeGuard(
            [] { QFile::rename(QStringLiteral("c-tb.away"), QStringLiteral("kevra/c-tb.dxf")); });
        fill();
        ui_->tb_lineEdit_real_holes->setText("12");
        save_answer_ = QDir::current().absoluteFilePath(QStringLiteral("failed.dxf"));
        ui_->tb_pushButton_draw->click();
        // Tested straight after the click, before the event loop runs again, so the lock must be
        // set by the click itself and not by the worker.
        QVERIFY(locked());
        wait_for_run_end();
        // The fixed line, then why.
        QCOMPARE(lines().at(lines().size() - 2),
                 QStringLiteral("......❌绘制失败：绘制过程中可能有其他操作，请稍后或重启应用后再"
                                "次绘制......"));
        QCOMPARE(lines().last(),
                 QStringLiteral("原因：模板文件不存在: ") +
                     QDir::toNativeSeparators(QDir::current().absoluteFilePath("kevra/c-tb.dxf")));
        QVERIFY(stamp(lines().at(lines().size() - 3)));
        QCOMPARE(ui_->tb_lineEdit_real_holes->text(), QStringLiteral("12"));
        // The chosen path is stored when the dialog is accepted and stays after a failed run,
        // although no file was written there.
        QCOMPARE(state_of(ui_).taban_path, save_answer_);
        QVERIFY(!QFileInfo::exists(save_answer_));
        QTRY_VERIFY(unlocked());
    }

    void draw_and_open_the_result() {
        QDir().mkpath(QStringLiteral("out"));
        const QString probe = QDir::current().absoluteFilePath(QStringLiteral("out/probe.dxf"));
        // Draws once without the form. If that fails the environment cannot draw, and the test is
        // skipped instead of blaming the form.
        if (!draw_taban(sample_taban(), sample_holes(), probe).ok) {
            QSKIP("the tray drawing is not available in this build");
        }
        fill();
        const QString out = QDir::current().absoluteFilePath(QStringLiteral("out/塔板布置图.dxf"));
        save_answer_ = out;
        ui_->tb_pushButton_draw->click();
        QVERIFY(locked());
        wait_for_run_end();
        QStringList l = lines();
        // Three stamped messages make up the 11 lines: the save location at 0 to 3, the start of
        // the run at 4 to 8, and the result at 9 and 10.
        QCOMPARE(l.size(), 11);
        QVERIFY(stamp(l.at(0)) && stamp(l.at(4)) && stamp(l.at(9)));
        QCOMPARE(l.mid(1, 3), (QStringList{"......ℹ️选择保存位置......", "",
                                           "......✅选择完成......"}));
        QCOMPARE(l.at(5), QStringLiteral(
                              "......✅数据检查通过，正在绘制塔板布置图（请勿进行其他操作）......"));
        QCOMPARE(l.mid(6, 3), (QStringList{"", "......⏳绘图引擎正在绘制并写入DXF文件......", ""}));
        const QString holes = ui_->tb_lineEdit_real_holes->text();
        QVERIFY(holes.toInt() > 0);
        QCOMPARE(l.at(10), QStringLiteral("......✅绘制完成，实际孔数为") + holes +
                               QStringLiteral("个......"));
        // The area must follow from the count on display and the hole size of 5 that fill() typed,
        // so the two result fields cannot disagree.
        QCOMPARE(ui_->tb_lineEdit_real_kong_area->text(),
                 *open_area_text(holes, QStringLiteral("5")));
        QTRY_VERIFY(unlocked());
        // The drawing reads back clean and holds one circle of the hole size per hole counted.
        QProcess py;
        // With -c, sys.argv[0] is "-c", so the path is argv[1] and the count argv[2]. The script
        // takes the smallest circle radius as the hole radius and counts circles within 1e-9 of
        // it. A failed assert gives a non-zero exit code, and its text on stderr becomes the
        // test's message.
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral(R"(import ezdxf, sys
d = ezdxf.readfile(sys.argv[1])
errors = d.audit().errors
assert not errors, errors
radii = [c.dxf.radius for c in d.modelspace().query('CIRCLE')]
hole = min(radii)
n = sum(1 for r in radii if abs(r - hole) < 1e-9)
assert n == int(sys.argv[2]), (n, sys.argv[2])
)"),
                  out, holes});
        // Also false if the interpreter could not be started, so the exit code is read only after
        // a real run.
        QVERIFY(py.waitForFinished(60000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());

        // The open-result button opens the drawing just saved, one worker at a time.
        wait_for_idle();
        // Starts at 0, so the opener below blocks its worker until the test releases it. That
        // keeps the first worker alive while the button is clicked again.
        QSemaphore release;
        qv::desktop::set_file_opener([&](const QString& path) {
            opened_files_.record(path);
            release.acquire();
            return true;
        });
        auto restore = qScopeGuard([this] { opened_files_.install(); });
        ui_->tb_pushButton_opendrawpic->click();
        QThread* first = state_of(ui_).opendrawpic.data();
        ui_->tb_pushButton_opendrawpic->click();
        // The same thread object after the second click shows that no second worker took its
        // place.
        QCOMPARE(state_of(ui_).opendrawpic.data(), first);
        // Waits until the worker has reached the opener. Releasing the semaphore afterwards lets
        // it report success.
        QTRY_COMPARE(opened().size(), 1);
        release.release();
        QTRY_VERIFY_WITH_TIMEOUT(board().contains(QStringLiteral("打开成功")), 10000);
        QCOMPARE(opened().first(), QFileInfo(out).absoluteFilePath());
        // The 11 lines of the drawing run are gone: opening a result starts the board afresh.
        QCOMPARE(lines().size(), 4);
        QCOMPARE(lines().last(), QStringLiteral("......✅打开成功......"));
        QTRY_VERIFY(unlocked());
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots in the
// order they are declared.
QTEST_MAIN(TabTest)
#include "test_tab.moc"
