/*
 * Drives the shortcut window and its chart through real widgets: fields are filled, buttons
 * clicked, and the board, the chart's marker and the saved files are read back. Input changes
 * start a debounce timer whose end updates the Gilliland fields and the marker, while a
 * calculation also writes the board and the text that the report later saves. Save dialogs,
 * opening of files and message boxes go through replaceable hooks, which record their calls here
 * so that no test waits for a person. The hooks and the chart's font settings are shared by the
 * whole process, so a test that changes them has to put them back.
 */
#include "../fake_opener.h"
#include "common/desktop.h"
#include "shortcut/integrated_main_window.h"
#include "shortcut/jililan_plot_widget.h"
#include "shortcut/ui_shortcut_form.h"

#include <QFontDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>
#include <qcustomplot.h>

using shortcut::IntegratedMainWindow;
using shortcut::JililanPlotWidget;

namespace {

// Prefers the font in the run folder and otherwise names the one in the user's cache without
// looking whether it is there; initTestCase makes that check once for both cases.
QString font_file() {
    const QString run = QStringLiteral(QV_RUN_DIR "/fonts/SourceHanSansSC-Bold.otf");
    if (QFileInfo::exists(run)) {
        return run;
    }
    return QDir::homePath() + QStringLiteral("/.cache/quenvard/fonts/SourceHanSansSC-Bold.otf");
}

// Inputs in the order fill() expects: xf, xd, xw, q, R/Rmin, α. They lead to X 0.208, Y 0.451 and
// 11 stages, the figures many tests below rely on.
const QStringList kValid{"0.5", "0.95", "0.05", "1", "1.5", "2.5"};

void fill(IntegratedMainWindow& w, const QStringList& v) {
    // The array fixes which list entry goes into which field, so it must stay in step with kValid
    // and with the indexes used by the check rows.
    QLineEdit* const edits[6] = {w.ui->idc_lineEdit_XF_LK,   w.ui->idc_lineEdit_XD_LK,
                                 w.ui->idc_lineEdit_XW_LK,   w.ui->idc_lineEdit_q,
                                 w.ui->idc_lineEdit_rvsrmin, w.ui->idc_lineEdit_alpha};
    for (int i = 0; i < 6; ++i) {
        // value() gives an empty string beyond the end of the list, so a shorter list clears the
        // remaining fields instead of failing. Setting a changed text also starts the debounce
        // timer, which tests of a single step stop again.
        edits[i]->setText(v.value(i));
    }
}

// The board's lines with every time stamp written as <ts>.
QStringList board(IntegratedMainWindow& w) {
    // Matches stamps such as "Thu Jan  1 00:00:00 1970", whose day is padded with a blank below
    // 10. The anchors at both ends keep a line that merely contains a time from being replaced.
    static const QRegularExpression stamp(
        QStringLiteral("^[A-Z][a-z]{2} [A-Z][a-z]{2} [ 123]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}$"));
    QStringList lines = w.ui->idc_plainTextEdit_display->toPlainText().split('\n');
    for (QString& l : lines) {
        if (stamp.match(l).hasMatch()) {
            l = QStringLiteral("<ts>");
        }
    }
    return lines;
}

// Builds the board as the check leaves it. A pass gives four lines, the last of them empty. With n
// failures there are n + 5: stamp, heading, the numbered failures, an empty line, a second stamp
// and the refusal.
QStringList expected_check(const QStringList& failures) {
    QStringList out{"<ts>", "ℹ️数据检查完成，结果如下："};
    if (failures.isEmpty()) {
        return out << "       ✅基本数据合理"
                   << "";
    }
    for (int i = 0; i < failures.size(); ++i) {
        out << QStringLiteral("    ❌%1.%2").arg(i + 1).arg(failures[i]);
    }
    return out << ""
               << "<ts>"
               << "......❌数据检查不通过，无法计算......";
}

// The buttons must be usable again after a calculation, whether it succeeded, was refused by the
// check or failed midway.
bool buttons_enabled(IntegratedMainWindow& w) {
    return w.ui->idc_pushButton_check->isEnabled() && w.ui->idc_pushButton_cal->isEnabled() &&
           w.ui->idc_pushButton_savedocx->isEnabled() && w.ui->idc_pushButton_exit->isEnabled();
}

QPointF marker(IntegratedMainWindow& w) {
    // The marker is a graph of its own with a single data point. The fallback (-1, -1) cannot be
    // mistaken for a mark, because mark_point refuses negative coordinates.
    QCPGraph* g = w.jililan_widget->marked_point;
    if (!g || g->data()->size() != 1) {
        return QPointF(-1, -1);
    }
    return QPointF(g->data()->begin()->key, g->data()->begin()->value);
}

const QString kSummary = QStringLiteral(
    "理论板数NT(不包括再沸器)：11块，进料板位置NF：第4块，最小回流比Rmin：1.103;回流比R：1.655，"
    "最小理论板数Nmin：5.427，吉利兰图X值：0.208，吉利兰图Y值：0.451。");

} // namespace

// Each test, and each data row of a test, gets a new window from init(), so no board text, timer
// or calculation is carried over from one to the next.
class ShortcutWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form_and_page();
    void check_report_data();
    void check_report();
    void live_update_after_debounce();
    void invalid_input_clears_marker_only();
    void manual_y();
    void manual_y_empty_shows_nothing();
    void calculate_worked_example();
    void calculate_empty_form();
    void calculate_judges_current_inputs();
    void calculate_fails_after_check();
    void report_before_calculation();
    void report_cancelled();
    void report_reads_back();
    void report_write_failure();
    void report_outcome_before_the_next_calculation();

    void chart_mark_data();
    void chart_mark();
    void chart_mark_twice_and_clear();
    void chart_redraws_data();
    void chart_redraws();
    void chart_drawn_when_first_shown();
    void chart_texts();
    void chart_axes_and_curve();
    void chart_font_fallback();
    void chart_navigation();

private:
    // The window under test. It lives from init() to cleanup(), so it must not be touched in
    // initTestCase().
    std::unique_ptr<IntegratedMainWindow> w_;
    QString save_answer_;
    int save_asked_ = 0;
    // Paths handed to the recording file opener, in order. An empty list shows that no file was
    // opened.
    QStringList opened_;
    // Message boxes that would have been shown, each kept as "title: text".
    QStringList messages_;
};

