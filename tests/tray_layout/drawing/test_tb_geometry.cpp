// The tray drawing's geometry without the CAD engine: scale and sheet, the outline with its
// seams, the hole validity test, the fitting counts and the hole rows of the arrangements.
#include "tray_layout/drawing/dimension_text_places.h"
#include "tray_layout/drawing/hole_layout.h"
#include "tray_layout/drawing/tray_outline.h"
#include "tray_layout/drawing/tray_sheet.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace tray_layout;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Exact comparison of doubles (QCOMPARE on doubles is fuzzy).
bool same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}
#define EXACT(a, b)                                                                                \
    QVERIFY2(same((a), (b)),                                                                       \
             qPrintable(QStringLiteral("%1 != %2").arg((a), 0, 'g', 17).arg((b), 0, 'g', 17)))

// A tray whose perforated circle takes every candidate: only the rows' geometry counts.
HoleContext open_tray(int panels = 1) {
    HoleContext ctx;
    ctx.taban_kuaishu = panels;
    ctx.D = 2e6;
    ctx.r_hole = 1;
    ctx.R_small = 1e6;
    ctx.yy = -1e5;
    ctx.jiange = 10;
    return ctx;
}

struct Collected {
    std::vector<cad::Point> centres;
    std::vector<double> diameters;
    HoleSink sink() {
        return [this](const cad::Point& c, double d) {
            centres.push_back(c);
            diameters.push_back(d);
        };
    }
};

// The holes of each row, as (y, x of the first hole, count), in drawing order.
struct Row {
    double y;
    double first_x;
    int count;
};
std::vector<Row> rows_of(const std::vector<cad::Point>& centres) {
    std::vector<Row> out;
    for (const cad::Point& c : centres) {
        if (out.empty() || out.back().y != c.y)
            out.push_back({c.y, c.x, 0});
        ++out.back().count;
    }
    return out;
}

Taban tray_1000() {
    Taban t;
    t.D = 1000;
    t.Wc = 50;
    t.Wd = 150;
    t.Ws1 = 70;
    t.Ws2 = 70;
    t.taban_kuaishu = 3;
    return t;
}

Holes holes_of(const QString& arrangement, double t, double d0, const QString& cat, double tp = 0,
               double hp = 0) {
    Holes h;
    h.arrangement = arrangement;
    for (HoleData* s : {&h.regular_staggered, &h.regular_inline}) {
        s->hole_space = t;
        s->hole_diameter = d0;
        s->hole_cat = cat;
    }
    h.isosceles_staggered.hole_diameter = d0;
    h.isosceles_staggered.row_space = tp;
    h.isosceles_staggered.col_space = hp;
    h.isosceles_staggered.hole_cat = cat;
    return h;
}

} // namespace

class TestTbGeometry : public QObject {
    Q_OBJECT

private slots:
    void scale_choice_data();
    void scale_choice();
    void sheet_table();

    void outline_three_panels();
    void outline_centre_moves_circles_only();
    void seams_data();
    void seams();
    void seam_strip_width_by_radius();
    void outline_refusals_data();
    void outline_refusals();
    void outline_moves_crowded_texts();
    void outline_default_tray_texts();
    void outline_large_tray_texts();
    void outline_half_diameter_weir_texts_data();
    void outline_half_diameter_weir_texts();
    void text_room();

    void validity_data();
    void validity();
    void distance();

    void fit_counts_data();
    void fit_counts();
    void floor_division();
    void fit_refusals();

    void rows_regular_staggered();
    void rows_regular_inline();
    void rows_isosceles();
    void rows_edge_counts_data();
    void rows_edge_counts();
    void rows_four_panels_skip_centre_line();
    void rows_sink_failure_ends_layout();

    void plan_worked_example();
    void plan_centre_pattern_data();
    void plan_centre_pattern();
    void plan_refusals_data();
    void plan_refusals();
};

