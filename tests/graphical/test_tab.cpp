// The graphical tab driven as a user drives it: the form as built, the VLE table's editing,
// the built-in VLE window, and whole runs on the embedded CAD engine with the save dialog
// answered through its seam: board texts, the drawing read back with ezdxf, the PDF with
// poppler and the report with python-docx.

#include "graphical/fig_main_window.h"
#include "graphical/vle_windows.h"

#include "../fake_opener.h"
#include "common/desktop.h"
#include "common/logging.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using namespace graphical;

namespace {

// Runs an external tool to its end and blocks for at most two minutes. ok turns false when the
// program does not start, runs over the time, crashes or exits with a code other than 0, and its
// error output then goes to the test log. Standard output is returned in either case, so callers
// check ok themselves.
QByteArray run(const QString& program, const QStringList& args, bool* ok) {
    QProcess p;
    p.start(program, args);
    *ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok) {
        qWarning().noquote() << program << p.readAllStandardError();
    }
    return p.readAllStandardOutput();
}

// Renders a row as comma-joined text in which "~" marks a cell without an item. That keeps a cell
// never written apart from one holding an empty string: an untouched pair reads "~,~", a cleared
// pair ",".
QString row_text(const QTableWidget* t, int row) {
    QStringList cells;
    for (int c = 0; c < t->columnCount(); ++c) {
        const QTableWidgetItem* it = t->item(row, c);
        cells << (it ? it->text() : QStringLiteral("~"));
    }
    return cells.join(QLatin1Char(','));
}

// Nine points of an equilibrium curve, paired by index, so both lists must keep the same length.
// They follow y = 2.5x / (1 + 1.5x) to three decimals: x = 0.5 gives 1.25 / 1.75 = 0.714.
const QStringList kX = {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9"};
const QStringList kY = {"0.217", "0.385", "0.517", "0.625", "0.714",
                        "0.789", "0.854", "0.909", "0.957"};

} // namespace

class TestGraphicalTab : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once before the tests, init ahead of each test function and again
    // for each row of a data table, and cleanupTestCase at the end. A slot whose name ends in
    // _data supplies the rows for the test it is named after.
    void initTestCase();
    void init();
    void cleanupTestCase();
    void fresh_form();
    void lock_function();
    void extra_column();
    void paste_data();
    void paste();
    void copy_clear_backspace();
    void table_keys_stay_in_table();
    void builtin_systems();
    void failed_check_replaces_board();
    void cancelled_dialog();
    void whole_run_with_pdf();
    void run_that_stops_early();
    void report_outcome_before_the_next_run();
    void drawing_failure();
    void template_folder_refused_data();
    void template_folder_refused();
    void pdf_poll_times_out();
    void context_menu();
    void exit_button();

private:
    void fill_worked_example();
    void wait_for_idle();
    QStringList board_lines() const;
    // Becomes the working directory for the whole run, so relative paths such as kevra/fig.dxf and
    // Log/qvmain.log resolve inside it.
    QTemporaryDir dir_;
    QString old_cwd_;
    // Replaced by init, so board text, table contents and results do not carry over from one test
    // or data row to the next.
    std::unique_ptr<FigMainWindow> win_;
    QString save_answer_;
    // One "title|name|filter" entry per save dialog requested since init. An unchanged list shows
    // that no dialog came up.
    QStringList asked_;
};

// The order matters: the working directory moves to the temporary folder first, and the template
// copy and the log set-up then work relative to it. Doing the log set-up earlier would break the
// tests that read Log/qvmain.log from there.
void TestGraphicalTab::initTestCase() {
    QVERIFY(dir_.isValid());
    old_cwd_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    QVERIFY(QDir().mkpath(QStringLiteral("kevra")));
    QVERIFY(
        QFile::copy(QStringLiteral(QV_RUN_DIR "/kevra/fig.dxf"), QStringLiteral("kevra/fig.dxf")));
    qv::log::setup_logging();
    // The handler serves the whole program and captures this object, hence cleanupTestCase takes
    // it out again.
    qv::desktop::set_save_path_asker(
        [this](QWidget*, const QString& title, const QString& name, const QString& filter) {
            asked_ << title + QLatin1Char('|') + name + QLatin1Char('|') + filter;
            return save_answer_;
        });
    // Reports success without starting a desktop program, so a saved report is finished by the
    // time the click returns.
    qv::desktop::set_file_opener([](const QString&) { return true; });
}

// The new window is built before the assignment destroys the previous one, so two exist for a
// moment. Clearing the answer makes a cancelled dialog the default for a test that sets no path.
void TestGraphicalTab::init() {
    win_ = std::make_unique<FigMainWindow>();
    asked_.clear();
    save_answer_.clear();
}

// The window goes first, while the handlers and the log it may use are still in place. The working
// directory is restored last, before dir_ removes its folder on destruction.
void TestGraphicalTab::cleanupTestCase() {
    win_.reset();
    qv::desktop::set_save_path_asker({});
    qv::desktop::set_file_opener({});
    qv::log::reset();
    QDir::setCurrent(old_cwd_);
}

// Blank lines are kept as empty strings, so the tests can count positions from either end. An
// empty board still gives one empty entry, which keeps last() valid.
QStringList TestGraphicalTab::board_lines() const {
    return win_->ui->fig_plainTextEdit_display->toPlainText().split(QLatin1Char('\n'));
}

