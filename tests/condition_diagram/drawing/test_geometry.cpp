// The drawing's geometry, computed without a CAD engine: quantities and scale, the drawing
// primitives, the tray stack, the elevation, the title-block texts and the davit.
#include "fixtures.h"

#include "condition_diagram/drawing/davit.h"
#include "condition_diagram/drawing/dimension_text_places.h"
#include "condition_diagram/drawing/layout.h"
#include "condition_diagram/drawing/primitives.h"
#include "condition_diagram/drawing/sheet_fit.h"
#include "condition_diagram/drawing/text_boxes.h"
#include "condition_diagram/drawing/title_block.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace condition_diagram;

Q_DECLARE_METATYPE(condition_diagram::DavidSize)

namespace {

bool near(double a, double b, double tol = 1e-9) {
    return std::fabs(a - b) <= tol;
}
bool near(const cad::Point& p, double x, double y, double tol = 1e-9) {
    return near(p.x, x, tol) && near(p.y, y, tol) && p.z == 0;
}

QString describe(const cad::SketchEntity& e) {
    return QStringLiteral("kind %1 a(%2,%3) b(%4,%5) c(%6,%7) r %8 text %9 layer %10")
        .arg(int(e.kind))
        .arg(e.a.x)
        .arg(e.a.y)
        .arg(e.b.x)
        .arg(e.b.y)
        .arg(e.c.x)
        .arg(e.c.y)
        .arg(e.radius)
        .arg(e.text, e.layer);
}

// Checks that entity i is the line a → b on the layer.
void expect_line(const cad::Sketch& s, std::size_t i, double x1, double y1, double x2, double y2,
                 const QString& layer = kLayerOutline) {
    QVERIFY2(i < s.size(), qPrintable(QString::number(i)));
    const cad::SketchEntity& e = s.entities()[i];
    QVERIFY2(e.kind == cad::SketchKind::Line && near(e.a, x1, y1) && near(e.b, x2, y2) &&
                 e.layer == layer,
             qPrintable(QStringLiteral("#%1: ").arg(i) + describe(e)));
}

void expect_arc(const cad::Sketch& s, std::size_t i, double cx, double cy, double r, double a0,
                double a1, const QString& layer = kLayerOutline) {
    QVERIFY2(i < s.size(), qPrintable(QString::number(i)));
    const cad::SketchEntity& e = s.entities()[i];
    QVERIFY2(e.kind == cad::SketchKind::Arc && near(e.a, cx, cy) && near(e.radius, r) &&
                 near(e.start_angle, a0) && near(e.end_angle, a1) && e.layer == layer,
             qPrintable(QStringLiteral("#%1: ").arg(i) + describe(e)));
}

std::vector<cad::SketchEntity> of_kind(const cad::Sketch& s, cad::SketchKind k) {
    std::vector<cad::SketchEntity> out;
    for (const cad::SketchEntity& e : s.entities()) {
        if (e.kind == k)
            out.push_back(e);
    }
    return out;
}

QStringList texts(const cad::Sketch& s) {
    QStringList out;
    for (const cad::SketchEntity& e : of_kind(s, cad::SketchKind::MText))
        out << e.text;
    return out;
}

const cad::SketchEntity* find_text(const cad::Sketch& s, const QString& text) {
    for (const cad::SketchEntity& e : s.entities()) {
        if (e.kind == cad::SketchKind::MText && e.text == text)
            return &e;
    }
    return nullptr;
}

} // namespace

class TestGeometry : public QObject {
    Q_OBJECT

private slots:
    void quantities_data();
    void quantities();
    void scale_choice_data();
    void scale_choice();
    void scale_search_data();
    void scale_search();
    void scale_choice_refuses_unknown_sheet();
    void refuses_values_that_are_not_finite();

    void nozzle_with_flange_data();
    void nozzle_with_flange();
    void nozzle_flange_rows();
    void nozzle_without_flange_row_fails_before_drawing();
    void shell_heads_skirt();
    void bottom_pipe();
    void anchor_bolts();

    void whole_number_entries_data();
    void whole_number_entries();
    void tray_stack_default_column();
    void tray_stack_edges();
    void tray_stack_bad_entry_fails_before_drawing();
    void elevation();

    void spacing_chain_groups_data();
    void spacing_chain_groups();
    void tray_stack_grouped_chain();
    void crowded_dimension_texts_move_out_data();
    void crowded_dimension_texts_move_out();
    void labels_move_aside();

    void title_block_texts_data();
    void title_block_texts();
    void frame_points();
    void frame_moves_least_data();
    void frame_moves_least();

    void davit_kinds_and_layers();
    void davit_points_data();
    void davit_points();
    void davit_dimensions();
    void davit_height_line_data();
    void davit_height_line();
};

void TestGeometry::quantities_data() {
    QTest::addColumn<int>("NP");
    QTest::addColumn<int>("SR");
    QTest::addColumn<double>("H_Cylinder");
    QTest::addColumn<double>("H_TOTAL");
    QTest::addColumn<int>("SCfactor");
    QTest::newRow("20 trays, 3 manholes") << 20 << 3 << 11800.0 << 15075.0 << 30;
    // Only the feed tray has a manhole: the HR term vanishes.
    QTest::newRow("SR 1") << 20 << 1 << 11400.0 << 14675.0 << 30;
    QTest::newRow("one tray: a negative plain term") << 1 << 1 << 2850.0 << 6125.0 << 50;
}

void TestGeometry::quantities() {
    QFETCH(int, NP);
    QFETCH(int, SR);
    auto in = fixtures::default_input();
    in.NP = NP;
    in.SR = SR;
    in.N_FEED = 1;
    const RunQuantities q = run_quantities(in);
    QCOMPARE(q.R, 500.0);
    QTEST(q.H_Cylinder, "H_Cylinder");
    QTEST(q.H_TOTAL, "H_TOTAL");
    QTEST(q.SCfactor, "SCfactor");
}

void TestGeometry::scale_choice_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<double>("H_TOTAL");
    QTest::addColumn<int>("SCfactor");
    QTest::newRow("A1 20000: 1:30 overfills") << "A1" << 20000.0 << 40;
    QTest::newRow("A1 5000: too low, fallback") << "A1" << 5000.0 << 50;
    QTest::newRow("A3 5000") << "A3" << 5000.0 << 20;
    QTest::newRow("A1 12500: 20 tried first") << "A1" << 12500.0 << 20;
    QTest::newRow("A1 8210: lower bound included") << "A1" << 8210.0 << 20;
    QTest::newRow("A1 8209: below every band") << "A1" << 8209.0 << 50;
    QTest::newRow("A2 5800: lower bound included") << "A2" << 5800.0 << 20;
    QTest::newRow("A2 9280: 1:20 at 0.8") << "A2" << 9280.0 << 20;
    QTest::newRow("A2 9300: next scale") << "A2" << 9300.0 << 30;
    QTest::newRow("A3 22950: the largest scale") << "A3" << 22950.0 << 70;
    // Too tall for 1:70: the fallback; the drawing run settles the scale it is drawn at.
    QTest::newRow("A3 23000: above every band") << "A3" << 23000.0 << 50;
    QTest::newRow("A1 60000: above every band") << "A1" << 60000.0 << 50;
    QTest::newRow("A3 65700") << "A3" << 65700.0 << 50;
}

