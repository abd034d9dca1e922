/*
 * Steps a column stage by stage from the top composition down and turns the run into text, counts
 * and a chart. The constructor fixes the intersection of the operating lines, which cal needs to
 * know where to change from one line to the other. cal then repeats step, feeding each stage's x
 * into the next, and appends the worked equations and the (x, y) pairs as it goes. The chart, the
 * report and the summary read those results, so cal has to run before them.
 */
#include "plate_by_plate/cal_solution.h"

#include "common/desktop.h"
#include "common/docx_writer.h"
#include "common/numbers.h"
#include "plate_by_plate/stair_chart.h"

#include <QFileInfo>
#include <cmath>

namespace plate_by_plate {

namespace {

// Maps each decimal digit to its subscript numeral through its offset from '0', so 12 gives "₁₂".
// Clamping negatives to 0 keeps a minus sign from indexing outside the table.
QString subscript_digits(int n) {
    static const char16_t digits[] = u"₀₁₂₃₄₅₆₇₈₉";
    QString s;
    for (QChar c : QString::number(n < 0 ? 0 : n)) {
        s.append(QChar(digits[c.unicode() - u'0']));
    }
    return s;
}

std::array<QString, 62> make_subscripts() {
    std::array<QString, 62> out;
    for (int i = 0; i < 62; ++i) {
        out[static_cast<std::size_t>(i)] = subscript_digits(i);
    }
    return out;
}

QString num(double v) {
    return qv::num_text(v);
}

} // namespace

const std::array<QString, 62> subscript = make_subscripts();

// The bounds check keeps the table lookup inside 0 to 61; other numbers are built on demand.
QString stage_subscript(int n) {
    if (n >= 0 && n < static_cast<int>(subscript.size())) {
        return subscript[static_cast<std::size_t>(n)];
    }
    return subscript_digits(n);
}

CalSolution::CalSolution(double xf_, double xd_, double xw_, double alpha_, double distill_k_,
                         double distill_b_, double strip_k_, double strip_b_)
    : xf(xf_), xd(xd_), xw(xw_), alpha(alpha_), distill_k(distill_k_), distill_b(distill_b_),
      strip_k(strip_k_), strip_b(strip_b_) {
    const auto [e, f] = cal_intersection();
    xe = e;
    ye = f;
}

// Equates the two lines and solves for x. y comes from the rounded x, so the pair agrees with the
// figures shown: y=0.75x+0.24 and y=1.5x-0.02 give x=0.26/0.75=0.3467 and then y=0.5. Parallel
// lines have no single intersection, so the slopes must differ.
std::pair<double, double> CalSolution::cal_intersection() const {
    const double x = qv::round_to((distill_b - strip_b) / (strip_k - distill_k), 4);
    const double y = qv::round_to(distill_k * x + distill_b, 4);
    return {x, y};
}

double CalSolution::cal_y_from_distill_eq(double current_x) const {
    return qv::round_to(distill_k * current_x + distill_b, 4);
}

double CalSolution::cal_y_from_strip_eq(double current_x) const {
    return qv::round_to(strip_k * current_x + strip_b, 4);
}

// Solves y=αx/(1+(α-1)x) for x. With α=2.5, y=0.96 gives 0.96/(2.5-1.5×0.96)=0.9057. Callers must
// rule out a zero denominator first, as step does.
double CalSolution::cal_x_from_phase_equilibrium_curve(double current_y) const {
    return qv::round_to(current_y / (alpha - (alpha - 1) * current_y), 4);
}

double CalSolution::cal_y_from_phase_equilibrium_curve(double current_x) const {
    return qv::round_to(alpha * current_x / (1 + (alpha - 1) * current_x), 4);
}

// Writes the operating line first in symbols, then with x filled in. s is the stage's subscript, x
// belongs to the stage above and y is the value already computed.
QString CalSolution::line_run(Line line, const QString& s, double x, double y) const {
    if (line == Line::Rectifying) {
        return QStringLiteral("块板，带入精馏线，y") + s + QLatin1Char('=') + num(distill_k) +
               QLatin1Char('x') + s + QLatin1Char('+') + num(distill_b) + QLatin1Char('=') +
               num(distill_k) + QStringLiteral("×") + num(x) + QLatin1Char('+') + num(distill_b) +
               QLatin1Char('=') + num(y);
    }
    // A negative stripping intercept brings its own sign.
    const QString plus = strip_b < 0 ? QString() : QStringLiteral("+");
    return QStringLiteral("块板，带入提馏线，y") + s + QLatin1Char('=') + num(strip_k) +
           QLatin1Char('x') + s + plus + num(strip_b) + QLatin1Char('=') + num(strip_k) +
           QStringLiteral("×") + num(x) + plus + num(strip_b) + QLatin1Char('=') + num(y);
}

QString CalSolution::equilibrium_run(const QString& s, double v, double x_next) const {
    return QStringLiteral(";代入相平衡方程求x") + s + QLatin1Char(':') + num(v) + QLatin1Char('=') +
           num(alpha) + QLatin1Char('x') + s + QStringLiteral("/(1+(") + num(alpha) +
           QStringLiteral("-1)x") + s + QStringLiteral(")⇒x") + s + QLatin1Char('=') + num(x_next);
}

// Checks each value before the next one depends on it, so no infinity or NaN reaches the stepping
// loops. On failure x_next may be left unset, and the caller must stop.
bool CalSolution::step(Line line, double x, int n, double& y, double& x_next) {
    y = line == Line::Rectifying ? cal_y_from_distill_eq(x) : cal_y_from_strip_eq(x);
    if (!std::isfinite(y)) {
        stop_reason =
            QStringLiteral("计算中止：第%1块板的气相组成y超出数值范围，未得出理论板数").arg(n);
        return false;
    }
    // Zero when y equals α/(α-1), for instance y=2 with α=2. It is tested before the division
    // because the equilibrium function does not test it.
    const double denominator = alpha - (alpha - 1) * y;
    if (denominator == 0.0 || !std::isfinite(denominator)) {
        stop_reason =
            QStringLiteral("计算中止：第%1块板由y=%2求x时分母α-(α-1)y为零，未得出理论板数")
                .arg(n)
                .arg(num(y));
        return false;
    }
    x_next = cal_x_from_phase_equilibrium_curve(y);
    if (!std::isfinite(x_next)) {
        stop_reason =
            QStringLiteral("计算中止：第%1块板的液相组成x超出数值范围，未得出理论板数").arg(n);
        return false;
    }
    return true;
}

int CalSolution::cal() {
    // A repeated call answers from the stored result; stepping again would append to cal_text and
    // theoretical_steps a second time.
    if (finished_) {
        return complete() ? distill_stages + strip_stages : -1;
    }
    finished_ = true;
    const auto stage_limit = [this](double x) {
        // arg replaces both %1 markers with the limit in one go, which leaves %2 and %3 for the
        // two compositions.
        stop_reason = QStringLiteral("计算中止：已算到第%1块板，液相组成x=%2仍高于塔底组成xw=%3，"
                                     "板数超过可计的%1块，未得出理论板数")
                          .arg(kMaxStages)
                          .arg(num(x), num(xw));
        return -1;
    };
    const auto no_progress = [this](int n, double x, double x_next) {
        // Stage 1 starts from the top composition, not from a plate above it.
        const QString above = n == 1 ? QStringLiteral("塔顶组成xd") : QStringLiteral("上一块板的x");
        stop_reason = QStringLiteral("计算中止：第%1块板的液相组成x=%2不低于%3=%4，"
                                     "逐板计算没有进展（操作线在此处与相平衡线相交或位于其上方），"
                                     "未得出理论板数")
                          .arg(n)
                          .arg(num(x_next), above, num(x));
        return -1;
    };

    double x = xd;
    int steps = 0;
    // A liquid exactly at xe still takes the rectifying line. The loop ends with the first stage
    // whose x falls below xe, and that stage is the feed plate.
    while (x >= xe) {
        const int n = steps + 1;
        if (n > kMaxStages) {
            return stage_limit(x);
        }
        double y = 0.0;
        double x_next = 0.0;
        if (!step(Line::Rectifying, x, n, y, x_next)) {
            return -1;
        }
        const QString s = stage_subscript(n);
        if (steps == 0) {
            cal_text += QStringLiteral("\n第") + QString::number(n) + QStringLiteral("块板，y") +
                        s + QStringLiteral("=xd=") + num(xd) + equilibrium_run(s, xd, x_next) +
                        QStringLiteral("。\n");
        } else if (x_next < xe) {
            cal_text += QStringLiteral("\n第") + QString::number(n) +
                        line_run(Line::Rectifying, s, x, y) + equilibrium_run(s, y, x_next) +
                        QLatin1Char('<') + num(xe) +
                        QStringLiteral("(操作线交点x坐标)，该板为进料板。\n");
        } else {
            cal_text += QStringLiteral("\n第") + QString::number(n) +
                        line_run(Line::Rectifying, s, x, y) + equilibrium_run(s, y, x_next) +
                        QStringLiteral("。\n");
        }
        ++steps;
        theoretical_steps.emplace_back(x_next, y);
        // Compositions are rounded to four decimals, so an x that fails to fall would repeat the
        // same stage or climb. The stage is recorded before this test and therefore stays in the
        // text and the steps.
        if (x_next >= x) {
            return no_progress(n, x, x_next);
        }
        x = x_next;
    }
    if (steps == 0) {
        stop_reason = QStringLiteral("计算中止：操作线交点xe=%1高于塔顶组成xd=%2，没有精馏段，"
                                     "未得出理论板数")
                          .arg(num(xe), num(xd));
        return -1;
    }
    // The feed plate is left out here and counted with the stripping section: if stage 5 is the
    // feed plate, this gives 4.
    distill_stages = steps - 1;
    if (x < xw) {
        stop_reason = QStringLiteral("计算中止：进料板（第%1块板）的液相组成x=%2已低于塔底组成"
                                     "xw=%3，提馏段没有板，未得出理论板数")
                          .arg(steps)
                          .arg(num(x), num(xw));
        return -1;
    }
    // Stage numbers run on from the rectifying loop, so the limit covers both sections together.
    while (true) {
        const int n = steps + 1;
        if (n > kMaxStages) {
            return stage_limit(x);
        }
        double y = 0.0;
        double x_next = 0.0;
        if (!step(Line::Stripping, x, n, y, x_next)) {
            return -1;
        }
        const QString s = stage_subscript(n);
        const QString head = QStringLiteral("\n第") + QString::number(n) +
                             line_run(Line::Stripping, s, x, y) + equilibrium_run(s, y, x_next);
        // Reaching xw is tested before progress, so the final stage ends the run normally. That
        // stage is the reboiler, hence n - 1 plates in the text.
        const bool last = x_next <= xw;
        if (last) {
            cal_text += head + QStringLiteral("<=") + num(xw) +
                        QStringLiteral("。\n\n故理论板数为") + QString::number(n - 1) +
                        QStringLiteral("块（不包括再沸器）。\n");
        } else {
            cal_text += head + QStringLiteral("。\n");
        }
        ++steps;
        theoretical_steps.emplace_back(x_next, y);
        if (last) {
            break;
        }
        if (x_next >= x) {
            return no_progress(n, x, x_next);
        }
        x = x_next;
    }
    // Takes off the rectifying plates and the reboiler but keeps the feed plate. With 11 steps and
    // 4 rectifying plates this gives 6, and the total of 10 matches the n - 1 in the text.
    strip_stages = steps - distill_stages - 1;
    return distill_stages + strip_stages;
}

// The path is made absolute at once, so a later change of working directory cannot move the file.
StairChartWriter* CalSolution::plot_curve(const QString& file_path, QObject* parent) const {
    const QString path = QFileInfo(file_path).absoluteFilePath();
    return new StairChartWriter(render_stair_chart(stair_chart_series(*this)), path, parent);
}

// When the picture cannot be read back, done runs before this function returns; otherwise it is
// moved into the open callback and runs from there.
void CalSolution::show_chart(const StairChartWriter& writer, QObject* context,
                             std::function<void(const QString& result)> done) {
    if (!writer.read_back()) {
        done(QStringLiteral("打开图片时出错: 无法读回保存的图片 ") + writer.path());
        return;
    }
    qv::desktop::open_file(writer.path(), context,
                           [done = std::move(done)](const qv::desktop::OpenOutcome& o) {
                               done(o.opened ? QStringLiteral("打开成功")
                                             : QStringLiteral("打开图片时出错: ") + o.cause);
                           });
}

// Writes cal_text as it stands, which is empty until cal has run.
void CalSolution::write_to_docx(const QString& file_path, QObject* context,
                                std::function<void(const QString& result)> done) const {
    qv::write_to_docx(cal_text, file_path, QStringLiteral("计算过程成功保存"), context,
                      std::move(done));
}

// total is printed as passed and should be cal's return value. The feed plate follows the
// rectifying plates, so 4 of them put it at plate 5.
QString summary_line(const CalSolution& solution, int total) {
    return QStringLiteral("理论板数(不包括再沸器)：") + QString::number(total) +
           QStringLiteral("块,其中精馏段：") + QString::number(solution.distill_stages) +
           QStringLiteral("块,提馏段(包括进料板、不包括再沸器)：") +
           QString::number(solution.strip_stages) + QStringLiteral("块;进料板在第") +
           QString::number(solution.distill_stages + 1) + QStringLiteral("块");
}

} // namespace plate_by_plate