void TestTbGeometry::outline_moves_crowded_texts() {
    // Wd 20 and Ws 20 with texts 24 high (6 mm at 1:4): two digits need 48 each, and neither
    // span holds its text clear of the extension lines.
    const TrayOutline o = draw_tb_base(1000, 30, 20, {}, 1, 20, 20, 24);
    const auto& s = o.sketch.entities();
    using K = cad::SketchKind;
    // The calming-zone text has no room over its span, nor beside the weir inside the 20 wide
    // downcomer; raised 2.25 text heights above the shared line at -250 and left of the shell
    // its line would cross the downcomer's extension line at -500. It stands on a dimension
    // line of its own as far above the centre line (196), a quarter text height left of the
    // weir at -480, its line drawn on from the weir under it.
    QCOMPARE(s[10].kind, K::DimAligned);
    EXACT(s[10].c.x, -510.0);
    EXACT(s[10].c.y, 196.0);
    QCOMPARE(s[11].kind, K::Line);
    EXACT(s[11].a.x, -480.0);
    EXACT(s[11].b.x, -534.0);
    EXACT(s[11].a.y, 196.0);
    EXACT(s[11].b.y, 196.0);
    // The downcomer text goes beyond the shell on the shared line, a quarter text height left
    // of the extension line at -500 and so more than half a text height left of the
    // calming-zone text's middle: the two read in the order of their spans. Its dimension line
    // is drawn on under it from the extension line.
    QCOMPARE(s[6].kind, K::DimAligned);
    EXACT(s[6].c.x, -530.0);
    EXACT(s[6].c.y, -250.0);
    QCOMPARE(s[7].kind, K::Line);
    EXACT(s[7].a.x, -500.0);
    EXACT(s[7].b.x, -554.0);
    EXACT(s[7].a.y, -250.0);
    EXACT(s[7].b.y, -250.0);
    // The rim text stays 100 below the shell, its dimension line drawn on down to the text.
    QCOMPARE(s[12].kind, K::DimAligned);
    EXACT(s[12].c.x, -50.0);
    EXACT(s[12].c.y, -600.0);
    QCOMPARE(s[13].kind, K::Line);
    EXACT(s[13].a.x, -50.0);
    EXACT(s[13].a.y, -500.0);
    EXACT(s[13].b.y, -624.0);
    // Without a text height every text stays where the layout puts it and nothing is added.
    const TrayOutline centred = draw_tb_base(1000, 30, 20, {}, 1, 20, 20);
    QCOMPARE(centred.sketch.size(), o.sketch.size() - 3);
    EXACT(centred.sketch.entities()[6].c.x, -490.0);
    EXACT(centred.sketch.entities()[9].c.x, -470.0);
    EXACT(centred.sketch.entities()[10].c.y, -600.0);
}

void TestTbGeometry::outline_default_tray_texts() {
    // The tab's default tray on A1 (1:4, texts 24 high): "143" would lie on the shell, which
    // crosses its span at x -433, and has no room between the shell and the weir at -357: it
    // goes outside. "70" fits between the weir and the calming-zone chord.
    const double Wd = 500 - std::sqrt(500.0 * 500 - 350.0 * 350);
    const DimensionTexts t = place_dimension_texts(1000, 60, Wd, {}, 3, 70, 70, 24);
    QVERIFY(t.wd_outside);
    EXACT(t.wd_x, -542.0);
    EXACT(t.wd_line_x0, -500.0);
    EXACT(t.wd_line_x1, -578.0);
    QVERIFY(!t.ws_outside);
    EXACT(t.ws_x, Wd - 500 + 35);
    EXACT(t.ws_y, -250.0);
    EXACT(t.wc_y, -600.0);
    EXACT(t.wc_line_y1, -624.0);
}

void TestTbGeometry::outline_large_tray_texts() {
    // D 4000 with lw/D 0.8 (Wd 800) and Ws 100 on A1 (1:15, texts 90 high): "800" centred at
    // -1600 would lie on the shell (at -1732 on the dimension line); it stands between the
    // shell and the weir at -1200. "100" needs 270 over a span of 100, and the holes lie
    // right of it: it stands a quarter text height left of the weir, on a dimension line of
    // its own 2.25 text heights higher, inside the downcomer, drawn on from the weir. Its
    // middle lies right of the downcomer text's middle, so the two read in order.
    const DimensionTexts t = place_dimension_texts(4000, 60, 800, {}, 5, 100, 100, 90);
    QVERIFY(!t.wd_outside);
    const double inner = -std::sqrt(2000.0 * 2000 - 1000.0 * 1000);
    EXACT(t.wd_x, (inner - 1200) / 2);
    QVERIFY(t.ws_outside);
    EXACT(t.ws_x, -1200 - 22.5 - 135);
    EXACT(t.ws_y, -1000 + 2.25 * 90);
    EXACT(t.ws_line_x0, -1200.0);
    EXACT(t.ws_line_x1, t.ws_x - 135);
    QVERIFY(t.wd_x < t.ws_x - 45);
    // The rim text: 60 needs 180, so it stands lower than 100 below the shell.
    EXACT(t.wc_y, -2000 - 22.5 - 90);
}

void TestTbGeometry::outline_half_diameter_weir_texts_data() {
    QTest::addColumn<double>("D");
    QTest::addColumn<double>("Ws");
    QTest::addColumn<double>("text_height");
    QTest::addColumn<bool>("wd_lowered");
    QTest::addColumn<double>("ws_y");
    // A weir of half the diameter ends at y = -R/2, where the shared dimension line of the
    // downcomer and calming-zone widths runs: that line moves 1.5 text heights above the
    // weir-length dimension's lower extension line. D 2500 on A4 (1:20, texts 40 high):
    // "167" stands beside the shell, right of the weir-length dimension; "70" has no room
    // over its span nor inside the downcomer, and stands above the centre line. D 300 on A1
    // (1:2, texts 12 high): "20" has no room between the shell and the weir-length dimension
    // (33 for a text of 24 and its clearances) and stands on a line of its own 2.25 text
    // heights below that extension line; "50" stays over its span.
    QTest::newRow("D 2500, A4") << 2500.0 << 70.0 << 40.0 << false << 565.0 - 90.0;
    QTest::newRow("D 300, A1") << 300.0 << 50.0 << 12.0 << true << -57.0;
}