// Enters a consistent column. The upper line y = 0.6x + 0.36 meets the diagonal at 0.36 / 0.4 =
// 0.9, which is xd; the lower line y = 1.5x - 0.05 meets it at 0.05 / 0.5 = 0.1, which is xw. They
// cross at x = 0.41 / 0.9, about 0.456, between the two. Tests that need a failure change single
// fields afterwards.
void TestGraphicalTab::fill_worked_example() {
    QTableWidget* t = win_->ui->tableWidget;
    for (int c = 0; c < kX.size(); ++c) {
        // The table takes ownership of the items and deletes one it replaces.
        t->setItem(0, c, new QTableWidgetItem(kX[c]));
        t->setItem(1, c, new QTableWidgetItem(kY[c]));
    }
    win_->ui->fig_lineEdit_XD_LK->setText("0.9");
    win_->ui->fig_lineEdit_XW_LK->setText("0.1");
    win_->ui->fig_lineEdit_distill_k->setText("0.6");
    win_->ui->fig_lineEdit_distill_b->setText("0.36");
    win_->ui->fig_lineEdit_stripping_k->setText("1.5");
    win_->ui->fig_lineEdit_stripping_b->setText("-0.05");
}

// For use after a click that really started a worker: the thread pointer is used without a null
// check, and a run stopped by the check, the dialog or the calculation leaves it null in a new
// window.
void TestGraphicalTab::wait_for_idle() {
    QTRY_VERIFY_WITH_TIMEOUT(win_->ui->fig_pushButton_fig_solve->isEnabled(), 60000);
    // An enabled button shows that the window has handled the result; the thread itself may still
    // be winding down. Waiting for it here keeps a following window replacement from meeting a
    // live thread.
    QVERIFY(win_->figCADthread()->wait(10000));
}

void TestGraphicalTab::fresh_form() {
    const Ui_MainWindow* ui = win_->ui;
    QCOMPARE(ui->tableWidget->rowCount(), 2);
    QCOMPARE(ui->tableWidget->columnCount(), 14);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 14; ++c) {
            // Blank means no item at all, not an item with empty text.
            QVERIFY(!ui->tableWidget->item(r, c));
        }
    }
    QCOMPARE(ui->tableWidget->verticalHeaderItem(0)->text(), QStringLiteral("x(Liq.)"));
    QCOMPARE(ui->tableWidget->verticalHeaderItem(1)->text(), QStringLiteral("y(Vap.)"));
    QVERIFY(!ui->tableWidget->horizontalHeaderItem(0));
    QCOMPARE(ui->tableWidget->horizontalHeader()->sectionResizeMode(13),
             QHeaderView::ResizeToContents);
    QCOMPARE(ui->tableWidget->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(ui->tableWidget->findChild<QLabel*>("vle_corner_label")->text(),
             QStringLiteral("VLE"));
    QCOMPARE(ui->fig_checkBox_output_pdf->font().pointSize(), 7);
    QCOMPARE(ui->fig_pushButton_fig_solve->font().pointSize(), 9);
    QVERIFY(ui->fig_pushButton_fig_solve->font().bold());
    QCOMPARE(ui->fig_pushButton_fig_solve->text(), QStringLiteral("开始图解"));
    QCOMPARE(ui->label_13->text(), QStringLiteral("   精馏线："));
    QCOMPARE(ui->label_7->text(), QStringLiteral("摩尔分率  "));
    QVERIFY(ui->fig_lineEdit_XD_LK->toolTip().contains(QStringLiteral("摩尔分率，如0.5")));
    QVERIFY(ui->fig_lineEdit_distill_k->toolTip().isEmpty());
    QCOMPARE(ui->fig_plainTextEdit_display->placeholderText(),
             QStringLiteral("计算结果和运行问题在此显示"));
    QVERIFY(ui->fig_plainTextEdit_display->isReadOnly());
    // Results and paths are unset until a run provides them; other tests rely on this to tell that
    // nothing was calculated.
    QVERIFY(!win_->calsloution && !win_->fig_path && !win_->docx_path && !win_->equalibru_data);
}

void TestGraphicalTab::lock_function() {
    const Ui_MainWindow* ui = win_->ui;
    const QList<QWidget*> locked = {
        ui->fig_pushButton_fig_solve,        ui->fig_checkBox_output_pdf,
        ui->fig_pushButton_savefig_data,     ui->fig_pushButton_exit,
        ui->fig_pushButton_upld_vle_by_xlsx, ui->fig_pushButton_choose_crt_vle};
    // Modes 2 and 1 both lock the buttons, and 0 unlocks them. Going through 0 last shows that it
    // undoes a lock rather than merely leaving a new form alone.
    for (const int mode : {2, 1, 0}) {
        win_->set_btn_is_disable(mode);
        for (QWidget* w : locked) {
            QCOMPARE(w->isEnabled(), mode == 0);
        }
        // The inputs stay editable in each mode; the lock covers the buttons and the PDF box.
        QVERIFY(ui->tableWidget->isEnabled() && ui->fig_lineEdit_XD_LK->isEnabled());
    }
}