void ShortcutWindowTest::initTestCase() {
    // Checked first, because the tests of fonts and chart texts would otherwise fail later with
    // messages that do not point to the absent file.
    QVERIFY2(QFileInfo::exists(font_file()), qPrintable(font_file()));
    QFontDatabase::addApplicationFont(font_file());
    shortcut::set_chart_font_file(font_file());
    // These hooks stay installed for the whole run and capture this object. They read its fields
    // at the time of the call, so a test can set save_answer_ after the window has been built.
    qv::desktop::set_save_path_asker(
        [this](QWidget*, const QString& title, const QString& name, const QString& filter) {
            ++save_asked_;
            if (title == QStringLiteral("选择文件保存位置")) {
                // The report dialog proposes its file name and filter.
                if (name != QStringLiteral("简洁法计算过程.docx") ||
                    filter != QStringLiteral("WORD文档 (*.docx)")) {
                    // A wrong proposal looks like a cancelled dialog, so the report tests would
                    // then fail on the missing save message. Dialogs with another title, such as
                    // the chart's, are not judged here.
                    return QString();
                }
            }
            return save_answer_;
        });
    qv::desktop::set_file_opener([this](const QString& path) {
        opened_ << path;
        // True tells the caller that the file was taken over, so the save can report success.
        return true;
    });
    qv::desktop::set_message_shower(
        [this](QWidget*, qv::desktop::MessageKind, const QString& title, const QString& text) {
            messages_ << title + ": " + text;
        });
}

void ShortcutWindowTest::init() {
    // The records are cleared before the window is built, so whatever a test finds in them comes
    // from its own window.
    save_answer_.clear();
    save_asked_ = 0;
    opened_.clear();
    messages_.clear();
    w_ = std::make_unique<IntegratedMainWindow>(nullptr);
    w_->show();
}

void ShortcutWindowTest::cleanup() {
    w_.reset();
}

void ShortcutWindowTest::form_and_page() {
    IntegratedMainWindow& w = *w_;
    // Equal minimum, maximum and actual sizes mean that the user cannot resize the window.
    QCOMPARE(w.size(), QSize(1050, 500));
    QCOMPARE(w.minimumSize(), QSize(1050, 500));
    QCOMPARE(w.maximumSize(), QSize(1050, 500));
    QCOMPARE(w.centralWidget(), w.central_widget);
    // The page carries the whole form and the chart.
    for (const char* name :
         {"idc_lineEdit_XF_LK", "idc_lineEdit_XD_LK", "idc_lineEdit_XW_LK", "idc_lineEdit_q",
          "idc_lineEdit_rvsrmin", "idc_lineEdit_alpha", "idc_lineEdit_jllx", "idc_lineEdit_jlly"}) {
        auto* e = w.central_widget->findChild<QLineEdit*>(name);
        QVERIFY2(e, name);
        QVERIFY(e->text().isEmpty());
        QVERIFY(!e->isReadOnly());
        // The prefix covers both Gilliland fields. They start disabled but not read-only, so
        // ticking the manual box needs only to enable the ordinate to make it editable.
        const bool gilliland = QByteArray(name).startsWith("idc_lineEdit_jll");
        QCOMPARE(e->isEnabled(), !gilliland);
    }
    QVERIFY(w.central_widget->findChild<JililanPlotWidget*>("jililan_widget"));
    auto* box = w.central_widget->findChild<QCheckBox*>("checkBox");
    QVERIFY(box && !box->isChecked());
    QCOMPARE(box->text(), QStringLiteral("手动"));
    auto* b = w.central_widget->findChild<QPlainTextEdit*>("idc_plainTextEdit_display");
    QVERIFY(b && b->isReadOnly() && b->toPlainText().isEmpty());
    QCOMPARE(b->placeholderText(), QStringLiteral("计算结果和运行中的问题在此显示"));
    QCOMPARE(b->minimumHeight(), 160);
    QCOMPARE(w.ui->idc_lineEdit_alpha->maximumWidth(), 80);
    QCOMPARE(w.ui->label->text(), QStringLiteral("进料组成xf ："));
    QCOMPARE(w.ui->label_10->text(), QStringLiteral("   平均相对挥发度α："));
    QCOMPARE(w.ui->idc_pushButton_savedocx->text(), QStringLiteral("保存docx"));
    QVERIFY(w.ui->idc_lineEdit_XF_LK->toolTip().contains(QStringLiteral("摩尔分率，如0.5")));
    QVERIFY(w.ui->idc_pushButton_savedocx->toolTip().contains(QStringLiteral("请计算后再使用")));
    QVERIFY(w.ui->idc_pushButton_cal->toolTip().isEmpty());
    QCOMPARE(w.ui->groupBox->font().family(), QStringLiteral("Source Han Sans SC"));
    QVERIFY(w.ui->groupBox->font().bold());
}