void TestGeometry::scale_choice() {
    QFETCH(QString, sheet);
    QFETCH(double, H_TOTAL);
    QTEST(choose_scfactor(sheet, H_TOTAL), "SCfactor");
}

// The search beyond the scale chosen by height, over which scales fit: the chosen one kept
// where it fits (even where a larger one would fit too), else the smaller scales nearest
// first, so the largest smaller one that fits, else the larger ones nearest first.
void TestGeometry::scale_search_data() {
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QList<int>>("fitting");
    QTest::addColumn<int>("SCfactor"); // 0: none fits
    QTest::addColumn<QList<int>>("asked");
    using L = QList<int>;
    QTest::newRow("the band's scale kept, a larger one fits too")
        << 30 << L{20, 30, 40} << 30 << L{30};
    QTest::newRow("1:50 kept, larger ones fit too") << 50 << L{20, 30, 40, 50, 60} << 50 << L{50};
    QTest::newRow("beyond 1:50: the largest that fits")
        << 50 << L{100, 150, 200} << 100 << L{50, 20, 30, 40, 60, 70, 80, 100};
    QTest::newRow("beyond a band scale: the largest that fits")
        << 30 << L{60, 70} << 60 << L{30, 20, 40, 50, 60};
    QTest::newRow("a larger scale than the chosen one fits")
        << 50 << L{40, 200} << 40 << L{50, 20, 30, 40};
    QTest::newRow("none fits") << 40 << L{} << 0 << L{40, 20, 30, 50, 60, 70, 80, 100, 150, 200};
    QTest::newRow("from 1:200") << 200 << L{150} << 150
                                << L{200, 20, 30, 40, 50, 60, 70, 80, 100, 150};
}

void TestGeometry::scale_search() {
    QFETCH(int, chosen);
    QFETCH(QList<int>, fitting);
    QList<int> asked;
    const std::optional<int> sc = search_scale(chosen, [&](int n) {
        asked << n;
        return fitting.contains(n);
    });
    QTEST(sc.value_or(0), "SCfactor");
    QTEST(asked, "asked");
}

void TestGeometry::scale_choice_refuses_unknown_sheet() {
    for (const QString sheet : {"A4", "", "a1"})
        QVERIFY_THROWS_EXCEPTION(cad::DrawingError, choose_scfactor(sheet, 15000));
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, frame_insertion_point("A4", 30, 1, 1, 1, 3));
}

void TestGeometry::refuses_values_that_are_not_finite() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto in = fixtures::default_input();
    in.HT = nan;
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, run_quantities(in));
    in = fixtures::default_input();
    in.N3_Th = -inf;
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, run_quantities(in));
    in = fixtures::default_input();
    in.HT = 1e308; // finite, but the shell height overflows
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, run_quantities(in));
    // Finite quantities, but the column axis starts 1.4 · (H1 + 150) above the origin.
    in = fixtures::default_input();
    in.H1 = 1.5e308;
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, draw_column(in, run_quantities(in)));
    // The davit row counts only when a davit is drawn.
    in = fixtures::default_input();
    in.david_size.A[33] = inf;
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, run_quantities(in));
    in.checkBox_IF_noDZ_isChecked = true;
    QCOMPARE(run_quantities(in).SCfactor, 30);
}

void TestGeometry::nozzle_with_flange_data() {
    QTest::addColumn<QString>("direction");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("do_t");
    QTest::addColumn<double>("th");
    QTest::addColumn<double>("dn");
    QTest::addColumn<QList<double>>("lines"); // 8 × (x1, y1, x2, y2)
    QTest::addColumn<QList<double>>("tag");
    QTest::newRow("right") << "right" << 1000.0 << -500.0 << 57.0 << 3.5 << 50.0
                           << QList<double>{1000, -471.5, 1134, -471.5, 1000, -528.5, 1134, -528.5,
                                            1000, -475,   1134, -475,   1000, -525,   1134, -525,
                                            1134, -430,   1134, -570,   1150, -430,   1150, -570,
                                            1134, -430,   1150, -430,   1134, -570,   1150, -570}
                           << QList<double>{1300, -500};
    QTest::newRow("left") << "left" << 1000.0 << -500.0 << 57.0 << 3.5 << 50.0
                          << QList<double>{1000, -471.5, 866, -471.5, 1000, -528.5, 866, -528.5,
                                           1000, -475,   866, -475,   1000, -525,   866, -525,
                                           866,  -430,   866, -570,   850,  -430,   850, -570,
                                           866,  -430,   850, -430,   866,  -570,   850, -570}
                          << QList<double>{700, -500};
    QTest::newRow("up") << "up" << 0.0 << 600.0 << 89.0 << 6.0 << 80.0
                        << QList<double>{-44.5, 600, -44.5, 732, 44.5, 600, 44.5, 732,
                                         -38.5, 600, -38.5, 732, 38.5, 600, 38.5, 732,
                                         95,    732, -95,   732, 95,   750, -95,  750,
                                         95,    732, 95,    750, -95,  732, -95,  750}
                        << QList<double>{50, 900};
    for (const char* other : {"down", "Right", ""})
        QTest::newRow(other) << other << 0.0 << 0.0 << 57.0 << 3.5 << 50.0 << QList<double>{}
                             << QList<double>{};
}

void TestGeometry::nozzle_with_flange() {
    QFETCH(QString, direction);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, do_t);
    QFETCH(double, th);
    QFETCH(double, dn);
    QFETCH(QList<double>, lines);
    QFETCH(QList<double>, tag);
    cad::Sketch s;
    draw_tube_fl(s, do_t, th, dn, {x, y, 0}, direction, "N3");
    if (lines.isEmpty()) {
        QCOMPARE(s.size(), std::size_t(0));
        return;
    }
    QCOMPARE(s.size(), std::size_t(9));
    for (int i = 0; i < 8; ++i)
        expect_line(s, i, lines[4 * i], lines[4 * i + 1], lines[4 * i + 2], lines[4 * i + 3]);
    const cad::SketchEntity& t = s.entities()[8];
    QCOMPARE(int(t.kind), int(cad::SketchKind::MText));
    QVERIFY(near(t.a, tag[0], tag[1]));
    QCOMPARE(t.text, QString("N3"));
    QCOMPARE(t.height, 130.0);
    QCOMPARE(t.layer, kLayerText);
}

void TestGeometry::nozzle_flange_rows() {
    QCOMPARE(falan_sheet(10), std::make_optional(std::make_pair(75.0, 12.0)));
    QCOMPARE(falan_sheet(1000), std::make_optional(std::make_pair(1175.0, 42.0)));
    QCOMPARE(falan_sheet(65), std::make_optional(std::make_pair(160.0, 16.0)));
    // DN 10: the stub is 150 − 12 long.
    cad::Sketch s;
    draw_tube_fl(s, 17, 2.5, 10, {0, 0, 0}, "right", "T2");
    expect_line(s, 0, 0, 8.5, 138, 8.5);
}