// A value in the last column appends one numbered spare column. Traced here: 14 columns, a value
// in index 13 makes 15, and a value in index 14 makes 16.
void TestGraphicalTab::extra_column() {
    QTableWidget* t = win_->ui->tableWidget;
    // Index 12 is not the last column, and the spaces put into index 13 below do not count as a
    // value, so the table stays at 14.
    t->setItem(0, 12, new QTableWidgetItem("0.5"));
    t->setItem(1, 13, new QTableWidgetItem("  "));
    QCOMPARE(t->columnCount(), 14);
    t->item(1, 13)->setText("0.5");
    QCOMPARE(t->columnCount(), 15);
    QCOMPARE(t->horizontalHeaderItem(14)->text(), QStringLiteral("15"));
    QCOMPARE(t->horizontalHeader()->sectionResizeMode(14), QHeaderView::ResizeToContents);
    // Index 13 is no longer last, so editing it again must not add another column.
    t->item(1, 13)->setText("0.6");
    QCOMPARE(t->columnCount(), 15);
    t->setItem(0, 14, new QTableWidgetItem("0.7"));
    QCOMPARE(t->columnCount(), 16);
}

// Each row gives the clipboard text, the table row the paste starts in, the column count
// afterwards and both table rows as row_text renders them.
void TestGraphicalTab::paste_data() {
    QTest::addColumn<QString>("clip");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("row0");
    QTest::addColumn<QString>("row1");
    // Twelve untouched cells, which with the two written out in each expectation make the 14
    // columns of a new table.
    const QString rest = QStringLiteral(",~,~,~,~,~,~,~,~,~,~,~,~");
    QTest::newRow("two lines, final line feed") << "a\tb\nc\td\n"
                                                << 0 << 14 << "a,b" + rest << "c,d" + rest;
    // Starting in row 1, the first line fills that row and the second would need a row 2, which
    // the table does not gain.
    QTest::newRow("second line dropped below the table")
        << "a\tb\nc\td" << 1 << 14 << "~,~" + rest << "a,b" + rest;
    // The middle line uses up row 1 without creating items there, so "c" falls below the table
    // instead of moving up.
    QTest::newRow("blank middle line keeps its row")
        << "a\n \nc" << 0 << 14 << "a,~" + rest << "~,~" + rest;
    // Values are stored untrimmed: the trailing space and the leading ideographic space must both
    // survive the paste.
    QTest::newRow("blanks kept") << "0.5 \t\u30000.6" << 0 << 14 << "0.5 ,\u30000.6" + rest
                                 << "~,~" + rest;
    QString twenty;
    for (int i = 1; i <= 20; ++i) {
        twenty += (i > 1 ? "\t" : "") + QString::number(i);
    }
    QString row0 = "1";
    for (int i = 2; i <= 20; ++i) {
        row0 += "," + QString::number(i);
    }
    QString empty21 = "~";
    for (int i = 2; i <= 21; ++i) {
        empty21 += ",~";
    }
    // Twenty values need six columns more than the initial 14, and the value in the last one
    // brings the usual spare, giving 21. The spare has no items, hence the final "~".
    QTest::newRow("twenty values grow the table")
        << twenty + "\n" + twenty << 0 << 21 << row0 + ",~" << row0 + ",~";
    Q_UNUSED(empty21);
}

