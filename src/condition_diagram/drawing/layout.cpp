#include "condition_diagram/drawing/layout.h"

#include "condition_diagram/drawing/davit.h"
#include "condition_diagram/drawing/dimension_text_places.h"
#include "condition_diagram/drawing/primitives.h"
#include "condition_diagram/drawing/rooms.h"
#include "condition_diagram/drawing/sheet_fit.h"
#include "condition_diagram/drawing/text_boxes.h"
#include "condition_diagram/drawing/title_block.h"

#include "common/numbers.h"

#include <QLocale>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <set>
#include <tuple>

namespace condition_diagram {

double shell_height(const ConditionDiagramInput& in) {
    return (in.NP - 1 - in.SR) * in.HT + in.HF + in.HR * (in.SR - 1) + in.HD + in.HW;
}

namespace {

void require_finite(double v, const QString& name) {
    if (!std::isfinite(v))
        throw cad::DrawingError(QStringLiteral("%1 的值 %2 不是有限数").arg(name, qv::num_text(v)));
}

void check_finite(const ConditionDiagramInput& in) {
    const std::pair<const char*, double> fields[] = {
        {"D", in.D},
        {"HT", in.HT},
        {"HD", in.HD},
        {"HW", in.HW},
        {"HF", in.HF},
        {"HR", in.HR},
        {"R_RENKONG", in.R_RENKONG},
        {"Ha", in.Ha},
        {"H1", in.H1},
        {"h1", in.h1},
        {"N1_DO", in.N1_DO},
        {"N1_Th", in.N1_Th},
        {"N1_DN", in.N1_DN},
        {"N2_DO", in.N2_DO},
        {"N2_Th", in.N2_Th},
        {"N2_DN", in.N2_DN},
        {"N3_DO", in.N3_DO},
        {"N3_Th", in.N3_Th},
        {"N3_DN", in.N3_DN},
        {"N4_DO", in.N4_DO},
        {"N4_Th", in.N4_Th},
        {"N4_DN", in.N4_DN},
        {"N5_DO", in.N5_DO},
        {"N5_Th", in.N5_Th},
        {"N5_DN", in.N5_DN},
    };
    for (const auto& [name, v] : fields)
        require_finite(v, QString::fromLatin1(name));
    if (!in.checkBox_IF_noDZ_isChecked) {
        const DavidSize& d = in.david_size;
        const std::pair<const char*, double> row[] = {
            {"S", d.S}, {"L", d.L}, {"H", d.H}, {"OD", d.OD}, {"R", d.R}, {"e", d.e}, {"l", d.l},
        };
        for (const auto& [name, v] : row)
            require_finite(v, QStringLiteral("吊柱 %1").arg(QString::fromLatin1(name)));
        for (int n = 1; n <= 35; ++n)
            require_finite(d.a(n), QStringLiteral("吊柱 A%1").arg(n));
    }
}

// Every number of every entity: a coordinate can overflow though every input is finite
// (a huge head depth puts the column axis's top at infinity), and the CAD engine gets none.
void require_finite(const cad::Sketch& ms) {
    for (const cad::SketchEntity& e : ms.entities()) {
        const double values[] = {e.a.x, e.a.y,      e.a.z,         e.b.x,    e.b.y,    e.b.z,
                                 e.c.x, e.c.y,      e.c.z,         e.radius, e.sx,     e.sy,
                                 e.sz,  e.rotation, e.start_angle, e.ratio,  e.height, e.end_angle};
        for (double v : values) {
            if (!std::isfinite(v))
                throw cad::DrawingError(QStringLiteral("图形的坐标或尺寸超出数值范围，不是有限数"));
        }
    }
}

// The manhole mark: circle, centre line 300 either side of its centre, diameter dimension and
// label "M<k>". A skirt's opening moved off its usual place stands at x with its label's top
// left corner at label; every other mark on the axis, its label 50 right of the centre on its
// centre line.
void draw_manhole_mark(cad::Sketch& ms, double y, int k, double r, bool reversed_centre_line,
                       double x = 0, std::optional<cad::Point> label = std::nullopt) {
    ms.circle({x, y, 0}, r, kLayerOutline);
    if (reversed_centre_line)
        draw_centerline(ms, {x + 300, y, 0}, {x - 300, y, 0});
    else
        draw_centerline(ms, {x - 300, y, 0}, {x + 300, y, 0});
    draw_annotation(ms, {x - r, y, 0}, {x + r, y, 0}, {x, y, 0});
    // The diameter sign before the value, as a diameter is dimensioned (written %%c in the
    // DXF).
    ms.entities().back().text = QStringLiteral("∅<>");
    ms.mtext(label.value_or(cad::Point{x + 50, y, 0}), QStringLiteral("M%1").arg(k), kTextHeight,
             kLayerText);
}

// Paper extent that the column's outlines, centre lines and circles take at 1:1: the
// drawing's lines do not move with the scale (only its texts and the dimensions' places do),
// so at 1:n they take this extent divided by n, wherever the frame stands.
Box outline_extent(const cad::Sketch& column) {
    Box extent{0, 0, 0, 0};
    bool first = true;
    for (const cad::SketchEntity& e : column.entities()) {
        switch (e.kind) {
        case cad::SketchKind::Line:
        case cad::SketchKind::Polyline:
        case cad::SketchKind::Circle:
        case cad::SketchKind::Arc:
        case cad::SketchKind::Ellipse: {
            const Box b = paper_box(e, 1);
            if (first)
                extent = b;
            else
                extent.add(b);
            first = false;
            break;
        }
        default:
            break;
        }
    }
    return extent;
}

// The scale chosen by the column's height is kept when the drawn column fits the frame: the
// davit above the top head, the nozzles and the dimension chain beside the shell can make it
// too tall or too wide for the sheet. At each scale the frame may move off its own insertion
// point to clear the tables. Otherwise search_scale takes the largest standard scale at which
// the column fits, and when none fits the smallest is taken. Each scale tried costs a drawing of
// the whole column with its texts kept apart; the column's outlines, drawn once without texts, rule
// out beforehand the scales at which they alone overrun the border.
void settle_scale(const ConditionDiagramInput& in, RunQuantities& q, cad::Sketch* column) {
    const auto frame = frame_layout(in.sheet_size);
    if (!frame)
        throw cad::DrawingError(QStringLiteral("图幅“%1”没有图框").arg(in.sheet_size));
    RunQuantities full_size = q;
    full_size.SCfactor = 0;
    const Box outlines = outline_extent(draw_column(in, full_size));
    const double room_x = frame->border.x2 - frame->border.x1;
    const double room_y = frame->border.y2 - frame->border.y1;
    constexpr double slack = 1e-9;
    const auto own_place = [&](int sc) {
        return frame_insertion_point(in.sheet_size, sc, q.H_Cylinder, in.Ha, in.H1, q.H_TOTAL);
    };
    const auto fits = [&](int sc) {
        if ((outlines.x2 - outlines.x1) / sc > room_x * (1 + slack) ||
            (outlines.y2 - outlines.y1) / sc > room_y * (1 + slack))
            return false;
        q.SCfactor = sc;
        cad::Sketch drawn = draw_column(in, q);
        const auto at = frame_place(drawn, sc, *frame, own_place(sc));
        if (!at)
            return false;
        q.frame_at = *at;
        if (column)
            *column = std::move(drawn);
        return true;
    };
    if (const auto sc = search_scale(choose_scfactor(in.sheet_size, q.H_TOTAL), fits)) {
        q.SCfactor = *sc;
        q.fits_sheet = true;
        return;
    }
    q.SCfactor = kScales[std::size(kScales) - 1];
    q.frame_at = own_place(q.SCfactor);
    q.fits_sheet = false;
    if (column)
        *column = draw_column(in, q);
}

} // namespace

std::optional<int> search_scale(int chosen, const std::function<bool(int)>& fits) {
    if (fits(chosen))
        return chosen;
    for (int sc : kScales) {
        if (sc != chosen && fits(sc))
            return sc;
    }
    return std::nullopt;
}

RunQuantities run_quantities(const ConditionDiagramInput& in, cad::Sketch* column) {
    check_finite(in);
    RunQuantities q;
    q.R = in.D / 2;
    q.H_Cylinder = shell_height(in);
    q.H_TOTAL = q.H_Cylinder + in.H1 + in.Ha;
    require_finite(q.H_Cylinder, QStringLiteral("筒体高度 H_Cylinder"));
    require_finite(q.H_TOTAL, QStringLiteral("总高 H_TOTAL"));
    // An unknown sheet fails here, before anything is drawn.
    choose_scfactor(in.sheet_size, q.H_TOTAL);
    settle_scale(in, q, column);
    return q;
}

std::optional<long long> parse_whole_number(const QString& text) {
    const QString s = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    if (i >= s.size())
        return std::nullopt;
    long long value = 0;
    bool saturated = false;
    bool last_was_digit = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('_')) {
            // Only single underscores between two digits.
            if (!last_was_digit || i + 1 >= s.size() || !s[i + 1].isDigit())
                return std::nullopt;
            last_was_digit = false;
            continue;
        }
        if (!c.isDigit())
            return std::nullopt;
        const int digit = c.digitValue();
        if (digit < 0)
            return std::nullopt;
        if (!saturated) {
            if (value > (LLONG_MAX - digit) / 10)
                saturated = true;
            else
                value = value * 10 + digit;
        }
        last_was_digit = true;
    }
    if (saturated)
        return negative ? LLONG_MIN + 1 : LLONG_MAX;
    return negative ? -value : value;
}