void TestTbGeometry::outline_half_diameter_weir_texts() {
    QFETCH(double, D);
    QFETCH(double, Ws);
    QFETCH(double, text_height);
    QFETCH(bool, wd_lowered);
    QFETCH(double, ws_y);
    const double R = D / 2, h = text_height;
    const double Wd = R - std::sqrt(R * R - R / 2 * R / 2);
    const double c = R / 2;
    const DimensionTexts t = place_dimension_texts(D, 50, Wd, {}, 1, Ws, Ws, h);
    const double line_y = -c + 1.5 * h;
    EXACT(t.wd_y, wd_lowered ? -c - 2.25 * h : line_y);
    QCOMPARE(t.ws_y, ws_y);
    // The downcomer text left of the shell's extension line at -R, its line drawn on from
    // there; beside the shell it keeps clear of the weir-length dimension's line at -1.22 R,
    // below that dimension's extension line it keeps right of the diameter's line at -1.5 R.
    QVERIFY(t.wd_outside);
    EXACT(t.wd_line_x0, -R);
    const double room = dim_text_room(Wd, h);
    QCOMPARE(t.wd_x + room / 2, -R - h / 4);
    EXACT(t.wd_line_x1, t.wd_x - room / 2);
    QVERIFY(t.wd_line_x1 > (wd_lowered ? -1.5 * R : -1.22 * R) + 0.625 * h);
    // The calming-zone text right of the downcomer's, over its span or left of the weir.
    QVERIFY(t.ws_x > t.wd_x + h / 2);
    QVERIFY(t.ws_x < Wd - R + Ws);
    QCOMPARE(t.ws_outside, ws_y > 0);
    // Without a text height every text stays where the layout first puts it.
    const TrayOutline plain = draw_tb_base(D, 50, Wd, {}, 1, Ws, Ws);
    EXACT(plain.sketch.entities()[6].c.y, -R / 2);
}

void TestTbGeometry::text_room() {
    QCOMPARE(dim_text_room(142.86, 3), 9.0);
    QCOMPARE(dim_text_room(999.6, 2), 8.0); // shown as 1000
    QCOMPARE(dim_text_room(0.4, 3), 3.0);
}

void TestTbGeometry::scale_choice_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<double>("l_total");
    QTest::addColumn<int>("SCfactor");
    QTest::newRow("A1 D1000") << "A1" << 1250.0 << 4;
    for (int D : {300, 700})
        QTest::addRow("A1 D%d", D) << "A1" << 1.25 * D << 2;
    for (int D : {800, 1500})
        QTest::addRow("A1 D%d", D) << "A1" << 1.25 * D << 4;
    for (int D : {1600, 1900})
        QTest::addRow("A1 D%d", D) << "A1" << 1.25 * D << 5;
    for (int D : {2000, 2300})
        QTest::addRow("A1 D%d", D) << "A1" << 1.25 * D << 6;
    for (int D : {2400, 3100})
        QTest::addRow("A1 D%d", D) << "A1" << 1.25 * D << 8;
    for (int D : {3200, 3900})
        QTest::addRow("A1 D%d", D) << "A1" << 1.25 * D << 10;
    QTest::newRow("A1 D4000") << "A1" << 5000.0 << 15;
    for (int D : {300, 500})
        QTest::addRow("A4 D%d", D) << "A4" << 1.25 * D << 4;
    for (int D : {2700, 4000})
        QTest::addRow("A4 D%d", D) << "A4" << 1.25 * D << 30;
    // 840 / 5 / 280 is exactly 0.6, 84 / 2 / 280 exactly 0.15: both bounds qualify.
    QTest::newRow("ratio 0.6") << "A4" << 840.0 << 5;
    QTest::newRow("ratio 0.15") << "A4" << 84.0 << 2;
    QTest::newRow("too small: fallback") << "A4" << 83.9 << 50;
    QTest::newRow("too large: fallback") << "A4" << 20000.0 << 50;
}

void TestTbGeometry::scale_choice() {
    QFETCH(QString, sheet);
    QFETCH(double, l_total);
    QTEST(tb_choose_scfactor(sheet, l_total), "SCfactor");
}

void TestTbGeometry::sheet_table() {
    QCOMPARE(tb_sheet_length("A1"), 821.0);
    QCOMPARE(tb_sheet_length("A2"), 580.0);
    QCOMPARE(tb_sheet_length("A3"), 410.0);
    QCOMPARE(tb_sheet_length("A4"), 280.0);
    QCOMPARE(tb_choose_text_height("A1"), 6);
    QCOMPARE(tb_choose_text_height("A3"), 3);
    QCOMPARE(tb_choose_text_height("A4"), 2);
    QCOMPARE(tb_frame_block_name("A3"), QStringLiteral("TBC3"));
    QCOMPARE(tb_dim_style_name(4), QStringLiteral("tb1-4"));
    EXACT(tb_frame_insertion_x(4), -25.0);
    for (const char* bad : {"A0", "", "a1", "A5"}) {
        QVERIFY_THROWS_EXCEPTION(cad::DrawingError, tb_choose_scfactor(bad, 1250));
        QVERIFY_THROWS_EXCEPTION(cad::DrawingError, tb_choose_text_height(bad));
    }
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, tb_choose_scfactor("A1", kNaN));
}

