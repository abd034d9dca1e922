/*
 * Computes a tray's plan view from a few widths and collects it as an ordered sketch, without
 * touching the CAD engine. Inputs are checked for finiteness first, then the tray radius R and the
 * perforated radius Rs follow, and each chord's half length comes from Pythagoras. The half length
 * of the calming-zone chord feeds the arcs, the seams and the returned yy, so it must be known
 * before any of them. Impossible geometry throws, so a caller never gets a partial outline.
 */
#include "tray_layout/drawing/tray_outline.h"

#include "tray_layout/drawing/dimension_text_places.h"
#include "tray_layout/drawing/tray_sheet.h"

#include <cmath>

namespace tray_layout {

namespace {

// Needed ahead of the geometry because a NaN makes a test such as under_weir < 0 false and would
// slip past it.
void require_finite(double v, const char* what) {
    if (!std::isfinite(v))
        throw cad::DrawingError(QString::fromUtf8(what) + QStringLiteral("不是有限数"));
}

// The angle of the point seen from the origin, -pi to pi.
double get_angle(double x, double y) {
    // atan2 keeps the quadrant; a plain y / x would fold the left-hand chord ends onto the right.
    return std::atan2(y, x);
}

} // namespace

int seam_strip_width(double R) {
    if (R <= 1500)
        return 10;
    if (R <= 2500)
        return 15;
    return 20;
}

std::vector<double> seam_line_ys(int taban_kuaishu, double yy, int jiange) {
    // As a double, half a strip stays exact: 15 / 2 gives 7.5, not 7.
    const double j = jiange;
    switch (taban_kuaishu) {
    case 1:
        return {};
    case 3:
        // Two lines per seam, the second one strip further from the centre. With yy = -800 and
        // jiange = 10 the lines lie at -400, -410, 400 and 410.
        return {0.5 * yy, 0.5 * yy - j, -0.5 * yy, -0.5 * yy + j};
    case 4:
        return {0.8 * yy, 0.8 * yy - j, -0.8 * yy, -0.8 * yy + j, j / 2, -j / 2};
    case 5:
        return {0.8 * yy, 0.8 * yy - j, -0.8 * yy, -0.8 * yy + j,
                0.4 * yy, 0.4 * yy - j, -0.4 * yy, -0.4 * yy + j};
    default:
        throw cad::DrawingError(QStringLiteral("塔板分块数无效: %1").arg(taban_kuaishu));
    }
}

TrayOutline draw_tb_base(double D, double Wc, double Wd, const Center& center, int taban_kuaishu,
                         double Ws1, double Ws2, double text_height) {
    require_finite(D, "塔径D");
    require_finite(Wc, "无效区宽度Wc");
    require_finite(Wd, "降液管宽度Wd");
    require_finite(Ws1, "安定区宽度Ws");
    require_finite(Ws2, "安定区宽度Ws'");
    require_finite(center.x, "塔板中心");
    require_finite(center.y, "塔板中心");
    require_finite(center.z, "塔板中心");

    const double R = D / 2;
    const double Rs = R - Wc;
    if (!(R > 0))
        throw cad::DrawingError(QStringLiteral("塔径必须为正数"));
    if (!(Rs > 0))
        throw cad::DrawingError(QStringLiteral("无效区宽度Wc不小于塔半径，开孔区半径不为正"));
    const cad::Point c0{center.x, center.y, center.z};
    cad::Sketch st;

    // Tray circle.
    st.circle(c0, R);
    st.regen(false);

    // Weir chords, right then left, and their dimensions.
    const double under_weir = R * R - (R - Wd) * (R - Wd);
    if (under_weir < 0)
        throw cad::DrawingError(QStringLiteral("降液管宽度Wd超出塔板，堰弦无解"));
    const double c = std::sqrt(under_weir);
    for (double x : {R - Wd, Wd - R})
        st.line({x, -c, 0}, {x, c, 0});
    st.dim_aligned({Wd - R, c, 0}, {Wd - R, -c, 0}, {-1.22 * R, 0, 0});
    st.dim_aligned({0, R, 0}, {0, -R, 0}, {-1.5 * R, 0, 0});
    // The downcomer and calming-zone widths share one dimension line; a text moved past its
    // extension lines has the dimension line drawn on under it.
    const double line_y = -0.5 * R;
    const bool placed = text_height > 0;
    DimensionTexts texts;
    if (placed) {
        // The same test as for under_zone below, made early so that no texts are placed for a
        // chord that does not exist.
        if (Rs * Rs - (R - Wd - Ws2) * (R - Wd - Ws2) < 0)
            throw cad::DrawingError(QStringLiteral("安定区弦在开孔区之外，安定区弦无解"));
        texts = place_dimension_texts(D, Wc, Wd, center, taban_kuaishu, Ws1, Ws2, text_height);
    } else {
        // Each text sits midway between its extension lines: R = 1000, Wd = 200 and Ws1 = 70 give
        // wd_x = -900 and ws_x = -765.
        texts.wd_x = ((Wd - R) - R) / 2;
        texts.wd_y = line_y;
        texts.ws_x = ((Wd - R) + (Wd - R + Ws1)) / 2;
        texts.ws_y = line_y;
        texts.wc_y = -(R + 100);
    }
    st.dim_aligned({-R, 0, 0}, {Wd - R, 0, 0}, {texts.wd_x, texts.wd_y, 0});
    if (texts.wd_outside)
        st.line({texts.wd_line_x0, texts.wd_y, 0}, {texts.wd_line_x1, texts.wd_y, 0});

    // Calming-zone chords; both take the half length of the right-hand one.
    const double xr = R - Wd - Ws2;
    const double xl = Wd - R + Ws1;
    const double under_zone = Rs * Rs - xr * xr;
    if (under_zone < 0)
        throw cad::DrawingError(QStringLiteral("安定区弦在开孔区之外，安定区弦无解"));
    const double h = std::sqrt(under_zone);
    for (double x : {xr, xl})
        st.line({x, -h, 0}, {x, h, 0});
    st.dim_aligned({Wd - R, 0, 0}, {Wd - R + Ws1, 0, 0}, {texts.ws_x, texts.ws_y, 0});
    if (texts.ws_outside)
        st.line({texts.ws_line_x0, texts.ws_y, 0}, {texts.ws_line_x1, texts.ws_y, 0});
    st.dim_aligned({0, -Rs, 0}, {0, -R, 0}, {-50, texts.wc_y, 0});
    if (placed)
        st.line({-50, texts.wc_line_y0, 0}, {-50, texts.wc_line_y1, 0});

    // The arcs that close the perforated area at the top and at the bottom.
    const double a1 = get_angle(xr, h);
    const double a2 = get_angle(xl, h);
    const double a3 = get_angle(xr, -h);
    const double a4 = get_angle(xl, -h);
    // Arcs run counterclockwise from the first angle to the second. The top one goes from right to
    // left, for example 40 to 140 degrees, the bottom one from left to right, -140 to -40.
    // Swapping a pair would draw the long way round.
    st.arc(c0, Rs, a1, a2);
    st.arc(c0, Rs, a4, a3);
    st.regen(false);

    // Panel seams between the calming-zone chords.
    const int jiange = seam_strip_width(R);
    const double yy = -h;
    for (double y : seam_line_ys(taban_kuaishu, yy, jiange))
        st.line({-(R - Wd - Ws2), y, 0}, {R - Wd - Ws2, y, 0});

    // Centre lines.
    st.line({-1.1 * R, 0, 0}, {1.1 * R, 0, 0}, kLayerCentre);
    st.line({0, -1.1 * R, 0}, {0, 1.1 * R, 0}, kLayerCentre);
    st.regen(false);

    TrayOutline out;
    out.yy = yy;
    out.jiange = jiange;
    for (const cad::SketchEntity& s : st.entities()) {
        // Finite inputs can still overflow when squared: infinity minus infinity is NaN, which
        // passes the chord tests, so the finished coordinates are checked again.
        for (double v :
             {s.a.x, s.a.y, s.b.x, s.b.y, s.c.x, s.c.y, s.radius, s.start_angle, s.end_angle}) {
            if (!std::isfinite(v))
                throw cad::DrawingError(QStringLiteral("塔板轮廓的坐标不是有限数"));
        }
    }
    out.sketch = std::move(st);
    return out;
}

} // namespace tray_layout