void TestGraphicalTab::paste() {
    QFETCH(QString, clip);
    QFETCH(int, row);
    QFETCH(int, columns);
    QFETCH(QString, row0);
    QFETCH(QString, row1);
    QTableWidget* t = win_->ui->tableWidget;
    QApplication::clipboard()->setText(clip);
    // The current cell is the top left corner of the paste.
    t->setCurrentCell(row, 0);
    // Sending the event straight to the table works without a shown window or keyboard focus,
    // neither of which this test sets up.
    QKeyEvent ctrl_v(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(t, &ctrl_v); // the table's filter takes it
    QCOMPARE(t->columnCount(), columns);
    QCOMPARE(row_text(t, 0), row0);
    QCOMPARE(row_text(t, 1), row1);
    if (columns == 21) {
        QCOMPARE(t->horizontalHeaderItem(20)->text(), QStringLiteral("21"));
    }
}

// The table's editing keys act on the table only while it has the focus: Delete pressed in
// the board must not clear the cells left selected in the table, and Ctrl+C there copies the
// board's text.
void TestGraphicalTab::table_keys_stay_in_table() {
    win_->show();
    win_->activateWindow();
    // Keyboard focus and shortcuts need an active window, so the test cannot go on before the
    // window system grants it.
    QVERIFY(QTest::qWaitForWindowActive(win_.get()));
    QTableWidget* t = win_->ui->tableWidget;
    t->setItem(0, 0, new QTableWidgetItem("0.1"));
    t->setItem(1, 0, new QTableWidgetItem("0.2"));
    // Leaves something for a stray Delete to destroy; without a selection the checks below would
    // pass even if the key reached the table.
    t->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
    QPlainTextEdit* board = win_->ui->fig_plainTextEdit_display;
    board->setPlainText("board text");
    board->setFocus();
    QTRY_VERIFY(board->hasFocus());
    QTest::keyClick(board, Qt::Key_Delete);
    QTest::keyClick(board, Qt::Key_Backspace);
    QCOMPARE(t->item(0, 0)->text(), QStringLiteral("0.1"));
    QCOMPARE(t->item(1, 0)->text(), QStringLiteral("0.2"));
    // Known text that the board's copy must replace, so a copy that does nothing is noticed.
    QApplication::clipboard()->setText("untouched");
    QTest::keyClick(board, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(board, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("board text"));
    // With the focus back in the table its shortcuts still work.
    t->setFocus();
    QTRY_VERIFY(t->hasFocus());
    t->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
    QTest::keyClick(t, Qt::Key_Delete);
    // Clearing empties the text and keeps the item, which is why the item can still be read here.
    QCOMPARE(t->item(0, 0)->text(), QString());
}

// Copying, clearing and Backspace share one table, and each step builds on the last: the copy
// leaves a selection that must be dropped before the clearing, and the paste needs the table still
// at 14 columns.
void TestGraphicalTab::copy_clear_backspace() {
    QTableWidget* t = win_->ui->tableWidget;
    t->setItem(0, 0, new QTableWidgetItem("a"));
    // Cell (0,1) is left without an item on purpose. The copy must write an empty field for it, so
    // the first line becomes "a", two tabs, "c" and the columns stay aligned.
    t->setItem(0, 2, new QTableWidgetItem("c"));
    t->setItem(1, 0, new QTableWidgetItem("d"));
    t->setItem(1, 1, new QTableWidgetItem("e"));
    t->setItem(1, 2, new QTableWidgetItem("f"));
    QApplication::clipboard()->setText("untouched");
    win_->copy_selected_cells(); // nothing selected
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));
    t->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 2), true);
    win_->copy_selected_cells();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a\t\tc\nd\te\tf"));
    // A paste of the clipboard into a blank last column: the paste inserts the next column
    // itself, the value written there appends a numbered spare one.
    t->clearSelection();
    t->setRangeSelected(QTableWidgetSelectionRange(0, 3, 1, 4), true);
    // Delete must clear with Shift held as well. The selected cells had no items before, and the
    // loop below shows that clearing creates empty ones.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::ShiftModifier);
    QApplication::sendEvent(t, &del);
    for (int r = 0; r < 2; ++r) {
        for (int c = 3; c <= 4; ++c) {
            QVERIFY(t->item(r, c) && t->item(r, c)->text().isEmpty());
        }
    }
    QCOMPARE(t->columnCount(), 14);
    t->setCurrentCell(0, 13);
    // From column 13 the empty first field falls on 13 and "x" on 14. The count goes from 14 to 15
    // for the inserted column and to 16 for the spare; only the spare gets a header text.
    QApplication::clipboard()->setText("\tx");
    win_->paste_from_clipboard();
    QCOMPARE(t->columnCount(), 16);
    QVERIFY(!t->horizontalHeaderItem(14));
    QCOMPARE(t->item(0, 14)->text(), QStringLiteral("x"));
    QCOMPARE(t->horizontalHeaderItem(15)->text(), QStringLiteral("16"));
    // Backspace empties the current cell and opens its editor; without an item it makes one.
    t->setCurrentCell(1, 2);
    QKeyEvent bs(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(t, &bs);
    QCOMPARE(t->item(1, 2)->text(), QString());
    // Row 1 has no item in column 5, so this covers the branch that has to create one.
    t->setCurrentCell(1, 5);
    win_->handle_backspace();
    QVERIFY(t->item(1, 5) && t->item(1, 5)->text().isEmpty());
}

void TestGraphicalTab::builtin_systems() {
    // As in the program, the page lives in a tab widget, not below the tab window.
    QTabWidget host;
    // Adding the page to the tab widget reparents it, so host owns it from here on.
    host.addTab(win_->ui->centralwidget, QStringLiteral("图解求理论板"));
    QTableWidget* t = win_->ui->tableWidget;
    t->setItem(0, 0, new QTableWidgetItem("typed"));
    win_->ui->fig_pushButton_choose_crt_vle->click();
    VLESystemSelectWindow* w = win_->vle_system_select_window;
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("选择内置的VLE数据"));
    QCOMPARE(w->combobox_system->currentText(), QStringLiteral("乙醇水"));
    QVERIFY(!w->lineedit_source->toPlainText().isEmpty());
    QCOMPARE(w->lineedit_source->toolTip(), w->lineedit_source->toPlainText());
    // Cancelling must leave the typed table as it was.
    w->pushbutton_cancel->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(t->item(0, 0)->text(), QStringLiteral("typed"));

    win_->ui->fig_pushButton_choose_crt_vle->click();
    // The selection window is created once and reused, which is why the next opening still shows
    // the system confirmed last.
    QCOMPARE(win_->vle_system_select_window, w);
    w->combobox_system->setCurrentText(QStringLiteral("苯甲苯"));
    w->pushbutton_confirm->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(t->rowCount(), 2);
    // Nineteen points, indices 0 to 18, plus one blank spare column numbered 20.
    QCOMPARE(t->columnCount(), 20);
    QCOMPARE(t->item(0, 0)->text(), QStringLiteral("0.0"));
    QCOMPARE(t->item(1, 1)->text(), QStringLiteral("0.0714"));
    QCOMPARE(t->item(0, 18)->text(), QStringLiteral("1.0"));
    QVERIFY(!t->item(0, 19));
    QCOMPARE(t->horizontalHeaderItem(19)->text(), QStringLiteral("20"));

    win_->ui->fig_pushButton_choose_crt_vle->click();
    QCOMPARE(w->combobox_system->currentText(), QStringLiteral("苯甲苯"));
    w->combobox_system->setCurrentText(QStringLiteral("苯氯苯"));
    w->pushbutton_confirm->click();
    // Loading a shorter system also shrinks the table, from 20 columns to 15, so no values of the
    // previous one remain at the end.
    QCOMPARE(t->columnCount(), 15);
    w->combobox_system->setCurrentText(QStringLiteral("乙醇水"));
    w->on_confirm_clicked();
    QCOMPARE(t->item(0, 1)->text(), QStringLiteral("0.019"));
    QCOMPARE(t->item(1, 1)->text(), QStringLiteral("0.17"));
    // Destroyed while host, declared above and now the page's owner, is still alive. Leaving it to
    // the next init would destroy the window after its page had gone.
    win_.reset();
}