void TestGeometry::nozzle_without_flange_row_fails_before_drawing() {
    for (double dn : {1200.0, 2000.0, 12.5, 0.0}) {
        cad::Sketch s;
        QVERIFY_THROWS_EXCEPTION(cad::DrawingError,
                                 draw_tube_fl(s, 57, 3.5, dn, {0, 0, 0}, "right", "N1"));
        QVERIFY_THROWS_EXCEPTION(cad::DrawingError,
                                 draw_tube_fl(s, 57, 3.5, dn, {0, 0, 0}, "down", "N1"));
        QCOMPARE(s.size(), std::size_t(0));
    }
}

void TestGeometry::shell_heads_skirt() {
    cad::Sketch s;
    draw_cylinder(s, 500, 10000);
    draw_head(s, 500, 25, 10000);
    draw_skirt(s, 500, 10000, 3000);
    QCOMPARE(s.size(), std::size_t(13));
    expect_line(s, 0, -500, 0, 500, 0);
    expect_line(s, 1, -500, 0, -500, -10000);
    expect_line(s, 2, 500, 0, 500, -10000);
    expect_line(s, 3, -500, -10000, 500, -10000);
    expect_line(s, 4, -500, 0, -500, 25);
    expect_line(s, 5, 500, 0, 500, 25);
    const cad::SketchEntity& top = s.entities()[6];
    QVERIFY(top.kind == cad::SketchKind::Ellipse && near(top.a, 0, 25) && near(top.b, 500, 0) &&
            top.ratio == 0.5 && top.start_angle == 0 && near(top.end_angle, M_PI) &&
            top.layer == kLayerOutline);
    expect_line(s, 7, -500, -10000, -500, -10025);
    expect_line(s, 8, 500, -10000, 500, -10025);
    const cad::SketchEntity& bottom = s.entities()[9];
    QVERIFY(bottom.kind == cad::SketchKind::Ellipse && near(bottom.a, 0, -10025) &&
            near(bottom.start_angle, M_PI) && near(bottom.end_angle, 2 * M_PI));
    expect_line(s, 10, -500, -10000, -500, -13000);
    expect_line(s, 11, 500, -10000, 500, -13000);
    expect_line(s, 12, 500, -13000, -500, -13000);
}

void TestGeometry::bottom_pipe() {
    cad::Sketch s;
    draw_bottom_circ_pipe(280, s, 500, 10000, 25);
    QCOMPARE(s.size(), std::size_t(6));
    expect_line(s, 0, -140, -10265, -140, -10515);
    expect_line(s, 1, 140, -10265, 140, -10515);
    expect_arc(s, 2, 250, -10515, 110, M_PI, 1.5 * M_PI);
    expect_arc(s, 3, 250, -10515, 390, M_PI, 1.5 * M_PI);
    expect_line(s, 4, 250, -10625, 500, -10625);
    expect_line(s, 5, 250, -10905, 500, -10905);
    // As wide as the head: the pipe starts on the ellipse's centre line.
    cad::Sketch full;
    draw_bottom_circ_pipe(1000, full, 500, 10000, 25);
    expect_line(full, 0, -500, -10025, -500, -10275);
    // Wider than the head: no point on it, nothing drawn.
    cad::Sketch wide;
    QVERIFY_THROWS_EXCEPTION(cad::DrawingError, draw_bottom_circ_pipe(1001, wide, 500, 10000, 25));
    QCOMPARE(wide.size(), std::size_t(0));
}

void TestGeometry::anchor_bolts() {
    cad::Sketch s;
    draw_anchor_bolt(s, 300, 10000, 200); // a skirt lower than the figure: nothing clipped
    QCOMPARE(s.size(), std::size_t(6));
    expect_line(s, 0, 300, -9900, 380, -9900);
    expect_line(s, 1, 300, -10200, 350, -10200);
    expect_line(s, 2, 380, -9900, 350, -10200);
    expect_line(s, 3, -300, -9900, -380, -9900);
    expect_line(s, 4, -300, -10200, -350, -10200);
    expect_line(s, 5, -380, -9900, -350, -10200);
}

void TestGeometry::whole_number_entries_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qlonglong>("value");
    QTest::newRow("plain") << "10" << true << 10LL;
    QTest::newRow("blanks") << " 7 " << true << 7LL;
    QTest::newRow("signs") << "+3" << true << 3LL;
    QTest::newRow("negative") << "-2" << true << -2LL;
    QTest::newRow("leading zero") << "007" << true << 7LL;
    QTest::newRow("full-width digits") << QStringLiteral("１２") << true << 12LL;
    QTest::newRow("underscore") << "1_0" << true << 10LL;
    QTest::newRow("two underscores") << "1__0" << false << 0LL;
    QTest::newRow("leading underscore") << "_1" << false << 0LL;
    QTest::newRow("trailing underscore") << "1_" << false << 0LL;
    QTest::newRow("decimal point") << "2.0" << false << 0LL;
    QTest::newRow("exponent") << "1e1" << false << 0LL;
    QTest::newRow("empty") << "" << false << 0LL;
    QTest::newRow("blank") << " " << false << 0LL;
    QTest::newRow("sign only") << "-" << false << 0LL;
    QTest::newRow("inner blank") << "1 0" << false << 0LL;
    QTest::newRow("huge") << "123456789012345678901234567890" << true
                          << qlonglong(std::numeric_limits<long long>::max());
}

void TestGeometry::whole_number_entries() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    const auto v = parse_whole_number(text);
    QCOMPARE(v.has_value(), ok);
    if (ok)
        QTEST(qlonglong(*v), "value");
}

