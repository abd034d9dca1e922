// The plate-by-plate tab driven as a user drives it: fill the form, click, answer the save
// dialog through its seam, read the board and the files written.
#include "../fake_opener.h"
#include "common/desktop.h"
#include "plate_by_plate/cal_solution.h"
#include "plate_by_plate/caltn_main_window.h"
#include "plate_by_plate/stair_chart.h"

#include <QFontDatabase>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using plate_by_plate::caltnMainWindow;

namespace {

// Order matters: fill() types the entries by position and reference_stepping() reads them by
// position, as xf, xd, xw, α, then slope and intercept of the rectifying line, then slope and
// intercept of the stripping line. Here the two lines meet at x = (0.38 + 0.02) / (1.4 - 0.6) =
// 0.5, which is xf.
const QStringList kWorked = {"0.5", "0.95", "0.05", "2.5", "0.6", "0.38", "1.4", "-0.02"};
// Close-boiling columns at about 1.3 times the least reflux: 78 and 120 plates.
const QStringList kAlpha115 = {"0.5",    "0.95",   "0.05",   "1.15",
                               "0.9392", "0.0577", "1.0607", "-0.0030"};
// These lines meet at (0.0428 + 0.002) / (1.04 - 0.955) = 0.5271 after rounding to four decimals,
// a little above xf = 0.5. The stepping changes lines at the intersection, not at xf.
const QStringList kAlpha11 = {"0.5", "0.95", "0.05", "1.1", "0.955", "0.0428", "1.04", "-0.002"};

// The stepping done again apart from the program, in Python (whose round() rounds the exact
// binary value half to even, as the program does): the counts, the reboiler's liquid
// composition as the step text writes it, and where a stepping that does not finish stops.
QJsonObject reference_stepping(const QStringList& fields) {
    // One pass with kWorked: x = 0.95 gives y = 0.6·0.95 + 0.38 = 0.95, then xn = 0.95 / (2.5 -
    // 1.5·0.95) = 0.8837. Both values are rounded at each stage, so the rounding carries on down
    // the column and must match the program's exactly. The line changes once x is below xe; that
    // last stage already counts as the feed plate, hence distill = n - 1. The final stage is the
    // reboiler, hence total = n - 1. Compositions leave as repr() strings, so the tests can
    // compare them as text.
    static const char* script = R"(
import json, sys
xf, xd, xw, a, dk, db, sk, sb = (float(v) for v in sys.argv[1:9])
limit = int(sys.argv[9])
sub = lambda n: ''.join('₀₁₂₃₄₅₆₇₈₉'[int(c)] for c in str(n))
xe = round((db - sb) / (sk - dk), 4)
x, n, rect, distill = xd, 0, True, None
out = None
while out is None:
    if rect and x < xe:
        rect, distill = False, n - 1
    if n == limit:
        out = {'kind': 'limit', 'n': n, 'x': repr(x)}
        break
    k, b = (dk, db) if rect else (sk, sb)
    y = round(k * x + b, 4)
    xn = round(y / (a - (a - 1) * y), 4)
    n += 1
    if not rect and xn <= xw:
        out = {'kind': 'done', 'total': n - 1, 'distill': distill,
               'strip': n - 1 - distill, 'last': '⇒x' + sub(n) + '=' + repr(xn)}
    elif xn >= x:
        out = {'kind': 'stall', 'n': n, 'x': repr(x), 'next': repr(xn)}
    x = xn
print(json.dumps(out))
)";
    // The results come back as JSON, which json.dumps writes in plain ASCII by default, so the
    // subscript digits and the arrow survive whatever output encoding the Python process has.
    QProcess py;
    // With -c, Python puts "-c" in sys.argv[0], so the eight fields are argv[1] to argv[8] and the
    // stage limit is argv[9]. Taking the limit from kMaxStages keeps the reference and the tab
    // stopping at the same stage when that constant changes.
    py.start(QStringLiteral("/usr/bin/python3"),
             QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + fields +
                 QStringList{QString::number(plate_by_plate::kMaxStages)});
    // Covers a Python that did not start, one still running after 30 seconds and a script that
    // raised. The caller then gets an empty object, whose "kind" reads as an empty string, so the
    // test's first comparison on it fails.
    if (!py.waitForFinished(30000) || py.exitCode() != 0) {
        qWarning() << py.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

// The text of the DOCX file's paragraphs, read by python-docx.
QString docx_text(const QString& path) {
    QProcess py;
    // The text is written as UTF-8 bytes through sys.stdout.buffer, since print() would use the
    // encoding of the environment and could fail on the Chinese text. Line breaks inside a
    // paragraph come out as '\n', just like the joins between paragraphs.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import docx,sys\nd=docx.Document(sys.argv[1])\n"
                             "sys.stdout.buffer.write('\\n'.join(p.text for p in "
                             "d.paragraphs).encode('utf-8'))"),
              path});
    // A failure gives an empty string, which the callers' counts and line checks then report; the
    // Python error itself goes to the test log.
    if (!py.waitForFinished(30000) || py.exitCode() != 0) {
        qWarning() << py.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(py.readAllStandardOutput());
}