namespace {

// The spacing of tray n, down to tray n + 1: the feed spacing above the feed tray, else a
// manhole spacing where the list names tray n + 1, else the plain one.
double spacing_of(int n, const ConditionDiagramInput& in,
                  const std::set<long long>& manhole_above) {
    if (n == in.N_FEED - 1)
        return in.HF;
    return manhole_above.count(n) > 0 ? in.HR : in.HT;
}

// A spacing's value as a grouped text writes it: the shortest text that reads back to it,
// whole millimetres without a point.
QString spacing_text(double S) {
    return QString::number(S, 'g', QLocale::FloatingPointShortest);
}

// The trays n whose spacing down to n + 1 has a manhole; entries that name no tray are
// left out (the tray stack refuses them).
std::set<long long> manhole_trays(const ConditionDiagramInput& in) {
    std::set<long long> above;
    for (const QString& entry : in.N_RENKONG) {
        if (const auto n = parse_whole_number(entry))
            above.insert(*n - 1);
    }
    return above;
}

// How many manhole marks the tray stack draws between M1 and the bottom space's: one in the
// feed spacing and one in each listed manhole spacing.
int spacing_marks(const ConditionDiagramInput& in) {
    const std::set<long long> above = manhole_trays(in);
    int marks = 0;
    for (int n = 1; n <= in.NP; ++n) {
        if (n == in.N_FEED - 1 || above.count(n) > 0)
            ++marks;
    }
    return marks;
}

} // namespace