void ShortcutWindowTest::check_report_data() {
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("failures");

    const QStringList empty{"", "", "", "", "", ""};
    // The index counts the form's fields, while six below is in the order of the messages. Hence a
    // bad α is field 5 but message six[3], and a bad R/Rmin is field 4 but message six[5].
    auto with = [](int i, const QString& v) {
        QStringList l = kValid;
        l[i] = v;
        return l;
    };
    const QString notnum = QStringLiteral("中含有非数字(或空)");
    const QStringList six{"进料组成" + notnum,       "塔顶组成" + notnum,   "塔底组成" + notnum,
                          "平均相对挥发度" + notnum, "进料热状态" + notnum, "R/Rmin" + notnum};
    const QString xnot = QStringLiteral("吉利兰X值中含有非数字(或空)");
    const QString ynot = QStringLiteral("自定义吉利兰Y值中含有非数字(或空)");
    const QString xout = QStringLiteral("计算出的吉利兰X值超出范围，请检查参数设置");
    const QString yout = QStringLiteral("计算出的吉利兰Y值超出范围，请检查参数设置");
    const QString myout = QStringLiteral("自定义吉利兰Y值超出范围，请检查参数设置");
    const QString qnot = QStringLiteral("进料热状态中含有非数字(或空)");

    // With the box unticked an empty Y is not reported, because it is a result and not an input.
    // Ticking the box turns it into a required input, and its message comes before the one for X.
    QTest::newRow("empty form") << empty << ""
                                << "" << false << 1 << (six + QStringList{xnot});
    QTest::newRow("empty form, manual") << empty << ""
                                        << "" << true << 1 << (six + QStringList{ynot, xnot});
    QTest::newRow("valid") << kValid << "0.208"
                           << "0.451" << false << 1 << QStringList();
    QTest::newRow("xf = xw") << with(0, "0.05") << "0.208"
                             << "0.451" << false << 1 << QStringList{"轻组分xf不能小于等于xw"};
    QTest::newRow("xf = xd") << with(0, "0.95") << "0.208"
                             << "0.451" << false << 1 << QStringList{"轻组分xf不能大于等于xd"};
    // Raising xw to 0.95 breaks two order rules at once: xf 0.5 is no longer above xw, and xw is
    // no longer below xd. Both messages are expected, since the check doesn't stop at the first
    // failure.
    QTest::newRow("xw = xd") << with(2, "0.95") << "0.208"
                             << "0.451" << false << 1
                             << QStringList{"轻组分xf不能小于等于xw", "轻组分xw不能大于等于xd"};
    // 0 breaks the order rule against xw as well as the range rule, with the order rule reported
    // first.
    QTest::newRow("xf 0") << with(0, "0") << "0.208"
                          << "0.451" << false << 1
                          << QStringList{"轻组分xf不能小于等于xw", "进料组成要大于0小于1"};
    QTest::newRow("xd 1") << with(1, "1") << "0.208"
                          << "0.451" << false << 1 << QStringList{"塔顶组成要大于0小于1"};
    QTest::newRow("R/Rmin 1") << with(4, "1") << "0.208"
                              << "0.451" << false << 1 << QStringList{"R/Rmin要大于1"};
    QTest::newRow("alpha 1") << with(5, "1") << "0.208"
                             << "0.451" << false << 1 << QStringList{"相对挥发度要大于1"};
    // The limit itself is refused, while 99.99 in the next row is accepted; -100 shows the same at
    // the lower end.
    QTest::newRow("q 100") << with(3, "100") << "0.208"
                           << "0.451" << false << 1 << QStringList{"进料热状态q过大"};
    // q 99.99 itself passes; its q-line, nearly parallel to the diagonal, meets the curve near 1,
    // above xd, so the rest is left out of the judgement here.
    QTest::newRow("q 99.99") << QStringList{"0.5", "0.95", "0.05", "99.99", "", "2.5"} << "0.2"
                             << "0.4" << false << 1 << QStringList{six[5]};
    QTest::newRow("q -100") << with(3, "-100") << "0.208"
                            << "0.451" << false << 1 << QStringList{"进料热状态q过小"};
    // The text ends in an ideographic space, U+3000, which Chinese input methods produce. It has
    // to be trimmed like an ordinary blank before the number is read.
    QTest::newRow("blanks around") << with(0, " 0.4\u3000") << ""
                                   << "" << false << 1 << QStringList();
    // Qt's number parsing accepts "nan" and "inf", so a successful conversion is not enough; the
    // check must also ask whether the value is finite.
    QTest::newRow("nan") << with(0, "nan") << "0.208"
                         << "0.451" << false << 1 << QStringList{six[0]};
    QTest::newRow("inf") << with(5, "inf") << "0.208"
                         << "0.451" << false << 1 << QStringList{six[3]};
    // The Gilliland fields by themselves: judged as typed while the inputs do not hold.
    QTest::newRow("X 0.01") << with(3, "") << "0.01"
                            << "0.451" << false << 1 << QStringList{qnot};
    QTest::newRow("X 1") << with(3, "") << "1"
                         << "0.451" << false << 1 << QStringList{qnot};
    QTest::newRow("X 0.0099") << with(3, "") << "0.0099"
                              << "0.451" << false << 1 << QStringList{qnot, xout};
    QTest::newRow("X 1.0001") << with(3, "") << "1.0001"
                              << "0.451" << false << 1 << QStringList{qnot, xout};
    // A typed ordinate of 1 passes while the box is unticked, but the manual rows further down
    // refuse the same value.
    QTest::newRow("Y 1") << with(3, "") << "0.2"
                         << "1" << false << 1 << QStringList{qnot};
    QTest::newRow("Y 1.0001") << with(3, "") << "0.2"
                              << "1.0001" << false << 1 << QStringList{qnot, yout};
    QTest::newRow("Y empty, unticked") << with(3, "") << "0.2"
                                       << "" << false << 1 << QStringList{qnot};
    QTest::newRow("manual Y 0.01") << kValid << ""
                                   << "0.01" << true << 1 << QStringList();
    QTest::newRow("manual Y 0.0099") << kValid << ""
                                     << "0.0099" << true << 1 << QStringList{myout};
    QTest::newRow("manual Y 1") << kValid << ""
                                << "1" << true << 1 << QStringList{myout};
    QTest::newRow("manual Y 1.5") << kValid << ""
                                  << "1.5" << true << 1 << QStringList{myout};
    QTest::newRow("manual Y empty") << kValid << ""
                                    << "" << true << 1 << QStringList{ynot};
    // With the inputs holding, the point computed from them is judged, not the fields.
    QTest::newRow("stale X ignored") << kValid << "5"
                                     << "" << false << 1 << QStringList();
    // R = 1.01 × 1.103 = 1.114, so X = 0.011/2.114, about 0.005. The failure appears although the
    // field holds a valid 0.208, because the holding inputs decide.
    QTest::newRow("computed X below range") << with(4, "1.01") << "0.208"
                                            << "0.451" << false << 1 << QStringList{xout};
    QTest::newRow("Rmin not positive")
        << with(1, "0.6") << "0.208"
        << "0.451" << false << 1
        << QStringList{yout, xout,
                       "计算出的最小回流比Rmin不大于0(Rmin=-0.533)，塔顶组成xd应大于q线与平衡线"
                       "交点的yq，请检查参数设置"};
}

void ShortcutWindowTest::check_report() {
    QFETCH(QStringList, inputs);
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(bool, manual);
    QFETCH(int, mode);
    QFETCH(QStringList, failures);
    IntegratedMainWindow& w = *w_;
    fill(w, inputs);
    // fill() has started the timer, and an update running later could overwrite the Gilliland
    // texts that the row sets next.
    w.debounce_timer->stop();
    w.ui->idc_lineEdit_jllx->setText(x);
    w.ui->idc_lineEdit_jlly->setText(y);
    w.ui->checkBox->setChecked(manual);
    // The return value and the board come from the same call and must agree: true goes with the
    // report of a pass, false with the numbered failures.
    QCOMPARE(w.check_data(mode), failures.isEmpty());
    QCOMPARE(board(w), expected_check(failures));

    // The silent mode leaves out the Gilliland fields and never writes the board.
    w.ui->idc_plainTextEdit_display->setPlainText("before");
    // Mode 0 is the silent check. The marker text "before" must survive it, because the live
    // update must not disturb what the user is reading on the board.
    const bool silent = w.check_data(0);
    QCOMPARE(w.ui->idc_plainTextEdit_display->toPlainText(), QStringLiteral("before"));
    // Sorts the row's failures into those about the computed point and those about the inputs. The
    // Rmin message doesn't contain the word for the chart, so it is matched separately. For an
    // empty list all_of yields true, which is right for rows without failures.
    const bool only_gilliland = std::all_of(failures.begin(), failures.end(), [](const QString& f) {
        return f.contains(QStringLiteral("吉利兰")) || f.contains(QStringLiteral("Rmin不大于0"));
    });
    QCOMPARE(silent, only_gilliland);
}