// The board with every time-stamp line replaced by "<stamp>".
QString masked(const caltnMainWindow& w) {
    // The day of the month is two characters wide, padded with a space below 10, as in "Mon Jan  5
    // 09:07:03 2026". MultilineOption lets ^ and $ match at each line of the board, so a stamp is
    // masked wherever it stands, but not when it is only part of a line.
    static const QRegularExpression stamp(
        QStringLiteral(
            "^(Mon|Tue|Wed|Thu|Fri|Sat|Sun) [A-Z][a-z]{2} [ 1-3]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}$"),
        QRegularExpression::MultilineOption);
    QString text = w.ui->plainTextEdit_display->toPlainText();
    return text.replace(stamp, QStringLiteral("<stamp>"));
}

// True only when all four buttons are enabled, so it shows that an action has released the form,
// not that the form is locked. For a locked form each button has to be checked by itself, as
// lock_and_exit() does.
bool buttons_enabled(const caltnMainWindow& w) {
    return w.ui->pushButton_cal->isEnabled() && w.ui->pushButton_savedocx->isEnabled() &&
           w.ui->pushButton_savecurve->isEnabled() && w.ui->pushButton_exit->isEnabled();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name without the suffix, which then runs once for each row.
// Nothing depends on an earlier test: each makes its own window, and init() and cleanup() reset
// the shared members and the directory around each run.
class TestTab : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fresh_form();
    void lock_and_exit();
    void calculate_worked_example();
    void failed_check_keeps_previous_result();
    void close_boiling_columns_data();
    void close_boiling_columns();
    void stopped_stepping_is_no_result_data();
    void stopped_stepping_is_no_result();
    void save_without_result_data();
    void save_without_result();
    void chart_written();
    void chart_cannot_be_written();
    void chart_cannot_be_shown();
    void closing_while_chart_is_written();
    void report_written();
    void opened_by_the_desktop_data();
    void opened_by_the_desktop();
    void outcome_stands_under_its_calculation_data();
    void outcome_stands_under_its_calculation();

private:
    void replace_opener();
    void fill(caltnMainWindow& w, const QStringList& fields);
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The chart is written by a worker: wait until it has reported and is gone.
    void wait_for_chart(caltnMainWindow& w) {
        // The macro keeps the event loop running while it polls, which is what lets the worker's
        // report reach the window. It relies on the writer being a child of the window until it is
        // deleted. On a timeout the macro returns from this helper only: the failure is recorded,
        // but the calling test goes on to its next line.
        QTRY_VERIFY_WITH_TIMEOUT(w.findChildren<plate_by_plate::StairChartWriter*>().isEmpty(),
                                 30000);
    }

    // Holds all the files the tests write and is the working directory as well; it is removed
    // together with the test object.
    QTemporaryDir dir_;
    QStringList answers_; // what the save dialog answers, in turn
    QStringList asked_;   // title | default name | filter of each dialog
    QStringList opened_;  // files handed to the desktop
    bool open_ok_ = true;
};

void TestTab::initTestCase() {
    QVERIFY(dir_.isValid());
    // A file written under a relative name would also land in the temporary directory, where
    // save_without_result() would notice it.
    QDir::setCurrent(dir_.path());
    for (const char* name :
         {"/fonts/SourceHanSansSC-Regular.otf", "/fonts/SourceHanSansSC-Bold.otf"}) {
        // The fonts have to be registered before the first window is made, since fresh_form()
        // checks the family its fields get. addApplicationFont() returns -1 when a file cannot be
        // loaded, and failing here stops the whole run.
        QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(QV_RUN_DIR) +
                                                  QLatin1String(name)) >= 0);
    }
    qv::desktop::set_save_path_asker(
        [this](QWidget*, const QString& title, const QString& name, const QString& filter) {
            asked_ << title + QLatin1Char('|') + name + QLatin1Char('|') + filter;
            return answers_.isEmpty() ? QString() : answers_.takeFirst();
        });
    // Kept in a method of its own because two tests take this opener out for a while and have to
    // put it back.
    replace_opener();
}

void TestTab::replace_opener() {
    // The lambda reads open_ok_ at the time of the call, so a test can change the outcome after
    // the opener has been installed.
    qv::desktop::set_file_opener([this](const QString& path) {
        opened_ << path;
        return open_ok_;
    });
}

// Runs before each test and before each row of a data-driven one, so an answer left unused or
// open_ok_ set to false cannot leak into the next.
void TestTab::init() {
    answers_.clear();
    asked_.clear();
    opened_.clear();
    open_ok_ = true;
}

void TestTab::cleanup() {
    // entryList() gives bare names, so each is joined to the directory again. Only files directly
    // in it are removed, which is enough because no test makes a subdirectory.
    for (const QString& f : QDir(dir_.path()).entryList(QDir::Files)) {
        QFile::remove(dir_.filePath(f));
    }
}