void TestGeometry::tray_stack_default_column() {
    const auto in = fixtures::default_input();
    cad::Sketch s;
    draw_tray_stack(s, in, 500, 11800);

    const auto blocks = of_kind(s, cad::SketchKind::BlockRef);
    QCOMPARE(blocks.size(), std::size_t(20));
    // Tray 1 (odd, plain spacing): right wall, scaled by D and HT.
    QCOMPARE(blocks[0].text, QStringLiteral("奇数板"));
    QVERIFY(near(blocks[0].a, 500, -1000));
    QCOMPARE(blocks[0].sx, 100.0);
    QCOMPARE(blocks[0].sy, 45.0);
    QVERIFY(blocks[0].layer.isEmpty());
    // Tray 2 carries the manhole of entry 3: spacing HR.
    QCOMPARE(blocks[1].text, QStringLiteral("偶数板"));
    QVERIFY(near(blocks[1].a, -500, -1450));
    QCOMPARE(blocks[1].sy, 65.0);
    // Tray 9 sits above the feed tray: spacing HF.
    QVERIFY(near(blocks[8].a, 500, -1000 - 450 - 650 - 5 * 450 - 450));
    QCOMPARE(blocks[8].sy, 80.0);
    // The last tray lies HW above the lower tangent line.
    QVERIFY(near(blocks[19].a, -500, -11800 + 1500));

    // Tray numbers 150 above an even plain tray, 165 above every other.
    const cad::SketchEntity* t2 = find_text(s, "2");
    const cad::SketchEntity* t3 = find_text(s, "3");
    const cad::SketchEntity* t4 = find_text(s, "4");
    QVERIFY(t2 && t3 && t4);
    QVERIFY(near(t2->a, 20, -1450 + 165));
    QVERIFY(near(t3->a, 20, -2100 + 165));
    QVERIFY(near(t4->a, 20, -2550 + 150));
    QCOMPARE(t4->height, 130.0);
    QCOMPARE(t4->layer, kLayerText);

    // Marks M1 (top), three in the tray zone, the bottom manhole and the skirt opening.
    QStringList marks;
    for (const QString& t : texts(s)) {
        if (t.startsWith('M'))
            marks << t;
    }
    QCOMPARE(marks, QStringList({"M1", "M2", "M3", "M4", "M5", "M6"}));
    QVERIFY(near(find_text(s, "M1")->a, 50, -500));
    QVERIFY(near(find_text(s, "M2")->a, 50, -1450 - 325));
    QVERIFY(near(find_text(s, "M5")->a, 50, -11800 + 750));
    QVERIFY(near(find_text(s, "M6")->a, 50, -11800 - 1500));
    QCOMPARE(of_kind(s, cad::SketchKind::Circle).size(), std::size_t(6));
    // 19 spacing dimensions and one diameter dimension per mark.
    QCOMPARE(of_kind(s, cad::SketchKind::DimAligned).size(), std::size_t(19 + 6));
    // The top manhole's centre line alone runs right to left.
    expect_line(s, 1, 300, -500, -300, -500, kLayerCentre);

    // The feed nozzle N2 halfway down the feed spacing, with its centre line.
    const double y9 = blocks[8].a.y;
    const cad::SketchEntity* n2 = find_text(s, "N2");
    QVERIFY(n2);
    QVERIFY(near(n2->a, 800, y9 - 400));
    bool centre_line = false;
    for (const cad::SketchEntity& e : of_kind(s, cad::SketchKind::Line)) {
        centre_line = centre_line || (near(e.a, 350, y9 - 400) && near(e.b, 800, y9 - 400) &&
                                      e.layer == kLayerCentre);
    }
    QVERIFY(centre_line);
}

void TestGeometry::tray_stack_edges() {
    {
        // No tray: only the top, bottom and skirt marks.
        auto in = fixtures::default_input();
        in.NP = 0;
        cad::Sketch s;
        draw_tray_stack(s, in, 500, 11800);
        QCOMPARE(of_kind(s, cad::SketchKind::BlockRef).size(), std::size_t(0));
        QCOMPARE(texts(s), QStringList({"M1", "M2", "M3"}));
    }
    {
        // Feed below the last tray, an entry twice, entries out of range, "1": the feed
        // manhole and N2 lie HF/2 below the last tray; no dimension below it.
        auto in = fixtures::default_input();
        in.NP = 3;
        in.N_FEED = 4;
        in.N_RENKONG = {"3", "3", "1", "0", "9", "-4"};
        cad::Sketch s;
        draw_tray_stack(s, in, 500, 5000);
        const auto blocks = of_kind(s, cad::SketchKind::BlockRef);
        QCOMPARE(blocks.size(), std::size_t(3));
        QCOMPARE(blocks[1].sy, 65.0);
        QCOMPARE(blocks[2].sy, 80.0);
        QCOMPARE(texts(s), QStringList({"M1", "1", "2", "M2", "3", "M3", "N2", "M4", "M5"}));
        QVERIFY(near(find_text(s, "M3")->a, 50, -1000 - 450 - 650 - 400));
        QCOMPARE(of_kind(s, cad::SketchKind::DimAligned).size(), std::size_t(2 + 5));
    }
    {
        // Feed on tray 1: no feed spacing, no N2.
        auto in = fixtures::default_input();
        in.N_FEED = 1;
        in.N_RENKONG = {};
        cad::Sketch s;
        draw_tray_stack(s, in, 500, 11800);
        QVERIFY(!find_text(s, "N2"));
        QCOMPARE(texts(s).filter(QRegularExpression("^M")).size(), 3);
    }
    {
        // Scales are truncated.
        auto in = fixtures::default_input();
        in.D = 1234;
        in.HT = 455;
        cad::Sketch s;
        draw_tray_stack(s, in, 617, 11800);
        const auto blocks = of_kind(s, cad::SketchKind::BlockRef);
        QCOMPARE(blocks[0].sx, 123.0);
        QCOMPARE(blocks[0].sy, 45.0);
    }
}

void TestGeometry::tray_stack_bad_entry_fails_before_drawing() {
    for (const QStringList& list :
         {QStringList{"3", "10.0"}, QStringList{"3", ""}, QStringList{"1e1"}}) {
        auto in = fixtures::default_input();
        in.N_RENKONG = list;
        cad::Sketch s;
        QVERIFY_THROWS_EXCEPTION(cad::DrawingError, draw_tray_stack(s, in, 500, 11800));
        QCOMPARE(s.size(), std::size_t(0));
    }
}

void TestGeometry::elevation() {
    auto in = fixtures::default_input();
    in.N4_DO = 108;
    in.N1_DO = 57;
    const RunQuantities q = run_quantities(in);
    cad::Sketch s;
    draw_elevation(s, in, q);

    // N4 on the top head's curve at its outer radius, N1 at the bottom pipe's open end.
    const double yN4 = 25 + 0.5 * std::sqrt(250000.0 - 2916.0);
    QVERIFY(near(yN4, 273.54, 0.01));
    QVERIFY(near(find_text(s, "N4")->a, 50, yN4 + 300));
    QVERIFY(near(find_text(s, "N1")->a, 800, -12574.59, 0.01));
    QVERIFY(near(find_text(s, "N3")->a, 800, -500));
    QVERIFY(near(find_text(s, "T2")->a, 800, -250));
    QVERIFY(near(find_text(s, "N5")->a, -800, -11800 + 750));
    QVERIFY(near(find_text(s, "T1")->a, 800, -11800 + 375));
    QVERIFY(near(find_text(s, "L1")->a, 800, -11800 + 750));

    // The column axis and the seven overall dimensions, in order.
    const auto dims = of_kind(s, cad::SketchKind::DimAligned);
    QCOMPARE(dims.size(), std::size_t(7));
    QVERIFY(near(dims[0].a, 0, 275) && near(dims[0].b, 0, 0) && near(dims[0].c, 1500, 137.5));
    QVERIFY(near(dims[5].a, -500, -14800) && near(dims[5].b, 500, -14800) &&
            near(dims[5].c, 0, -15000));
    // The overall height: at 1:30 the head's "275" is longer than its span and stands right
    // of the chain, in its first lane beyond the extension lines' overshoot; the overall
    // height's extension lines start beyond that lane, and its text stands on its line below
    // the top one.
    QCOMPARE(q.SCfactor, 30);
    QCOMPARE(chain_right_lanes(in, q.SCfactor), 1);
    const double from_x = 1500 + chain_lanes_edge(1) * q.SCfactor;
    QVERIFY(near(dims[6].a, from_x, 275) && near(dims[6].b, from_x, -14800));
    QCOMPARE(dims[6].c.x, 500 + overall_height_offset(in, q.SCfactor));
    QVERIFY(dims[6].c.x - 1500 >= chain_lanes_room(1) * q.SCfactor);
    const double half = dimension_text_length(QStringLiteral("15075")) / 2 * q.SCfactor;
    QVERIFY(dims[6].c.y + half < 275 - kDimTextGap * q.SCfactor + 1e-6);
    for (const cad::SketchEntity& d : dims)
        QCOMPARE(d.layer, kLayerDimension);
    bool axis = false;
    for (const cad::SketchEntity& e : of_kind(s, cad::SketchKind::Line))
        axis = axis || (near(e.a, 0, 595) && near(e.b, 0, -15075) && e.layer == kLayerCentre);
    QVERIFY(axis);

    // The davit comes last; without it the drawing is the same, 110 entities fewer.
    cad::Sketch without;
    in.checkBox_IF_noDZ_isChecked = true;
    draw_elevation(without, in, q);
    QCOMPARE(without.size() + 110, s.size());

    // A nozzle wider than the head it stands on.
    for (int which = 0; which < 2; ++which) {
        auto wide = in;
        (which == 0 ? wide.N4_DO : wide.N1_DO) = 1016;
        cad::Sketch w;
        QVERIFY_THROWS_EXCEPTION(cad::DrawingError, draw_elevation(w, wide, q));
    }
}

