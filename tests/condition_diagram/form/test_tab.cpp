// Tab 0 driven as the engineer drives it: start-up state, coupled entries, the help link,
// the check button, the draw button with its save dialog, and the open-result button.
#include "../../tab_harness.h"
#include "../../working_folder.h"
#include "common/desktop.h"
#include "common/logging.h"
#include "common/shell.h"
#include "condition_diagram/cd_main_window.h"
#include "condition_diagram/input_logic.h"
#include "condition_diagram/input_record.h"
#include "condition_diagram/run_control.h"
#include "condition_diagram/tab_state.h"

#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

using namespace condition_diagram;
using qv_test::Host;
using qv_test::stamp;

class TabTest : public QObject {
    Q_OBJECT

    std::unique_ptr<qv_test::WorkingFolder> dir_;
    // The three pointers are set by init() and are valid until cleanup() deletes them.
    Host* host_ = nullptr;
    QMainWindow* form_window_ = nullptr;
    Ui_MainWindow* ui_ = nullptr;
    int save_asks_ = 0;
    // The path that the save dialog pretends was chosen. Empty stands for a cancelled dialog, and
    // init() resets it to that.
    QString save_answer_;
    // Written by the open-result worker's thread through the file-opener seam.
    qv_test::OpenedFiles opened_files_;
    QStringList opened() const { return opened_files_.list(); }
    QStringList messages_;

    QString board() const { return ui_->plainTextEdit_messageboard->toPlainText(); }
    // An empty board gives a list with one empty string, not an empty list.
    QStringList lines() const { return board().split(QLatin1Char('\n')); }

    // Demands that all five controls are disabled, as unlocked() demands that all are enabled. The
    // two are not opposites: with only some of them disabled both are false, so a half-finished
    // lock or unlock fails either test.
    bool locked() const {
        return !ui_->pushButton_check->isEnabled() && !ui_->pushButton_draw->isEnabled() &&
               !ui_->pushButton_opendrawpic->isEnabled() && !ui_->pushButton_exit->isEnabled() &&
               !ui_->comboBox_sheetsize->isEnabled();
    }
    bool unlocked() const {
        return ui_->pushButton_check->isEnabled() && ui_->pushButton_draw->isEnabled() &&
               ui_->pushButton_opendrawpic->isEnabled() && ui_->pushButton_exit->isEnabled() &&
               ui_->comboBox_sheetsize->isEnabled();
    }

    // Types the five entries that start empty, key by key, so that the form's handlers run as they
    // do for the engineer. The keys are added to whatever a field already holds, so this belongs
    // on a new form. With the other defaults the height becomes 15075.0.
    void fill_empty_entries() {
        QTest::keyClicks(ui_->lineEdit_HT, "450");
        QTest::keyClicks(ui_->lineEdit_HD, "1000");
        QTest::keyClicks(ui_->lineEdit_HB, "1500");
        QTest::keyClicks(ui_->lineEdit_H2, "3000");
        QTest::keyClicks(ui_->lineEdit_RK_FBU, "3,10,17");
    }