void TestTab::fill(caltnMainWindow& w, const QStringList& fields) {
    // The order of the edits is the order of the lists at the top of the file; changing one
    // without the other would type values into the wrong fields.
    QLineEdit* edits[] = {w.ui->lineEdit_XF_LK,       w.ui->lineEdit_XD_LK,
                          w.ui->lineEdit_XW_LK,       w.ui->lineEdit_alpha,
                          w.ui->lineEdit_distill_k,   w.ui->lineEdit_distill_b,
                          w.ui->lineEdit_stripping_k, w.ui->lineEdit_stripping_b};
    // Needs at least eight entries. The values are typed key by key, so whatever the fields do
    // with key input applies to them as it does for a user. An empty entry types nothing and
    // leaves the field cleared.
    for (int i = 0; i < 8; ++i) {
        edits[i]->clear();
        QTest::keyClicks(edits[i], fields[i]);
    }
}

void TestTab::fresh_form() {
    caltnMainWindow w;
    // The widgets are looked up by object name below, so the names are part of what is tested,
    // along with the texts.
    QWidget* page = w.ui->centralwidget;
    QCOMPARE(w.centralWidget(), page);
    for (const char* name : {"lineEdit_XF_LK", "lineEdit_XD_LK", "lineEdit_XW_LK", "lineEdit_alpha",
                             "lineEdit_distill_k", "lineEdit_distill_b", "lineEdit_stripping_k",
                             "lineEdit_stripping_b"}) {
        auto* e = page->findChild<QLineEdit*>(QLatin1String(name));
        QVERIFY2(e && e->text().isEmpty(), name);
        QCOMPARE(e->font().family(), QStringLiteral("Source Han Sans SC"));
        QVERIFY(e->font().bold());
    }
    auto* board = page->findChild<QPlainTextEdit*>(QStringLiteral("plainTextEdit_display"));
    QVERIFY(board && board->isReadOnly() && board->toPlainText().isEmpty());
    QCOMPARE(board->placeholderText(), QStringLiteral("计算结果和运行问题在此显示"));
    QCOMPARE(board->minimumHeight(), 160);
    QCOMPARE(w.ui->lineEdit_alpha->maximumWidth(), 80);
    QVERIFY(buttons_enabled(w));
    const QList<QPair<QString, QString>> buttons = {{"pushButton_cal", "计算"},
                                                    {"pushButton_savedocx", "保存docx"},
                                                    {"pushButton_savecurve", "画阶梯图"},
                                                    {"pushButton_exit", "退出"}};
    for (const auto& [name, text] : buttons) {
        auto* b = page->findChild<QPushButton*>(name);
        QVERIFY(b);
        QCOMPARE(b->text(), text);
    }
    QVERIFY(w.ui->pushButton_savedocx->toolTip().contains(QStringLiteral("请计算后再使用")));
    QVERIFY(w.ui->lineEdit_XF_LK->toolTip().contains(QStringLiteral("摩尔分率，如0.5")));
    QVERIFY(w.ui->pushButton_cal->toolTip().isEmpty());
    QCOMPARE(w.ui->label->text(), QStringLiteral("进料组成xf ："));
    QCOMPARE(w.ui->label_13->text(), QStringLiteral("   精馏线："));
    QCOMPARE(w.ui->groupBox_4->title(), QStringLiteral("操作线与平均相对挥发度"));
    QVERIFY(w.ui->label_10->text().isEmpty());
    // No result exists before the first calculation; the save buttons depend on this null to tell
    // that there is nothing to write.
    QVERIFY(!w.calsloution);
    QVERIFY(caltnMainWindow::is_number(QStringLiteral("0.5")));
    QVERIFY(!caltnMainWindow::is_number(QString()));
}

void TestTab::lock_and_exit() {
    caltnMainWindow w;
    // 2 disables the four buttons and 0 enables them again. The input fields stay usable in
    // between, which outcome_stands_under_its_calculation() relies on when it types while an
    // earlier action is still going on.
    w.set_btn_is_disable(2);
    for (QPushButton* b : {w.ui->pushButton_cal, w.ui->pushButton_savedocx,
                           w.ui->pushButton_savecurve, w.ui->pushButton_exit}) {
        QVERIFY(!b->isEnabled());
    }
    QVERIFY(w.ui->lineEdit_XF_LK->isEnabled());
    w.set_btn_is_disable(0);
    QVERIFY(buttons_enabled(w));
    // The exit button ends the running event loop with status 0.
    QEventLoop loop;
    // The click is queued so that it happens inside loop.exec(); a quit asked for before a loop
    // runs would not end it. If the button does nothing, the second timer ends the loop after 10
    // seconds with 7, so the test fails on the status instead of hanging.
    QTimer::singleShot(0, &w, [&]() { click(w.ui->pushButton_exit); });
    QTimer::singleShot(10000, &loop, [&]() { loop.exit(7); });
    QCOMPARE(loop.exec(), 0);
}