void TestTbGeometry::outline_three_panels() {
    const TrayOutline o = draw_tb_base(1000, 50, 150, {}, 3, 70, 70);
    EXACT(o.yy, -352.27829907617075);
    QCOMPARE(o.jiange, 10);
    const double c = 357.0714214271425, h = 352.27829907617075;

    std::vector<cad::SketchKind> kinds;
    for (const cad::SketchEntity& s : o.sketch.entities())
        kinds.push_back(s.kind);
    using K = cad::SketchKind;
    const std::vector<cad::SketchKind> expected{
        K::Circle,     K::Regen, K::Line, K::Line,       K::DimAligned, K::DimAligned,
        K::DimAligned, K::Line,  K::Line, K::DimAligned, K::DimAligned, K::Arc,
        K::Arc,        K::Regen, K::Line, K::Line,       K::Line,       K::Line,
        K::Line,       K::Line,  K::Regen};
    QVERIFY(kinds == expected);

    const auto& s = o.sketch.entities();
    EXACT(s[0].radius, 500.0);
    // Weir chords at +-350, calming-zone chords at +-280.
    EXACT(s[2].a.x, 350.0);
    EXACT(s[2].a.y, -c);
    EXACT(s[2].b.y, c);
    EXACT(s[3].a.x, -350.0);
    EXACT(s[7].a.x, 280.0);
    EXACT(s[7].b.y, h);
    EXACT(s[8].a.x, -280.0);
    EXACT(s[8].a.y, -h);
    // Dimension text positions.
    const double text_x[] = {-610, -750, -425, -315, -50};
    const double text_y[] = {0, 0, -250, -250, -600};
    const int dims[] = {4, 5, 6, 9, 10};
    for (int i = 0; i < 5; ++i) {
        EXACT(s[dims[i]].c.x, text_x[i]);
        EXACT(s[dims[i]].c.y, text_y[i]);
    }
    // The rim dimension from the perforated circle out to the shell.
    EXACT(s[10].a.y, -450.0);
    EXACT(s[10].b.y, -500.0);
    // Arcs of the perforated circle.
    EXACT(s[11].radius, 450.0);
    EXACT(s[11].start_angle, 0.8992181501769813);
    EXACT(s[11].end_angle, 2.2423745034128117);
    EXACT(s[12].start_angle, -2.2423745034128117);
    EXACT(s[12].end_angle, -0.8992181501769813);
    // Seams between the calming-zone chords, then the centre lines on the dash-dot layer.
    const double seams[] = {-176.13914953808538, -186.13914953808538, 176.13914953808538,
                            186.13914953808538};
    for (int i = 0; i < 4; ++i) {
        const cad::SketchEntity& seam = s[static_cast<size_t>(14 + i)];
        EXACT(seam.a.y, seams[i]);
        EXACT(seam.b.y, seams[i]);
        EXACT(seam.a.x, -280.0);
        EXACT(seam.b.x, 280.0);
        QVERIFY(seam.layer.isEmpty());
    }
    EXACT(s[18].a.x, -550.0);
    EXACT(s[18].b.x, 550.0);
    EXACT(s[19].a.y, -550.0);
    QCOMPARE(s[18].layer, kLayerCentre);
    QCOMPARE(s[19].layer, kLayerCentre);
    for (const cad::SketchEntity& st : s) {
        if (st.kind == K::Line && &st != &s[18] && &st != &s[19])
            QVERIFY(st.layer.isEmpty());
    }
}

void TestTbGeometry::outline_centre_moves_circles_only() {
    // The circle and the two arcs are centred on the given centre; every other point stays
    // about the origin.
    const TrayOutline at0 = draw_tb_base(1000, 50, 150, {}, 3, 70, 70);
    const TrayOutline moved = draw_tb_base(1000, 50, 150, {10, -20, 0}, 3, 70, 70);
    QCOMPARE(moved.sketch.entities().size(), at0.sketch.entities().size());
    for (size_t i = 0; i < moved.sketch.entities().size(); ++i) {
        const cad::SketchEntity& a = at0.sketch.entities()[i];
        const cad::SketchEntity& b = moved.sketch.entities()[i];
        const bool round = a.kind == cad::SketchKind::Circle || a.kind == cad::SketchKind::Arc;
        EXACT(b.a.x, a.a.x + (round ? 10 : 0));
        EXACT(b.a.y, a.a.y + (round ? -20 : 0));
        EXACT(b.b.x, a.b.x);
        EXACT(b.c.y, a.c.y);
    }
    EXACT(moved.yy, at0.yy);
}

void TestTbGeometry::seams_data() {
    QTest::addColumn<int>("panels");
    QTest::addColumn<QList<double>>("ys");
    QTest::newRow("one piece") << 1 << QList<double>{};
    QTest::newRow("four") << 4 << QList<double>{-281.8226392609366,
                                                -291.8226392609366,
                                                281.8226392609366,
                                                291.8226392609366,
                                                5,
                                                -5};
    QTest::newRow("five") << 5 << QList<double>{-281.8226392609366, -291.8226392609366,
                                                281.8226392609366,  291.8226392609366,
                                                -140.9113196304683, -150.9113196304683,
                                                140.9113196304683,  150.9113196304683};
}