SkirtInput skirt_input(const ConditionDiagramInput& in, double R, double H_Cylinder, int SCfactor) {
    SkirtInput s;
    s.R = R;
    s.H_Cylinder = H_Cylinder;
    s.h1 = in.h1;
    s.Ha = in.Ha;
    s.N1_DO = in.N1_DO;
    s.N1_Th = in.N1_Th;
    s.N1_DN = in.N1_DN;
    s.R_RENKONG = in.R_RENKONG;
    s.label = skirt_opening_label(spacing_marks(in));
    s.SCfactor = SCfactor;
    return s;
}

namespace {

// The skirt as the tray stack and the elevation both lay it out.
SkirtLayout layout_skirt(const ConditionDiagramInput& in, double R, double H_Cylinder,
                         int SCfactor) {
    return skirt_layout(skirt_input(in, R, H_Cylinder, SCfactor));
}

// Whether every spacing of the chain, and the top and bottom spaces, holds its text over it
// on paper at 1:SCfactor.
bool chain_texts_fit(const ConditionDiagramInput& in, int SCfactor) {
    if (SCfactor <= 0)
        return true;
    std::vector<double> lengths{in.HD, in.HW};
    const std::set<long long> above = manhole_trays(in);
    for (int n = 1; n < in.NP; ++n)
        lengths.push_back(spacing_of(n, in, above));
    return std::all_of(lengths.begin(), lengths.end(), [&](double S) {
        return dimension_text_fits(QString::number(S, 'f', 0), S / SCfactor);
    });
}

} // namespace

double chain_offset(const ConditionDiagramInput& in, int SCfactor) {
    if (chain_texts_fit(in, SCfactor))
        return 1000;
    const double tags = 300 + 2 * std::max(kTextHeight, kTagPaperHeight * SCfactor);
    return std::max(1000.0, tags + SCfactor * kChainLanes * (kDimTextHeight + kDimTextGap));
}