void TestGeometry::spacing_chain_groups_data() {
    QTest::addColumn<QList<double>>("spacings");
    QTest::addColumn<int>("SCfactor");
    QTest::addColumn<QStringList>("runs"); // first-last, "*" for a group
    // "450" is 9.19 mm wide and wants 0.8 mm to spare at both ends: 15 mm at 1:30 hold it,
    // 7.5 mm at 1:60 do not; "650" still fits its 10.83 mm at 1:60.
    const QList<double> column{450, 450, 650, 450, 450, 450, 800, 450};
    QTest::newRow("1:30, every spacing its own")
        << column << 30 << QStringList{"0-0", "1-1", "2-2", "3-3", "4-4", "5-5", "6-6", "7-7"};
    QTest::newRow("1:60, equal spacings too short grouped")
        << column << 60 << QStringList{"0-1*", "2-2", "3-5*", "6-6", "7-7*"};
    QTest::newRow("1:150, unequal ones stay apart")
        << column << 150 << QStringList{"0-1*", "2-2*", "3-5*", "6-6*", "7-7*"};
    QTest::newRow("no scale") << column << 0 << QStringList{"0-0", "1-1", "2-2", "3-3",
                                                            "4-4", "5-5", "6-6", "7-7"};
}

void TestGeometry::spacing_chain_groups() {
    QFETCH(QList<double>, spacings);
    QFETCH(int, SCfactor);
    QStringList runs;
    for (const SpacingRun& r : spacing_runs({spacings.begin(), spacings.end()}, SCfactor))
        runs << QStringLiteral("%1-%2%3").arg(r.first).arg(r.last).arg(r.grouped ? "*" : "");
    QTEST(runs, "runs");
}

// The default column's tray stack at 1:60: each run of plain spacings between the manholes
// and the feed is one dimension from its first tray to its last, "n×450=<>" with its text at
// the run's middle; the manhole and feed spacings keep their own.
void TestGeometry::tray_stack_grouped_chain() {
    const auto in = fixtures::default_input();
    cad::Sketch s;
    draw_tray_stack(s, in, 500, 11800, 60);
    QStringList texts;
    for (const cad::SketchEntity& d : of_kind(s, cad::SketchKind::DimAligned)) {
        if (d.a.x == 500)
            texts << d.text;
    }
    QCOMPARE(texts, QStringList({"", "", "6×450=<>", "", "6×450=<>", "", "3×450=<>"}));
    const auto dims = of_kind(s, cad::SketchKind::DimAligned);
    for (const cad::SketchEntity& d : dims) {
        if (d.text == QStringLiteral("3×450=<>")) {
            QVERIFY(near(d.b, 500, -11800 + 1500));
            QVERIFY(near(d.a, 500, -11800 + 1500 + 3 * 450));
            QCOMPARE(d.c.y, -11800 + 1500 + 1.5 * 450);
            QVERIFY(d.c.x > 1500);
        }
    }
}

void TestGeometry::crowded_dimension_texts_move_out_data() {
    QTest::addColumn<int>("SCfactor");
    QTest::addColumn<bool>("moved");
    // Three spacings of 450 in a chain: 11.25 mm on paper at 1:40 hold the text "450"
    // (9.19 mm), 3 mm at 1:150 do not: there every text runs past its extension lines and
    // stands clear of them, each in a lane of its own.
    QTest::newRow("1:40, room beside the line") << 40 << false;
    QTest::newRow("1:150, texts run together") << 150 << true;
}

void TestGeometry::crowded_dimension_texts_move_out() {
    QFETCH(int, SCfactor);
    QFETCH(bool, moved);
    cad::Sketch s;
    for (int i = 0; i < 3; ++i)
        draw_annotation(s, {500, -450.0 * i, 0}, {500, -450.0 * (i + 1), 0},
                        {1500, -450.0 * i - 225, 0});
    keep_texts_apart(s, SCfactor);
    const auto& d = s.entities();
    // Unmoved, each keeps the style's place left of the line.
    if (!moved) {
        for (const cad::SketchEntity& e : d)
            QVERIFY(!e.text_placed);
        return;
    }
    // Moved, each stands level with its own span, off the extension lines (which run from
    // just off x = 500 to just past the chain), and no two in one lane.
    QSet<double> lanes;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(d[i].text_placed);
        QVERIFY(d[i].text_at.y <= -450.0 * i && d[i].text_at.y >= -450.0 * (i + 1));
        const double inner = d[i].text_at.x - kDimTextHeight / 2 * SCfactor;
        const double outer = d[i].text_at.x + kDimTextHeight / 2 * SCfactor;
        QVERIFY(inner >= 1500 + kDimExtExtend * SCfactor ||
                outer <= 500 + kDimExtOffset * SCfactor);
        lanes.insert(d[i].text_at.x);
    }
    QCOMPARE(lanes.size(), 3);
}