void ShortcutWindowTest::live_update_after_debounce() {
    IntegratedMainWindow& w = *w_;
    QVERIFY(QTest::qWaitForWindowExposed(&w)); // shown and laid out: its own redraws are done
    // The first five entries leave α empty; it is then typed key by key. The three keystrokes of
    // "2.5" each change the text, yet together they may cause just one update.
    fill(w, kValid.mid(0, 5));
    QTest::keyClicks(w.ui->idc_lineEdit_alpha, "2.5");
    // Counted after the typing, so that the comparison below covers the update alone.
    const int redraws = w.jililan_widget->redraws();
    // Not before the pause in typing ends…
    QVERIFY(w.debounce_timer->isActive());
    QVERIFY(!w.jililan_widget->marked_point);
    QVERIFY(w.ui->idc_lineEdit_jllx->text().isEmpty());
    // …and then once, with the point of the current inputs, redrawing the chart once.
    QTRY_VERIFY(w.jililan_widget->marked_point);
    QCOMPARE(w.jililan_widget->redraws(), redraws + 1);
    QCOMPARE(w.ui->idc_lineEdit_jllx->text(), QStringLiteral("0.208"));
    QCOMPARE(w.ui->idc_lineEdit_jlly->text(), QStringLiteral("0.451"));
    QCOMPARE(marker(w), QPointF(0.208, 0.451));
    // The live update checks silently, so the board stays empty.
    QVERIFY(w.ui->idc_plainTextEdit_display->toPlainText().isEmpty());
    // The live update makes no calculation text.
    QVERIFY(w.jllsol.cal_text.isEmpty());
    // A later update that moves the point redraws once more.
    w.ui->idc_lineEdit_alpha->setText("3");
    QTRY_VERIFY(w.ui->idc_lineEdit_jllx->text() != QStringLiteral("0.208"));
    QCOMPARE(w.jililan_widget->redraws(), redraws + 2);
}

void ShortcutWindowTest::invalid_input_clears_marker_only() {
    IntegratedMainWindow& w = *w_;
    QVERIFY(QTest::qWaitForWindowExposed(&w)); // shown and laid out: its own redraws are done
    fill(w, kValid);
    QTRY_VERIFY(w.jililan_widget->marked_point);
    w.ui->idc_lineEdit_XF_LK->setText("abc");
    // Right after the edit the old marker is still there; it goes when the timer ends, not at the
    // keystroke.
    QVERIFY(w.jililan_widget->marked_point);
    const int redraws = w.jililan_widget->redraws();
    QTRY_VERIFY(!w.jililan_widget->marked_point);
    QCOMPARE(w.jililan_widget->redraws(), redraws + 1);
    // The fields keep the last valid point although the marker is gone, so a filled field doesn't
    // prove that the current inputs hold.
    QCOMPARE(w.ui->idc_lineEdit_jllx->text(), QStringLiteral("0.208"));
    QCOMPARE(w.ui->idc_lineEdit_jlly->text(), QStringLiteral("0.451"));
    QVERIFY(w.ui->idc_plainTextEdit_display->toPlainText().isEmpty());
}

void ShortcutWindowTest::manual_y() {
    IntegratedMainWindow& w = *w_;
    fill(w, kValid);
    QTRY_VERIFY(w.jililan_widget->marked_point);
    QTest::mouseClick(w.ui->checkBox, Qt::LeftButton);
    QVERIFY(w.ui->checkBox->isChecked());
    QVERIFY(w.ui->idc_lineEdit_jlly->isEnabled());
    // Ticking the box starts no delayed update. One would be needless, as the computed ordinate
    // simply stays in the field as the starting value.
    QVERIFY(!w.debounce_timer->isActive());
    QCOMPARE(w.ui->idc_lineEdit_jlly->text(), QStringLiteral("0.451"));
    // Typing a Y moves the marker at once; a non-number clears it.
    w.ui->idc_lineEdit_jlly->setText("0.3");
    // The abscissa still comes from the inputs; just the ordinate follows the typing, and without
    // the debounce pause.
    QCOMPARE(marker(w), QPointF(0.208, 0.3));
    w.ui->idc_lineEdit_jlly->setText("abc");
    QVERIFY(!w.jililan_widget->marked_point);
    // The typed Y serves the calculation.
    w.ui->idc_lineEdit_jlly->setText("0.35");
    w.ui->idc_pushButton_cal->click();
    // The summary is the third line of the board after a successful calculation. Its ending shows
    // that 0.35 was used and not the 0.451 of the chart.
    QVERIFY2(board(w).value(2).endsWith(QStringLiteral("吉利兰图Y值：0.35。")),
             qPrintable(board(w).value(2)));
    // Unticking puts the computed Y back at once.
    QTest::mouseClick(w.ui->checkBox, Qt::LeftButton);
    QVERIFY(!w.ui->idc_lineEdit_jlly->isEnabled());
    QCOMPARE(w.ui->idc_lineEdit_jlly->text(), QStringLiteral("0.451"));
    QCOMPARE(marker(w), QPointF(0.208, 0.451));
}

void ShortcutWindowTest::manual_y_empty_shows_nothing() {
    IntegratedMainWindow& w = *w_;
    // The box is ticked before the inputs are filled, so the live update finds manual mode with no
    // ordinate yet. It fills X, but must neither invent a Y nor set a marker.
    w.ui->checkBox->click();
    QVERIFY(w.ui->idc_lineEdit_jlly->isEnabled());
    fill(w, kValid);
    QTRY_COMPARE(w.ui->idc_lineEdit_jllx->text(), QStringLiteral("0.208"));
    QVERIFY(w.ui->idc_lineEdit_jlly->text().isEmpty());
    QVERIFY(!w.jililan_widget->marked_point);
}

void ShortcutWindowTest::calculate_worked_example() {
    IntegratedMainWindow& w = *w_;
    fill(w, kValid);
    // With the timer stopped and X entered by hand, the result does not depend on the live update;
    // calculate_judges_current_inputs covers the case of a pending one.
    w.debounce_timer->stop();
    w.ui->idc_lineEdit_jllx->setText("0.208");
    w.ui->idc_pushButton_cal->click();
    QVERIFY(buttons_enabled(w));
    QStringList expected{"<ts>", "......✅计算完成！......", kSummary, "", "计算过程如下：", ""};
    // Six lines stand before the derivation, which has eleven, hence the 17 below. A successful
    // calculation does not leave the check's own report on the board.
    expected += w.jllsol.cal_text.split('\n');
    QCOMPARE(board(w), expected);
    QCOMPARE(expected.size(), 17);
    QVERIFY(w.jllsol.cal_text.startsWith(QStringLiteral("1.计算Nmin\n")));
    QVERIFY(w.jllsol.cal_text.endsWith(QStringLiteral("= 4.486 ≈ 4")));
}