int chain_right_lanes(const ConditionDiagramInput& in, int SCfactor) {
    if (SCfactor <= 0)
        return 0;
    const double H_Cylinder = shell_height(in);
    // The chain's dimensions top down, full-size: the top head, the top space, the runs of
    // spacings, the bottom space, the bottom head and the skirt; each with its text.
    std::vector<std::tuple<double, double, QString>> spans;
    const auto number = [](double S) { return QString::number(S, 'f', 0); };
    spans.emplace_back(in.H1, 0.0, number(in.H1));
    spans.emplace_back(0.0, -in.HD, number(in.HD));
    const std::set<long long> above = manhole_trays(in);
    std::vector<double> spacings;
    for (int n = 1; n < in.NP; ++n)
        spacings.push_back(spacing_of(n, in, above));
    double y = -in.HD;
    for (const SpacingRun& run : spacing_runs(spacings, SCfactor)) {
        const std::size_t count = run.last - run.first + 1;
        double length = 0;
        for (std::size_t i = run.first; i <= run.last; ++i)
            length += spacings[i];
        QString text = number(length);
        if (count > 1)
            text = QStringLiteral("%1×%2=%3").arg(count).arg(spacing_text(run.spacing), text);
        spans.emplace_back(y, y - length, text);
        y -= length;
    }
    spans.emplace_back(-H_Cylinder + in.HW, -H_Cylinder, number(in.HW));
    spans.emplace_back(-H_Cylinder, -H_Cylinder - in.H1, number(in.H1));
    spans.emplace_back(-H_Cylinder, -H_Cylinder - in.Ha, number(in.Ha));
    // The texts longer than their spans, and those that would cross another dimension's
    // extension line inside their span (a head's across the skirt's), centred on their spans
    // with a text's gap at both ends, as paper intervals; as many lanes as the most of them at
    // one height.
    std::vector<std::pair<double, int>> ends;
    for (const auto& [top, bottom, text] : spans) {
        const double length = (top - bottom) / SCfactor;
        const double middle = (top + bottom) / 2 / SCfactor;
        const double half = dimension_text_length(text) / 2 + kDimTextGap;
        bool crossing = !dimension_text_fits(text, length);
        for (const auto& [other_top, other_bottom, other_text] : spans) {
            for (double end : {other_top / SCfactor, other_bottom / SCfactor}) {
                if (end < top / SCfactor - 1e-6 && end > bottom / SCfactor + 1e-6 &&
                    std::fabs(end - middle) < half)
                    crossing = true;
            }
        }
        if (!crossing)
            continue;
        ends.emplace_back(middle - half, 1);
        ends.emplace_back(middle + half, -1);
    }
    std::sort(ends.begin(), ends.end());
    int depth = 0, lanes = 0;
    for (const auto& [at, step] : ends) {
        depth += step;
        lanes = std::max(lanes, depth);
    }
    return std::min(lanes, kChainRightLanes);
}

double overall_height_offset(const ConditionDiagramInput& in, int SCfactor) {
    const double chain = chain_offset(in, SCfactor);
    const int lanes = chain_right_lanes(in, SCfactor);
    if (lanes == 0)
        return chain + 350;
    return chain + std::max(350.0, chain_lanes_room(lanes) * SCfactor);
}

std::vector<SpacingRun> spacing_runs(const std::vector<double>& spacings, int SCfactor) {
    std::vector<SpacingRun> runs;
    for (std::size_t i = 0; i < spacings.size(); ++i) {
        const double S = spacings[i];
        const bool fits =
            SCfactor <= 0 || dimension_text_fits(QString::number(S, 'f', 0), S / SCfactor);
        if (!fits && !runs.empty() && runs.back().last + 1 == i && runs.back().spacing == S &&
            runs.back().grouped) {
            ++runs.back().last;
            continue;
        }
        runs.push_back({i, i, S, !fits});
    }
    return runs;
}