void TestGraphicalTab::failed_check_replaces_board() {
    win_->ui->fig_plainTextEdit_display->setPlainText("earlier text");
    // Equal values are enough to trigger the sixth problem, as xw must be strictly below xd.
    win_->ui->fig_lineEdit_XD_LK->setText("0.5");
    win_->ui->fig_lineEdit_XW_LK->setText("0.5");
    win_->ui->fig_pushButton_fig_solve->click();
    const QStringList lines = board_lines();
    // Eleven lines: a time stamp, the heading, six problems, a blank line, a second time stamp and
    // the verdict. The exact count also proves that the earlier text is gone.
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines[0].size(), 24); // the time stamp
    QCOMPARE(lines[1], QStringLiteral("ℹ️数据检查完成，存在以下问题："));
    QCOMPARE(lines[2], QStringLiteral("    ❌1.精馏线斜率中含有非数字(或空)"));
    QCOMPARE(lines[6], QStringLiteral("    ❌5.VLE数据为空白，请填入"));
    QCOMPARE(lines[7], QStringLiteral("    ❌6.轻组分xw不能大于等于xd"));
    QCOMPARE(lines[8], QString());
    QCOMPARE(lines[9].size(), 24);
    QCOMPARE(lines[10], QStringLiteral("......❌数据检查不通过，无法计算......"));
    // The check comes before the save dialog, so failing input never asks for a path.
    QVERIFY(asked_.isEmpty());
    QVERIFY(win_->ui->fig_pushButton_fig_solve->isEnabled());
}

void TestGraphicalTab::cancelled_dialog() {
    fill_worked_example();
    win_->ui->fig_pushButton_fig_solve->click();
    // save_answer_ is still empty from init, so this one dialog is answered as cancelled.
    QCOMPARE(asked_, QStringList{"选择文件保存位置|图解理论板数.dxf|图形文件(*.dxf)"});
    const QStringList lines = board_lines();
    QCOMPARE(lines.mid(lines.size() - 5), (QStringList{"......✅数据检查通过......", "",
                                                       "......ℹ️取消选择保存位置......",
                                                       "", "......ℹ️取消绘制......"}));
    // Cancelling stops the run before the calculation: neither a worker nor a result exists.
    QVERIFY(!win_->figCADthread());
    QVERIFY(!win_->calsloution);
    QVERIFY(win_->ui->fig_pushButton_fig_solve->isEnabled());
    // A report before any drawing: the dialog, then no result.
    save_answer_ = dir_.filePath("none.docx");
    win_->ui->fig_pushButton_savefig_data->click();
    QCOMPARE(board_lines().mid(board_lines().size() - 4),
             (QStringList{"", "......ℹ️选择完成......", "",
                          "......ℹ️无计算结果可以保存......"}));
    QVERIFY(!QFile::exists(save_answer_));
}