void TestTab::calculate_worked_example() {
    caltnMainWindow w;
    // A first calculation with other inputs, so that the second has a result and a board text to
    // replace.
    fill(w, {"0.1", "0.9", "0.05", "2", "0.6", "0.36", "1.4", "-0.04"});
    click(w.ui->pushButton_cal);
    QVERIFY(w.calsloution);
    // Kept for its address alone. The second calculation replaces the result it points to, so it
    // must not be dereferenced after that.
    const auto* first = w.calsloution.get();
    fill(w, kWorked);
    click(w.ui->pushButton_cal);
    QVERIFY(buttons_enabled(w));
    QVERIFY(w.calsloution && w.calsloution.get() != first);
    // The steps include the reboiler's, so 12 plates make 13 entries.
    QCOMPARE(w.calsloution->theoretical_steps.size(), std::size_t(13));
    const QString expected =
        QStringLiteral(
            "<stamp>\n......✅计算完成！......\n理论板数(不包括再沸器)：12块,其中精馏段：5块,"
            "提馏段(包括进料板、不包括再沸器)：7块;进料板在第6块\n\n计算过程如下：\n\n") +
        w.calsloution->cal_text;
    // Comparing the whole board also shows that the text of the first calculation is gone, not
    // just pushed up.
    QCOMPARE(masked(w), expected);
    QVERIFY(masked(w).contains(QStringLiteral("\n\n第1块板，y₁=xd=0.95;代入相平衡方程求x₁:0.95=2."
                                              "5x₁/(1+(2.5-1)x₁)⇒x₁=0.8837。\n\n第2块板")));
    QVERIFY(masked(w).endsWith(QStringLiteral("<=0.05。\n\n故理论板数为12块（不包括再沸器）。\n")));
}

void TestTab::failed_check_keeps_previous_result() {
    caltnMainWindow w;
    fill(w, kWorked);
    click(w.ui->pushButton_cal);
    const auto* previous = w.calsloution.get();
    QVERIFY(previous);
    // Empty strings clear all eight fields, so each of the eight checks reports its own numbered
    // line. The board then holds this report in place of the earlier calculation.
    fill(w, {"", "", "", "", "", "", "", ""});
    click(w.ui->pushButton_cal);
    QCOMPARE(masked(w), QStringLiteral("<stamp>\nℹ️数据检查完成，存在以下问题：\n"
                                       "    ❌1.进料组成中含有非数字(或空)\n"
                                       "    ❌2.塔顶组成中含有非数字(或空)\n"
                                       "    ❌3.塔底组成中含有非数字(或空)\n"
                                       "    ❌4.平均相对挥发度中含有非数字(或空)\n"
                                       "    ❌5.精馏线斜率中含有非数字(或空)\n"
                                       "    ❌6.精馏线截距中含有非数字(或空)\n"
                                       "    ❌7.提馏线斜率中含有非数字(或空)\n"
                                       "    ❌8.提馏线截距中含有非数字(或空)\n"
                                       "\n<stamp>\n......❌数据检查不通过，无法计算......"));
    QVERIFY(buttons_enabled(w));
    // A failed check leaves the last good result alone, unlike a stepping that stops midway, which
    // drops it (see stopped_stepping_is_no_result()).
    QCOMPARE(w.calsloution.get(), previous);
    // The report still holds the earlier calculation.
    answers_ << dir_.filePath(QStringLiteral("r.docx"));
    click(w.ui->pushButton_savedocx);
    QVERIFY(masked(w).endsWith(QStringLiteral("......ℹ️计算过程成功保存......")));
}

void TestTab::close_boiling_columns_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("plates"); // as the column's design gives it
    QTest::newRow("alpha 1.15") << kAlpha115 << 78;
    QTest::newRow("alpha 1.1") << kAlpha11 << 120;
}

