/*
 * Counts theoretical stages by stepping between two straight operating lines and a tabulated
 * equilibrium curve, and formats the result as text. The constructor copies the input and finds
 * where the lines cross; fig_cal then walks down from xd, using the rectifying line until x falls
 * below the crossing and the stripping line until it falls below xw. Each step is stored in
 * theoretical_steps, from which the stage texts are built together with the two stage counts. Call
 * fig_cal before asking for those texts, and check its result or complete() first, since a stopped
 * count leaves its earlier steps in the list.
 */
#include "graphical/fig_cal_solution.h"

#include "common/docx_writer.h"
#include "common/numbers.h"

#include <cmath>
#include <stdexcept>

namespace graphical {

namespace {

double r18(double v) {
    return qv::round_to(v, 18);
}

// Interpolates the other coordinate at value along the first segment whose ends bracket it.
// A segment whose two ends share the searched coordinate has no slope: it is passed over, so
// that a following segment that starts there answers; when only such segments bracket the
// value, the first one's start answers.
template <class Key, class Other>
std::optional<double> interpolate(const PointList& pts, double value, Key key, Other other) {
    std::optional<double> degenerate;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const double k0 = key(pts[i]);
        const double k1 = key(pts[i + 1]);
        const double lo = std::min(k0, k1);
        const double hi = std::max(k0, k1);
        // Both ends count as inside. The negated form also skips the segment when value is not a
        // number, so such a search finds nothing.
        if (!(value >= lo && value <= hi)) {
            continue;
        }
        if (k0 == k1) {
            if (!degenerate) {
                degenerate = other(pts[i]);
            }
            continue;
        }
        // With keys 0.4 and 0.6, other coordinates 0.2 and 0.4 and value 0.5, this gives 0.2 + 0.2
        // * 0.1 / 0.2 = 0.3. The divisor cannot be zero, because equal keys were handled above.
        const double o0 = other(pts[i]);
        const double o1 = other(pts[i + 1]);
        return r18(o0 + ((o1 - o0) * (value - k0)) / (k1 - k0));
    }
    return degenerate;
}

} // namespace

// A negative n is written as 0. Each decimal digit is shifted by its distance from '0', so 12
// becomes U+2081 U+2082.
QString subscript_text(int n) {
    const QString digits = QString::number(n < 0 ? 0 : n);
    QString out;
    for (const QChar ch : digits) {
        out.append(QChar(0x2080 + (ch.unicode() - u'0')));
    }
    return out;
}

FigCalSolution::FigCalSolution(const FigPar& p)
    : xd(p.xd), xw(p.xw), equil_data(p.equil_data), distill_k(p.distill_k), distill_b(p.distill_b),
      strip_k(p.strip_k), strip_b(p.strip_b) {
    // This must come before the intersection, which divides by the difference of the slopes.
    // Slopes that are merely close pass, and fig_cal judges the resulting point by its range
    // check.
    if (strip_k == distill_k) {
        throw std::invalid_argument("操作线斜率相等，两操作线没有交点");
    }
    std::tie(xe, ye) = fig_cal_intersection();
    for (int n = 0; n <= 61; ++n) {
        subscript.append(subscript_text(n));
    }
}

double FigCalSolution::fig_cal_y_from_distill_eq(double current_x) const {
    return r18(distill_k * current_x + distill_b);
}

double FigCalSolution::fig_cal_y_from_strip_eq(double current_x) const {
    return r18(strip_k * current_x + strip_b);
}

// Setting both line equations equal gives x. For slopes 0.75 and 1.35 with intercepts 0.24 and
// -0.03, x = 0.27 / 0.6 = 0.45 and y = 0.75 * 0.45 + 0.24 = 0.5775.
std::pair<double, double> FigCalSolution::fig_cal_intersection() const {
    const double x = r18((distill_b - strip_b) / (strip_k - distill_k));
    const double y = r18(distill_k * x + distill_b);
    return {x, y};
}

std::optional<double>
FigCalSolution::fig_cal_x_from_phase_equilibrium_curve(const PointList& equil_data,
                                                       double current_y) {
    return interpolate(
        equil_data, current_y, [](const VlePoint& p) { return p.y; },
        [](const VlePoint& p) { return p.x; });
}

std::optional<double>
FigCalSolution::fig_cal_y_from_phase_equilibrium_curve(const PointList& equil_data,
                                                       double current_x) {
    return interpolate(
        equil_data, current_x, [](const VlePoint& p) { return p.x; },
        [](const VlePoint& p) { return p.y; });
}

