// The rooms the form's check guards, drawn at their bounds: each column the check just accepts
// is drawn by the worker and read back with ezdxf (check_rooms.py): no two outlines cross in the
// room, and every circle, flange and text keeps the clearance the check stands for.
#include "../../drawing_run_harness.h"
#include "../../working_folder.h"
#include "check_column.h"
#include "fixtures.h"

#include "condition_diagram/drawing/cad_thread.h"
#include "condition_diagram/drawing/layout.h"
#include "condition_diagram/drawing/primitives.h"
#include "condition_diagram/drawing/rooms.h"
#include "condition_diagram/input_check.h"
#include "condition_diagram/rules.h"
#include "condition_diagram/tables.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace condition_diagram;
using namespace drawing_run_harness;

namespace {

// The form's column of diameter D with its standard head, the davit the form picks and N1 of
// the nominal diameter with its standard pipe.
ConditionDiagramInput column(double D, double N1_DN) {
    auto in = fixtures::default_input();
    in.D = D;
    const auto [h1, H1] = standard_head(static_cast<int>(D));
    in.h1 = h1;
    in.H1 = H1;
    const auto pipe = tube_size(N1_DN);
    in.N1_DO = pipe->outside_diameter;
    in.N1_Th = pipe->wall_thickness;
    in.N1_DN = N1_DN;
    const auto [W, S] = auto_davit_choice(static_cast<int>(D));
    const auto davit = find_davit(W, S);
    in.checkBox_IF_noDZ_isChecked = !davit;
    if (davit)
        in.david_size = *davit;
    return in;
}

// Draws the column with the worker into path; the number of the column's entities and its scale.
bool draw(const ConditionDiagramInput& in, const QString& path, int& count, int& scale) {
    const RunQuantities q = run_quantities(in);
    count = static_cast<int>(draw_column(in, q).size());
    scale = q.SCfactor;
    CADThread worker(in, path);
    QSignalSpy done(&worker, &CADThread::draw_successed_signal);
    worker.start();
    if (!worker.wait(QDeadlineTimer(120000)))
        return false;
    QCoreApplication::processEvents();
    return done.count() == 1 || QFileInfo::exists(path);
}

QJsonObject check_rooms(const QString& path, int count, int scale, const QStringList& args) {
    bool ok = false;
    const QByteArray out = python(
        QStringList{QStringLiteral(QV_SOURCE_DIR "/tests/condition_diagram/drawing/check_rooms.py"),
                    QFileInfo(path).absoluteFilePath(), QString::number(count),
                    QString::number(scale)} +
            args,
        &ok);
    return ok ? QJsonDocument::fromJson(out).object() : QJsonObject{};
}

QString listed(const QJsonObject& s, const char* key) {
    QStringList l;
    for (const QJsonValue& v : s[QLatin1String(key)].toArray())
        l << v.toString();
    return l.join('\n');
}

} // namespace

class TestRooms : public QObject {
    Q_OBJECT

private slots:
    void init() {
        dir_ = std::make_unique<qv_test::WorkingFolder>();
        QVERIFY(dir_->ok());
    }
    void cleanup() { dir_.reset(); }

    void skirt_at_its_bound_data();
    void skirt_at_its_bound();
    void spaces_at_their_bounds_data();
    void spaces_at_their_bounds();

private:
    std::unique_ptr<qv_test::WorkingFolder> dir_;
};