void TestTbGeometry::seams() {
    QFETCH(int, panels);
    QFETCH(QList<double>, ys);
    const TrayOutline o = draw_tb_base(1000, 50, 150, {}, panels, 70, 70);
    EXACT(o.yy, -352.27829907617075);
    QCOMPARE(o.jiange, 10);
    QList<double> got;
    for (const cad::SketchEntity& s : o.sketch.entities()) {
        if (s.kind == cad::SketchKind::Line && s.a.x == -280 && s.b.x == 280)
            got << s.a.y;
    }
    QCOMPARE(got.size(), ys.size());
    for (int i = 0; i < ys.size(); ++i)
        EXACT(got[i], ys[i]);
}

void TestTbGeometry::seam_strip_width_by_radius() {
    QCOMPARE(seam_strip_width(1500), 10);
    QCOMPARE(seam_strip_width(1500.5), 15);
    QCOMPARE(seam_strip_width(2500), 15);
    QCOMPARE(seam_strip_width(2500.5), 20);
    // The thresholds are radii: a tray of D = 3000 gets 10.
    QCOMPARE(draw_tb_base(3000, 50, 300, {}, 1, 70, 70).jiange, 10);
}

void TestTbGeometry::outline_refusals_data() {
    QTest::addColumn<double>("D");
    QTest::addColumn<double>("Wc");
    QTest::addColumn<double>("Wd");
    QTest::addColumn<double>("Ws");
    QTest::addColumn<int>("panels");
    QTest::newRow("weir beyond the diameter") << 1000.0 << 50.0 << 1100.0 << 70.0 << 1;
    QTest::newRow("negative downcomer") << 1000.0 << 50.0 << -10.0 << 70.0 << 1;
    QTest::newRow("calming chord outside") << 1000.0 << 50.0 << 20.0 << 10.0 << 1;
    QTest::newRow("rim wider than radius") << 1000.0 << 500.0 << 150.0 << 70.0 << 1;
    QTest::newRow("zero diameter") << 0.0 << 0.0 << 0.0 << 0.0 << 1;
    QTest::newRow("NaN diameter") << kNaN << 50.0 << 150.0 << 70.0 << 1;
    QTest::newRow("infinite rim") << 1000.0 << kInf << 150.0 << 70.0 << 1;
    QTest::newRow("NaN calming zone") << 1000.0 << 50.0 << 150.0 << kNaN << 1;
    QTest::newRow("two panels") << 1000.0 << 50.0 << 150.0 << 70.0 << 2;
}

void TestTbGeometry::outline_refusals() {
    QFETCH(double, D);
    QFETCH(double, Wc);
    QFETCH(double, Wd);
    QFETCH(double, Ws);
    QFETCH(int, panels);
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, draw_tb_base(D, Wc, Wd, {}, panels, Ws, Ws));
}

void TestTbGeometry::validity_data() {
    QTest::addColumn<int>("panels");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("invalid");
    // Rs 450, r 2.5, yy -352.27829907617075, j 10.
    QTest::newRow("touches the circle") << 3 << 0.0 << 447.5 << true;
    QTest::newRow("inside") << 3 << 0.0 << 440.0 << false;
    QTest::newRow("on a strip bound") << 3 << 100.0 << 173.63914953808538 << true;
    QTest::newRow("just off the strip") << 3 << 100.0 << 173.6 << false;
    QTest::newRow("in the lower strip") << 3 << 100.0 << -180.0 << true;
    QTest::newRow("upper bound of upper strip") << 3 << 0.0 << 188.63914953808538 << true;
    QTest::newRow("beyond the upper strip") << 3 << 0.0 << 188.64 << false;
    QTest::newRow("one piece: strips do not count") << 1 << 0.0 << 176.0 << false;
    QTest::newRow("one piece: outside") << 1 << 449.0 << 0.0 << true;
    QTest::newRow("three: centre line free") << 3 << 0.0 << 0.0 << false;
    QTest::newRow("four: centre line") << 4 << 0.0 << 0.0 << true;
    QTest::newRow("four: j/2 + r") << 4 << 0.0 << 7.5 << true;
    QTest::newRow("four: past j/2 + r") << 4 << 0.0 << 7.51 << false;
    QTest::newRow("four: outer strip") << 4 << 0.0 << 285.0 << true;
    QTest::newRow("five: inner strip") << 5 << 0.0 << -145.0 << true;
    QTest::newRow("five: centre line free") << 5 << 0.0 << 0.0 << false;
    QTest::newRow("strips have no end in x") << 3 << 440.0 << 180.0 << true;
}

void TestTbGeometry::validity() {
    QFETCH(int, panels);
    QFETCH(double, x);
    QFETCH(double, y);
    QTEST(is_circle_invalid(panels, 1000, 2.5, 450, -352.27829907617075, 10, {x, y, 0}), "invalid");
}

void TestTbGeometry::distance() {
    EXACT(calculate_distance({3, 4, 12}, {0, 0, 0}), 13.0);
    EXACT(calculate_distance({1, 1, 1}, {1, 1, 1}), 0.0);
    // The distance is measured to the target point given.
    QVERIFY(!is_circle_invalid(1, 0, 1, 10, 0, 10, {100, 0, 0}, {100, 0, 0}));
}