// The labels of a crowded column, as the drawing places them at 1:30: a label keeps its place
// when clear of the other labels and of the outlines; a tray number goes to the other side of
// the axis or of its tray line, a manhole label above, below or inside its circle or out left
// of the shell, a nozzle's tag off its axis away from the nozzle beside it, the tag of a
// nozzle on the left wall left of its flange; a manhole's diameter text leaves the column's
// axis.
void TestGeometry::labels_move_aside() {
    auto in = fixtures::default_input();
    in.HR = 550;
    in.HD = 101;
    in.HW = 101;
    in.Ha = 101;
    RunQuantities q;
    q.R = in.D / 2;
    q.H_Cylinder = shell_height(in);
    q.H_TOTAL = q.H_Cylinder + in.H1 + in.Ha;
    q.SCfactor = 30;
    const cad::Sketch s = draw_column(in, q);
    QHash<QString, cad::Point> at;
    for (const cad::SketchEntity& e : of_kind(s, cad::SketchKind::MText))
        at.insert(e.text, e.a);
    const double Hc = q.H_Cylinder;
    const double advance = 0.875 * 130; // a Latin character of a label, full size
    // M2 halfway down the HR 550 spacing below tray 2 would cross its circle, and the 450
    // circle leaves no room beside, above or below it inside the shell, nor out left, where
    // the davit stands: the label stands right of the shell level with its circle, a word's
    // gap off the wall, not inside the circle on its diameter line and arrows. Tray 3 below
    // it moves left of the axis and under its tray line, clear of M2's circle; tray 17
    // (under M4) and tray 1 (under M1) move left too.
    const double y2 = -101 - 450;
    const double m2 = y2 - 275;
    QVERIFY(at["M2"].x > 500 && at["M2"].x < 500 + 130 && near(at["M2"].y - 65, m2));
    QVERIFY(near(at["3"], -20 - advance, y2 - 550 - 35));
    QVERIFY(at["17"].x < 0 && at["1"].x < 0);
    QVERIFY(near(at["4"], 20, y2 - 550 - 450 + 150));
    // The bottom space of 101 holds no label: M5 stands as near its circle as the labels
    // about it leave room for, within 15 mm on paper, nearer its own circle than M4's or
    // M6's. L1 rises above its axis; N3 steps down under its axis, so that T2, above it on
    // the wall, keeps its place and its tag reads above N3's. N5 on the left wall reads left
    // of its flange, as far from it as the tags on the right, its width that of the CJK
    // font's N (wider than LibreCAD's) and a digit.
    const double m5 = at["M5"].y - 65;
    QVERIFY(qAbs(m5 - (-Hc + 50.5)) < 15 * 30 && m5 > -Hc - 50.5 && m5 < -7701);
    // Under its circle the skirt's M6 would stand on the bottom width dimension's line: it
    // goes out left, nearer its own circle's height than M5's.
    const double m6 = at["M6"].y - 65;
    QVERIFY(at["M6"].x < -500 - 2 * advance);
    QVERIFY(qAbs(m6 - (-Hc - 50.5)) < qAbs(m6 - (-Hc + 50.5)));
    // Level with its axis T1 would stand on the extension line of the bottom space's
    // dimension at the tangent line: it goes a line down.
    QVERIFY(near(at["T1"], 500 + 300, -Hc + 25.25 - 130 - 24));
    QVERIFY(at["L1"].y > -Hc + 25.25 + 130 && near(at["L1"].x, 800));
    QVERIFY(near(at["T2"], 800, -25.25) && near(at["N3"].x, 800) && at["N3"].y < -50.5 - 24);
    // Level with its axis it would sit on tray 20's number, moved out left past the nozzle
    // level with its tray line: it steps off its axis, within 15 mm of its flange.
    const double n5 = (0.749 / 0.72 + 0.875) * 130;
    QVERIFY(at["N5"].x + n5 <= -500 - 300 + 1e-6 && qAbs(at["N5"].y - 65 - (-Hc + 50.5)) < 15 * 30);
    // Every manhole's diameter text moved off the axis.
    for (const cad::SketchEntity& d : of_kind(s, cad::SketchKind::DimAligned)) {
        if (d.a.y == d.b.y && d.a.x == -225)
            QVERIFY(d.text_placed && qAbs(d.text_at.x) > 0.875 * 3.5 * 3 / 2 * 30);
    }
    // At 1:100 130 mm would print 1.3 mm high: every label is drawn 1.8 mm high on paper.
    q.SCfactor = 100;
    const auto labels = of_kind(draw_column(in, q), cad::SketchKind::MText);
    QCOMPARE(labels.size(), of_kind(s, cad::SketchKind::MText).size());
    for (const cad::SketchEntity& e : labels)
        QCOMPARE(e.height, 180.0);
}

void TestGeometry::title_block_texts_data() {
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("text");
    QTest::newRow("manholes") << "第三十五个"
                              << "M1-6";
    QTest::newRow("N1 class") << "第二十五个"
                              << "Class150 DN50";
    QTest::newRow("N4 class") << "第二十八个"
                              << "Class150 DN200";
    QTest::newRow("N1 pipe") << "第十九个" << QStringLiteral("∅57.0×3.5");
    QTest::newRow("N2 pipe") << "第二十个" << QStringLiteral("∅89.0×6.0");
    QTest::newRow("N5 flange") << "第三十四个"
                               << "法兰PL150-150FF";
    QTest::newRow("head") << "第二十四个"
                          << "椭圆封头DN1000";
    QTest::newRow("scale") << "第四个"
                           << "1:30";
    QTest::newRow("manhole size") << "第三十六个"
                                  << "DN450";
    QTest::newRow("manhole kind") << "第三十七个" << QStringLiteral("人孔");
}

void TestGeometry::title_block_texts() {
    QFETCH(QString, placeholder);
    const auto pairs = condition_diagram::title_block_texts(fixtures::default_input(), 30);
    // The title block's 18 in their order, then the manhole row.
    QCOMPARE(pairs.size(), 20);
    QCOMPARE(pairs.first().first, QStringLiteral("第三十五个"));
    QCOMPARE(pairs[17].first, QStringLiteral("第四个"));
    // The handhole diameters of the form are 100 to 250, the manhole ones 450 to 600.
    QCOMPARE(manhole_kind(250.0 / 2), QStringLiteral("手孔"));
    QCOMPARE(manhole_kind(100.0 / 2), QStringLiteral("手孔"));
    QCOMPARE(manhole_kind(600.0 / 2), QStringLiteral("人孔"));
    for (const auto& [p, t] : pairs) {
        if (p == placeholder) {
            QTEST(t, "text");
            return;
        }
    }
    QFAIL("placeholder not filled");
}

void TestGeometry::frame_points() {
    QCOMPARE(frame_block_name("A1"), QString("c1"));
    QCOMPARE(frame_block_name("A3"), QString("c3"));
    QCOMPARE(whole_text(50.9), QString("50"));
    QCOMPARE(whole_text(-0.3), QString("0"));
    const cad::Point a1 = frame_insertion_point("A1", 30, 11800, 3000, 275, 15075);
    QVERIFY(near(a1, 22.5, (((-11800.0 - 3000) + 275 + 150 + 300) / 2) / 30));
    const cad::Point a2 = frame_insertion_point("A2", 30, 11800, 3000, 275, 15075);
    QVERIFY(near(a2, -104, (-11800.0 / 30 - 3000.0 / 30) - (290 - 15075.0 / 30 / 2)));
    const cad::Point a3 = frame_insertion_point("A3", 40, 11800, 3000, 275, 15075);
    QVERIFY(near(a3, -73, (-11800.0 / 40 - 3000.0 / 40) - (205 - 15075.0 / 40 / 2)));
}