void TestTab::close_boiling_columns() {
    QFETCH(QStringList, fields);
    QFETCH(int, plates);
    // The plate count is checked twice: the Python stepping must agree with the number in the
    // table, and the tab must then agree with the Python stepping. A wrong table entry and a wrong
    // program therefore fail at different lines.
    const QJsonObject ref = reference_stepping(fields);
    QCOMPARE(ref.value("kind").toString(), QStringLiteral("done"));
    const int total = ref.value("total").toInt();
    QCOMPARE(total, plates);
    const int distill = ref.value("distill").toInt();
    const int strip = ref.value("strip").toInt();

    caltnMainWindow w;
    fill(w, fields);
    click(w.ui->pushButton_cal);
    QVERIFY(buttons_enabled(w));
    const QString board = masked(w);
    // The feed plate is the first plate of the stripping section, so its number is distill + 1. In
    // the worked example 5 rectifying plates put the feed on plate 6, and 5 + 7 = 12 plates in
    // all.
    QVERIFY2(board.startsWith(
                 QStringLiteral("<stamp>\n......✅计算完成！......\n理论板数(不包括再沸器)：%1块,"
                                "其中精馏段：%2块,提馏段(包括进料板、不包括再沸器)：%3块;进料板在第"
                                "%4块\n\n计算过程如下：\n")
                     .arg(total)
                     .arg(distill)
                     .arg(strip)
                     .arg(distill + 1)),
             qPrintable(board.left(300)));
    // Stage numbers run on past 61 in the same subscript digits, down to the reboiler.
    QVERIFY(board.contains(QStringLiteral("\n\n第61块板，带入提馏线，y₆₁=")));
    QVERIFY(board.contains(QStringLiteral("\n\n第62块板，带入提馏线，y₆₂=")));
    // "last" carries the reboiler's number, total + 1, in subscript digits. The 0.05 is written
    // out here because both rows use it as xw; a row with another xw would need it taken from the
    // fields.
    const QString tail =
        ref.value("last").toString() +
        QStringLiteral("<=0.05。\n\n故理论板数为%1块（不包括再沸器）。\n").arg(total);
    QVERIFY2(board.endsWith(tail), qPrintable(board.right(300)));

    // The report holds every stage, down to the reboiler's.
    const QString report = dir_.filePath(QStringLiteral("逐板计算过程.docx"));
    answers_ << report;
    click(w.ui->pushButton_savedocx);
    QVERIFY(masked(w).endsWith(QStringLiteral("......ℹ️计算过程成功保存......")));
    const QString text = docx_text(report);
    // Each step's line contains "块板，" once and the closing sentence does not, so the count is the
    // number of steps with the reboiler's: 79 for 78 plates.
    QCOMPARE(text.count(QStringLiteral("块板，")), total + 1);
    // The blank lines between the steps are dropped, which leaves the conclusion as the last line
    // and the reboiler's step as the one before it.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 2, qPrintable(text.right(300)));
    QVERIFY2(
        lines[lines.size() - 2].startsWith(QStringLiteral("第%1块板，带入提馏线，y%2=")
                                               .arg(total + 1)
                                               .arg(plate_by_plate::stage_subscript(total + 1))),
        qPrintable(lines[lines.size() - 2]));
    QVERIFY2(
        lines[lines.size() - 2].endsWith(ref.value("last").toString() + QStringLiteral("<=0.05。")),
        qPrintable(lines[lines.size() - 2]));
    QCOMPARE(lines.last(), QStringLiteral("故理论板数为%1块（不包括再沸器）。").arg(total));

    // The chart of every step.
    const QString chart = dir_.filePath(QStringLiteral("阶梯图.png"));
    answers_ << chart;
    click(w.ui->pushButton_savecurve);
    wait_for_chart(w);
    QVERIFY2(masked(w).endsWith(QStringLiteral(
                 "<stamp>\n......✅绘制完成......\n\n......ℹ️打开成功......")),
             qPrintable(masked(w).right(200)));
    const QImage image(chart);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() >= 2900 && image.width() <= 3000);
    QCOMPARE(image.format(), QImage::Format_Grayscale8);
    // Set this variable to a directory to keep the charts for looking at, since cleanup() deletes
    // the ones in the temporary directory. QFile::copy() does not overwrite, so a picture already
    // there under the same name stays as it is.
    if (qEnvironmentVariableIsSet("QV_KEEP_CHART_DIR")) {
        QFile::copy(chart, qEnvironmentVariable("QV_KEEP_CHART_DIR") +
                               QStringLiteral("/stairs_%1.png").arg(total));
    }
}

void TestTab::stopped_stepping_is_no_result_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // {n}, {x}, {next}: where the reference stopped
    // α = 1.02 close to the least reflux: x still falls, but does not reach xw within the
    // stages the tab steps.
    QTest::newRow("bound reached")
        << QStringList{"0.5", "0.95", "0.05", "1.02", "0.9911", "0.0085", "1.0089", "-0.0004"}
        << "limit"
        << "计算中止：已算到第{n}块板，液相组成x={x}仍高于塔底组成xw=0.05，板数超过可计的{n}块，"
           "未得出理论板数";
    // α = 1.1 pinched at the operating lines' intersection: x stops falling.
    QTest::newRow("pinched") << QStringList{"0.5",    "0.95",   "0.05",   "1.1",
                                            "0.9473", "0.0501", "1.0527", "-0.0026"}
                             << "stall"
                             << "计算中止：第{n}块板的液相组成x={next}不低于上一块板的x={x}"
                                "，逐板计算没有进展（操作线在此处"
                                "与相平衡线相交或位于其上方），未得出理论板数";
}

void TestTab::stopped_stepping_is_no_result() {
    QFETCH(QStringList, fields);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QJsonObject ref = reference_stepping(fields);
    QCOMPARE(ref.value("kind").toString(), kind);
    // {n} occurs twice in the first message and replace() fills both. The compositions go in as
    // the reference's own text, so the tab has to write the same digits.
    message.replace(QStringLiteral("{n}"), QString::number(ref.value("n").toInt()))
        .replace(QStringLiteral("{x}"), ref.value("x").toString())
        .replace(QStringLiteral("{next}"), ref.value("next").toString());

    caltnMainWindow w;
    // A good calculation first, so that the null checked below shows the stopped stepping cleared
    // an existing result.
    fill(w, kWorked);
    click(w.ui->pushButton_cal);
    QVERIFY(w.calsloution);
    fill(w, fields);
    click(w.ui->pushButton_cal);
    QVERIFY(buttons_enabled(w));
    QVERIFY(!w.calsloution);
    QCOMPARE(masked(w), QStringLiteral("<stamp>\n......❌") + message + QStringLiteral("......"));
    // The dialog is answered with a usable path, so the missing result is the one reason left for
    // not drawing. Otherwise the earlier calculation's chart could be saved under the inputs that
    // failed.
    answers_ << dir_.filePath(QStringLiteral("c.png"));
    click(w.ui->pushButton_savecurve);
    QVERIFY(masked(w).endsWith(
        QStringLiteral("<stamp>\n......ℹ️无法绘制：无计算结果......")));
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("c.png"))));
}