void ShortcutWindowTest::calculate_empty_form() {
    IntegratedMainWindow& w = *w_;
    w.ui->idc_pushButton_cal->click();
    // Seven failures and the five fixed lines of a refused check make twelve. The seventh failure
    // stands at index 8, after the stamp and the heading.
    QCOMPARE(board(w).size(), 12);
    QCOMPARE(board(w).value(8), QStringLiteral("    ❌7.吉利兰X值中含有非数字(或空)"));
    QVERIFY(buttons_enabled(w));
    QVERIFY(w.jllsol.cal_text.isEmpty());
}

void ShortcutWindowTest::calculate_judges_current_inputs() {
    IntegratedMainWindow& w = *w_;
    // Typed and calculated within the pause: the pending update runs first.
    fill(w, kValid);
    // Makes sure the click below really comes within the pause. Otherwise the test would pass
    // without covering the pending update.
    QVERIFY(w.debounce_timer->isActive());
    w.ui->idc_pushButton_cal->click();
    QVERIFY(!w.debounce_timer->isActive());
    QCOMPARE(board(w).value(2), kSummary);
    QCOMPARE(w.ui->idc_lineEdit_jllx->text(), QStringLiteral("0.208"));
    QCOMPARE(marker(w), QPointF(0.208, 0.451));

    // Inputs changed again: the new values count, not the point left in the fields.
    w.ui->idc_lineEdit_rvsrmin->setText("1.01");
    w.ui->idc_pushButton_cal->click();
    QCOMPARE(board(w),
             expected_check({QStringLiteral("计算出的吉利兰X值超出范围，请检查参数设置")}));
    QVERIFY(buttons_enabled(w));
}

void ShortcutWindowTest::calculate_fails_after_check() {
    IntegratedMainWindow& w = *w_;
    // α so close to 1 that y(xf) rounds to xf: the check passes, the minimum reflux fails.
    fill(w, {"0.5", "0.95", "0.05", "1", "1.5", "1.0001"});
    w.ui->idc_pushButton_cal->click();
    const QStringList expected =
        expected_check({}) +
        QStringList{"<ts>", "......❌计算失败：最小回流比Rmin计算中出现除以0......"};
    QCOMPARE(board(w), expected);
    QVERIFY(buttons_enabled(w));
    QVERIFY(w.jllsol.cal_text.isEmpty());
}

void ShortcutWindowTest::report_before_calculation() {
    IntegratedMainWindow& w = *w_;
    QTemporaryDir dir;
    save_answer_ = dir.filePath("r.docx");
    w.ui->idc_pushButton_savedocx->click();
    // The dialog is shown even when there is nothing to save; the missing result is noticed after
    // the choice of a path.
    QCOMPARE(save_asked_, 1);
    // The lines are appended to the board, not written over it. The first, empty entry comes from
    // that on a board that was empty.
    QCOMPARE(board(w), (QStringList{"", "......ℹ️选择完成......", "<ts>",
                                    "......ℹ️无计算结果可以保存......"}));
    QVERIFY(!QFileInfo::exists(save_answer_));
    QVERIFY(w.docx_path.isEmpty() || w.docx_path == save_answer_);
}

void ShortcutWindowTest::report_cancelled() {
    IntegratedMainWindow& w = *w_;
    w.ui->idc_pushButton_savedocx->click();
    QCOMPARE(save_asked_, 1);
    // Cancelling ends the save at once, with no stamp and no outcome line after it.
    QCOMPARE(board(w), (QStringList{"", "......ℹ️取消选择保存位置......"}));
    QVERIFY(opened_.isEmpty());
}