void TestTbGeometry::fit_counts_data() {
    QTest::addColumn<bool>("rows");
    QTest::addColumn<double>("L");
    QTest::addColumn<double>("d");
    QTest::addColumn<double>("s");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("leftover");
    QTest::newRow("along 560") << false << 560.0 << 5.0 << 25.980762113533157 << 22
                               << 9.403995615803751;
    QTest::newRow("exactly one") << false << 5.0 << 5.0 << 10.0 << 1 << 0.0;
    QTest::newRow("exactly three") << false << 25.0 << 5.0 << 10.0 << 3 << 0.0;
    QTest::newRow("shorter than a hole") << false << 4.9 << 5.0 << 10.0 << 0 << 4.9;
    QTest::newRow("negative pitch") << false << 660.0 << 4.0 << -10.0 << 0 << 646.0;
    QTest::newRow("rows in 450") << true << 450.0 << 5.0 << 7.5 << 60 << 2.5;
    QTest::newRow("one row exactly") << true << 6.25 << 5.0 << 7.5 << 1 << 1.25;
    QTest::newRow("no row") << true << 6.2 << 5.0 << 7.5 << 0 << 6.2;
    // (L - t/2) - d/2 = 38.97114317029973: the floor of the exact quotient is 2, not 3.
    QTest::newRow("floor of exact quotient")
        << true << 38.97114317029973 + 12.990381056766578 / 2 + 2.5 << 5.0 << 12.990381056766578
        << 3 << 38.97114317029973 + 12.990381056766578 / 2 + 2.5 - 2 * 12.990381056766578 - 5;
}

void TestTbGeometry::fit_counts() {
    QFETCH(bool, rows);
    QFETCH(double, L);
    QFETCH(double, d);
    QFETCH(double, s);
    QFETCH(int, count);
    QFETCH(double, leftover);
    const FitCount f = rows ? max_circle_rows(L, d, s) : max_circle_count(L, d, s);
    QCOMPARE(f.count, count);
    EXACT(f.leftover, leftover);
}

void TestTbGeometry::floor_division() {
    EXACT(floor_divide(38.97114317029973, 12.990381056766578), 2.0);
    QCOMPARE(38.97114317029973 / 12.990381056766578, 3.0);
    EXACT(floor_divide(7.0, 2.0), 3.0);
    EXACT(floor_divide(-7.0, 2.0), -4.0);
    EXACT(floor_divide(7.0, -2.0), -4.0);
    EXACT(floor_divide(0.5, 2.0), 0.0);
}

void TestTbGeometry::fit_refusals() {
    // A zero pitch divides by zero once a hole fits; before that there is nothing to divide.
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, max_circle_count(660, 4, 0));
    QCOMPARE(max_circle_count(3, 4, 0).count, 0);
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, max_circle_rows(450, 4, 0));
    // Counts beyond the layout's bound, or not finite, are refused instead of overflowing.
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, max_circle_count(660, 4, 1e-300));
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, max_circle_rows(450, 4, 1e-300));
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, max_circle_count(kInf, 4, 10));
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, max_circle_count(kNaN, 4, 10));
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, max_circle_rows(kNaN, 4, 10));
}

void TestTbGeometry::rows_regular_staggered() {
    // Mode 1, t = 10: p_x = t * sqrt3, p_y = t / 2. "A" with odd columns: the centre row is
    // full, and the parity alternates across the centre line.
    Collected got;
    const int n =
        draw_holes_regular_triangle(open_tray(), 2, 3, 10, {-100, 0, 0}, "A", 1, got.sink());
    QCOMPARE(n, 10);
    QCOMPARE(static_cast<int>(got.centres.size()), n);
    const double px = 10 * kSqrt3;
    const auto rows = rows_of(got.centres);
    QCOMPARE(static_cast<int>(rows.size()), 4);
    const double ys[] = {0, 5, -5, -10};
    const double xs[] = {-100, -100 + px / 2, -100 + px / 2, -100};
    const int counts[] = {3, 2, 2, 3};
    for (int i = 0; i < 4; ++i) {
        EXACT(rows[i].y, ys[i]);
        EXACT(rows[i].first_x, xs[i]);
        QCOMPARE(rows[i].count, counts[i]);
    }
    // Left to right at the pitch; every hole drawn with the diameter 2 r.
    EXACT(got.centres[1].x, -100 + px);
    EXACT(got.centres[2].x, -100 + 2 * px);
    for (double d : got.diameters)
        EXACT(d, 2.0);
    // Neighbours in adjacent rows lie t apart.
    QVERIFY(qAbs(calculate_distance(got.centres[0], got.centres[3]) - 10) < 1e-12);

    // "B" with odd columns: the centre row is short.
    Collected b;
    QCOMPARE(draw_holes_regular_triangle(open_tray(), 2, 3, 10, {-100, 0, 0}, "B", 1, b.sink()),
             2 + 3 + 3 + 2);
    const auto brows = rows_of(b.centres);
    QCOMPARE(brows[0].count, 2);
    EXACT(brows[0].first_x, -100 + px / 2);
    QCOMPARE(brows[1].count, 3);
}