    // The path is relative to the working folder. A log that does not exist yet reads as empty,
    // which gives a start position of 0 to a test that looks only at what was added.
    static QString read_log() {
        QFile f(QStringLiteral("Log/qvmain.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Both worker pointers must have become null. A failed wait returns from this helper alone, so
    // the caller goes on; the failure is recorded all the same.
    void wait_for_idle() {
        QTRY_VERIFY_WITH_TIMEOUT(!state_of(ui_).cad_thread && !state_of(ui_).opendrawpic, 30000);
    }

private slots:
    void initTestCase() {
        // The drawing run logs the cause of a failure into the folder's Log/.
        dir_ = std::make_unique<qv_test::WorkingFolder>();
        QVERIFY(dir_->ok());
        // A wrong title, file name or filter is answered with a text that no test expects as a
        // path, so a changed dialog shows up in the test that opened it. The function is called on
        // behalf of the form, and the count tells whether it was asked at all.
        qv::desktop::set_save_path_asker(
            [this](QWidget*, const QString& title, const QString& name, const QString& filter) {
                ++save_asks_;
                if (title != kSaveTitle || name != QStringLiteral("工艺条件图.dxf") ||
                    filter != QStringLiteral("图形文件 (*.dxf)")) {
                    return QStringLiteral("wrong dialog");
                }
                return save_answer_;
            });
        // The tests that put in an opener of their own call this again afterwards, because the
        // opener is shared by the whole run.
        opened_files_.install();
        qv_test::record_messages(messages_);
    }

    void init() {
        form_window_ = new QMainWindow;
        ui_ = new Ui_MainWindow;
        ui_->setupUi(form_window_);
        // The order matters: the widgets must exist before they get their start values, and the
        // handlers are connected last.
        init_main_ui(ui_);
        bind_control(ui_);
        host_ = new Host;
        // Moving the page gives it a new parent, so from here on host_ owns the widgets and
        // form_window_ is left without a page. The pointers in ui_ stay valid, since the widgets
        // themselves do not change.
        host_->setCentralWidget(form_window_->centralWidget());
        save_asks_ = 0;
        save_answer_.clear();
        opened_files_.clear();
        messages_.clear();
    }

    void cleanup() {
        // A worker that is still running reports to the page, so it has to end before the page is
        // deleted.
        wait_for_idle();
        delete host_; // with the page and the tab state
        delete form_window_;
        // The structure holds only pointers to the widgets; deleting it frees none of them.
        delete ui_;
    }

    void start_up_state() {
        QVERIFY(ui_->checkBox_sta_FT->isChecked());
        QVERIFY(!ui_->checkBox_sta_FT->isEnabled());
        QVERIFY(!ui_->lineEdit_H1->isEnabled());
        QVERIFY(!ui_->lineEdit_h1->isEnabled());
        QVERIFY(ui_->checkBox_IF_autoDZ->isChecked());
        QVERIFY(ui_->checkBox_IF_autoDZ->isEnabled());
        // The three davit boxes are closed because the automatic choice is ticked. Their contents
        // below, W 500 and S 900, are what it gives for D 1000.
        QVERIFY(!ui_->comboBox_DZ_useT->isEnabled());
        QVERIFY(!ui_->comboBox_DZ_W->isEnabled());
        QVERIFY(!ui_->comboBox_DZ_S->isEnabled());
        QCOMPARE(ui_->comboBox_D->currentText(), QStringLiteral("1000"));
        QCOMPARE(ui_->comboBox_HF->currentText(), QStringLiteral("800"));
        QCOMPARE(ui_->comboBox_HR->currentText(), QStringLiteral("650"));
        QCOMPARE(ui_->comboBox_DR->count(), 3);
        QCOMPARE(ui_->comboBox_DR->itemText(2), QStringLiteral("600"));
        QCOMPARE(ui_->comboBox_DR->currentText(), QStringLiteral("450"));
        QCOMPARE(ui_->lineEdit_h1->text(), QStringLiteral("25"));
        QCOMPARE(ui_->lineEdit_H1->text(), QStringLiteral("275"));
        QCOMPARE(ui_->lineEdit_tubeN5_DO->text(), QStringLiteral("17"));
        QCOMPARE(ui_->lineEdit_tubeN5_Th->text(), QStringLiteral("2.5"));
        QCOMPARE(ui_->comboBox_DZ_W->currentText(), QStringLiteral("500"));
        QCOMPARE(ui_->comboBox_DZ_S->currentText(), QStringLiteral("900"));
        // Five entries are still empty, so no height can be given yet. The same form shows a
        // number as soon as they are filled.
        QCOMPARE(ui_->lineEdit_H->text(), QStringLiteral("输入不完整"));
        QVERIFY(board().isEmpty());
        QVERIFY(unlocked());
    }

    void diameter_drives_head_height_and_davit_data() {
        QTest::addColumn<QString>("D");
        QTest::addColumn<QString>("h1");
        QTest::addColumn<QString>("H1");
        QTest::addColumn<QString>("W");
        QTest::addColumn<QString>("S");
        QTest::addColumn<QString>("H");
        // Only the head changes the height: H1 565 instead of 275 adds 290 to 15075. In the other
        // two rows 475 adds 200 and 200 takes off 75.
        QTest::newRow("2100") << "2100"
                              << "40"
                              << "565"
                              << "1000"
                              << "1600"
                              << "15365.0";
        QTest::newRow("1800") << "1800"
                              << "25"
                              << "475"
                              << "1000"
                              << "1500"
                              << "15275.0";
        // For D 700 the automatic choice has no reach (S 0). W is 500 before and after, so the
        // list is not refilled and the box keeps the 900 of D 1000.
        QTest::newRow("700 keeps S") << "700"
                                     << "25"
                                     << "200"
                                     << "500"
                                     << "900"
                                     << "15000.0";
    }
    void diameter_drives_head_height_and_davit() {
        QFETCH(QString, D);
        QFETCH(QString, h1);
        QFETCH(QString, H1);
        QFETCH(QString, W);
        QFETCH(QString, S);
        QFETCH(QString, H);
        fill_empty_entries();
        // Fixes the starting height, so that a wrong result below is due to the change of diameter
        // and not to the typed entries.
        QCOMPARE(ui_->lineEdit_H->text(), QStringLiteral("15075.0"));
        ui_->comboBox_D->setCurrentText(D);
        QCOMPARE(ui_->lineEdit_h1->text(), h1);
        QCOMPARE(ui_->lineEdit_H1->text(), H1);
        QCOMPARE(ui_->comboBox_DZ_W->currentText(), W);
        QCOMPARE(ui_->comboBox_DZ_S->currentText(), S);
        QCOMPARE(ui_->lineEdit_H->text(), H);
    }

    void davit_after_large_diameter_goes_back_to_500() {
        // D 2000 first switches the box to the reaches of W 1000. Going back to W 500 fills in the
        // 26 reaches anew, and as such a small diameter brings no reach of its own, the box shows
        // the first one, 800. This is why the result differs from the 900 that D 700 keeps.
        ui_->comboBox_D->setCurrentText("2000");
        ui_->comboBox_D->setCurrentText("500");
        QCOMPARE(ui_->comboBox_DZ_W->currentText(), QStringLiteral("500"));
        QCOMPARE(ui_->comboBox_DZ_S->count(), 26);
        QCOMPARE(ui_->comboBox_DZ_S->currentText(), QStringLiteral("800"));
    }

    void davit_states() {
        // Manual: the boxes open, W 1000 refills the reaches, the diameter leaves them alone.
        ui_->checkBox_IF_autoDZ->click();
        QVERIFY(ui_->comboBox_DZ_W->isEnabled());
        QVERIFY(ui_->comboBox_DZ_S->isEnabled());
        ui_->comboBox_DZ_W->setCurrentText("1000");
        QCOMPARE(ui_->comboBox_DZ_S->count(), 14);
        QCOMPARE(ui_->comboBox_DZ_S->currentText(), QStringLiteral("1000"));
        ui_->comboBox_D->setCurrentText("3000");
        // With the automatic choice on, D 3000 would give 2400, which the end of this test shows.
        // The value 1000 proves that the manual choice was left alone.
        QCOMPARE(ui_->comboBox_DZ_S->currentText(), QStringLiteral("1000"));
        // No davit: everything locked; unticking goes back to the automatic choice.
        ui_->checkBox_IF_noDZ->click();
        QVERIFY(!ui_->checkBox_IF_autoDZ->isChecked());
        QVERIFY(!ui_->checkBox_IF_autoDZ->isEnabled());
        QVERIFY(!ui_->comboBox_DZ_W->isEnabled());
        // Ticking "no davit" locks the boxes but does not empty them, so the size is still read
        // from W 1000 and S 1000. That is the first row after the 26 of W 500, hence number 27.
        QCOMPARE(get_david_size(ui_).No, QStringLiteral("HG/T21639-27"));
        ui_->checkBox_IF_noDZ->click();
        QVERIFY(ui_->checkBox_IF_autoDZ->isChecked());
        QVERIFY(ui_->checkBox_IF_autoDZ->isEnabled());
        QVERIFY(!ui_->comboBox_DZ_S->isEnabled());
        // Unticking applies the automatic choice at once for the present D 3000; the diameter need
        // not be changed again.
        QCOMPARE(ui_->comboBox_DZ_S->currentText(), QStringLiteral("2400"));
    }

    void automatic_hole_trays() {
        fill_empty_entries();
        ui_->checkBox_RKSK_NUMFBU->click();
        QVERIFY(!ui_->spinBox_NR->isEnabled());
        QVERIFY(!ui_->lineEdit_RK_FBU->isEnabled());
        // NF is 10 by default, and the computed list happens to equal the typed one. The proof
        // that it is computed comes with the next change of NF.
        QCOMPARE(ui_->lineEdit_RK_FBU->text(), QStringLiteral("3,10,17"));
        ui_->spinBox_NF->setValue(0);
        QCOMPARE(ui_->lineEdit_RK_FBU->text(), QStringLiteral("7,14"));
        // The count follows the computed list, and the height follows the count, so a single
        // change of NF updates three fields.
        QCOMPARE(ui_->spinBox_NR->value(), 2);
        QCOMPARE(ui_->lineEdit_H->text(), QStringLiteral("14875.0")); // NR 2: one HR becomes an HT
        ui_->checkBox_RKSK_NUMFBU->click();
        // NF 8 would give 2,8,15 if the list were still computed. The old list staying in place
        // shows that the link is cut, and switching it off does not bring the earlier typed text
        // back.
        ui_->spinBox_NF->setValue(8);
        QCOMPARE(ui_->lineEdit_RK_FBU->text(), QStringLiteral("7,14")); // manual again
        QVERIFY(ui_->spinBox_NR->isEnabled());
    }

    void hole_kind_switches_the_diameters() {
        ui_->radioButton_SK->click();
        QCOMPARE(ui_->comboBox_DR->count(), 4);
        QCOMPARE(ui_->comboBox_DR->currentText(), QStringLiteral("100"));
        // A size other than the first is chosen, so that the return to manholes has something to
        // drop: the box must show 450 again and not carry the handhole's 250 over.
        ui_->comboBox_DR->setCurrentText("250");
        ui_->radioButton_RK->click();
        QCOMPARE(ui_->comboBox_DR->currentText(), QStringLiteral("450"));
    }

    void nozzle_sizes_follow_their_dn() {
        // The key is added to the default 17, giving 170, which fits no DN and can therefore be
        // recognised later.
        QTest::keyClicks(ui_->lineEdit_tubeN3_DO, "0");
        ui_->comboBox_tubeN2_DN->setCurrentText("300");
        QCOMPARE(ui_->lineEdit_tubeN2_DO->text(), QStringLiteral("325"));
        QCOMPARE(ui_->lineEdit_tubeN2_Th->text(), QStringLiteral("10"));
        QCOMPARE(ui_->lineEdit_tubeN3_DO->text(), QStringLiteral("170")); // typed, untouched
        // A change of its own DN replaces the typed diameter as well. The wall appears as "12"
        // without a decimal place.
        ui_->comboBox_tubeN3_DN->setCurrentText("900");
        QCOMPARE(ui_->lineEdit_tubeN3_DO->text(), QStringLiteral("914"));
        QCOMPARE(ui_->lineEdit_tubeN3_Th->text(), QStringLiteral("12"));
    }

    void help_link() {
        ui_->pushButton_how_set_kfbb->click();
        // The host records each request for help as one text. No message may appear while the page
        // sits in a window that can show help.
        QCOMPARE(host_->calls, QStringList{QStringLiteral("3.2|_4")});
        QVERIFY(messages_.isEmpty());
        // A page in a window without the help navigation says so.
        QMainWindow plain;
        // takeCentralWidget() hands the page over without deleting it, so the same button can be
        // pressed in another window.
        plain.setCentralWidget(host_->takeCentralWidget());
        ui_->pushButton_how_set_kfbb->click();
        QCOMPARE(messages_, QStringList{QStringLiteral("提示|帮助功能不可用")});
        // The page has to go back before the local window is destroyed at the end of the slot, as
        // the window would delete its central widget with it.
        host_->setCentralWidget(plain.takeCentralWidget());
    }

    void exit_button_ends_with_status_0() {
        QCOMPARE(qv_test::exit_status_after_click(ui_->pushButton_exit), 0);
    }

    void check_button() {
        ui_->pushButton_check->click();
        QStringList l = lines();
        // The first line is the time, which differs from run to run. It is checked for its form
        // and taken off, and the rest can be compared as a whole.
        QVERIFY(stamp(l.takeFirst()));
        QCOMPARE(l,
                 (QStringList{
                     "ℹ️数据检查完成,结果如下：",
                     "    ❌1.塔板间距HT中含有非数字(或空)", "    ❌2.塔顶空间HD中含有非数字(或空)",
                     "    ❌3.塔底空间HB中含有非数字(或空)", "    ❌4.裙座高度H2中含有非数字(或空)",
                     "    ❌5.人孔/手孔分布中含有除','的非数字(或空)",
                     "    ⚠️提示：接管的公称直径均为默认值,请确认"}));
        // The verdict is kept in the tab's state as well as shown on the board. The pipe sizes
        // have defaults, so only the first five rules fail here.
        QVERIFY(!state_of(ui_).is_data_right);
        fill_empty_entries();
        ui_->pushButton_check->click();
        l = lines();
        QVERIFY(stamp(l.takeFirst()));
        // The comparison covers the entire board, so a second check must replace the first report
        // and not add to it.
        QCOMPARE(
            l, (QStringList{"ℹ️数据检查完成,结果如下：", "       ✅数据合理",
                            "    ⚠️提示：接管的公称直径均为默认值,请确认"}));
        QVERIFY(state_of(ui_).is_data_right);
        QVERIFY(unlocked());
    }

    // Spaces too small for the manhole drawn halfway down them, or for the flanges and tags
    // of the nozzles at their fixed places, are refused by name; the tightest that fit pass.
    void check_button_refuses_spaces_too_small_data() {
        QTest::addColumn<QString>("DR");         // a handhole's diameter, or a manhole's
        // The order within the list is fixed by the test below, which addresses the entries by
        // index: HR comes second and H2 last.
        QTest::addColumn<QStringList>("spaces"); // HT, HR, HF, HD, HB, H2
        QTest::addColumn<QString>("N3_DN");
        QTest::addColumn<QStringList>("failures");
        const QString wider = QStringLiteral("须大于人孔/手孔直径DR加40mm，即大于490mm");
        QTest::newRow("HR 450 with DN450")
            << "450" << QStringList{"450", "450", "800", "1000", "1500", "3000"} << "10"
            << QStringList{"设置人孔/手孔处板间距HR过小，" + wider};
        QTest::newRow("HB 150 with DN450")
            << "450" << QStringList{"450", "650", "800", "1000", "150", "3000"} << "10"
            << QStringList{"塔底空间HB过小，" + wider,
                           "塔底空间HB过小，容不下接管T1、L1、N5的法兰及管口号，须不小于520mm"};
        QTest::newRow("HD 600 with N3 DN80")
            << "450" << QStringList{"450", "650", "800", "600", "1500", "3000"} << "80"
            << QStringList{"塔顶空间HD过小，容不下接管T2、N3的法兰及管口号，须不小于610mm"};
        QTest::newRow("H2 101 with DN450")
            << "450" << QStringList{"450", "650", "800", "1000", "1500", "101"} << "10"
            << QStringList{"裙座高度H2过小，" + wider};
        QTest::newRow("HR, HD and HB 600 with DN450")
            << "450" << QStringList{"450", "600", "800", "600", "600", "3000"} << "10"
            << QStringList{};
        // The tightest case for a handhole: DR 250 needs just over 290 in HR 300, and HD and HB
        // are exactly at the 520 that the nozzle tags need.
        QTest::newRow("DN250 handhole in HR 300")
            << "250" << QStringList{"300", "300", "400", "520", "520", "3000"} << "10"
            << QStringList{};
    }
    void check_button_refuses_spaces_too_small() {
        QFETCH(QString, DR);
        QFETCH(QStringList, spaces);
        QFETCH(QString, N3_DN);
        QFETCH(QStringList, failures);
        fill_empty_entries();
        // The list of diameters depends on the kind of hole, so the kind has to be switched before
        // the diameter is set. 250 belongs to the handholes and 450 to the manholes.
        if (DR.toInt() < 400)
            ui_->radioButton_SK->click();
        ui_->comboBox_DR->setCurrentText(DR);
        const auto retype = [](QLineEdit* field, const QString& text) {
            // Typing replaces the selected text. Without the selection "300" would be added to the
            // "450" already there and give 450300.
            field->selectAll();
            QTest::keyClicks(field, text);
        };
        retype(ui_->lineEdit_HT, spaces[0]);
        ui_->comboBox_HR->setCurrentText(spaces[1]);
        ui_->comboBox_HF->setCurrentText(spaces[2]);
        retype(ui_->lineEdit_HD, spaces[3]);
        retype(ui_->lineEdit_HB, spaces[4]);
        retype(ui_->lineEdit_H2, spaces[5]);
        ui_->comboBox_tubeN3_DN->setCurrentText(N3_DN);
        // Setting a text that a fixed list does not contain changes nothing and reports nothing.
        // These comparisons make sure that the row really tests the sizes it names.
        QCOMPARE(ui_->comboBox_DR->currentText(), DR);
        QCOMPARE(ui_->comboBox_HR->currentText(), spaces[1]);

        ui_->pushButton_check->click();
        QStringList expected;
        for (int i = 0; i < failures.size(); ++i)
            expected << QStringLiteral("    ❌%1.").arg(i + 1) + failures[i];
        if (failures.isEmpty())
            expected << QStringLiteral("       ✅数据合理");
        // The slice starts after the time and the heading and is as long as the expected list.
        // Lines after it, such as the notice about default diameters, are not compared.
        QCOMPARE(lines().mid(2, expected.size()), expected);
        QCOMPARE(state_of(ui_).is_data_right, failures.isEmpty());
    }

    void draw_with_failing_check_asks_nothing() {
        ui_->pushButton_draw->click();
        const QStringList l = lines();
        QCOMPARE(l.at(1), QStringLiteral("ℹ️数据检查完成,结果如下："));
        // Drawing runs the check first and leaves its report on the board, then adds a time and
        // the refusal. The last lines are counted from the end because the number of failures
        // stands between.
        QVERIFY(stamp(l.at(l.size() - 2)));
        QCOMPARE(l.last(), QStringLiteral("......❌数据检查不通过，不可以绘制......"));
        // The refusal has to come before the dialog and before any worker is started, so the form
        // is never locked.
        QCOMPARE(save_asks_, 0);
        QVERIFY(!state_of(ui_).cad_thread);
        QVERIFY(unlocked());
    }

    void draw_cancelled() {
        fill_empty_entries();
        // A path from an earlier drawing is put in, so that the test can tell a cleared path from
        // one that was never set.
        state_of(ui_).conditiondiagram_path = QStringLiteral("earlier.dxf");
        save_answer_.clear();
        ui_->pushButton_draw->click();
        QCOMPARE(save_asks_, 1);
        QStringList l = lines();
        QVERIFY(stamp(l.takeFirst()));
        QCOMPARE(l, (QStringList{"......ℹ️选择保存位置......", "",
                                 "......ℹ️取消选择保存位置......", "",
                                 "......ℹ️取消绘制......"}));
        QVERIFY(state_of(ui_).conditiondiagram_path.isEmpty());
        QVERIFY(!state_of(ui_).cad_thread);
        QVERIFY(unlocked());
    }

    void draw_refuses_a_template() {
        fill_empty_entries();
        QFile f(QStringLiteral("kevra/c - COPY.dxf"));
        // The file is made only if the folder has none, and only then removed at the end, so a
        // real template that other tests read stays in place.
        const bool made = !f.exists();
        if (made) {
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
        }
        save_answer_ =
            QDir::current().absoluteFilePath(QStringLiteral("kevra/../kevra/c - COPY.dxf"));
        ui_->pushButton_draw->click();
        QStringList l = lines();
        QVERIFY(stamp(l.takeFirst()));
        QCOMPARE(
            l, (QStringList{
                   "......ℹ️选择保存位置......", "",
                   "......ℹ️不能覆盖模板，请选择kevra文件夹以外的位置......",
                   "", "......ℹ️取消绘制......"}));
        QVERIFY(!state_of(ui_).cad_thread);
        QVERIFY(unlocked());
        if (made) {
            f.remove();
        }
    }

    void template_paths_data() {
        QTest::addColumn<QString>("path");
        // The whole folder is refused, not just the names in it: a new file there counts as a
        // template path, while the same file name elsewhere does not.
        QTest::addColumn<bool>("refused");
        QTest::newRow("template") << "kevra/c - COPY.dxf" << true;
        QTest::newRow("through ..") << "out/../kevra/c-tb.dxf" << true;
        QTest::newRow("new file in the folder") << "kevra/mine.dxf" << true;
        QTest::newRow("absolute") << QDir::current().absoluteFilePath("kevra/fig.dxf") << true;
        QTest::newRow("elsewhere") << "out/c - COPY.dxf" << false;
        // The name merely begins like the folder's, so a plain comparison of the first letters
        // would refuse it wrongly.
        QTest::newRow("similar folder name") << "kevra2/a.dxf" << false;
        // An empty path means a cancelled dialog and must not be refused as a template, as the
        // board has a different line for it.
        QTest::newRow("cancel") << "" << false;
    }
    void template_paths() {
        QFETCH(QString, path);
        QFETCH(bool, refused);
        QCOMPARE(is_template_path(path), refused);
    }

    void open_result_without_a_file() {
        ui_->pushButton_opendrawpic->click();
        // The failure is reported by a worker, so it is not yet on the board when click() returns.
        QTRY_VERIFY_WITH_TIMEOUT(board().contains(QStringLiteral("未找到该文件")), 10000);
        QStringList l = lines();
        QCOMPARE(l.size(), 4);
        QVERIFY(stamp(l.at(0)));
        QCOMPARE(l.at(1), QStringLiteral("......⏳正在打开绘图结果(请勿进行其他操作)......"));
        QVERIFY(stamp(l.at(2)));
        QCOMPARE(l.at(3), QStringLiteral("......❌打开失败:未找到该文件......"));
        // The buttons are released separately from the message, hence another wait and not a
        // direct test.
        QTRY_VERIFY(unlocked());
        QVERIFY(opened().isEmpty());
    }

    void open_result_with_no_program_for_dxf() {
        // A drawing that reads back, on a desktop where nothing opens DXF files.
        QDir().mkpath(QStringLiteral("out"));
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("out/saved.dxf"));
        // QFile::copy() does not overwrite, so a file left by another test would make the copy
        // fail.
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral("kevra/c - COPY.dxf"), path));
        qv::desktop::set_file_opener([](const QString&) { return false; });
        // The guard puts the recording opener back even when an assertion leaves the slot early;
        // otherwise the later tests would go on with the opener that refuses everything.
        auto restore = qScopeGuard([this] { opened_files_.install(); });
        // Sets the path straight into the state, which stands in for a finished drawing and spares
        // this test a run of the drawing.
        state_of(ui_).conditiondiagram_path = path;
        ui_->pushButton_opendrawpic->click();
        QTRY_VERIFY_WITH_TIMEOUT(lines().last().startsWith(QStringLiteral("原因：")), 10000);
        QCOMPARE(lines().mid(lines().size() - 2),
                 (QStringList{QStringLiteral("......❌打开失败:可能有其他操作或文件不存在，请稍后或"
                                             "重启应用后再次绘制......"),
                              QStringLiteral("原因：无法打开 ") + QDir::toNativeSeparators(path) +
                                  QStringLiteral("：没有可以打开这类文件的程序")}));
        QTRY_VERIFY(unlocked());
    }