void TestRooms::skirt_at_its_bound_data() {
    QTest::addColumn<double>("D");
    QTest::addColumn<double>("N1_DN");
    QTest::addColumn<double>("DR");
    QTest::addColumn<double>("H2"); // 0: the least the check accepts
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("usual_route"); // N1's pipe down R/2 and round a bend of R/2
    QTest::addColumn<int>("opening");      // 0 on the axis, -1 left of it
    // The skirts engineers build, where the usual route does not fit: a shorter drop.
    QTest::newRow("D 4000 on 3 m, N1 DN150")
        << 4000.0 << 150.0 << 450.0 << 3000.0 << "A1" << false << -1;
    QTest::newRow("D 4200 on 2.5 m, N1 DN200")
        << 4200.0 << 200.0 << 600.0 << 2500.0 << "A1" << false << -1;
    QTest::newRow("D 1000 on 1 m") << 1000.0 << 10.0 << 450.0 << 1000.0 << "A2" << false << -1;
    // The least skirts: the shortest outlet, the opening beside the pipe or under it.
    QTest::newRow("D 4000 at its least, N1 DN150")
        << 4000.0 << 150.0 << 450.0 << 0.0 << "A1" << false << -1;
    QTest::newRow("D 1000 at its least, N1 DN50")
        << 1000.0 << 50.0 << 450.0 << 0.0 << "A3" << false << 0;
    // At 1:150 the label is drawn 1.8 mm high on paper, taller than the check's 130 mm.
    QTest::newRow("D 1000 at its least, 100 trays on A3")
        << 1000.0 << 50.0 << 450.0 << 0.0 << "A3" << false << 0;
    QTest::newRow("D 600 at its least, DN150 handholes")
        << 600.0 << 50.0 << 150.0 << 0.0 << "A2" << false << -1;
    // The usual route through the middle of the skirt: the opening beside the pipe.
    QTest::newRow("D 2800 on the form's 3 m skirt")
        << 2800.0 << 50.0 << 450.0 << 3000.0 << "A1" << true << -1;
    // The form's own skirt: the usual route and the opening halfway down, as ever.
    QTest::newRow("the form's defaults") << 1000.0 << 50.0 << 450.0 << 3000.0 << "A1" << true << 0;
}

// The skirt drawn and read back: no two outlines cross below the bottom tangent line; the
// opening inside the walls and 20 mm clear of the head, N1's pipe and flange, the anchor bolts
// and the base, its label and diameter text the same (inside the walls, or left of the skirt);
// N1's nozzle 20 mm over the base and clear of the anchor bolts.
void TestRooms::skirt_at_its_bound() {
    QFETCH(double, D);
    QFETCH(double, N1_DN);
    QFETCH(double, DR);
    QFETCH(double, H2);
    QFETCH(QString, sheet);
    QFETCH(bool, usual_route);
    QFETCH(int, opening);
    auto in = column(D, N1_DN);
    in.R_RENKONG = DR / 2;
    in.sheet_size = sheet;
    if (QByteArray(QTest::currentDataTag()).contains("100 trays")) {
        in.NP = 100;
        in.N_FEED = 50;
        in.N_RENKONG = {"10", "30", "50", "70", "90"};
        in.SR = 5;
    }
    const double least = least_skirt_height(D, in.h1, in.N1_DO, in.N1_Th, in.N1_DN, DR,
                                            QStringLiteral("M%1").arg(in.N_RENKONG.size() + 3));
    in.Ha = H2 > 0 ? H2 : least;
    const CheckResult verdict = fixtures::check_column(in);
    QVERIFY2(verdict.passed(), qPrintable(verdict.failures().join('\n')));
    if (H2 == 0) {
        // A millimetre less is refused.
        auto shorter = in;
        shorter.Ha = least - 1;
        QVERIFY(!fixtures::check_column(shorter).passed());
    }

    int count = 0, scale = 0;
    QVERIFY(draw(in, "skirt.dxf", count, scale));
    const RunQuantities q = run_quantities(in);
    const QJsonObject s =
        check_rooms("skirt.dxf", count, scale,
                    {"skirt", QString::number(q.H_Cylinder, 'g', 17), QString::number(q.R, 'g', 17),
                     QString::number(in.Ha, 'g', 17)});
    QVERIFY(!s.isEmpty());
    const QString at = QStringLiteral("1:%1, H2 %2: ").arg(scale).arg(in.Ha);
    for (const char* key : {"crossings", "opening", "label", "diameter", "n1"})
        QVERIFY2(listed(s, key).isEmpty(), qPrintable(at + key + ": " + listed(s, key)));
    const QJsonArray found = s["found"].toArray();
    QCOMPARE(found.size(), 3);
    QCOMPARE(found[0].toDouble() < -1 ? -1 : 0, opening);

    // The usual route's pipe exactly as the primitive draws it, else a shorter drop and bend
    // down to no less than a standard elbow.
    const SkirtInput si = skirt_input(in, q.R, q.H_Cylinder, q.SCfactor);
    const SkirtLayout layout = skirt_layout(si);
    QVERIFY(layout.clear);
    QCOMPARE(layout.drop == q.R / 2, usual_route);
    QVERIFY(layout.drop >= std::min(1.5 * in.N1_DO, q.R / 2) - 1e-9);
    if (usual_route) {
        cad::Sketch usual, drawn;
        draw_bottom_circ_pipe(in.N1_DO, usual, q.R, q.H_Cylinder, in.h1);
        draw_bottom_circ_pipe(in.N1_DO, drawn, q.R, q.H_Cylinder, in.h1, layout.drop);
        for (std::size_t i = 0; i < usual.size(); ++i) {
            const auto& a = usual.entities()[i];
            const auto& b = drawn.entities()[i];
            QVERIFY(a.a.x == b.a.x && a.a.y == b.a.y && a.b.x == b.b.x && a.b.y == b.b.y &&
                    a.radius == b.radius);
        }
    }
}