void ShortcutWindowTest::report_reads_back() {
    IntegratedMainWindow& w = *w_;
    QTemporaryDir dir;
    save_answer_ = dir.filePath("简洁法计算过程.docx");
    fill(w, kValid);
    w.ui->idc_pushButton_cal->click();
    const QString text = w.jllsol.cal_text;
    // Later edits do not change the report: it holds the last calculation.
    w.ui->idc_lineEdit_q->setText("0.5");
    // Waits until the live update for q 0.5 has gone through, X being 0.231 then. This shows that
    // the update recomputes the point without replacing the text of the last calculation.
    QTRY_COMPARE(w.ui->idc_lineEdit_jllx->text(), QStringLiteral("0.231"));
    // The second round saves to the same path again: the existing file must be replaced, and the
    // text must still be there after the first save.
    for (int round = 0; round < 2; ++round) {
        w.ui->idc_pushButton_savedocx->click();
        // Each save appends four lines, so the last four belong to this round whatever stood above
        // them.
        QCOMPARE(board(w).mid(board(w).size() - 4),
                 (QStringList{"", "......ℹ️选择完成......", "<ts>",
                              "......ℹ️计算过程成功保存......"}));
        QVERIFY(w.docx_path.isEmpty());
        QCOMPARE(opened_.value(round), save_answer_);

        QProcess py;
        // Reads the file back with python-docx, independently of the code that wrote it; the test
        // needs that package in the system's Python 3. The East Asian font is checked separately
        // because Word keeps it in an attribute of its own and uses that for Chinese characters.
        // With a single run, p.text must give back the whole text, line breaks included.
        py.start("/usr/bin/python3",
                 {"-c",
                  "import sys, docx\n"
                  "from docx.oxml.ns import qn\n"
                  "d = docx.Document(sys.argv[1])\n"
                  "assert len(d.paragraphs) == 1, len(d.paragraphs)\n"
                  "p = d.paragraphs[0]\n"
                  "assert len(p.runs) == 1\n"
                  "r = p.runs[0]\n"
                  "assert r.font.name == '宋体', r.font.name\n"
                  "assert r._element.rPr.rFonts.get(qn('w:eastAsia')) == '宋体'\n"
                  "sys.stdout.buffer.write(p.text.encode('utf-8'))\n",
                  save_answer_});
        QVERIFY(py.waitForFinished(30000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        QCOMPARE(QString::fromUtf8(py.readAllStandardOutput()), text);
    }
}

void ShortcutWindowTest::report_write_failure() {
    IntegratedMainWindow& w = *w_;
    QTemporaryDir dir;
    // The parent folders do not exist, so the file cannot be created there.
    save_answer_ = dir.filePath("missing/folder/r.docx");
    fill(w, kValid);
    w.ui->idc_pushButton_cal->click();
    const QString text = w.jllsol.cal_text;
    w.ui->idc_pushButton_savedocx->click();
    const QString last = board(w).last();
    QVERIFY2(last.startsWith(QStringLiteral("......ℹ️保存docx文件时出错: ")),
             qPrintable(last));
    // A failed save keeps the calculation, so the user can try again with another path.
    QCOMPARE(w.jllsol.cal_text, text);
    QVERIFY(opened_.isEmpty());
}

// While the desktop's program is taking the report, 计算 waits: the outcome line stands under
// the calculation the report holds, and the next calculation comes after it.
void ShortcutWindowTest::report_outcome_before_the_next_calculation() {
    IntegratedMainWindow& w = *w_;
    QTemporaryDir dir;
    save_answer_ = dir.filePath("简洁法计算过程.docx");
    // Must outlive the save, which completes later in the event loop. The guard declared below is
    // destroyed first, so the recording hook is back before this object goes.
    FakeOpener opener(0, 1);
    // An empty function removes the recording hook, so the save takes the desktop's own way of
    // opening a file.
    qv::desktop::set_file_opener({});
    // QCOMPARE and QVERIFY leave the function when they fail, so the hook is put back by a guard
    // and not by a last statement.
    auto restore = qScopeGuard([this] {
        qv::desktop::set_file_opener([this](const QString& path) {
            opened_ << path;
            return true;
        });
    });
    fill(w, kValid);
    w.ui->idc_pushButton_cal->click();
    const QString text = w.jllsol.cal_text;
    const QStringList before = board(w);
    w.ui->idc_pushButton_savedocx->click();
    w.ui->idc_lineEdit_alpha->setText("3");
    // This click falls into the time the report is being handed over and must have no effect,
    // although α has already been changed to 3.
    w.ui->idc_pushButton_cal->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        board(w).last() == QStringLiteral("......ℹ️计算过程成功保存......"), 30000);
    const QStringList told{"", "......ℹ️选择完成......", "<ts>",
                           "......ℹ️计算过程成功保存......"};
    // Exactly the four lines of the save may follow the old board. Lines from the click in between
    // would show that it had not waited.
    QCOMPARE(board(w), before + told);
    QCOMPARE(w.jllsol.cal_text, text);
    QVERIFY(buttons_enabled(w));
    QCOMPARE(opener.handed(), QStringList{save_answer_});

    // After the outcome line a calculation is accepted again. It uses α 3, so the text differs,
    // and it replaces the board together with the save's lines.
    w.ui->idc_pushButton_cal->click();
    QVERIFY(w.jllsol.cal_text != text);
    QVERIFY(!board(w).contains(QStringLiteral("......ℹ️计算过程成功保存......")));
}

void ShortcutWindowTest::chart_mark_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("box_drawn");
    QTest::newRow("top right corner") << 1.0 << 1.0 << true << true;
    // Points are accepted from 0.001 up, but the view starts at 0.01. This point is therefore
    // marked without its coordinate box being visible.
    QTest::newRow("left of the view") << 0.001 << 0.5 << true << false;
    QTest::newRow("x too small") << 0.0009 << 0.5 << false << false;
    QTest::newRow("y too large") << 0.5 << 1.0001 << false << false;
    // A comparison with NaN is false whichever way it is written, so a range test has to be
    // phrased so that NaN ends up refused.
    QTest::newRow("nan") << std::nan("") << 0.5 << false << false;
    QTest::newRow("inf") << 0.5 << HUGE_VAL << false << false;
}

void ShortcutWindowTest::chart_mark() {
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, marked);
    QFETCH(bool, box_drawn);
    JililanPlotWidget* c = w_->jililan_widget;
    // Sets a mark first, so that the refused rows also show that a refusal removes the earlier
    // mark instead of leaving it standing.
    QVERIFY(c->mark_point(0.25, 0.5));
    QCOMPARE(c->mark_point(x, y), marked);
    QCOMPARE(c->marked_point != nullptr, marked);
    QCOMPARE(c->vertical_line_x != nullptr, marked);
    QCOMPARE(c->horizontal_line_y != nullptr, marked);
    QCOMPARE(c->coord_text != nullptr, marked);
    // The curve is always one graph and the marker a second; the two guide lines and the
    // coordinate box are the three items. A count above these would mean that leftovers of an
    // earlier mark remain.
    QCOMPARE(c->canvas->graphCount(), marked ? 2 : 1);
    QCOMPARE(c->canvas->itemCount(), marked ? 3 : 0);
    // Marking never moves the view.
    QCOMPARE(c->ax->axis(QCPAxis::atBottom)->range(), QCPRange(0.01, 1));
    QCOMPARE(c->ax->axis(QCPAxis::atLeft)->range(), QCPRange(0.01, 1));
    if (marked) {
        // The box shows only while its point lies in the visible range: compare the drawn
        // chart with the same chart without the box.
        const QImage with_box = c->canvas->toPixmap(400, 400).toImage();
        c->coord_text->setVisible(false);
        const QImage without_box = c->canvas->toPixmap(400, 400).toImage();
        QCOMPARE(with_box != without_box, box_drawn);
    }
}

void ShortcutWindowTest::chart_mark_twice_and_clear() {
    JililanPlotWidget* c = w_->jililan_widget;
    // Clearing a chart that has no mark must be harmless, here at the start and again with the
    // double call below.
    c->clear_marked_point();
    QVERIFY(c->mark_point(0.25, 0.5));
    QCOMPARE(c->coord_text->text(), QStringLiteral("(0.250, 0.500)"));
    QCOMPARE(c->marked_point->name(), QStringLiteral("标记点(0.250, 0.500)"));
    QVERIFY(c->mark_point(0.3, 0.4));
    // A second mark replaces the first, so the counts stay at two graphs and three items.
    QCOMPARE(c->canvas->graphCount(), 2);
    QCOMPARE(c->canvas->itemCount(), 3);
    QCOMPARE(c->coord_text->text(), QStringLiteral("(0.300, 0.400)"));
    c->clear_marked_point();
    c->clear_marked_point();
    QCOMPARE(c->canvas->graphCount(), 1);
    QCOMPARE(c->canvas->itemCount(), 0);
    QVERIFY(!c->marked_point && !c->coord_text);
}

void ShortcutWindowTest::chart_redraws_data() {
    QTest::addColumn<QString>("step");
    QTest::newRow("mark") << "mark";
    QTest::newRow("mark outside the range") << "outside";
    QTest::newRow("mark over a mark") << "again";
    QTest::newRow("clear") << "clear";
    QTest::newRow("clear without a mark") << "clear nothing";
}