void TestTab::save_without_result_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("tail");
    const QString png = QStringLiteral("选择文件保存位置|阶梯图.png|图形文件 (*.png)");
    const QString docx = QStringLiteral("选择文件保存位置|逐板计算过程.docx|WORD文档 (*.docx)");
    QTest::newRow("chart cancelled")
        << "pushButton_savecurve"
        << "" << png << "\n\n......ℹ️取消选择保存位置......";
    QTest::newRow("chart, no result") << "pushButton_savecurve"
                                      << "out.png" << png
                                      << "\n\n......ℹ️选择完成......\n<stamp>\n......"
                                         "ℹ️无法绘制：无计算结果......";
    QTest::newRow("report cancelled")
        << "pushButton_savedocx"
        << "" << docx << "\n\n......ℹ️取消选择保存位置......";
    QTest::newRow("report, no result") << "pushButton_savedocx"
                                       << "out.docx" << docx
                                       << "\n\n......ℹ️选择完成......\n<stamp>\n......"
                                          "ℹ️无计算结果可以保存......";
}

void TestTab::save_without_result() {
    QFETCH(QString, button);
    QFETCH(QString, answer);
    QFETCH(QString, asked);
    QFETCH(QString, tail);
    caltnMainWindow w;
    // A failed check leaves the board text in place; the buttons only append below it.
    click(w.ui->pushButton_cal);
    const QString before = masked(w);
    // An empty answer in the table means a cancelled dialog and must stay empty: joined to the
    // directory it would become a path, and the row would test something else.
    answers_ << (answer.isEmpty() ? QString() : dir_.filePath(answer));
    click(w.ui->centralwidget->findChild<QPushButton*>(button));
    // Exactly one dialog, even with nothing to save: the tab asks for the place first and looks
    // for a result afterwards.
    QCOMPARE(asked_, QStringList{asked});
    QCOMPARE(masked(w), before + tail);
    QVERIFY(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
    QVERIFY(opened_.isEmpty());
    QVERIFY(buttons_enabled(w));
}

void TestTab::chart_written() {
    caltnMainWindow w;
    fill(w, kWorked);
    click(w.ui->pushButton_cal);
    const QString before = masked(w);
    const QString path = dir_.filePath(QStringLiteral("阶梯图.png"));
    const QString chosen = QStringLiteral("\n\n......ℹ️选择完成......");
    const QString once =
        chosen +
        QStringLiteral("\n<stamp>\n......✅绘制完成......\n\n......ℹ️打开成功......");
    // The second round writes over the first round's picture and shows that the tab is ready again
    // after a chart. At its click the board holds the text before, one full outcome and the new
    // "选择完成" line.
    for (int round = 0; round < 2; ++round) {
        answers_ << path;
        click(w.ui->pushButton_savecurve);
        // The window answers at once; the board reports the saved picture later.
        QCOMPARE(masked(w), before + once.repeated(round) + chosen);
        wait_for_chart(w);
    }
    QCOMPARE(masked(w), before + once + once);
    QCOMPARE(opened_, (QStringList{path, path}));
    // The chosen path is let go once the chart has been dealt with, so the next click starts
    // without one.
    QVERIFY(!w.jieti_path);

    const QImage image(path);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() >= 2900 && image.width() <= 3000);
    QVERIFY(image.height() >= 2300 && image.height() <= 2400);
    // PNG stores the resolution in whole dots per metre. 300 dpi becomes 11811, and 11811 · 0.0254
    // = 299.9994, hence the rounding.
    QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), 300);
    // Not blank: the curves, steps and tick numbers put plenty of black on the white figure.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    qint64 dark = 0;
    for (int y = 0; y < gray.height(); ++y) {
        // Read row by row through constScanLine(), because QImage pads rows to a multiple of four
        // bytes. In Grayscale8 one byte is one pixel, and values below 128 count as dark.
        const uchar* line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            dark += line[x] < 128;
        }
    }
    QVERIFY2(dark > 50000, qPrintable(QString::number(dark)));
    // A pixel in the outer margin, where nothing is drawn, has to be pure white.
    QCOMPARE(qGray(image.pixel(5, 5)), 255);
    // Black and grey only, so the file is an 8-bit grey PNG of the same size and resolution.
    QCOMPARE(image.format(), QImage::Format_Grayscale8);
    // The file is read again by a library other than Qt, so a picture that only Qt understands
    // would not pass. "L" is Pillow's name for 8-bit grey.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1])\n"
                             "print(im.mode, im.size[0], im.size[1], round(im.info['dpi'][0]),"
                             " round(im.info['dpi'][1]))"),
              path});
    QVERIFY(py.waitForFinished(30000));
    QCOMPARE(py.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
             QStringLiteral("L %1 %2 300 300").arg(image.width()).arg(image.height()));
    if (qEnvironmentVariableIsSet("QV_KEEP_CHART")) {
        QFile::copy(path, qEnvironmentVariable("QV_KEEP_CHART"));
    }
}