void TestRooms::spaces_at_their_bounds_data() {
    QTest::addColumn<QString>("room");
    QTest::addColumn<double>("D");
    QTest::addColumn<double>("DR");
    QTest::addColumn<double>("DN"); // the nozzle whose flange sets the bound
    // A DN450 manhole in D 800, the widest column where the circle keeps 10 mm to the
    // downcomers (460 fits); N2 DN400 in the least feed spacing for its flange; N3 DN80 beside
    // T2 in the least top space; N5 DN450 in the least bottom space.
    QTest::newRow("manhole between the downcomers") << "hole" << 800.0 << 450.0 << 50.0;
    QTest::newRow("feed spacing for N2 DN400") << "feed" << 1000.0 << 250.0 << 400.0;
    QTest::newRow("top space for N3 DN80") << "top" << 1000.0 << 450.0 << 80.0;
    QTest::newRow("bottom space for N5 DN450") << "bottom" << 1000.0 << 450.0 << 450.0;
}

// A space at its bound drawn and read back: no two outlines cross in it, every circle 20 mm
// from its ends and 10 mm from the downcomers, every nozzle's flange 20 mm from the ends and
// from its neighbour on the wall.
void TestRooms::spaces_at_their_bounds() {
    QFETCH(QString, room);
    QFETCH(double, D);
    QFETCH(double, DR);
    QFETCH(double, DN);
    auto in = column(D, 50);
    in.R_RENKONG = DR / 2;
    in.sheet_size = QStringLiteral("A1");
    const auto pipe = tube_size(DN);
    const double flange = falan_sheet(DN)->first;
    double top = 0, bottom = 0;
    if (room == "hole") {
        QVERIFY(DR <= largest_hole(D) && DR + 50 > largest_hole(D));
    } else if (room == "feed") {
        in.N2_DO = pipe->outside_diameter;
        in.N2_Th = pipe->wall_thickness;
        in.N2_DN = DN;
        in.HT = 300;
        in.HF = least_feed_spacing(flange);
    } else if (room == "top") {
        in.N3_DO = pipe->outside_diameter;
        in.N3_Th = pipe->wall_thickness;
        in.N3_DN = DN;
        in.HD = least_top_space(flange);
        top = 0;
        bottom = -in.HD;
    } else {
        in.N5_DO = pipe->outside_diameter;
        in.N5_Th = pipe->wall_thickness;
        in.N5_DN = DN;
        in.HW = least_bottom_space(flange);
    }
    const CheckResult verdict = fixtures::check_column(in);
    QVERIFY2(verdict.passed(), qPrintable(verdict.failures().join('\n')));
    const RunQuantities q = run_quantities(in);
    if (room == "feed" || room == "hole") {
        // The feed spacing, from tray N_FEED - 1 down to the feed tray: the manholes' spacings
        // above it are HR, the others HT.
        double y = -in.HD;
        for (int n = 1; n < in.N_FEED - 1; ++n)
            y -= in.N_RENKONG.contains(QString::number(n + 1)) ? in.HR : in.HT;
        top = y;
        bottom = y - in.HF;
    } else if (room == "bottom") {
        top = -q.H_Cylinder + in.HW;
        bottom = -q.H_Cylinder;
    }
    int count = 0, scale = 0;
    QVERIFY(draw(in, "room.dxf", count, scale));
    const QJsonObject s =
        check_rooms("room.dxf", count, scale,
                    {"space", QString::number(top, 'g', 17), QString::number(bottom, 'g', 17),
                     QString::number(q.R, 'g', 17)});
    QVERIFY(!s.isEmpty());
    for (const char* key : {"crossings", "circles", "nozzles"})
        QVERIFY2(listed(s, key).isEmpty(), qPrintable(QString(key) + ": " + listed(s, key)));
}

QTEST_GUILESS_MAIN(TestRooms)
#include "test_rooms.moc"