    void drawing_input_record() {
        fill_empty_entries();
        // The cursor is at the end after the typing, so the list becomes "3,10,17，". The
        // full-width comma separates too and leaves an empty fourth item, which the record keeps
        // as it is.
        ui_->lineEdit_RK_FBU->insert(QStringLiteral("，"));
        ui_->comboBox_tubeN1_DN->setCurrentText("1200");
        // The size of the davit is filled in even when none is wanted, so whoever uses the record
        // has to look at the flag as well.
        ui_->checkBox_IF_noDZ->click();
        ui_->comboBox_sheetsize->setCurrentText("A3");
        const ConditionDiagramInput in = read_condition_diagram_input(ui_);
        QCOMPARE(in.D, 1000.0);
        QCOMPARE(in.HW, 1500.0);
        QCOMPARE(in.Ha, 3000.0);
        QCOMPARE(in.NP, 20);
        QCOMPARE(in.SR, 3);
        QCOMPARE(in.N_FEED, 10);
        // The record holds the radius, half of DR 450.
        QCOMPARE(in.R_RENKONG, 225.0);
        QCOMPARE(in.H1, 275.0);
        QCOMPARE(in.h1, 25.0);
        QCOMPARE(in.N_RENKONG, (QStringList{"3", "10", "17", ""}));
        QCOMPARE(in.N1_DN, 1200.0);
        // The outside diameter was not typed; it followed from choosing DN 1200, so the record is
        // read from the fields as they stand after the coupling.
        QCOMPARE(in.N1_DO, 1220.0);
        QCOMPARE(in.N2_Th, 2.5);
        QVERIFY(in.checkBox_IF_noDZ_isChecked);
        QCOMPARE(in.david_size.No, QStringLiteral("HG/T21639-2")); // W 500, S 900
        QCOMPARE(in.sheet_size, QStringLiteral("A3"));
    }