void TestTbGeometry::rows_regular_inline() {
    // Mode 2, t = 10: p_x = t, p_y = t * sqrt3 / 2; "A" with even columns: short centre row.
    Collected got;
    const int n =
        draw_holes_regular_triangle(open_tray(), 2, 4, 10, {-20, 0, 0}, "A", 2, got.sink());
    QCOMPARE(n, 3 + 4 + 4 + 3);
    const auto rows = rows_of(got.centres);
    QCOMPARE(static_cast<int>(rows.size()), 4);
    const double py = 8.660254037844386;
    EXACT((10 * kSqrt3) / 2, py);
    const double ys[] = {0, py, -py, (0 - py) - (1 * 10 * kSqrt3) / 2};
    const int counts[] = {3, 4, 4, 3};
    const double xs[] = {-15, -20, -20, -15};
    for (int i = 0; i < 4; ++i) {
        EXACT(rows[i].y, ys[i]);
        QCOMPARE(rows[i].count, counts[i]);
        EXACT(rows[i].first_x, xs[i]);
    }
    // Holes two rows apart share their x at 2 p_y = t sqrt3.
    QVERIFY(qAbs((rows[1].y - rows[2].y) - 10 * kSqrt3) < 1e-12);
}

void TestTbGeometry::rows_isosceles() {
    // Base t' = 12, height h' = 8: p_x = 16, p_y = 6, short rows offset by h'.
    Collected got;
    const int n =
        draw_holes_isosceles_triangle(open_tray(), 3, 2, 12, 8, {0, 0, 0}, "B", got.sink());
    // "B" with even columns: a full centre row.
    QCOMPARE(n, 2 + 1 + 2 + 1 + 2 + 1);
    const auto rows = rows_of(got.centres);
    const double ys[] = {0, 6, 12, -6, -12, -18};
    const int counts[] = {2, 1, 2, 1, 2, 1};
    const double xs[] = {0, 8, 0, 8, 0, 8};
    QCOMPARE(static_cast<int>(rows.size()), 6);
    for (int i = 0; i < 6; ++i) {
        EXACT(rows[i].y, ys[i]);
        QCOMPARE(rows[i].count, counts[i]);
        EXACT(rows[i].first_x, xs[i]);
    }
    EXACT(got.centres[1].x, 16.0);
    // The parity seed can be given: 2 makes "B" with even columns start short.
    Collected seeded;
    QCOMPARE(
        draw_holes_isosceles_triangle(open_tray(), 1, 2, 12, 8, {0, 0, 0}, "B", seeded.sink(), 2),
        1 + 2);
    EXACT(seeded.centres[0].x, 8.0);
}

void TestTbGeometry::rows_edge_counts_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("holes");
    QTest::newRow("no row") << 0 << 5 << 0;
    QTest::newRow("no column") << 3 << 0 << 0;
    // One column: full rows hold one hole, short rows none; "A" with 1 column: the centre row
    // is full, so the upper half holds rows k = 0, 2 and the lower half k = -2.
    QTest::newRow("one column") << 3 << 1 << 3;
}

void TestTbGeometry::rows_edge_counts() {
    QFETCH(int, rows);
    QFETCH(int, columns);
    Collected got;
    const int n =
        draw_holes_regular_triangle(open_tray(), rows, columns, 10, {0, 0, 0}, "A", 2, got.sink());
    QTEST(n, "holes");
    QCOMPARE(static_cast<int>(got.centres.size()), n);
    for (const cad::Point& c : got.centres)
        EXACT(c.x, 0.0);
    if (rows == 3 && columns == 1) {
        // The topmost row drawn lies at (rows - 1) p_y, the lowest at -rows p_y.
        const double py = (10 * kSqrt3) / 2;
        EXACT(got.centres.front().y, 0.0);
        QVERIFY(qAbs(got.centres[1].y - 2 * py) < 1e-12);
        QVERIFY(qAbs(got.centres[2].y + 2 * py) < 1e-12);
    }
}

void TestTbGeometry::rows_four_panels_skip_centre_line() {
    // Four panels: every candidate of the centre row lies in the central seam strip.
    HoleContext ctx = open_tray(4);
    ctx.R_small = 450;
    ctx.yy = -352.27829907617075;
    ctx.r_hole = 2;
    for (const char* cat : {"A", "B"}) {
        Collected got;
        const int n = draw_holes_regular_triangle(ctx, 3, 5, 10, {-20, 0, 0}, cat, 2, got.sink());
        QCOMPARE(static_cast<int>(got.centres.size()), n);
        QVERIFY(n > 0);
        for (const cad::Point& c : got.centres) {
            QVERIFY(qAbs(c.y) > 5 + 2);
            QVERIFY(!is_circle_invalid(ctx, c));
        }
    }
}

void TestTbGeometry::rows_sink_failure_ends_layout() {
    int calls = 0;
    const HoleSink failing = [&calls](const cad::Point&, double) {
        if (++calls == 3)
            throw std::runtime_error("refused");
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, draw_holes_regular_triangle(open_tray(), 5, 5, 10,
                                                                             {}, "A", 1, failing));
    QCOMPARE(calls, 3);
}