void TestTab::chart_cannot_be_written() {
    caltnMainWindow w;
    fill(w, kWorked);
    click(w.ui->pushButton_cal);
    const QString before = masked(w);
    // The directory "missing" does not exist, so the path can be chosen but not written.
    const QString path = dir_.filePath(QStringLiteral("missing/阶梯图.png"));
    answers_ << path;
    click(w.ui->pushButton_savecurve);
    wait_for_chart(w);
    // Only the text added by the click is looked at. The reason after the path is left open, but
    // the failure must not be followed by a "绘制完成" line or by opening the file.
    const QString tail = masked(w).mid(before.size());
    QVERIFY2(tail.startsWith(QStringLiteral("\n\n......ℹ️选择完成......\n<stamp>\n......"
                                            "❌阶梯图无法绘制或保存（") +
                             path),
             qPrintable(tail));
    QVERIFY(tail.endsWith(QStringLiteral("......")));
    QVERIFY(!tail.contains(QStringLiteral("绘制完成")));
    QVERIFY(opened_.isEmpty());
    QVERIFY(buttons_enabled(w));
    // An earlier picture at the chosen path stays whole when a new one cannot replace it.
    QVERIFY(!QFile::exists(path));
}

void TestTab::chart_cannot_be_shown() {
    caltnMainWindow w;
    fill(w, kWorked);
    click(w.ui->pushButton_cal);
    // Set after the calculation and before the save; init() sets it back to true for the next
    // test.
    open_ok_ = false;
    const QString path = dir_.filePath(QStringLiteral("c.png"));
    answers_ << path;
    click(w.ui->pushButton_savecurve);
    wait_for_chart(w);
    const QString board = masked(w);
    QVERIFY(board.contains(QStringLiteral(
        "<stamp>\n......✅绘制完成......\n\n......ℹ️打开图片时出错: ")));
    QVERIFY(board.endsWith(QStringLiteral("......")));
    QVERIFY(QFile::exists(path));
}

void TestTab::closing_while_chart_is_written() {
    const QString path = dir_.filePath(QStringLiteral("c.png"));
    {
        caltnMainWindow w;
        fill(w, kWorked);
        click(w.ui->pushButton_cal);
        answers_ << path;
        click(w.ui->pushButton_savecurve);
    }
    // The window waited for its worker: the picture is there, whole.
    QVERIFY(!QImage(path).isNull());
    QVERIFY(opened_.isEmpty());
}

void TestTab::report_written() {
    caltnMainWindow w;
    fill(w, kWorked);
    click(w.ui->pushButton_cal);
    const QString path = dir_.filePath(QStringLiteral("逐板计算过程.docx"));
    {
        // A file that is no DOCX stands at the chosen path, so the report has to replace its
        // content altogether; python-docx could not open leftovers of it.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older report");
    }
    const QString before = masked(w);
    answers_ << path;
    click(w.ui->pushButton_savedocx);
    QCOMPARE(masked(w),
             before + QStringLiteral("\n\n......ℹ️选择完成......\n<stamp>\n......"
                                     "ℹ️计算过程成功保存......"));
    QCOMPARE(opened_, QStringList{path});
    QVERIFY(!w.docx_path);

    QProcess py;
    // Word keeps the font for East Asian characters in an attribute of its own, apart from the one
    // python-docx returns as font.name. Both are read, since setting just one would leave the
    // Chinese text in another font.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import docx,json,sys\n"
                             "d=docx.Document(sys.argv[1])\n"
                             "r=d.paragraphs[0].runs\n"
                             "ea=r[0]._element.rPr.rFonts.get('{http://schemas.openxmlformats.org/"
                             "wordprocessingml/2006/main}eastAsia')\n"
                             "print(json.dumps({'paragraphs':len(d.paragraphs),'runs':len(r),"
                             "'text':d.paragraphs[0].text,'font':r[0].font.name,'ea':ea}))"),
              path});
    QVERIFY(py.waitForFinished(30000));
    QCOMPARE(py.exitCode(), 0);
    const QJsonObject o = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    QCOMPARE(o.value("paragraphs").toInt(), 1);
    QCOMPARE(o.value("runs").toInt(), 1);
    QCOMPARE(o.value("font").toString(), QStringLiteral("宋体"));
    QCOMPARE(o.value("ea").toString(), QStringLiteral("宋体"));
    const QString text = o.value("text").toString();
    // The whole calculation is one run in one paragraph, its line breaks kept inside, so the text
    // read back can be compared with cal_text directly.
    QCOMPARE(text, w.calsloution->cal_text);
    // The board shows the same step text below its summary.
    QVERIFY(before.endsWith(text));
    QVERIFY(text.startsWith(QStringLiteral("\n第1块板")));
}