// A3's frame at its own point (0, 0) and 1:1: the border runs from (15, 23) to (282, 433), the
// tables and notes fill its lower right corner up to (156, 172.4), 5 mm kept clear of them.
void TestGeometry::frame_moves_least_data() {
    QTest::addColumn<QVariantList>("boxes"); // x1 y1 x2 y2 of each outline
    QTest::addColumn<bool>("fits");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    using L = QVariantList;
    QTest::newRow("fits where it stands") << L{50, 30, 100, 400} << true << 0.0 << 0.0;
    // The lower part of a column on the one outline beside the tables, the top beside the notes'
    // corner over them: each outline stands clear, not their joint box.
    QTest::newRow("beside and above the tables")
        << L{50, 30, 140, 300, 50, 350, 250, 400} << true << 0.0 << 0.0;
    QTest::newRow("9 mm over the tables' edge: the frame moves right")
        << L{50, 100, 160, 400} << true << 9.0 << 0.0;
    QTest::newRow("too wide beside the tables: the frame moves down")
        << L{20, 150, 250, 400} << true << 0.0 << -27.4;
    QTest::newRow("too tall to stand above, too wide to stand beside")
        << L{50, 30, 160, 300, 20, 350, 250, 420} << false << 0.0 << 0.0;
    QTest::newRow("wider than the border") << L{0, 200, 300, 300} << false << 0.0 << 0.0;
}

void TestGeometry::frame_moves_least() {
    QFETCH(QVariantList, boxes);
    cad::Sketch s;
    for (int i = 0; i + 3 < boxes.size(); i += 4) {
        const double x1 = boxes[i].toDouble(), y1 = boxes[i + 1].toDouble();
        const double x2 = boxes[i + 2].toDouble(), y2 = boxes[i + 3].toDouble();
        s.polyline({{x1, y1, 0}, {x2, y1, 0}, {x2, y2, 0}, {x1, y2, 0}, {x1, y1, 0}});
    }
    s.regen(true); // a step has no box
    const FrameLayout frame = *frame_layout("A3");
    const std::optional<cad::Point> at = frame_place(s, 1, frame, {0, 0, 0});
    QTEST(at.has_value(), "fits");
    if (!at)
        return;
    QFETCH(double, x);
    QFETCH(double, y);
    QVERIFY2(near(*at, x, y, 1e-4), qPrintable(QStringLiteral("%1, %2").arg(at->x).arg(at->y)));
    QVERIFY(column_fits(s, 1, frame, *at));
}

void TestGeometry::davit_kinds_and_layers() {
    cad::Sketch s;
    draw_david(s, 500, fixtures::row_500_900());
    QCOMPARE(s.size(), std::size_t(110));
    int lines = 0, arcs = 0, dims = 0, outline = 0, hidden = 0, centre = 0, other = 0;
    for (const cad::SketchEntity& e : s.entities()) {
        lines += e.kind == cad::SketchKind::Line;
        arcs += e.kind == cad::SketchKind::Arc;
        dims += e.kind == cad::SketchKind::DimRotated;
        outline += e.layer == kLayerOutline;
        hidden += e.layer == kLayerHidden;
        centre += e.layer == kLayerCentre;
        other += e.kind != cad::SketchKind::Line && e.kind != cad::SketchKind::Arc &&
                 e.kind != cad::SketchKind::DimRotated;
    }
    // 96 lines + 2 centre lines, 10 arcs (one on the centre-line layer), 2 dimensions.
    QCOMPARE(lines, 98);
    QCOMPARE(arcs, 10);
    QCOMPARE(dims, 2);
    QCOMPARE(other, 0);
    QCOMPARE(outline, 101);
    QCOMPARE(hidden, 4);
    QCOMPARE(centre, 3);
    // The davit's own ordinals: 44 and 70 are centre lines, 47 the bend's axis arc.
    QCOMPARE(s.entities()[43].layer, kLayerCentre);
    QCOMPARE(s.entities()[46].layer, kLayerCentre);
    QCOMPARE(s.entities()[69].layer, kLayerCentre);
    QCOMPARE(s.entities()[70].rotation, 0.0);
    QCOMPARE(s.entities()[71].rotation, M_PI / 2);
}

void TestGeometry::davit_points_data() {
    QTest::addColumn<double>("R");
    QTest::addColumn<int>("row");                // 800 or 2200: the S of a W 500 row
    QTest::addColumn<int>("entity");             // ordinal 1 … 110
    QTest::addColumn<QList<double>>("geometry"); // line x1 y1 x2 y2 | arc cx cy r a0 a1
    using L = QList<double>;
    // Upper support (R 500 with an altered row: row 0), post, lower support.
    QTest::newRow("1 pad") << 500.0 << 0 << 1 << L{-500, -100, -520, -100};
    QTest::newRow("4 rib") << 500.0 << 0 << 4 << L{-680, -160, -520, -275};
    QTest::newRow("5 guide plate") << 500.0 << 0 << 5 << L{-520, -125, -980, -125};
    QTest::newRow("10 ring") << 500.0 << 0 << 10 << L{-680, -110, -920, -110};
    QTest::newRow("13 ring") << 500.0 << 0 << 13 << L{-680, -160, -920, -160};
    QTest::newRow("14 post wall") << 1000.0 << 800 << 14 << L{-1166, -170, -1166, -885};
    QTest::newRow("21 collar") << 1000.0 << 800 << 21 << L{-1349, -180, -1349, -190};
    QTest::newRow("24 cone") << 1000.0 << 800 << 24 << L{-1166, -885, -1128, -915};
    QTest::newRow("29 foot") << 1000.0 << 800 << 29 << L{-1344, -965, -1344, -1035};
    QTest::newRow("32 pad") << 1000.0 << 800 << 32 << L{-1000, -1260, -1020, -1260};
    QTest::newRow("41 rib") << 1000.0 << 800 << 41 << L{-1400, -1103, -1250, -1217};
    // Upper post, bend and arm.
    QTest::newRow("42 post") << 600.0 << 800 << 42 << L{-766, -120, -766, 1375};
    QTest::newRow("44 axis") << 600.0 << 800 << 44 << L{-850, 1375, -850, -1070};
    QTest::newRow("46 bend") << 600.0 << 800 << 46 << L{-110, 1375, 824, M_PI / 2, M_PI};
    QTest::newRow("48 arm") << 600.0 << 800 << 48 << L{-110, 2199, 60, 2199};
    QTest::newRow("51 end plate") << 600.0 << 800 << 51 << L{70, 2015, 70, 2310};
    QTest::newRow("43 half mm") << 1500.0 << 2200 << 43 << L{-1909.5, -130, -1909.5, 2420};
    QTest::newRow("45 half mm") << 1500.0 << 2200 << 45 << L{-865, 2420, 825.5, M_PI / 2, M_PI};
    QTest::newRow("53 half mm") << 1500.0 << 2200 << 53 << L{520, 3575.5, 530, 3575.5};
    // Lifting eye.
    QTest::newRow("54 eye") << 1000.0 << 800 << 54 << L{-450, 1981, 55, M_PI, 2 * M_PI};
    QTest::newRow("61 hidden") << 1000.0 << 800 << 61 << L{-485, 2031, -485, 2199};
    QTest::newRow("69 leg end") << 1000.0 << 800 << 69 << L{-395, 2221, -415, 2221};
    QTest::newRow("70 eye axis") << 1000.0 << 800 << 70 << L{-450, 1901, -450, 2221};
    // Post loop.
    QTest::newRow("73 loop") << 600.0 << 800 << 73 << L{-721, 1275, 55, 1.5 * M_PI, 0.5 * M_PI};
    QTest::newRow("78 loop leg") << 600.0 << 800 << 78 << L{-721, 1220, -766, 1220};
    QTest::newRow("75 half mm") << 1500.0 << 2200 << 75 << L{-1645.5, 2375, -1690.5, 2375};
    // Handle: by = y0 + 800, bx = xa.
    QTest::newRow("79 handle") << 600.0 << 800 << 79 << L{-766, 709, -696, 709};
    QTest::newRow("84 handle") << 600.0 << 800 << 84 << L{-696, 609, -696, 571};
    QTest::newRow("90 handle") << 600.0 << 800 << 90 << L{-1004, 609, -1004, 571};
    // Bent pipe and lug plates.
    QTest::newRow("91 pipe end") << 600.0 << 800 << 91 << L{-975, -175, 10, M_PI, 2 * M_PI};
    QTest::newRow("94 pipe") << 600.0 << 800 << 94 << L{-985, -135, -985, -85};
    QTest::newRow("96 lug") << 600.0 << 800 << 96 << L{-934, -85, -1005, -85};
    QTest::newRow("103 lug") << 600.0 << 800 << 103 << L{-1005, 15, -1005, 25};
    QTest::newRow("106 elbow") << 600.0 << 800 << 106 << L{-1015, 75, 50, 0, 0.5 * M_PI};
    QTest::newRow("110 cut end") << 600.0 << 800 << 110 << L{-1095, 125, -1095, 105};
    QTest::newRow("101 half mm") << 1500.0 << 2200 << 101 << L{-1909.5, 5, -1980.5, 5};
}