void TestTbGeometry::plan_worked_example() {
    // D 1000, Wd 100, Ws 70: the perforated length is 660. Pitch 14 with d0 4 fits 47 holes
    // and leaves 660 - 46 * 14 - 4 = 12, so the first hole is at -500 + 100 + 70 + 6 + 2.
    Taban t = tray_1000();
    t.Wd = 100;
    HolePlan p = plan_holes(t, holes_of(kRegularInline, 14, 4, "A"));
    QVERIFY(p.any);
    QCOMPARE(p.columns, 47);
    EXACT(p.remaining_len, 12.0);
    EXACT(p.start_point.x, -322.0);
    EXACT(p.start_point.y, 0.0);
    EXACT(p.r_hole, 2.0);

    // Pitches of the three arrangements; rows fitted in R - Wc = 450 at the row pitch.
    p = plan_holes(t, holes_of(kRegularInline, 10, 4, "A"));
    EXACT(p.pitch_x, 10.0);
    EXACT(p.pitch_y, 8.660254037844386);
    QCOMPARE(p.columns, 66);
    QCOMPARE(p.rows, 52);
    p = plan_holes(t, holes_of(kRegularStaggered, 10, 4, "A"));
    EXACT(p.pitch_x, 17.32050807568877);
    EXACT(p.pitch_y, 5.0);
    p = plan_holes(t, holes_of(kIsoscelesStaggered, 0, 4, "B", 12, 8));
    EXACT(p.pitch_x, 16.0);
    EXACT(p.pitch_y, 6.0);
    QCOMPARE(p.hole_cat, QStringLiteral("B"));

    // An arrangement that is none of the three: no holes, and nothing to refuse.
    p = plan_holes(t, holes_of(QStringLiteral("方形"), 0, 0, "A"));
    QVERIFY(!p.any);
    Collected none;
    QCOMPARE(draw_holes(p, HoleContext{}, none.sink()), 0);
    // A perforated length shorter than d0: no column, no hole.
    Taban narrow = t;
    narrow.Ws1 = narrow.Ws2 = 399;
    p = plan_holes(narrow, holes_of(kRegularInline, 10, 4, "A"));
    QCOMPARE(p.columns, 0);
    Collected got;
    QCOMPARE(draw_holes(p, HoleContext{1, 1000, 2, 450, -10, 10}, got.sink()), 0);
}

void TestTbGeometry::plan_centre_pattern_data() {
    QTest::addColumn<QString>("cat");
    QTest::addColumn<bool>("hole_at_centre");
    QTest::newRow("A") << "A" << true;
    QTest::newRow("B") << "B" << false;
}

void TestTbGeometry::plan_centre_pattern() {
    // t 12, d0 4 across 660: 55 columns (odd), leftover 8, first hole at -324: with equal
    // calming zones "A" puts a hole on (0, 0), "B" the two middle holes at +-6.
    QFETCH(QString, cat);
    QFETCH(bool, hole_at_centre);
    Taban t = tray_1000();
    t.Wd = 100;
    t.taban_kuaishu = 1;
    const HolePlan p = plan_holes(t, holes_of(kRegularInline, 12, 4, cat));
    QCOMPARE(p.columns, 55);
    EXACT(p.start_point.x, -324.0);
    HoleContext ctx;
    ctx.taban_kuaishu = 1;
    ctx.D = 1000;
    ctx.r_hole = 2;
    ctx.R_small = 450;
    ctx.yy = -352.27829907617075;
    ctx.jiange = 10;
    Collected got;
    const int n = draw_holes(p, ctx, got.sink());
    QCOMPARE(static_cast<int>(got.centres.size()), n);
    bool centre = false, at_plus_6 = false;
    for (const cad::Point& c : got.centres) {
        centre = centre || (c.x == 0 && c.y == 0);
        at_plus_6 = at_plus_6 || (c.x == 6 && c.y == 0);
        QVERIFY(!is_circle_invalid(ctx, c));
    }
    QCOMPARE(centre, hole_at_centre);
    QCOMPARE(at_plus_6, !hole_at_centre);
}

void TestTbGeometry::plan_refusals_data() {
    QTest::addColumn<QString>("arrangement");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("d0");
    QTest::addColumn<double>("tp");
    QTest::addColumn<double>("hp");
    QTest::newRow("zero pitch") << kRegularInline << 0.0 << 4.0 << 0.0 << 0.0;
    QTest::newRow("zero isosceles height") << kIsoscelesStaggered << 0.0 << 4.0 << 12.0 << 0.0;
    QTest::newRow("zero isosceles base") << kIsoscelesStaggered << 0.0 << 4.0 << 0.0 << 8.0;
    QTest::newRow("NaN pitch") << kRegularStaggered << kNaN << 4.0 << 0.0 << 0.0;
    QTest::newRow("infinite diameter") << kRegularStaggered << 10.0 << kInf << 0.0 << 0.0;
    QTest::newRow("zero diameter") << kRegularStaggered << 10.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("too many holes") << kRegularInline << 0.2 << 0.1 << 0.0 << 0.0;
}

void TestTbGeometry::plan_refusals() {
    QFETCH(QString, arrangement);
    QFETCH(double, t);
    QFETCH(double, d0);
    QFETCH(double, tp);
    QFETCH(double, hp);
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError,
                             plan_holes(tray_1000(), holes_of(arrangement, t, d0, "A", tp, hp)));
}

QTEST_APPLESS_MAIN(TestTbGeometry)
#include "test_tb_geometry.moc"