// Marking, clearing and every mix of them inside a batch redraw the chart exactly once.
void ShortcutWindowTest::chart_redraws() {
    QFETCH(QString, step);
    JililanPlotWidget* c = w_->jililan_widget;
    QVERIFY(c->mark_point(0.25, 0.5));
    if (step == "clear nothing") {
        // The marker is removed before counting starts, and the last branch below then clears once
        // more. Even that call, with nothing to remove, is expected to redraw once.
        c->clear_marked_point();
    }
    const int before = c->redraws();
    if (step == "mark") {
        // To measure marking on an unmarked chart, the mark from the start is cleared first and
        // the count taken after that. The row returns here, so the batch below is covered by the
        // other four rows.
        c->clear_marked_point();
        const int cleared = c->redraws();
        QVERIFY(c->mark_point(0.3, 0.4));
        QCOMPARE(c->redraws(), cleared + 1);
        return;
    }
    if (step == "outside") {
        QVERIFY(!c->mark_point(0.0009, 0.5));
    } else if (step == "again") {
        QVERIFY(c->mark_point(0.3, 0.4));
    } else {
        c->clear_marked_point();
    }
    QCOMPARE(c->redraws(), before + 1);
    {
        // While the batch lives, requested redraws are held back; its destructor makes a single
        // one for all of them. The inner block sets that moment, so the count is still before + 1
        // inside and before + 2 after it.
        const JililanPlotWidget::RedrawBatch batch(*c);
        c->mark_point(0.2, 0.3);
        c->clear_marked_point();
        c->mark_point(0.25, 0.35);
        QCOMPARE(c->redraws(), before + 1);
    }
    QCOMPARE(c->redraws(), before + 2);
    QCOMPARE(c->coord_text->text(), QStringLiteral("(0.250, 0.350)"));
    { const JililanPlotWidget::RedrawBatch nothing_asked(*c); }
    QCOMPARE(c->redraws(), before + 2);
}

// Building the chart draws nothing; it is drawn, axes and ticks laid out, when first shown.
void ShortcutWindowTest::chart_drawn_when_first_shown() {
    JililanPlotWidget c;
    QCoreApplication::processEvents();
    QCOMPARE(c.redraws(), 0);
    // Marking draws at once, even on a widget that was never shown, so that first redraw comes
    // from mark_point and not from the construction.
    QVERIFY(c.mark_point(0.25, 0.5));
    QCoreApplication::processEvents();
    QCOMPARE(c.redraws(), 1);
    JililanPlotWidget fresh;
    fresh.resize(420, 420);
    QCoreApplication::processEvents();
    QCOMPARE(fresh.redraws(), 0);
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    QVERIFY(fresh.redraws() >= 1);
    // Ticks are worked out during a redraw, so eight of them and a plot area that isn't empty show
    // that the first drawing was complete.
    QCOMPARE(fresh.ax->axis(QCPAxis::atBottom)->tickVector().size(), 8);
    QVERIFY(!fresh.ax->rect().isEmpty());
}

void ShortcutWindowTest::chart_texts() {
    QStringList labels;
    for (double t : {0.01, 0.02, 0.04, 0.1, 0.2, 0.4, 0.6, 1.0}) {
        labels << JililanPlotWidget::format_tick(t, 0);
    }
    QCOMPARE(labels, (QStringList{"0.01", "0.02", "0.04", "0.1", "0.2", "0.4", "0.6", "1"}));
    QCOMPARE(JililanPlotWidget::format_coord(0.5, 0.1234), QStringLiteral("x=0.500, y=0.123"));
    // Zero and negative coordinates have no place on a logarithmic axis, so the read-out is empty
    // if either of the two is not positive.
    QCOMPARE(JililanPlotWidget::format_coord(0.0, 0.5), QString());
    QCOMPARE(JililanPlotWidget::format_coord(0.5, -1), QString());
}

void ShortcutWindowTest::chart_axes_and_curve() {
    JililanPlotWidget* c = w_->jililan_widget;
    for (QCPAxis::AxisType t : {QCPAxis::atBottom, QCPAxis::atLeft}) {
        QCPAxis* a = c->ax->axis(t);
        QCOMPARE(a->scaleType(), QCPAxis::stLogarithmic);
        QCOMPARE(a->range(), QCPRange(0.01, 1));
        QCOMPARE(a->tickVector(), (QVector<double>{0.01, 0.02, 0.04, 0.1, 0.2, 0.4, 0.6, 1.0}));
        // Minor ticks at the whole multiples of each decade, none on a major tick.
        QVector<double> major;
        QVector<double> minor;
        QVector<QString> labels;
        // The ticker is asked directly, because the axis hands out its major ticks but the minor
        // ones are wanted here.
        a->ticker()->generate(a->range(), QLocale::c(), 'g', 2, major, &minor, &labels);
        // Between 0.01 and 0.1 these are 0.03 and 0.05 to 0.09, six in all; between 0.1 and 1 they
        // are 0.3, 0.5, 0.7, 0.8 and 0.9, five more.
        QCOMPARE(minor.size(), 11);
        QVERIFY(std::fabs(minor.first() - 0.03) < 1e-12);
        QVERIFY(std::fabs(minor.last() - 0.9) < 1e-12);
        QCOMPARE(a->tickVectorLabels().first(), QStringLiteral("0.01"));
        QCOMPARE(a->tickVectorLabels().last(), QStringLiteral("1"));
    }
    QCPGraph* curve = c->curve;
    QCOMPARE(curve->data()->size(), 1000);
    // The curve spans the visible range from end to end and takes its values from the same
    // polynomial as the calculation, so a computed point lies on the drawn line.
    QCOMPARE(curve->data()->begin()->key, 0.01);
    QCOMPARE((curve->data()->end() - 1)->key, 1.0);
    QCOMPARE(curve->data()->begin()->value, JililanPlotWidget::polynomial_function(0.01));
    QCOMPARE(curve->pen().color(), QColor(0, 0, 255));
    // The title stands in row 0, column 1 of the layout. The cast gives null if another kind of
    // element is there, and the next line catches that.
    auto* title = qobject_cast<QCPTextElement*>(c->canvas->plotLayout()->element(0, 1));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("吉利兰图（多项式拟合）"));
    QCOMPARE(title->font().pointSizeF(), 12.0);
    // Its baseline (the text is centred in its rect) lies 20 points above the plot area.
    const QFontMetricsF fm(title->font());
    const double baseline = title->rect().center().y() + (fm.ascent() - fm.descent()) / 2;
    // 20 points at 96 dots per inch are 20 × 96/72 = 26.7 pixels. The tolerance of 1.5 pixels
    // allows for layout positions being whole pixels.
    QVERIFY2(std::fabs(c->ax->rect().top() - baseline - 20 * 96.0 / 72) <= 1.5,
             qPrintable(QString::number(c->ax->rect().top() - baseline)));
}