void TestGeometry::davit_points() {
    QFETCH(double, R);
    QFETCH(int, row);
    QFETCH(int, entity);
    QFETCH(QList<double>, geometry);
    DavidSize d = row == 2200 ? fixtures::row_500_2200() : fixtures::row_500_800();
    if (row == 0) {
        d.l = 100;
        d.e = 300;
        d.A[1] = 200; // A2
        d.A[3] = 20;  // A4
        d.A[4] = 240; // A5
    }
    cad::Sketch s;
    draw_david(s, R, d);
    const std::size_t i = std::size_t(entity - 1);
    const QString layer = s.entities()[i].layer;
    if (geometry.size() == 4)
        expect_line(s, i, geometry[0], geometry[1], geometry[2], geometry[3], layer);
    else
        expect_arc(s, i, geometry[0], geometry[1], geometry[2], geometry[3], geometry[4], layer);
}

// Entities 71 and 72: the reach S measured from the eye's axis at the arm's axis M to the
// post's axis where the bend begins, and the height L from the post's foot up to M, its
// dimension line S - e - 7 OD from the post's axis where that is clear of the post.
void TestGeometry::davit_dimensions() {
    cad::Sketch s;
    draw_david(s, 1000, fixtures::row_500_800());
    QCOMPARE(s.size(), std::size_t(110));
    const cad::SketchEntity& reach = s.entities()[70];
    const cad::SketchEntity& height = s.entities()[71];
    for (const cad::SketchEntity* e : {&reach, &height}) {
        QCOMPARE(int(e->kind), int(cad::SketchKind::DimRotated));
        QCOMPARE(e->layer, kLayerDimension);
    }
    QVERIFY2(near(reach.a, -450, 2115) && near(reach.b, -1250, 1375) && near(reach.c, -450, 2115),
             qPrintable(describe(reach)));
    QCOMPARE(reach.rotation, 0.0);
    QCOMPARE(reach.a.x - reach.b.x, 800.0);
    QVERIFY2(near(height.a, -1250, -1035) && near(height.b, -450, 2115) &&
                 near(height.c, -1876, 2115),
             qPrintable(describe(height)));
    QCOMPARE(height.rotation, M_PI / 2);
    QCOMPARE(height.b.y - height.a.y, 3150.0);

    // A row with another pipe (OD 219, e 300): the same construction.
    cad::Sketch t;
    const DavidSize d = fixtures::row_500_2200();
    draw_david(t, 1500, d);
    const cad::SketchEntity& r2 = t.entities()[70];
    const cad::SketchEntity& h2 = t.entities()[71];
    QVERIFY(near(r2.a, r2.c.x, r2.c.y));
    QCOMPARE(r2.a.x - r2.b.x, d.S);
    QCOMPARE(r2.a.y - r2.b.y, d.R);
    QCOMPARE(h2.a.x, r2.b.x);
    QVERIFY(near(h2.b, r2.a.x, r2.a.y));
    QCOMPARE(h2.b.y - h2.a.y, d.L);
    QCOMPARE(h2.c.x - r2.b.x, d.S - d.e - 7 * d.OD);
    QCOMPARE(h2.c.y, r2.a.y);
}

// The height's dimension line S - e - 7 OD from the post's axis where that stands clear of
// the post's pipe; where it falls within the pipe or less than 10 mm from its walls, one pipe
// diameter beyond the post's wall away from the column (-1.5 OD), whichever side it fell on.
void TestGeometry::davit_height_line_data() {
    QTest::addColumn<DavidSize>("row");
    QTest::addColumn<double>("offset"); // of the line from the post's axis
    QTest::newRow("OD 168, S 1300: 42 clear of the wall")
        << fixtures::davit_row(500, 1300, 3900, 1100, 168, 10) << -126.0;
    QTest::newRow("OD 168, S 1400: in the pipe, left of the axis")
        << fixtures::davit_row(500, 1400, 3900, 1100, 168, 10) << -252.0;
    QTest::newRow("OD 168, S 1500: in the pipe, right of the axis")
        << fixtures::davit_row(500, 1500, 3900, 1100, 168, 10) << -252.0;
    QTest::newRow("OD 219, S 1800: in the pipe")
        << fixtures::davit_row(1000, 1800, 4250, 1250, 219, 12) << -328.5;
    QTest::newRow("OD 273, S 2200: in the pipe")
        << fixtures::davit_row(1000, 2200, 4850, 1350, 273, 12) << -409.5;
    QTest::newRow("OD 273, S 2400: 2.5 off the wall")
        << fixtures::davit_row(1000, 2400, 4850, 1350, 273, 12) << -409.5;
    QTest::newRow("OD 273, S 2600: 202.5 clear of the wall")
        << fixtures::davit_row(1000, 2600, 4850, 1350, 273, 12) << 339.0;
}

void TestGeometry::davit_height_line() {
    QFETCH(DavidSize, row);
    QFETCH(double, offset);
    const double R = 1100;
    cad::Sketch s;
    draw_david(s, R, row);
    const cad::SketchEntity& height = s.entities()[71];
    const double axis = -R - row.e;
    // What it measures stays: the post's foot up to the arm's axis at the eye.
    QCOMPARE(height.a.x, axis);
    QCOMPARE(height.b.y - height.a.y, row.L);
    QCOMPARE(height.c.x - axis, offset);
    QCOMPARE(height.c.y, height.b.y);
}

QTEST_GUILESS_MAIN(TestGeometry)
#include "test_geometry.moc"