void TestTab::opened_by_the_desktop_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("tail"); // after "选择完成"; "%1" stands for the file's path
    const QString chart = QStringLiteral("\n<stamp>\n......✅绘制完成......\n\n......ℹ️");
    const QString report = QStringLiteral("\n<stamp>\n......ℹ️");
    // "%1" stays in the text until the test fills it in, because the temporary directory's path is
    // not known when the table is written.
    const QString no_program =
        QStringLiteral("无法打开 %1：没有为这类文件设置打开程序（xdg-open退出码3）");
    QTest::newRow("chart, no program for pictures")
        << "pushButton_savecurve"
        << "阶梯图.png" << 3
        << chart + QStringLiteral("打开图片时出错: ") + no_program + QStringLiteral("......");
    QTest::newRow("chart opened") << "pushButton_savecurve"
                                  << "阶梯图.png" << 0 << chart + QStringLiteral("打开成功......");
    QTest::newRow("report, no program for docx")
        << "pushButton_savedocx"
        << "逐板计算过程.docx" << 3
        << report + QStringLiteral("保存docx文件时出错: 文件已保存，但") + no_program +
               QStringLiteral("......");
    QTest::newRow("report opened")
        << "pushButton_savedocx"
        << "逐板计算过程.docx" << 0 << report + QStringLiteral("计算过程成功保存......");
}

void TestTab::opened_by_the_desktop() {
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(int, exit_code);
    QFETCH(QString, tail);
    // Declared before the window, so it is destroyed after it: the fake is still in place while
    // the window closes.
    FakeOpener opener(exit_code);
    // An empty function removes the test's own opener and puts the program's way of handing files
    // to the desktop back to work; the fake then supplies the exit code.
    qv::desktop::set_file_opener({});
    // A failing check returns from the test at once, so the opener is put back by a guard and not
    // by a last line that might not be reached.
    auto restore = qScopeGuard([this] { replace_opener(); });
    caltnMainWindow w;
    fill(w, kWorked);
    click(w.ui->pushButton_cal);
    const QString before = masked(w);
    const QString path = dir_.filePath(name);
    answers_ << path;
    click(w.ui->centralwidget->findChild<QPushButton*>(button));
    tail.replace(QStringLiteral("%1"), QDir::toNativeSeparators(path));
    // The exit code arrives some time after the click, so the board is compared again and again
    // while the event loop runs, up to 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(
        masked(w), before + QStringLiteral("\n\n......ℹ️选择完成......") + tail, 30000);
    QCOMPARE(opener.handed(), QStringList{QDir::toNativeSeparators(path)});
    QVERIFY(QFile::exists(path));
    QVERIFY(buttons_enabled(w));
}

void TestTab::outcome_stands_under_its_calculation_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("report") << "pushButton_savedocx"
                            << "逐板计算过程.docx"
                            << "\n<stamp>\n......ℹ️计算过程成功保存......";
    QTest::newRow("chart")
        << "pushButton_savecurve"
        << "阶梯图.png"
        << "\n<stamp>\n......✅绘制完成......\n\n......ℹ️打开成功......";
}

// A report or chart saved, and another calculation asked for while the desktop's program is
// still taking the file: the outcome line stands under the calculation the file holds, never
// under a newer one.
void TestTab::outcome_stands_under_its_calculation() {
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, outcome);
    // Exit code 0, but slow, which leaves time to type and click before the outcome is known.
    FakeOpener opener(0, 1);
    qv::desktop::set_file_opener({});
    auto restore = qScopeGuard([this] { replace_opener(); });
    caltnMainWindow w;
    fill(w, {"0.1", "0.9", "0.05", "2", "0.6", "0.36", "1.4", "-0.04"});
    click(w.ui->pushButton_cal);
    QVERIFY(w.calsloution);
    // Copies of the first calculation's steps and board, taken before the save, to tell later
    // which calculation the board and the result belong to.
    const QString steps = w.calsloution->cal_text;
    const QString before = masked(w);
    const QString path = dir_.filePath(name);
    answers_ << path;
    click(w.ui->centralwidget->findChild<QPushButton*>(button));

    // The opener takes a second: meanwhile the other inputs are typed and 计算 clicked.
    fill(w, kWorked);
    click(w.ui->pushButton_cal);
    QTRY_VERIFY_WITH_TIMEOUT(masked(w).endsWith(outcome), 30000);
    // The click on 计算 made in the meantime had no effect: the board still shows the first
    // calculation with the outcome right below it, and the result still holds the first steps
    // although the fields already hold kWorked.
    QCOMPARE(masked(w), before + QStringLiteral("\n\n......ℹ️选择完成......") + outcome);
    QCOMPARE(w.calsloution->cal_text, steps);
    QVERIFY(buttons_enabled(w));
    QCOMPARE(opener.handed(), QStringList{QDir::toNativeSeparators(path)});

    // Once the outcome is told, the new calculation runs, and no outcome line stands under it.
    click(w.ui->pushButton_cal);
    QVERIFY(w.calsloution->cal_text != steps);
    const QString board = masked(w);
    QVERIFY(board.contains(w.calsloution->cal_text));
    // "成功" occurs in both rows' outcome lines and not in the text of a finished calculation, so
    // one check serves the report and the chart.
    QVERIFY(!board.contains(QStringLiteral("成功")));
    QVERIFY(!board.contains(QStringLiteral("选择完成")));
}

// The macro makes the application object before the test object, which widgets and fonts need. The
// .moc file is included because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestTab)
#include "test_tab.moc"