    // A save that fails says why on the line after the fixed one, and the log names the cause
    // (never "Unknown error"): a folder gone since the dialog, a full disk, a read-only disk.
    // The two disks are small file systems mounted for the case, where the system allows it.
    void failed_save_says_why_data() {
        QTest::addColumn<QString>("mount_options"); // empty: no file system of its own
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder missing") << ""
                                        << "文件夹不存在";
        QTest::newRow("disk full") << "size=16k"
                                   << "磁盘空间不足";
        QTest::newRow("read-only disk") << "ro,size=1m"
                                        << "没有写入权限（磁盘为只读）";
    }
    void failed_save_says_why() {
        QFETCH(QString, mount_options);
        QFETCH(QString, reason);
        const QString folder = QDir::current().absoluteFilePath(QStringLiteral("disk"));
        QDir().mkpath(folder);
        // Unmounts on every way out of the slot, including a failed assertion, so that the next
        // row can use the same folder.
        auto unmount = qScopeGuard([&] {
            if (!mount_options.isEmpty())
                QProcess::execute(QStringLiteral("umount"), {folder});
        });
        if (!mount_options.isEmpty() &&
            QProcess::execute(QStringLiteral("mount"),
                              {"-t", "tmpfs", "-o", mount_options, "tmpfs", folder}) != 0) {
            // Nothing was mounted in this case, so there is nothing for the guard to undo.
            unmount.dismiss();
            QSKIP("mounting a small file system needs privileges this run lacks");
        }
        fill_empty_entries();
        // The folder "gone" is not created, which gives the missing-folder case. In the two other
        // rows the file goes straight into the mounted folder.
        save_answer_ = mount_options.isEmpty() ? folder + QStringLiteral("/gone/工艺条件图.dxf")
                                               : folder + QStringLiteral("/工艺条件图.dxf");
        // The log grows over the whole run. Remembering its length limits the search to what this
        // drawing adds, and the length and mid() both count characters of the decoded text.
        const qsizetype log_start = read_log().size();
        ui_->pushButton_draw->click();
        QTRY_VERIFY_WITH_TIMEOUT(board().contains(QStringLiteral("绘制失败")), 60000);
        QCOMPARE(lines().at(lines().size() - 2),
                 QStringLiteral("......❌绘制失败：绘制过程中可能有其他操作，请稍后或重启应用后再"
                                "次绘制......"));
        // The same sentence must reach the board and the log, each behind its own prefix, so it is
        // put together once.
        const QString cause = QStringLiteral("无法写入图形文件: ") +
                              QDir::toNativeSeparators(save_answer_) + QStringLiteral(" (") +
                              reason + QStringLiteral(")");
        QCOMPARE(lines().last(), QStringLiteral("原因：") + cause);
        const QString log = read_log().mid(log_start);
        QVERIFY2(log.contains(QStringLiteral("绘制工艺条件图失败: ") + cause), qPrintable(log));
        QVERIFY(!log.contains(QStringLiteral("Unknown error")));
        // A failed save may leave no partial file at the chosen place.
        QVERIFY(!QFileInfo::exists(save_answer_));
        QTRY_VERIFY(unlocked());
    }