void TestGraphicalTab::whole_run_with_pdf() {
    fill_worked_example();
    // The folder name contains ".dxf" itself. The PDF is expected beside the drawing, so only the
    // file's own ending may be exchanged when its name is derived.
    QDir().mkpath(dir_.filePath("out.dxf.d"));
    save_answer_ = dir_.filePath("out.dxf.d/图解.dxf");
    const QString pdf = dir_.filePath("out.dxf.d/图解.pdf");
    win_->ui->fig_checkBox_output_pdf->setChecked(true);
    win_->ui->fig_pushButton_fig_solve->click();
    // The click returns while the worker is still drawing; the buttons stay locked until the event
    // loop, run by wait_for_idle, delivers the result.
    QVERIFY(!win_->ui->fig_pushButton_fig_solve->isEnabled());
    wait_for_idle();

    const QString board = win_->ui->fig_plainTextEdit_display->toPlainText();
    QVERIFY2(board.contains("......ℹ️开始图解，请勿进行其他操作......\n\n"
                            "......ℹ️开始输出PDF，请勿进行其他操作......\n"),
             qPrintable(board));
    QVERIFY(!board.contains("PDF输出超时"));
    // Stage 1 starts at y = xd = 0.9 and reads x from the table by straight interpolation between
    // (0.7, 0.854) and (0.8, 0.909): 0.7 + 0.1 * 0.046 / 0.055 = 0.7836. The upper line then gives
    // the next y, 0.6 * 0.7836 + 0.36 = 0.8302.
    QVERIFY(
        board.contains("......✅图解完成！......\n理论板数(不包括再沸器)：9块,其中精馏段：4块,"
                       "提馏段(包括进料板、不包括再沸器)：5块;进料板在第5块\n\n塔板分布如下：\n\n"
                       "理论塔板1,(x₁,y₁)=(0.7836,0.9)\n"));
    // Stage 5 is the feed stage because its x, 0.4251, is the first below the crossing of the two
    // lines at about 0.456; stage 4 is still at 0.479.
    QVERIFY(board.contains("理论塔板5(进料板),(x₅,y₅)=(0.4251,0.6473)\n"));
    // Stepping ends at the first x below xw: 0.0573 is under 0.1. This tenth step is the reboiler,
    // so nine stages are reported without it.
    QVERIFY(board.endsWith("再沸器出口,(x₁₀,y₁₀)=(0.0573,0.1243)\n"));
    QVERIFY(win_->ui->fig_pushButton_exit->isEnabled());

    bool ok = false;
    const QByteArray json = run(
        "/usr/bin/python3", {QV_SOURCE_DIR "/tests/graphical/summarize_fig.py", save_answer_}, &ok);
    QVERIFY2(ok, "ezdxf for /usr/bin/python3");
    const QJsonObject s = QJsonDocument::fromJson(json).object();
    QCOMPARE(s["errors"].toInt(), 0);
    // Also guards the check above: output that is not JSON yields an empty object, whose error
    // count reads as 0, but it cannot supply more than ten entities.
    QVERIFY(s["template_entities"].toInt() > 10);
    QCOMPARE(QJsonDocument(s["polylines"].toArray()).toJson(QJsonDocument::Compact),
             QByteArray("[[11,256]]"));
    QCOMPARE(QJsonDocument(s["lines"].toObject()).toJson(QJsonDocument::Compact),
             QByteArray(R"({"2":20,"3":1,"4":1})"));
    // The first step of the staircase runs level from (0.9, 0.9) on the diagonal to the x of stage
    // 1 on the curve.
    QCOMPARE(QJsonDocument(s["first_line"].toArray()).toJson(QJsonDocument::Compact),
             QByteArray("[0.9,0.9,0.7836,0.9]"));
    // Everything within the drawing's limits (the plotted area), and no text over another.
    const QByteArray sheet =
        run("/usr/bin/python3",
            {QV_SOURCE_DIR "/tests/check_drawing_sheet.py", save_answer_, "limits"}, &ok);
    QVERIFY(ok);
    const QJsonObject layout = QJsonDocument::fromJson(sheet).object();
    QVERIFY2(layout["outside"].toArray().isEmpty(), sheet.constData());
    QVERIFY2(layout["overlaps"].toArray().isEmpty(), sheet.constData());

    const QString info = QString::fromUtf8(run("pdfinfo", {pdf}, &ok));
    QVERIFY2(ok && info.contains(QRegularExpression("Pages:\\s+1\n")), qPrintable(info));
    // With -singlefile the tool adds no page number, so the image is exactly the given name plus
    // ".png". Loading it proves that the PDF can be rendered.
    run("pdftoppm", {"-r", "20", "-png", "-singlefile", pdf, pdf + ".page"}, &ok);
    QVERIFY(ok);
    QVERIFY(!QImage(pdf + ".page.png").isNull());

    // The report holds the stage lines only.
    save_answer_ = dir_.filePath("塔板.docx");
    win_->ui->fig_pushButton_savefig_data->click();
    QVERIFY(board_lines().endsWith("......ℹ️塔板分布成功保存......"));
    const QString text = QString::fromUtf8(
        run("/usr/bin/python3",
            {"-c", "import docx,sys; print(docx.Document(sys.argv[1]).paragraphs[0].text, end='')",
             save_answer_},
            &ok));
    QVERIFY(ok);
    QCOMPARE(text, win_->calsloution->distribution);
    // Ten line feeds: nine stages and the reboiler line, each closed by its own.
    QVERIFY(text.startsWith("理论塔板1,") && text.count('\n') == 10);
    // A report that cannot be written says so, framed as the success is; the list stays.
    save_answer_ = dir_.filePath("no such folder/塔板.docx");
    win_->ui->fig_pushButton_savefig_data->click();
    QVERIFY2(board_lines().last().startsWith("......ℹ️保存docx文件时出错: "),
             qPrintable(board_lines().last()));
    // A failed save keeps the result, so the report can be saved again without a new run.
    QVERIFY(!win_->calsloution->distribution.isEmpty());

    // A second run appends to the board.
    const qsizetype before = win_->ui->fig_plainTextEdit_display->toPlainText().size();
    win_->ui->fig_checkBox_output_pdf->setChecked(false);
    save_answer_ = dir_.filePath("second.dxf");
    win_->ui->fig_pushButton_fig_solve->click();
    wait_for_idle();
    const QString after = win_->ui->fig_plainTextEdit_display->toPlainText();
    QVERIFY(after.size() > before && after.startsWith(board.left(30)));
    QVERIFY(!after.mid(before).contains("PDF"));
    QVERIFY(QFile::exists(save_answer_) && !QFile::exists(dir_.filePath("second.pdf")));
}