void draw_tray_stack(cad::Sketch& ms, const ConditionDiagramInput& in, double R, double H_Cylinder,
                     int SCfactor) {
    std::set<long long> manhole_above; // trays n whose spacing down to n + 1 has a manhole
    for (const QString& entry : in.N_RENKONG) {
        const auto n = parse_whole_number(entry);
        if (!n) {
            throw cad::DrawingError(QStringLiteral("人孔位置列表中的“%1”不是整数").arg(entry));
        }
        manhole_above.insert(*n - 1);
    }

    draw_manhole_mark(ms, -in.HD / 2, 1, in.R_RENKONG, true);
    int rk_bianhao = 2;

    // The spacing chain: a spacing whose text is longer than the spacing on paper is
    // dimensioned together with the equal spacings next to it, as "n×S=<total>", so that
    // every text can stand level with what it measures.
    std::vector<double> spacings;
    for (int n = 1; n < in.NP; ++n)
        spacings.push_back(spacing_of(n, in, manhole_above));
    const std::vector<SpacingRun> runs = spacing_runs(spacings, SCfactor);
    std::size_t run = 0;
    double run_top = -in.HD;
    const double chain_x = R + chain_offset(in, SCfactor);

    double y = -in.HD;
    for (int n = 1; n <= in.NP; ++n) {
        const bool feed = n == in.N_FEED - 1;
        const bool manhole = !feed && manhole_above.count(n) > 0;
        const double S = spacing_of(n, in, manhole_above);
        const bool even = n % 2 == 0;

        if (even)
            ms.block({-R, y, 0}, QStringLiteral("偶数板"), std::trunc(in.D / 10),
                     std::trunc(S / 10), 1.0, 0.0);
        else
            ms.block({R, y, 0}, QStringLiteral("奇数板"), std::trunc(in.D / 10), std::trunc(S / 10),
                     1.0, 0.0);

        const double t = (even && !feed && !manhole) ? 150 : 165;
        ms.mtext({20, y + t, 0}, QString::number(n), kTextHeight, kLayerText);

        if (feed || manhole) {
            draw_manhole_mark(ms, y - S / 2, rk_bianhao, in.R_RENKONG, false);
            ++rk_bianhao;
        }
        if (feed) {
            draw_tube_fl(ms, in.N2_DO, in.N2_Th, in.N2_DN, {R, y - in.HF / 2, 0},
                         QStringLiteral("right"), QStringLiteral("N2"));
            draw_centerline(ms, {R - 150, y - in.HF / 2, 0}, {R + 300, y - in.HF / 2, 0});
        }
        // A run's dimension comes with its last tray, from the run's top down.
        if (n != in.NP && run < runs.size() && runs[run].last + 1 == static_cast<std::size_t>(n)) {
            const double bottom = y - S;
            draw_annotation(ms, {R, run_top, 0}, {R, bottom, 0},
                            {chain_x, (run_top + bottom) / 2, 0});
            const std::size_t count = runs[run].last - runs[run].first + 1;
            if (count > 1)
                ms.entities().back().text =
                    QStringLiteral("%1×%2=<>").arg(count).arg(spacing_text(runs[run].spacing));
            run_top = bottom;
            ++run;
        }
        y = y - S;
    }

    draw_manhole_mark(ms, -H_Cylinder + in.HW / 2, rk_bianhao, in.R_RENKONG, false);
    ++rk_bianhao;
    // The skirt's opening where it keeps clear of the head, N1's outlet, the anchor bolts and
    // the base; a pipe wider than the head leaves it halfway down (the elevation then fails).
    SkirtLayout skirt;
    skirt.opening = {0, -H_Cylinder - in.Ha / 2, 0};
    try {
        skirt = layout_skirt(in, R, H_Cylinder, SCfactor);
    } catch (const cad::DrawingError&) {
    }
    draw_manhole_mark(ms, skirt.opening.y, rk_bianhao, in.R_RENKONG, false, skirt.opening.x,
                      skirt.label);
}