    // 200 trays are about 96 m: more than A3 holds even at 1:200. The drawing is saved, and
    // the board says it overruns the frame instead of reporting a plain success.
    void draw_too_tall_for_the_sheet() {
        fill_empty_entries();
        // 180 more trays at HT 450 raise the column from 15075 to 96075 mm. At 1:200 that is about
        // 480 mm on paper, while the longer side of A3 is 420 mm.
        ui_->spinBox_NP->setValue(200);
        ui_->comboBox_sheetsize->setCurrentText(QStringLiteral("A3"));
        const QString out = QDir::current().absoluteFilePath(QStringLiteral("tall.dxf"));
        save_answer_ = out;
        ui_->pushButton_draw->click();
        // Waits for any of the three possible endings, so that a wrong one fails at the comparison
        // below instead of running into the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(board().contains(QStringLiteral("图框")) ||
                                     board().contains(QStringLiteral("绘制失败")) ||
                                     board().contains(QStringLiteral("绘制完成")),
                                 60000);
        QTRY_VERIFY(unlocked());
        QCOMPARE(lines().last(), QStringLiteral("......⚠️图形已保存，但按最小比例1:"
                                                "200绘制仍超出A3图幅的图框，"
                                                "请选用更大的图幅......"));
        QVERIFY(!board().contains(QStringLiteral("绘制完成")));
        QVERIFY(QFileInfo::exists(out));
    }

    void draw_and_open_the_result() {
        fill_empty_entries();
        const QString out = QDir::current().absoluteFilePath(QStringLiteral("out/工艺条件图.dxf"));
        QDir().mkpath(QStringLiteral("out"));
        save_answer_ = out;
        ui_->pushButton_draw->click();
        // The dialog is answered at once, so the lock must already be in place when click()
        // returns, before the worker has finished.
        QVERIFY(locked());
        QTRY_VERIFY_WITH_TIMEOUT(board().contains(QStringLiteral("绘制完成")) ||
                                     board().contains(QStringLiteral("绘制失败")),
                                 60000);
        QStringList l = lines();
        // The eleven lines are three blocks that each begin with a time, at 0, 4 and 9: the choice
        // of the file, the start of the drawing and its end.
        QCOMPARE(l.size(), 11);
        QVERIFY(stamp(l.at(0)) && stamp(l.at(4)) && stamp(l.at(9)));
        QCOMPARE(l.mid(1, 3), (QStringList{"......ℹ️选择保存位置......", "",
                                           "......✅选择完成......"}));
        QCOMPARE(l.at(5), QStringLiteral(
                              "......✅数据检查通过，正在绘制工艺条件图（请勿进行其他操作）......"));
        QCOMPARE(l.mid(6, 3), (QStringList{"", "......⏳绘图引擎正在绘制并写入DXF文件......", ""}));
        QCOMPARE(l.at(10), QStringLiteral("......✅绘制完成......"));
        QTRY_VERIFY(unlocked());
        QVERIFY(QFileInfo::exists(out));
        // The drawing reads back clean and shows what the form holds: 20 trays, the hole
        // marks M1 to M6 (top, trays 3, 10 and 17, bottom, skirt) and their diameter.
        QProcess py;
        // The file is read by another program, so the test does not depend on the code that wrote
        // it. A failed assertion in the script ends it with a nonzero status and its text on the
        // error channel. The path arrives as argv[1].
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral(R"(import ezdxf, sys
d = ezdxf.readfile(sys.argv[1])
errors = d.audit().errors
assert not errors, errors
texts = {e.text for e in d.modelspace().query('MTEXT')}
need = {'1', '20', 'M1', 'M6', 'M1-6', 'DN450', 'N1', 'N2', 'N3', 'N4', 'N5'}
assert need <= texts, need - texts
assert not {'21', 'M7'} & texts, texts
)"),
                  out});
        QVERIFY(py.waitForFinished(60000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());

        // The open-result button opens the drawing just saved, one worker at a time.
        wait_for_idle();
        // Starts at zero, so the opener below blocks in the worker until the test releases it.
        // That keeps the first worker alive while the button is pressed a second time.
        QSemaphore release;
        qv::desktop::set_file_opener([&](const QString& path) {
            opened_files_.record(path);
            release.acquire();
            return true;
        });
        ui_->pushButton_opendrawpic->click();
        QThread* first = state_of(ui_).opendrawpic.data();
        ui_->pushButton_opendrawpic->click();
        // The same pointer after the second click means that no second worker has replaced the
        // first.
        QCOMPARE(state_of(ui_).opendrawpic.data(), first);
        // The path is recorded before the opener blocks, so this can be seen while the worker is
        // still held.
        QTRY_COMPARE(opened().size(), 1);
        release.release();
        QTRY_VERIFY_WITH_TIMEOUT(board().contains(QStringLiteral("打开成功")), 10000);
        QCOMPARE(opened().first(), QFileInfo(out).absoluteFilePath());
        // Opening starts the board afresh: of the eleven lines of the drawing none is left, only
        // two pairs of time and message.
        QCOMPARE(lines().size(), 4);
        QTRY_VERIFY(unlocked());
        // The opener refers to the local semaphore, so it has to be replaced before this slot
        // ends.
        opened_files_.install();
    }
};

QTEST_MAIN(TabTest)
#include "test_tab.moc"