// While the desktop's program is taking the report, a new run waits: the outcome line stands
// under the stage list the report holds.
void TestGraphicalTab::report_outcome_before_the_next_run() {
    fill_worked_example();
    save_answer_ = dir_.filePath("报告前.dxf");
    win_->ui->fig_pushButton_fig_solve->click();
    wait_for_idle();
    const QString before = win_->ui->fig_plainTextEdit_display->toPlainText();
    // A copy to compare with later, because a new run would replace the window's result.
    const QString list = win_->calsloution->distribution;

    FakeOpener opener(0, 1);
    // Takes out the handler that succeeds at once, so the report goes through the regular
    // hand-over, which the fake opener observes.
    qv::desktop::set_file_opener({});
    // A failed check returns from the test early; the guard puts the instant handler back even
    // then, so later tests do not run with the regular one.
    auto restore =
        qScopeGuard([] { qv::desktop::set_file_opener([](const QString&) { return true; }); });
    save_answer_ = dir_.filePath("塔板分布.docx");
    win_->ui->fig_pushButton_savefig_data->click();
    // Counted after the report's own dialog. The click on the solve button below must not add to
    // it.
    const int asked = int(asked_.size());
    // A changed slope would give a different stage list, so a run that slipped through would show
    // in the comparison with list.
    win_->ui->fig_lineEdit_stripping_k->setText("1.4");
    win_->ui->fig_pushButton_fig_solve->click();
    QTRY_VERIFY_WITH_TIMEOUT(board_lines().last() ==
                                 QStringLiteral("......ℹ️塔板分布成功保存......"),
                             30000);
    const QString told = QStringLiteral("\n\n......ℹ️选择完成......") +
                         QStringLiteral("\n\n......ℹ️塔板分布成功保存......");
    // An exact comparison: the two report messages follow the old text directly, with nothing of a
    // second run between or after them.
    QCOMPARE(win_->ui->fig_plainTextEdit_display->toPlainText(), before + told);
    QCOMPARE(int(asked_.size()), asked);
    QCOMPARE(win_->calsloution->distribution, list);
    QVERIFY(win_->ui->fig_pushButton_fig_solve->isEnabled());
    QCOMPARE(opener.handed(), QStringList{save_answer_});
}

void TestGraphicalTab::run_that_stops_early() {
    fill_worked_example();
    // The lines meet below the curve, which the check accepts, but below xw: no column
    // matches them, and the calculation refuses to step.
    win_->ui->fig_lineEdit_distill_k->setText("1.2");
    win_->ui->fig_lineEdit_distill_b->setText("-0.123");
    win_->ui->fig_lineEdit_stripping_k->setText("3");
    win_->ui->fig_lineEdit_stripping_b->setText("-0.25");
    save_answer_ = dir_.filePath("stop.dxf");
    win_->ui->fig_pushButton_fig_solve->click();
    QVERIFY2(board_lines().last().startsWith("......❌图解计算中断：两操作线交点不在xw与xd之间"),
             qPrintable(board_lines().last()));
    // The calculation refuses before a worker is created, so the result can be checked right after
    // the click, without wait_for_idle.
    QVERIFY(!win_->figCADthread());
    QVERIFY(!QFile::exists(save_answer_));
    QVERIFY(win_->ui->fig_pushButton_fig_solve->isEnabled());
    save_answer_ = dir_.filePath("stop.docx");
    win_->ui->fig_pushButton_savefig_data->click();
    QVERIFY(board_lines().last().contains("无计算结果可以保存"));
}

void TestGraphicalTab::drawing_failure() {
    fill_worked_example();
    // Hiding the template makes the drawing fail inside the worker, after the calculation has gone
    // through.
    QVERIFY(QFile::rename("kevra/fig.dxf", "kevra/fig.away"));
    save_answer_ = dir_.filePath("fail.dxf");
    win_->ui->fig_pushButton_fig_solve->click();
    wait_for_idle();
    // Put back before the checks, since a failing one returns at once and later tests need the
    // template.
    QVERIFY(QFile::rename("kevra/fig.away", "kevra/fig.dxf"));
    const QStringList lines = board_lines();
    // The fixed line, then why.
    QCOMPARE(lines[lines.size() - 2],
             QStringLiteral("......❌图解失败：可能有其他操作，请稍后重试......"));
    QCOMPARE(lines.last(), QStringLiteral("原因：模板文件不存在: ") +
                               QDir::toNativeSeparators(dir_.filePath("kevra/fig.dxf")));
    // The failure text follows the previous message without a blank line between.
    QVERIFY(!lines[lines.size() - 3].isEmpty());
    QVERIFY(!QFile::exists(save_answer_));
    QFile log("Log/qvmain.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll())
                .contains("moudule_fig - ERROR - 错误: 模板文件不存在: " +
                          QDir::toNativeSeparators(dir_.filePath("kevra/fig.dxf"))));
    // A result object exists after a failed drawing, but its stage list is empty.
    QVERIFY(win_->calsloution && win_->calsloution->distribution.isEmpty());

    // A folder that is gone by the time of the save: the cause says so.
    save_answer_ = dir_.filePath("gone/fail.dxf");
    win_->ui->fig_pushButton_fig_solve->click();
    wait_for_idle();
    QCOMPARE(board_lines().last(), QStringLiteral("原因：无法写入图形文件: ") +
                                       QDir::toNativeSeparators(save_answer_) +
                                       QStringLiteral(" (文件夹不存在)"));
}