void draw_elevation(cad::Sketch& ms, const ConditionDiagramInput& in, const RunQuantities& q) {
    const double R = q.R;
    const double Hc = q.H_Cylinder;

    draw_head(ms, R, in.h1, Hc);
    draw_skirt(ms, R, Hc, in.Ha);

    const auto nozzle = [&](double d_o, double th, double dn, cad::Point p, const char* dir,
                            const char* tag, bool centre_line) {
        draw_tube_fl(ms, d_o, th, dn, p, QString::fromLatin1(dir), QString::fromLatin1(tag));
        if (centre_line) {
            const bool right = QLatin1String(dir) == QLatin1String("right");
            if (right)
                draw_centerline(ms, {R - 150, p.y, 0}, {R + 300, p.y, 0});
            else
                draw_centerline(ms, {-R + 150, p.y, 0}, {-R - 300, p.y, 0});
        }
    };
    nozzle(in.N3_DO, in.N3_Th, in.N3_DN, {R, -in.HD * kN3Depth, 0}, "right", "N3", true);
    nozzle(in.N5_DO, in.N5_Th, in.N5_DN, {-R, -Hc + in.HW * kN5Height, 0}, "left", "N5", true);
    const double yN4 = in.h1 + head_rise(R, in.N4_DO / 2, QStringLiteral("接管 N4 "));
    nozzle(in.N4_DO, in.N4_Th, in.N4_DN, {0, yN4, 0}, "up", "N4", false);
    nozzle(18, 2, kT1T2Dn, {R, -in.HD * kT2Depth, 0}, "right", "T2", true);
    nozzle(18, 2, kT1T2Dn, {R, -Hc + kT1Height * in.HW, 0}, "right", "T1", true);
    nozzle(34, 4, kL1Dn, {R, -Hc + kL1Height * in.HW, 0}, "right", "L1", true);

    const double drop = layout_skirt(in, R, Hc, q.SCfactor).drop;
    draw_bottom_circ_pipe(in.N1_DO, ms, R, Hc, in.h1, drop);
    const double yN1 = outlet_y(R, Hc, in.h1, in.N1_DO, drop);
    nozzle(in.N1_DO, in.N1_Th, in.N1_DN, {R, yN1, 0}, "right", "N1", true);

    draw_centerline(ms, {0, 1.4 * (in.H1 + 150), 0}, {0, -q.H_TOTAL, 0});

    const double H1 = in.H1;
    const double Ha = in.Ha;
    const double chain_x = R + chain_offset(in, q.SCfactor);
    draw_annotation(ms, {0, H1, 0}, {0, 0, 0}, {chain_x, H1 / 2, 0});
    draw_annotation(ms, {R, 0, 0}, {R, -in.HD, 0}, {chain_x, -0.5 * in.HD, 0});
    draw_annotation(ms, {R, -Hc, 0}, {R, -Hc + in.HW, 0}, {chain_x, -Hc + in.HW / 2, 0});
    draw_annotation(ms, {0, -Hc, 0}, {0, -Hc - H1, 0}, {chain_x, -Hc - H1 / 2, 0});
    draw_annotation(ms, {0, -Hc, 0}, {0, -Hc - Ha, 0}, {chain_x, -Hc - Ha / 2, 0});
    draw_annotation(ms, {-R, -Hc - Ha, 0}, {R, -Hc - Ha, 0}, {0, -Hc - Ha - 200, 0});
    // The overall height: where chain texts stand in lanes on the chain's right, its
    // extension lines start beyond those lanes, so that they cross none of them (the chain's
    // own extension lines lead the eye from the head's top and the skirt's base to there);
    // its text stands on its line below its top extension line.
    const double overall_x = R + overall_height_offset(in, q.SCfactor);
    const int lanes = chain_right_lanes(in, q.SCfactor);
    const double from_x = lanes > 0 ? chain_x + chain_lanes_edge(lanes) * q.SCfactor : 0.0;
    double overall_text_y = H1 / 2;
    if (q.SCfactor > 0) {
        const double half = dimension_text_length(QString::number(q.H_TOTAL, 'f', 0)) / 2;
        overall_text_y = std::min(overall_text_y, H1 - (half + kDimTextGap) * q.SCfactor);
    }
    draw_annotation(ms, {from_x, H1, 0}, {from_x, -Hc - Ha, 0}, {overall_x, overall_text_y, 0});

    draw_anchor_bolt(ms, R, Hc, Ha);

    if (!in.checkBox_IF_noDZ_isChecked)
        draw_david(ms, R, in.david_size);
}

cad::Sketch draw_column(const ConditionDiagramInput& in, const RunQuantities& q) {
    cad::Sketch ms;
    draw_cylinder(ms, q.R, q.H_Cylinder);
    draw_tray_stack(ms, in, q.R, q.H_Cylinder, q.SCfactor);
    draw_elevation(ms, in, q);
    if (q.SCfactor > 0)
        keep_texts_apart(ms, q.SCfactor);
    require_finite(ms);
    return ms;
}

} // namespace condition_diagram
