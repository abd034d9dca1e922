/*
 * Checks the shortcut column calculation and its input check on plain numbers and texts, without
 * opening a window. solve() loads the inputs with sec_init; cal_jll then runs the steps, and
 * create_cal_text writes the derivation from the results they left in the same object, so the
 * calls must come in that order. Some tests set intermediate results by hand and call a single
 * step. The input check instead gets the raw field strings, once in each of its two modes.
 * Expected figures come from computing on with values already rounded to three places, so they can
 * differ from a calculation at full precision.
 */
#include "common/numbers.h"
#include "shortcut/input_check.h"
#include "shortcut/jililan_plot_widget.h"
#include "shortcut/jll_solution.h"

#include <QtTest>
#include <cmath>

using shortcut::JililanPlotWidget;
using shortcut::JllSololution;

namespace {

// xf, xd, xw, q, R/Rmin, alpha as the form's fields hold them, and the two Gilliland fields.
shortcut::ShortcutCheckInput check_input(const QStringList& six, const QString& x, const QString& y,
                                         bool manual) {
    // The entries stay unparsed strings, so an empty field or a text such as "inf" reaches the
    // check just as it was typed. The list must hold six entries, because operator[] has no
    // fallback for a missing one.
    shortcut::ShortcutCheckInput in;
    in.xf = six[0];
    in.xd = six[1];
    in.xw = six[2];
    in.q = six[3];
    in.rv = six[4];
    in.alpha = six[5];
    in.jll_x = x;
    in.jll_y = y;
    in.manual_y = manual;
    return in;
}

// Loads a solver without running it, so that a test can call cal_jll or a single step itself. The
// defaults, ordinate -1 and manual false, leave the Gilliland ordinate to be computed from the
// abscissa.
JllSololution solve(double xf, double xd, double xw, double q, double rv, double alpha,
                    double y = -1, bool manual = false) {
    JllSololution s;
    s.sec_init(xf, xd, xw, q, rv, alpha, y, manual);
    return s;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to build the rows
// of its partner. A new data-driven test therefore needs both slots, with matching names.
class ShortcutCalculationTest : public QObject {
    Q_OBJECT
private slots:
    void worked_examples_data();
    void worked_examples();
    void failures_data();
    void failures();
    void failed_step_writes_nothing();
    void no_intersection_fails();
    void feed_stage_ties_to_even_data();
    void feed_stage_ties_to_even();
    void polynomial();
    void calculation_text_of_worked_example();
    void calculation_text_pieces_data();
    void calculation_text_pieces();
    void input_check_data();
    void input_check();
};

void ShortcutCalculationTest::worked_examples_data() {
    // Columns are filled in the order they are added, while QFETCH finds them by name and type. A
    // change of order here has to be made in each row below as well.
    for (const char* c : {"xf", "xd", "xw", "q", "rv", "alpha", "y"}) {
        QTest::addColumn<double>(c);
    }
    QTest::addColumn<bool>("manual");
    // Expected results as their texts, "field=value" separated by blanks.
    QTest::addColumn<QString>("expected");
    // The rounding of intermediate results shows here. yq = 1.25/1.75 becomes 0.714, so Rmin =
    // 0.236/0.214 = 1.103, where unrounded figures would give 1.1. R = 1.5 × 1.103 then rounds to
    // 1.655, X = 0.552/2.655 to 0.208, and NT = (5.427 + 0.451)/(1 - 0.451) to 10.707, raised to
    // 11 stages.
    QTest::newRow("q 1") << 0.5 << 0.95 << 0.05 << 1.0 << 1.5 << 2.5 << -1.0 << false
                         << "Nmin=5.427 xq=0.5 yq=0.714 rmin=1.103 R=1.655 X=0.208 Y=0.451 "
                            "NTs=10.707 NT=11 N1=2.213 N2=3.214 NFs=4.486 NF=4";
    // With q 0 the q-line is horizontal, so yq is xf and xq follows from the inverted equilibrium
    // curve: 0.5/(2.5 - 1.5 × 0.5) = 0.286. Rmin is then 0.45/0.214 = 2.103.
    QTest::newRow("q 0") << 0.5 << 0.95 << 0.05 << 0.0 << 1.5 << 2.5 << -1.0 << false
                         << "xq=0.286 yq=0.5 rmin=2.103 R=3.155 X=0.253 Y=0.417 NTs=10.024 "
                            "NT=11 NFs=4.486 NF=4";
    // Negative zero compares equal to zero and has to give the same intersection as the row above.
    QTest::newRow("q -0") << 0.5 << 0.95 << 0.05 << -0.0 << 1.5 << 2.5 << -1.0 << false
                          << "xq=0.286 yq=0.5 rmin=2.103 NT=11";
    // Here the q-line is y = 1 - x, and setting it equal to the curve gives 1.5x² + 2x - 1 = 0.
    // The root between 0 and 1 is 0.387; the other one is negative and is no composition.
    QTest::newRow("q 0.5") << 0.5 << 0.95 << 0.05 << 0.5 << 1.5 << 2.5 << -1.0 << false
                           << "xq=0.387 yq=0.612 rmin=1.502 R=2.253 X=0.231 Y=0.434 "
                              "NTs=10.355 NT=11";
    QTest::newRow("q -2") << 0.5 << 0.95 << 0.05 << -2.0 << 1.5 << 2.5 << -1.0 << false
                          << "xq=0.113 yq=0.242 rmin=5.488 R=8.232 X=0.297 Y=0.386 NTs=9.467 "
                             "NT=10 NFs=4.078 NF=4";
    QTest::newRow("q 1.2") << 0.4 << 0.97 << 0.02 << 1.2 << 1.6 << 2.47 << -1.0 << false
                           << "Nmin=7.148 xq=0.444 yq=0.664 rmin=1.391 R=2.226 X=0.259 Y=0.413 "
                              "NTs=12.881 NT=13 N1=3.293 N2=3.855 NFs=5.989 NF=6";
    // The given ordinate replaces the one from the chart: NT = (7.148 + 0.35)/(1 - 0.35) = 11.535,
    // raised to 12. The feed stage then follows from 12 × 3.293/7.148 = 5.528.
    QTest::newRow("given Y 0.35") << 0.4 << 0.97 << 0.02 << 1.2 << 1.6 << 2.47 << 0.35 << true
                                  << "Y=0.35 NTs=11.535 NT=12 NFs=5.528 NF=6";
    QTest::newRow("given Y ignored unless manual")
        << 0.4 << 0.97 << 0.02 << 1.2 << 1.6 << 2.47 << 0.35 << false << "Y=0.413 NT=13";
    // -1 means that no ordinate was given, even with the manual flag set, so the chart's 0.451 is
    // used.
    QTest::newRow("given Y -1 counts as none")
        << 0.5 << 0.95 << 0.05 << 1.0 << 1.5 << 2.5 << -1.0 << true << "Y=0.451 NT=11";
    // (5.427 + 0.41573)/(1 - 0.41573) = 10.00005…, rounded 10.0: the ceiling stays 10.
    QTest::newRow("whole stage count") << 0.5 << 0.95 << 0.05 << 1.0 << 1.5 << 2.5 << 0.41573
                                       << true << "NTs=10.0 NT=10 NFs=4.078 NF=4";
}

void ShortcutCalculationTest::worked_examples() {
    QFETCH(double, xf);
    QFETCH(double, xd);
    QFETCH(double, xw);
    QFETCH(double, q);
    QFETCH(double, rv);
    QFETCH(double, alpha);
    QFETCH(double, y);
    QFETCH(bool, manual);
    QFETCH(QString, expected);
    // Inputs go in as doubles, but results are compared as texts, which also pins how the numbers
    // are printed, such as "10.0" for a whole stage count.
    JllSololution s = solve(xf, xd, xw, q, rv, alpha, y, manual);
    QVERIFY2(s.cal_jll(), qPrintable(s.error_text));
    QVERIFY(s.error_text.isEmpty());
    const QMap<QString, QString> got{
        {"Nmin", qv::num_text(s.Nmin)},   {"xq", qv::num_text(s.xq)},
        {"yq", qv::num_text(s.yq)},       {"rmin", qv::num_text(s.rmin)},
        {"R", qv::num_text(s.R)},         {"X", qv::num_text(s.jll_X)},
        {"Y", qv::num_text(s.jll_Y)},     {"NTs", qv::num_text(s.NT_source)},
        {"NT", qv::int_text(s.NT_round)}, {"N1", qv::num_text(s.Nmin_1)},
        {"N2", qv::num_text(s.Nmin_2)},   {"NFs", qv::num_text(s.NF_source)},
        {"NF", qv::int_text(s.NF_round)}};
    // A row may list just the fields it is about; results it doesn't name are left unchecked. A
    // misspelt field name fails at the contains() check instead of being passed over.
    for (const QString& item : expected.split(' ')) {
        const QStringList kv = item.split('=');
        QCOMPARE(kv.size(), 2);
        QVERIFY2(got.contains(kv[0]), qPrintable(kv[0]));
        QCOMPARE(kv[0] + "=" + got.value(kv[0]), item);
    }
}

void ShortcutCalculationTest::failures_data() {
    for (const char* c : {"xf", "xd", "xw", "q", "rv", "alpha", "y"}) {
        QTest::addColumn<double>(c);
    }
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("reason");
    // (α − 1)·q = 0.0003 rounds to 0: the quadratic has no leading term.
    QTest::newRow("A rounds to 0")
        << 0.5 << 0.95 << 0.05 << 0.0002 << 1.5 << 2.5 << -1.0 << false << "二次项系数";
    // y(xf) rounds to xf itself: yq − xq = 0.
    QTest::newRow("yq equals xq") << 0.5 << 0.95 << 0.05 << 1.0 << 1.5 << 1.0001 << -1.0 << false
                                  << "最小回流比Rmin计算中出现除以0";
    // rmin −0.5 and R/Rmin 2 give R = −1.
    QTest::newRow("R is -1") << 0.5 << 0.607 << 0.05 << 1.0 << 2.0 << 2.5 << -1.0 << false
                             << "吉利兰图X值计算中出现除以0";
    // NT = (Nmin + Y)/(1 - Y), so an ordinate of exactly 1 makes the divisor zero.
    QTest::newRow("given Y 1") << 0.5 << 0.95 << 0.05 << 1.0 << 1.5 << 2.5 << 1.0 << true
                               << "理论板数NT计算中出现除以0";
    // The divisor is about 1e-12 here, not zero, so the quotient is finite but about 6.4e12. It
    // has to be refused as too large, with a different message from the division by zero above.
    QTest::newRow("given Y near 1")
        << 0.5 << 0.95 << 0.05 << 1.0 << 1.5 << 2.5 << 1 - 1e-12 << true << "理论板数NT过大";
    // Nmin rounds to 0: the feed stage divides by it.
    QTest::newRow("Nmin 0") << 0.5 << 0.6 << 0.4 << 0.0 << 1.5 << 2.25 << -1.0 << false
                            << "进料板位置NF计算中出现除以0";
}

void ShortcutCalculationTest::failures() {
    QFETCH(double, xf);
    QFETCH(double, xd);
    QFETCH(double, xw);
    QFETCH(double, q);
    QFETCH(double, rv);
    QFETCH(double, alpha);
    QFETCH(double, y);
    QFETCH(bool, manual);
    QFETCH(QString, reason);
    JllSololution s = solve(xf, xd, xw, q, rv, alpha, y, manual);
    // cal_jll reports a failure through its return value and error_text, not through an exception.
    // No derivation may appear, because none was asked for and none existed before.
    QVERIFY(!s.cal_jll());
    QVERIFY2(s.error_text.contains(reason), qPrintable(s.error_text));
    QVERIFY(s.cal_text.isEmpty());
}

void ShortcutCalculationTest::failed_step_writes_nothing() {
    // The first run has to succeed completely, so that there are old results and an old text to
    // find again after the failed run.
    JllSololution s = solve(0.5, 0.95, 0.05, 1.0, 1.5, 2.5);
    QVERIFY(s.cal_jll());
    s.create_cal_text();
    const QString text = s.cal_text;
    // Step 4 fails (R = −1): steps 1 to 3 hold the new values, steps 4 and 5 the old ones.
    s.sec_init(0.5, 0.607, 0.05, 1.0, 2.0, 2.5, -1, false);
    QVERIFY(!s.cal_jll());
    // Rmin = (0.607 - 0.714)/(0.714 - 0.5) = -0.107/0.214 = -0.5 was written by step 3, which
    // still succeeded. R stays at 1.655 although -1 had been worked out, because a failing step
    // stores none of its own results.
    QCOMPARE(s.rmin, -0.5);
    QCOMPARE(s.R, 1.655);
    QCOMPARE(s.jll_X, 0.208);
    // The ordinate is an input as well as a result: the second sec_init passed -1, and the run
    // stopped before a new value could replace it.
    QCOMPARE(s.jll_Y, -1.0);
    QCOMPARE(s.NT_round, 11LL);
    QCOMPARE(s.NF_round, 4LL);
    QCOMPARE(s.cal_text, text);
}

void ShortcutCalculationTest::no_intersection_fails() {
    JllSololution s = solve(0.5, 0.95, 0.05, 1.0, 1.5, 2.5);
    // cal_Rmin needs the results of the steps before it. Setting both coordinates to -1 stands for
    // an intersection that was not found; the formula itself would divide by -1 - (-1) = 0. Called
    // directly, the step throws, whereas cal_jll turns failures into a return value.
    s.cal_Nmin();
    s.xq = -1;
    s.yq = -1;
    QVERIFY_THROWS_EXCEPTION(shortcut::CalculationError, s.cal_Rmin());
}

void ShortcutCalculationTest::feed_stage_ties_to_even_data() {
    QTest::addColumn<long long>("nt");
    QTest::addColumn<QString>("nf_source");
    QTest::addColumn<long long>("nf");
    // 9 × 2.5/5 = 4.5 goes down to 4 and 11 × 2.5/5 = 5.5 goes up to 6. Rounding halves away from
    // zero would give 5 in the first row, and cutting off the fraction would give 5 in the second,
    // so the two rows together pin the rule.
    QTest::newRow("4.5") << 9LL << "4.5" << 4LL;
    QTest::newRow("5.5") << 11LL << "5.5" << 6LL;
}

void ShortcutCalculationTest::feed_stage_ties_to_even() {
    QFETCH(long long, nt);
    QFETCH(QString, nf_source);
    QFETCH(long long, nf);
    // α 1.8734 makes Nmin,1 exactly 2.5; with Nmin 5 the quotient is NT/2.
    JllSololution s = solve(0.5, 0.9, 0.05, 1.0, 1.5, 1.8734);
    // cal_NF reads Nmin and NT_round from the object and works out Nmin,1 itself from xd, xf and
    // α, so the earlier steps needn't run.
    s.Nmin = 5.0;
    s.NT_round = nt;
    s.cal_NF();
    QCOMPARE(qv::num_text(s.Nmin_1), QString("2.5"));
    QCOMPARE(qv::num_text(s.NF_source), nf_source);
    QCOMPARE(s.NF_round, nf);
}

void ShortcutCalculationTest::polynomial() {
    // At 0 the terms with x vanish and the constant term 0.7339 is left.
    QCOMPARE(JililanPlotWidget::polynomial_function(0.0), 0.7339);
    QVERIFY(std::fabs(JililanPlotWidget::polynomial_function(0.5) - 0.25176) < 1e-5);
    QVERIFY(std::fabs(JililanPlotWidget::polynomial_function(1.0) - 0.0253) < 1e-9);
    // Rounding to three places takes 0.25176 to 0.252 and 0.0253 to 0.025, the precision at which
    // the calculation uses the ordinate.
    QCOMPARE(qv::round_to(JililanPlotWidget::polynomial_function(0.5), 3), 0.252);
    QCOMPARE(qv::round_to(JililanPlotWidget::polynomial_function(1.0), 3), 0.025);
    const std::vector<double> xs{0.0, 0.25, 0.5, 1.0};
    // The overload for a vector must agree with the one for a single value point by point, so that
    // a plotted curve and a computed ordinate cannot drift apart.
    const std::vector<double> ys = JililanPlotWidget::polynomial_function(xs);
    QCOMPARE(ys.size(), xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        QCOMPARE(ys[i], JililanPlotWidget::polynomial_function(xs[i]));
    }
}

void ShortcutCalculationTest::calculation_text_of_worked_example() {
    JllSololution s = solve(0.5, 0.95, 0.05, 1.0, 1.5, 2.5);
    QVERIFY(s.cal_jll());
    s.create_cal_text();
    const QStringList expected{
        "1.计算Nmin",
        "  由芬斯克方程Nmin = ln((xd/(1-xd))·((1-xw)/xw))/ln(α) - 1 = "
        "ln((0.95/(1-0.95))·((1-0.05)/0.05))/ln(2.5) - 1 = 5.427 (不包含再沸器)",
        "2.计算最小回流比Rmin",
        "  进料热状态参数q=1.0,则q线方程为x = xf = 0.5",
        "  平衡线方程y = αx/(1+(α-1)x) = 2.5x/(1+(2.5-1)x) = 2.5x/(1+1.5x)，联立两个方程解得xq=0.5",
        "  带入平衡线得yq = 2.5×0.5/(1+(2.5-1)×0.5) = 0.714 则Rmin = (xd - yq)/(yq - xq) = "
        "(0.95 - 0.714)/(0.714 - 0.5) = 1.103",
        "3.计算理论板数NT",
        "  R/Rmin = 1.5，则 R = 1.5×1.103 = 1.655，则吉利兰图横坐标X = (R - Rmin)/(R + 1) = "
        "(1.655 - 1.103)/(1.655 + 1) = 0.208，查吉利兰图得纵坐标Y = (NT - Nmin)/(NT + 1) = "
        "0.451，解得NT = 10.707，圆整为NT = 11。",
        "4.确定进料板位置NF",
        "  精馏段最小理论板数Nmin,1 = ln((xd/(1-xd))·((1-xf)/xf))/ln(α) - 1 = "
        "ln((0.95/(1-0.95))·((1-0.5)/0.5))/ln(2.5) - 1 = 2.213，则提馏段最小理论板数Nmin,2 = "
        "Nmin- Nmin,1 = 5.427 - 2.213 = 3.214。",
        "  进料板位置按比例分配：NF = NT·(Nmin,1/Nmin) = 11×(2.213/5.427) = 4.486 ≈ 4"};
    // Splitting first makes a failure name the line that differs. The eleven lines contain the
    // rounded figures as substituted, so a change in rounding shows up here as well as in the
    // wording.
    QCOMPARE(s.cal_text.split('\n'), expected);
    QVERIFY(!s.cal_text.endsWith('\n'));
}

void ShortcutCalculationTest::calculation_text_pieces_data() {
    for (const char* c : {"xf", "xd", "xw", "q", "rv", "alpha", "y"}) {
        QTest::addColumn<double>(c);
    }
    // Zero-based index into the eleven lines of the text: 3 is the q-line, 4 the equilibrium
    // curve, 5 the pinch point with Rmin, and 7 the stage count.
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("piece");
    // The slope is 1.2/0.2 = 6 and the intercept 0.4/0.2 = 2. Binary arithmetic does not give
    // these quotients exactly, so the text must round them.
    QTest::newRow("q-line of q 1.2")
        << 0.4 << 0.97 << 0.02 << 1.2 << 1.6 << 2.47 << -1.0 << 3
        << "  进料热状态参数q=1.2,则q线方程为y = q/(q-1)·x - xf/(q-1) = 1.2/(1.2-1)·x - "
           "0.4/(1.2-1) = 6.0x - 2.0";
    // Subtracting 1 from 2.47 in binary can leave a tail of digits; the text has to show 1.47,
    // with as many decimals as α.
    QTest::newRow("alpha - 1 at the precision of alpha")
        << 0.4 << 0.97 << 0.02 << 1.2 << 1.6 << 2.47 << -1.0 << 4
        << "2.47x/(1+1.47x)，联立两个方程解得xq=0.444";
    // xf/(q - 1) = 0.5/(-0.5) = -1, and the text keeps the minus sign of the formula in front of
    // it, hence "- -1.0".
    QTest::newRow("negative intercept")
        << 0.5 << 0.95 << 0.05 << 0.5 << 1.5 << 2.5 << -1.0 << 3 << "= -1.0x - -1.0";
    QTest::newRow("q 0") << 0.5 << 0.95 << 0.05 << 0.0 << 1.5 << 2.5 << -1.0 << 3
                         << "  进料热状态参数q=0.0,则q线方程为y = xf = 0.5";
    // The pinch is worked back from the rounded xq: 2.5 × 0.286/(1 + 1.5 × 0.286) = 0.715/1.429,
    // which rounds to 0.5 again.
    QTest::newRow("q 0 pinch") << 0.5 << 0.95 << 0.05 << 0.0 << 1.5 << 2.5 << -1.0 << 5
                               << "×0.286) = 0.5 则Rmin";
    QTest::newRow("given Y") << 0.4 << 0.97 << 0.02 << 1.2 << 1.6 << 2.47 << 0.35 << 7
                             << "…(NT + 1) = 0.35，解得NT = 11.535，圆整为NT = 12。";
}

void ShortcutCalculationTest::calculation_text_pieces() {
    QFETCH(double, xf);
    QFETCH(double, xd);
    QFETCH(double, xw);
    QFETCH(double, q);
    QFETCH(double, rv);
    QFETCH(double, alpha);
    QFETCH(double, y);
    QFETCH(int, line);
    QFETCH(QString, piece);
    // These rows have no manual column: an ordinate other than -1 counts as given.
    JllSololution s = solve(xf, xd, xw, q, rv, alpha, y, y != -1.0);
    QVERIFY(s.cal_jll());
    s.create_cal_text();
    const QStringList lines = s.cal_text.split('\n');
    QCOMPARE(lines.size(), 11);
    // A leading ellipsis marks a piece from the middle of a line and is dropped before comparing.
    // A piece that starts with the two blanks of the indent must equal the whole line; others need
    // only occur in it.
    const QString want = piece.startsWith(QStringLiteral("…")) ? piece.mid(1) : piece;
    if (want.startsWith(QStringLiteral("  "))) {
        QCOMPARE(lines[line], want);
    } else {
        QVERIFY2(lines[line].contains(want), qPrintable(lines[line]));
    }
}

void ShortcutCalculationTest::input_check_data() {
    QTest::addColumn<QStringList>("six");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QStringList>("full");
    QTest::addColumn<QStringList>("silent");

    const QStringList valid{"0.5", "0.95", "0.05", "1", "1.5", "2.5"};
    // Returns a copy of the valid inputs with one entry replaced. The index follows the form's
    // field order, 3 for q, 4 for R/Rmin and 5 for α, whereas the messages name α before q.
    const auto with = [&valid](int i, const QString& v) {
        QStringList l = valid;
        l[i] = v;
        return l;
    };
    const QString xout = QStringLiteral("计算出的吉利兰X值超出范围，请检查参数设置");
    const QString yout = QStringLiteral("计算出的吉利兰Y值超出范围，请检查参数设置");
    const QString myout = QStringLiteral("自定义吉利兰Y值超出范围，请检查参数设置");
    const QString xnot = QStringLiteral("吉利兰X值中含有非数字(或空)");
    const QString ynot = QStringLiteral("自定义吉利兰Y值中含有非数字(或空)");

    QTest::newRow("valid, fields empty") << valid << ""
                                         << "" << false << QStringList() << QStringList();
    // Every input field names itself, in the order of the form; a value that is not finite
    // counts as no number.
    QTest::newRow("all empty") << QStringList{"", "", "", "", "", ""} << ""
                               << "" << true
                               << QStringList{"进料组成中含有非数字(或空)",
                                              "塔顶组成中含有非数字(或空)",
                                              "塔底组成中含有非数字(或空)",
                                              "平均相对挥发度中含有非数字(或空)",
                                              "进料热状态中含有非数字(或空)",
                                              "R/Rmin中含有非数字(或空)",
                                              ynot,
                                              xnot}
                               << QStringList{"进料组成中含有非数字(或空)",
                                              "塔顶组成中含有非数字(或空)",
                                              "塔底组成中含有非数字(或空)",
                                              "平均相对挥发度中含有非数字(或空)",
                                              "进料热状态中含有非数字(或空)",
                                              "R/Rmin中含有非数字(或空)"};
    QTest::newRow("alpha inf") << with(5, "inf") << "0.208"
                               << "0.451" << false
                               << QStringList{"平均相对挥发度中含有非数字(或空)"}
                               << QStringList{"平均相对挥发度中含有非数字(或空)"};
    // The order rules and the ranges hold in both modes (the fields then hold an earlier
    // point in range).
    QTest::newRow("xw = xd") << with(2, "0.95") << "0.208"
                             << "0.451" << false
                             << QStringList{"轻组分xf不能小于等于xw", "轻组分xw不能大于等于xd"}
                             << QStringList{"轻组分xf不能小于等于xw", "轻组分xw不能大于等于xd"};
    QTest::newRow("R/Rmin 1") << with(4, "1") << "0.208"
                              << "0.451" << false << QStringList{"R/Rmin要大于1"}
                              << QStringList{"R/Rmin要大于1"};
    QTest::newRow("q 100") << with(3, "100") << "0.208"
                           << "0.451" << false << QStringList{"进料热状态q过大"}
                           << QStringList{"进料热状态q过大"};
    // The Gilliland point is computed from holding inputs: a stale field does not count, and
    // only the full check judges it.
    QTest::newRow("stale X") << valid << "5"
                             << "7" << false << QStringList() << QStringList();
    // R = 1.01 × 1.103 rounds to 1.114, so X = 0.011/2.114 is about 0.005, below the lower limit
    // of 0.01. The silent check still passes, as it does not judge the point.
    QTest::newRow("computed X out of range") << with(4, "1.01") << ""
                                             << "" << false << QStringList{xout} << QStringList();
    // With xd 0.6 below yq 0.714, Rmin = -0.114/0.214 = -0.533. The negative Rmin carries on into
    // X, about -1.33, and so to an ordinate out of range, which is why three messages appear, Y
    // before X.
    QTest::newRow("Rmin not positive")
        << with(1, "0.6") << ""
        << "" << false
        << QStringList{yout, xout,
                       "计算出的最小回流比Rmin不大于0(Rmin=-0.533)，塔顶组成xd应大于q线与平衡线"
                       "交点的yq，请检查参数设置"}
        << QStringList();
    // Without holding inputs the fields are judged as typed.
    QTest::newRow("fields as typed")
        << with(3, "") << "1.5"
        << "1.5" << false << QStringList{"进料热状态中含有非数字(或空)", yout, xout}
        << QStringList{"进料热状态中含有非数字(或空)"};
    // An own ordinate: below 1, from 0.01 on.
    QTest::newRow("own Y 0.01") << valid << ""
                                << "0.01" << true << QStringList() << QStringList();
    // Unlike a computed ordinate, an own one may not be exactly 1, since the stage count divides
    // by 1 - Y.
    QTest::newRow("own Y 1") << valid << ""
                             << "1" << true << QStringList{myout} << QStringList();
    QTest::newRow("own Y empty") << valid << ""
                                 << "" << true << QStringList{ynot} << QStringList();
}

void ShortcutCalculationTest::input_check() {
    QFETCH(QStringList, six);
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(bool, manual);
    QFETCH(QStringList, full);
    QFETCH(QStringList, silent);
    const shortcut::ShortcutCheckInput in = check_input(six, x, y, manual);
    // Both modes judge the same input object. The full report must match in order as well as
    // content, and passed() has to agree with an empty list.
    const qv::CheckReport f = shortcut::check_shortcut_input(in, shortcut::CheckMode::Full);
    QCOMPARE(f.failures(), full);
    QCOMPARE(f.passed(), full.isEmpty());
    QCOMPARE(shortcut::check_shortcut_input(in, shortcut::CheckMode::Silent).failures(), silent);
}

QTEST_GUILESS_MAIN(ShortcutCalculationTest)
#include "test_shortcut_calculation.moc"
