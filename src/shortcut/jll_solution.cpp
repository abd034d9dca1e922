/*
 * Works out a distillation column by the shortcut method, from six stored inputs to a feed stage,
 * and words the same numbers as a readable calculation. sec_init loads the inputs, cal_jll runs
 * the five steps, and create_cal_text then turns the fields into the text that write_to_docx hands
 * on. The steps pass data only through the object's fields, so their order matters. The small
 * helpers below turn a zero divisor, a bad logarithm or a non-finite value into a CalculationError
 * that carries the name of the quantity, and cal_jll turns that into error_text.
 */
#include "shortcut/jll_solution.h"

#include "common/docx_writer.h"
#include "common/numbers.h"
#include "shortcut/jililan_plot_widget.h"

#include <cmath>
#include <stdexcept>

namespace shortcut {

namespace {

// Stage counts beyond this are no design any more and would not fit an integer safely.
constexpr double kMaxStages = 1e9;

double round3(double v) {
    return qv::round_to(v, 3);
}

// Hands the value back, so that a check can wrap an expression in place; NaN and both infinities
// throw.
double finite(double v, const QString& what) {
    if (!std::isfinite(v)) {
        throw CalculationError(what + QStringLiteral("的计算结果不是有限数值"));
    }
    return v;
}

// Only an exact zero divisor gets its own message; a quotient that overflows, or a NaN operand, is
// caught by finite.
double divide(double a, double b, const QString& what) {
    if (b == 0.0) {
        throw CalculationError(what + QStringLiteral("计算中出现除以0"));
    }
    return finite(a / b, what);
}

// The negated comparison also rejects NaN, which v <= 0.0 would let through.
double log_of(double v, const QString& what) {
    if (!(v > 0.0)) {
        throw CalculationError(what + QStringLiteral("计算中出现非正数的对数"));
    }
    return finite(std::log(v), what);
}

// Fenske: ln((xd/(1-xd))·((1-x)/x))/ln(alpha) - 1.
double fenske(double xd, double x, double alpha, const QString& what) {
    // Pure compositions end here: xd = 1 or x = 0 gives a zero divisor, and alpha = 1 does so
    // below through ln(1) = 0. With xd = 0.95, x = 0.05 and alpha = 2.5 both ratios are 19, and
    // ln(361)/ln(2.5) - 1 gives 5.427.
    const double top = divide(xd, 1 - xd, what);
    const double bottom = divide(1 - x, x, what);
    return round3(finite(divide(log_of(top * bottom, what), log_of(alpha, what), what) - 1, what));
}

QString n(double v) {
    return qv::num_text(v);
}

} // namespace

// Must run before each cal_jll: cal_NT replaces the -1 in jll_Y by the ordinate it computed, and a
// second run without a reset would take that number as given by hand.
void JllSololution::sec_init(double xf_, double xd_, double xw_, double q_, double rvsrmin_,
                             double alpha_, double jll_Y_, bool man_jlly) {
    xf = xf_;
    xd = xd_;
    xw = xw_;
    q = q_;
    rvsrmin = rvsrmin_;
    alpha = alpha_;
    jll_Y = man_jlly ? jll_Y_ : -1.0;
}

bool JllSololution::cal_jll() {
    error_text.clear();
    try {
        // Nmin feeds cal_NT and cal_NF, the intersection feeds cal_Rmin, rmin feeds cal_NT, and
        // NT_round feeds cal_NF; after a failure the later fields still hold their former values.
        cal_Nmin();
        cal_xq_yq();
        cal_Rmin();
        cal_NT();
        cal_NF();
    } catch (const std::exception& e) {
        error_text = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

double JllSololution::cal_y_from_phase_equilibrium_curve(double current_x) const {
    const QString what = QStringLiteral("平衡线y值");
    return round3(divide(alpha * current_x, 1 + (alpha - 1) * current_x, what));
}

void JllSololution::cal_Nmin() {
    Nmin = fenske(xd, xw, alpha, QStringLiteral("最小理论板数Nmin"));
}

void JllSololution::cal_xq_yq() {
    const QString what = QStringLiteral("q线与平衡线交点");
    double x = 0;
    double y = 0;
    // At q = 1 the q line is vertical and its slope q/(q-1) does not exist, so x is the feed
    // composition itself.
    if (q == 1.0) {
        x = xf;
        y = cal_y_from_phase_equilibrium_curve(xf);
    } else if (q == 0.0) {
        // The q line is horizontal here, so the equilibrium relation is solved for x instead: xf =
        // 0.5 and alpha = 2.5 give 0.5/1.75 = 0.286.
        y = xf;
        x = round3(divide(xf, alpha - (alpha - 1) * xf, what));
    } else {
        // Setting the q line equal to the equilibrium curve gives A·x² + B·x + C = 0. For alpha =
        // 2.5, q = 0.5 and xf = 0.5, A = 0.75, B = 1, C = -0.5 and delta = 2.5; the roots are
        // 0.387 and -1.721, so x = 0.387 and y = 0.612.
        const double A = round3((alpha - 1) * q);
        const double B = round3(alpha + q - alpha * q - xf * (alpha - 1));
        const double C = -xf;
        const double delta = B * B - 4 * A * C;
        // A is already rounded, so a product below half a thousandth counts as zero too, not just
        // alpha = 1.
        if (A == 0.0) {
            throw CalculationError(what + QStringLiteral("计算中二次项系数(α-1)·q为0"));
        }
        // A NaN would fail both comparisons below and be mistaken for a missing intersection.
        finite(delta, what);
        if (delta > 0) {
            const double x1 = round3(divide(divide(-B + std::sqrt(delta), 2, what), A, what));
            const double x2 = round3(divide(divide(-B - std::sqrt(delta), 2, what), A, what));
            x = (0 <= x1 && x1 <= 1) ? x1 : x2;
            y = cal_y_from_phase_equilibrium_curve(x);
        } else if (delta == 0) {
            x = round3(divide(divide(-B, 2, what), A, what));
            y = cal_y_from_phase_equilibrium_curve(x);
        } else {
            // No real root: both stay -1, and the minimum reflux cannot be found.
            x = -1;
            y = -1;
        }
    }
    // Assigned last, so that a throw above leaves the former pair untouched.
    xq = x;
    yq = y;
}

void JllSololution::cal_Rmin() {
    // The pair -1, -1 is the mark cal_xq_yq leaves when there is no real root. An intersection
    // with yq equal to xq is stopped by divide instead.
    if (xq == -1.0 && yq == -1.0) {
        throw CalculationError(QStringLiteral("q线与平衡线没有交点，无法计算最小回流比Rmin"));
    }
    rmin = round3(divide(xd - yq, yq - xq, QStringLiteral("最小回流比Rmin")));
}

void JllSololution::cal_NT() {
    const double r = round3(finite(rvsrmin * rmin, QStringLiteral("回流比R")));
    const double x = round3(divide(r - rmin, r + 1, QStringLiteral("吉利兰图X值")));
    double y = jll_Y;
    if (y == -1.0) {
        y = round3(
            finite(JililanPlotWidget::polynomial_function(x), QStringLiteral("吉利兰图Y值")));
    }
    // Solves Y = (NT - Nmin)/(NT + 1) for NT: Nmin = 5.427 and Y = 0.4 give 5.827/0.6 = 9.712,
    // hence 10 stages. Y = 1 has no solution and throws.
    const double nt = round3(divide(Nmin + y, 1 - y, QStringLiteral("理论板数NT")));
    // Must precede the cast below, since converting a double outside the integer's range is
    // undefined.
    if (std::fabs(nt) > kMaxStages) {
        throw CalculationError(QStringLiteral("理论板数NT过大(") + n(nt) +
                               QStringLiteral(")，请检查参数设置"));
    }
    R = r;
    jll_X = x;
    jll_Y = y;
    NT_source = nt;
    // Rounds up from the 3-decimal value, so 12.0004 becomes 12.000 first and yields 12 stages,
    // not 13.
    NT_round = static_cast<long long>(std::ceil(nt));
}

void JllSololution::cal_NF() {
    const QString what = QStringLiteral("进料板位置NF");
    const double n1 = fenske(xd, xf, alpha, QStringLiteral("精馏段最小理论板数Nmin,1"));
    const double n2 = round3(Nmin - n1);
    // Splits the whole stage count in the ratio of the minimum stages: 10 stages, Nmin,1 = 2.213
    // and Nmin = 5.427 give an NF_source of 4.078.
    const double quotient = divide(static_cast<double>(NT_round) * n1, Nmin, what);
    if (std::fabs(quotient) > kMaxStages) {
        throw CalculationError(QStringLiteral("进料板位置NF过大(") + n(quotient) +
                               QStringLiteral(")，请检查参数设置"));
    }
    Nmin_1 = n1;
    Nmin_2 = n2;
    NF_source = round3(quotient);
    // Taken from the unrounded quotient: 4.4996 makes NF_source 4.5, although the quotient itself
    // is still below the half.
    NF_round = static_cast<long long>(qv::round_whole(quotient));
}

void JllSololution::create_cal_text() {
    const QString a = n(alpha);
    QStringList lines;
    lines << QStringLiteral("1.计算Nmin");
    lines << QStringLiteral("  由芬斯克方程Nmin = ln((xd/(1-xd))·((1-xw)/xw))/ln(α) - 1 = ln((") +
                 n(xd) + QStringLiteral("/(1-") + n(xd) + QStringLiteral("))·((1-") + n(xw) +
                 QStringLiteral(")/") + n(xw) + QStringLiteral("))/ln(") + a +
                 QStringLiteral(") - 1 = ") + n(Nmin) + QStringLiteral(" (不包含再沸器)");

    lines << QStringLiteral("2.计算最小回流比Rmin");
    const QString q_head = QStringLiteral("  进料热状态参数q=") + n(q);
    // The cases match those of cal_xq_yq exactly; they also keep q - 1 from being zero in the
    // general form below.
    if (q == 1.0) {
        lines << q_head + QStringLiteral(",则q线方程为x = xf = ") + n(xf);
    } else if (q == 0.0) {
        lines << q_head + QStringLiteral(",则q线方程为y = xf = ") + n(xf);
    } else {
        lines << q_head + QStringLiteral(",则q线方程为y = q/(q-1)·x - xf/(q-1) = ") + n(q) +
                     QStringLiteral("/(") + n(q) + QStringLiteral("-1)·x - ") + n(xf) +
                     QStringLiteral("/(") + n(q) + QStringLiteral("-1) = ") +
                     n(round3(q / (q - 1))) + QStringLiteral("x - ") + n(round3(xf / (q - 1)));
    }
    lines << QStringLiteral("  平衡线方程y = αx/(1+(α-1)x) = ") + a + QStringLiteral("x/(1+(") + a +
                 QStringLiteral("-1)x) = ") + a + QStringLiteral("x/(1+") +
                 qv::sum_text(alpha - 1, {alpha, 1.0}) + QStringLiteral("x)，联立两个方程解得xq=") +
                 n(xq);
    lines << QStringLiteral("  带入平衡线得yq = ") + a + QStringLiteral("×") + n(xq) +
                 QStringLiteral("/(1+(") + a + QStringLiteral("-1)×") + n(xq) +
                 QStringLiteral(") = ") + n(yq) +
                 QStringLiteral(" 则Rmin = (xd - yq)/(yq - xq) = (") + n(xd) +
                 QStringLiteral(" - ") + n(yq) + QStringLiteral(")/(") + n(yq) +
                 QStringLiteral(" - ") + n(xq) + QStringLiteral(") = ") + n(rmin);

    lines << QStringLiteral("3.计算理论板数NT");
    lines << QStringLiteral("  R/Rmin = ") + n(rvsrmin) + QStringLiteral("，则 R = ") + n(rvsrmin) +
                 QStringLiteral("×") + n(rmin) + QStringLiteral(" = ") + n(R) +
                 QStringLiteral("，则吉利兰图横坐标X = (R - Rmin)/(R + 1) = (") + n(R) +
                 QStringLiteral(" - ") + n(rmin) + QStringLiteral(")/(") + n(R) +
                 QStringLiteral(" + 1) = ") + n(jll_X) +
                 QStringLiteral("，查吉利兰图得纵坐标Y = (NT - Nmin)/(NT + 1) = ") + n(jll_Y) +
                 QStringLiteral("，解得NT = ") + n(NT_source) + QStringLiteral("，圆整为NT = ") +
                 qv::int_text(NT_round) + QStringLiteral("。");

    lines << QStringLiteral("4.确定进料板位置NF");
    lines << QStringLiteral("  精馏段最小理论板数Nmin,1 = ln((xd/(1-xd))·((1-xf)/xf))/ln(α) - 1 = "
                            "ln((") +
                 n(xd) + QStringLiteral("/(1-") + n(xd) + QStringLiteral("))·((1-") + n(xf) +
                 QStringLiteral(")/") + n(xf) + QStringLiteral("))/ln(") + a +
                 QStringLiteral(") - 1 = ") + n(Nmin_1) +
                 QStringLiteral("，则提馏段最小理论板数Nmin,2 = Nmin- Nmin,1 = ") + n(Nmin) +
                 QStringLiteral(" - ") + n(Nmin_1) + QStringLiteral(" = ") + n(Nmin_2) +
                 QStringLiteral("。");
    // Shows the whole NT_round as the factor, because cal_NF multiplies by it and not by
    // NT_source.
    lines << QStringLiteral("  进料板位置按比例分配：NF = NT·(Nmin,1/Nmin) = ") +
                 qv::int_text(NT_round) + QStringLiteral("×(") + n(Nmin_1) + QStringLiteral("/") +
                 n(Nmin) + QStringLiteral(") = ") + n(NF_source) + QStringLiteral(" ≈ ") +
                 qv::int_text(NF_round);
    cal_text = lines.join(QLatin1Char('\n'));
}

void JllSololution::write_to_docx(const QString& file_path, QObject* context,
                                  std::function<void(const QString& result)> done) const {
    // An empty cal_text is not checked for here; on_savedocx does that before it calls.
    qv::write_to_docx(cal_text, file_path, QStringLiteral("计算过程成功保存"), context,
                      std::move(done));
}

} // namespace shortcut