int FigCalSolution::fig_cal() {
    stop_reason.clear();
    // Written as a negation so that an xe that is not a number is refused too.
    if (!(xe >= xw && xe <= xd) || !std::isfinite(ye)) {
        // With the intersection above xd the rectifying section would have no stage, below xw
        // the stripping line would never be used: no column matches such lines.
        stop_reason = QStringLiteral("图解计算中断：两操作线交点不在xw与xd之间，请核验操作线数据");
        return -1;
    }
    double x = xd;
    int counter = 0;
    // One step of either section; false (with stop_reason) when the stepping cannot go on.
    const auto step = [&](bool rectifying) {
        if (counter >= kMaxSteps) {
            stop_reason =
                QStringLiteral("图解计算中断：阶梯数超过%1仍未到达xw，请核验数据").arg(kMaxSteps);
            return false;
        }
        const double y = rectifying ? fig_cal_y_from_distill_eq(x) : fig_cal_y_from_strip_eq(x);
        const auto next = fig_cal_x_from_phase_equilibrium_curve(equil_data, y);
        if (!next) {
            stop_reason = QStringLiteral("图解计算中断：第%1级阶梯处操作线y=%2超出VLE数据范围，"
                                         "请核验操作线数据或VLE数据")
                              .arg(counter + 1)
                              .arg(qv::num_text(qv::round_to(y, 4)));
            return false;
        }
        // Each step must lower x strictly; otherwise the loops below would stay in place until the
        // step limit. This test tells a pinch between line and curve apart from a merely long
        // count.
        if (!(*next < x)) {
            stop_reason = QStringLiteral("图解计算中断：第%1级阶梯不再下降（x=%2），"
                                         "操作线与相平衡线相交或相切（R≤Rmin）")
                              .arg(counter + 1)
                              .arg(qv::num_text(qv::round_to(*next, 4)));
            return false;
        }
        x = *next;
        ++counter;
        theoretical_steps.push_back({x, y});
        return true;
    };
    while (x >= xe) {
        if (!step(true)) {
            return -1;
        }
    }
    // The step that took x below xe is the feed stage and belongs to the stripping section, hence
    // the minus one. With xe = 0.5 and x running 0.9, 0.8, 0.65, 0.45, four steps give three
    // rectifying stages. The loop runs at least once because xe <= xd was checked.
    distill_stages = counter - 1;
    while (x >= xw) {
        if (!step(false)) {
            return -1;
        }
    }
    // The minus one leaves out the reboiler, the last step. If three more steps follow the four
    // above, 7 - 3 - 1 = 3 stripping stages remain, six stages in total. When the feed step
    // already passed xw, the result is 0.
    strip_stages = counter - distill_stages - 1;
    return distill_stages + strip_stages;
}

QString FigCalSolution::summary_line() const {
    return QStringLiteral("理论板数(不包括再沸器)：%1块,其中精馏段：%2块,"
                          "提馏段(包括进料板、不包括再沸器)：%3块;进料板在第%4块")
        .arg(distill_stages + strip_stages)
        .arg(distill_stages)
        .arg(strip_stages)
        .arg(distill_stages + 1);
}

QString FigCalSolution::build_distribution() const {
    QString text;
    const int count = static_cast<int>(theoretical_steps.size());
    for (int c = 1; c <= count; ++c) {
        const VlePoint& p = theoretical_steps[static_cast<std::size_t>(c - 1)];
        // The list starts with the entry for 0, so stage c is found at index c; stages beyond 61
        // are written out on the spot.
        const QString s = c < subscript.size() ? subscript[c] : subscript_text(c);
        const QString coords =
            QStringLiteral("(x%1,y%1)=(%2,%3)\n")
                .arg(s, qv::num_text(qv::round_to(p.x, 4)), qv::num_text(qv::round_to(p.y, 4)));
        // This test comes before the feed test, so a last step that is also the feed step is
        // labelled as the reboiler.
        if (c == count) {
            text += QStringLiteral("再沸器出口,") + coords;
        } else if (c == distill_stages + 1) {
            text += QStringLiteral("理论塔板%1(进料板),").arg(c) + coords;
        } else {
            text += QStringLiteral("理论塔板%1,").arg(c) + coords;
        }
    }
    return text;
}

// Writes the distribution member as it stands. Neither fig_cal nor build_distribution fills it, so
// the caller must store the text there first.
void FigCalSolution::fig_write_to_docx(const QString& file_path, QObject* context,
                                       std::function<void(const QString& result)> done) const {
    qv::write_to_docx(distribution, file_path, QStringLiteral("塔板分布成功保存"), context,
                      std::move(done));
}

} // namespace graphical