void ShortcutWindowTest::chart_font_fallback() {
    QCOMPARE(shortcut::chart_defaults().font_families.first(),
             QStringLiteral("Source Han Sans SC"));
    // The Chinese font comes in front of the three general families, which remain alone when the
    // font file cannot be used.
    QCOMPARE(shortcut::chart_defaults().font_families.size(), 4);
    QVERIFY(!shortcut::chart_defaults().unicode_minus);
    // The chart's font file holds only the bold face, so every text set in it is bold, even
    // where the program has registered the regular face too.
    JililanPlotWidget* with = w_->jililan_widget;
    QVERIFY(with->ax->axis(QCPAxis::atBottom)->tickLabelFont().bold());
    QVERIFY(with->ax->axis(QCPAxis::atLeft)->tickLabelFont().bold());
    QVERIFY(with->mark_point(0.25, 0.5));
    QVERIFY(with->coord_text->font().bold());
    QTemporaryDir dir;
    // The folder is empty, so the path names no file. The setting takes effect when the next chart
    // is built, which is why the defaults are compared after that.
    shortcut::set_chart_font_file(dir.filePath("fonts/SourceHanSansSC-Bold.otf"));
    JililanPlotWidget without;
    QCOMPARE(shortcut::chart_defaults().font_families,
             (QStringList{"DejaVu Sans", "Arial", "sans-serif"}));
    QCOMPARE(without.curve->data()->size(), 1000);
    QVERIFY(!without.ax->axis(QCPAxis::atBottom)->tickLabelFont().bold());
    // A file that is no font falls back the same way.
    QFile junk(dir.filePath("junk.otf"));
    QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("not a font") > 0);
    junk.close();
    shortcut::set_chart_font_file(junk.fileName());
    // Repeats the choice of fonts without building another chart.
    shortcut::setup_chinese_font();
    QCOMPARE(shortcut::chart_defaults().font_families.size(), 3);
    // The program's own place for the font: beside the program, not the working folder.
    shortcut::set_chart_font_file(QString());
    QCOMPARE(shortcut::chart_font_file(),
             QCoreApplication::applicationDirPath() + "/fonts/SourceHanSansSC-Bold.otf");
    // The chart defaults are shared by the whole process, so the real font has to be set up again
    // for the tests that follow.
    shortcut::set_chart_font_file(font_file());
    shortcut::setup_chart_config();
    QCOMPARE(shortcut::chart_defaults().font_families.first(),
             QStringLiteral("Source Han Sans SC"));
}

void ShortcutWindowTest::chart_navigation() {
    JililanPlotWidget* c = w_->jililan_widget;
    QStringList tools;
    for (QAction* a : c->toolbar->actions()) {
        // The toolbar also holds actions without a name, which are skipped; the rest must appear
        // in this order.
        if (!a->objectName().isEmpty()) {
            tools << a->objectName();
        }
    }
    QCOMPARE(tools, (QStringList{"Back", "Zoom", "Save"}));
    QCPAxis* xa = c->ax->axis(QCPAxis::atBottom);
    QCPAxis* ya = c->ax->axis(QCPAxis::atLeft);

    // Zoom into a rectangle drawn with the mouse, then back.
    c->toolbar->zoom_action->trigger();
    QCOMPARE(c->canvas->selectionRectMode(), QCP::srmCustom);
    const QRect r = c->ax->rect();
    // The rectangle runs from a quarter to three quarters of the plot area in both directions. On
    // an axis covering two decades that is from about 0.032 to 0.32.
    const QPoint from = r.center() - QPoint(r.width() / 4, r.height() / 4);
    const QPoint to = r.center() + QPoint(r.width() / 4, r.height() / 4);
    const double x0 = xa->pixelToCoord(from.x());
    // Pixel rows count downwards, so the lower end of the y range comes from the end point of the
    // drag. Both limits are taken before the drag, because the zoom changes the conversion.
    const double y0 = ya->pixelToCoord(to.y());
    QTest::mousePress(c->canvas, Qt::LeftButton, Qt::NoModifier, from);
    // The event is built by hand so that it reports the left button as held, which is what makes
    // the movement a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), c->canvas->mapToGlobal(QPointF(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(c->canvas, &move);
    QTest::mouseRelease(c->canvas, Qt::LeftButton, Qt::NoModifier, to);
    // Pixel positions are whole numbers, so the new limit is compared with a relative tolerance of
    // about a thousandth.
    QVERIFY2(std::fabs(xa->range().lower - x0) < 1e-9 * x0 + 1e-3 * x0,
             qPrintable(QString::number(xa->range().lower)));
    QVERIFY(std::fabs(ya->range().lower - y0) < 1e-3 * y0);
    QVERIFY(xa->range().upper < 1.0);
    c->toolbar->back_action->trigger();
    QCOMPARE(xa->range(), QCPRange(0.01, 1));
    QCOMPARE(ya->range(), QCPRange(0.01, 1));
    // With no earlier view left, a further step back must leave the range as it is.
    c->toolbar->back_action->trigger();
    QCOMPARE(xa->range(), QCPRange(0.01, 1));
    // The zoom action is a switch: triggering it again ends the mode, and the mouse then selects
    // nothing.
    c->toolbar->zoom_action->trigger();
    QCOMPARE(c->canvas->selectionRectMode(), QCP::srmNone);

    // The pointer read-out.
    QMouseEvent over(QEvent::MouseMove, QPointF(r.center()),
                     c->canvas->mapToGlobal(QPointF(r.center())), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(c->canvas, &over);
    QCOMPARE(c->toolbar->coord_label->text(),
             JililanPlotWidget::format_coord(xa->pixelToCoord(r.center().x()),
                                             ya->pixelToCoord(r.center().y())));
    // The centre of two decades starting at 0.01 is about 0.1, so the text has to begin with
    // "x=0.".
    QVERIFY(c->toolbar->coord_label->text().startsWith("x=0."));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(c->canvas, &leave);
    QVERIFY(c->toolbar->coord_label->text().isEmpty());

    // Save writes the chart, marker included, as a PNG.
    QVERIFY(c->mark_point(0.208, 0.451));
    QTemporaryDir dir;
    // The chosen name has no extension; the file is expected under the same name with ".png"
    // added.
    save_answer_ = dir.filePath("吉利兰图");
    c->toolbar->save_action->trigger();
    QVERIFY(messages_.isEmpty());
    QImage image(dir.filePath("吉利兰图.png"));
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), c->canvas->size());
    // A folder that does not exist: an error message, no file.
    save_answer_ = dir.filePath("no/such/chart.png");
    c->toolbar->save_action->trigger();
    // One message means that the first save was silent and the failed one spoke up once.
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_.first().startsWith(QStringLiteral("错误: 保存图片时出错: ")));
}

QTEST_MAIN(ShortcutWindowTest)
#include "test_shortcut_window.moc"