// As on the other drawing tabs, nothing is saved into the template folder: not over the
// template, not as a new file beside it, not through a link that leads there.
void TestGraphicalTab::template_folder_refused_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("the template") << "kevra/fig.dxf";
    QTest::newRow("a new file there") << "kevra/x.dxf";
    QTest::newRow("through a link") << "to_kevra/x.dxf";
    // Leads to the template folder only once ".." is resolved, so comparing the path as typed
    // would miss it. The folder "out" is created by the test to make the path valid.
    QTest::newRow("through ..") << "out/../kevra/y.dxf";
}

void TestGraphicalTab::template_folder_refused() {
    QFETCH(QString, path);
    // Runs again for each data row. When the link already exists the call fails and changes
    // nothing, so its result is ignored.
    QFile::link(QDir::current().absoluteFilePath("kevra"), "to_kevra");
    QDir().mkpath("out");
    fill_worked_example();
    // The listing and the template's bytes are taken before the click: one reveals a new file, the
    // other an overwritten template.
    const QStringList before = QDir("kevra").entryList(QDir::Files);
    QFile tpl("kevra/fig.dxf");
    QVERIFY(tpl.open(QIODevice::ReadOnly));
    const QByteArray bytes = tpl.readAll();
    tpl.close();
    save_answer_ = QDir::current().absoluteFilePath(path);
    // Compared by pointer after the click; a run that started would have put a new worker in its
    // place.
    FigCADThread* const last_worker = win_->figCADthread();
    win_->ui->fig_pushButton_fig_solve->click();
    // Refused at the dialog: no run starts.
    QCOMPARE(win_->figCADthread(), last_worker);
    const QStringList lines = board_lines();
    QCOMPARE(lines[lines.size() - 3],
             QStringLiteral(
                 "......ℹ️不能覆盖模板，请选择kevra文件夹以外的位置......"));
    QCOMPARE(lines.last(), QStringLiteral("......ℹ️取消绘制......"));
    QCOMPARE(QDir("kevra").entryList(QDir::Files), before);
    QVERIFY(tpl.open(QIODevice::ReadOnly));
    QCOMPARE(tpl.readAll(), bytes);
    QVERIFY(win_->ui->fig_pushButton_fig_solve->isEnabled());
}

void TestGraphicalTab::context_menu() {
    QStringList entries;
    int point_size = 0;
    // Armed before the signal, because showing the menu blocks until it closes. The shot fires
    // inside that wait, reads the entries and closes the menu so that the emit can return. If no
    // menu is open, the list stays empty and the comparison fails.
    QTimer::singleShot(50, this, [&]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            return;
        }
        for (QAction* a : menu->actions()) {
            entries << a->text();
        }
        point_size = menu->font().pointSize();
        menu->close();
    });
    emit win_->ui->tableWidget->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(entries, (QStringList{"复制", "粘贴", "清除"}));
    QCOMPARE(point_size, 9);
}

void TestGraphicalTab::pdf_poll_times_out() {
    // A PDF of that name from before the plot, never replaced: twelve polls, then the wait
    // gives up instead of hanging.
    const QString pdf = dir_.filePath("stale.pdf");
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 stale");
    f.close();
    const cad::FileStamp before = cad::file_stamp(pdf);
    QFile log("Log/qvmain.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Moves the read position to the end of the log, so the next readAll returns just the records
    // written by the wait.
    log.readAll();
    double waited = 0;
    // The injected sleep adds up the seconds instead of waiting, so the test is quick. Twelve
    // polls of 5 seconds make 60, logged from 0/60 to 55/60.
    QVERIFY(!wait_for_pdf(pdf, before, [&waited](double s) { waited += s; }));
    QCOMPARE(waited, 60.0);
    const QStringList records = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(records.size(), 12);
    QVERIFY(records.first().endsWith("INFO - 检测到已存在的PDF文件，等待新文件生成... (0/60秒)"));
    QVERIFY(records.last().endsWith("INFO - 检测到已存在的PDF文件，等待新文件生成... (55/60秒)"));
    // A missing file is waited for the same way; a new one that keeps its size is accepted.
    const QString other = dir_.filePath("new.pdf");
    const cad::FileStamp none = cad::file_stamp(other);
    int polls = 0;
    QVERIFY(wait_for_pdf(other, none, [&](double) {
        // The file appears during the second sleep, after the records for 0 and 5 seconds. Writing
        // it just once keeps its size the same on later looks.
        if (++polls == 2) {
            QFile n(other);
            QVERIFY(n.open(QIODevice::WriteOnly));
            n.write("%PDF-1.4 new");
        }
    }));
    const QStringList more = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(more.size(), 2);
    QVERIFY(more[1].endsWith("INFO - 等待PDF文件生成... (5/60秒)"));
}

void TestGraphicalTab::exit_button() {
    // Deferred so that the click happens once exec is running; a quit requested before that would
    // have no effect. The window as context drops the shot if it is destroyed first.
    QTimer::singleShot(0, win_.get(), [this]() { win_->ui->fig_pushButton_exit->click(); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

// Provides main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestGraphicalTab)
#include "test_tab.moc"
