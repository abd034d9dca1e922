// Whole tray drawing runs on the embedded CAD engine with the generated template: the saved
// DXF read back with ezdxf, the worker's signals and hole count, and the failure paths.
#include "../../drawing_run_harness.h"
#include "../../working_folder.h"
#include "tray_layout/drawing/hole_layout.h"
#include "tray_layout/drawing/tb_cad_thread.h"
#include "tray_layout/drawing/tray_outline.h"
#include "tray_layout/drawing/tray_sheet.h"

#include "cad/cad.h"
#include "cad/engine/engine.h"
#include "common/logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tray_layout;

namespace {

const QString kTemplate = QStringLiteral("kevra/c-tb.dxf");
using namespace drawing_run_harness;

QJsonObject summarize(const QString& dxf, const QString& frame = {}) {
    QStringList args{
        QStringLiteral(QV_SOURCE_DIR "/tests/tray_layout/drawing/summarize_tray_dxf.py"), dxf};
    if (!frame.isEmpty())
        args << kTemplate << frame;
    bool ok = false;
    const QByteArray out = python(args, &ok);
    return ok ? QJsonDocument::fromJson(out).object() : QJsonObject{};
}

Taban make_taban(double D, int panels) {
    Taban t;
    t.D = D;
    t.Wc = 50;
    t.Wd = 0.15 * D;
    t.Ws1 = 70;
    t.Ws2 = 70;
    t.taban_kuaishu = panels;
    return t;
}

Holes make_holes(const QString& arrangement, const QString& cat) {
    Holes h;
    h.arrangement = arrangement;
    const bool isosceles = arrangement == kIsoscelesStaggered;
    for (HoleData* s : {&h.regular_staggered, &h.regular_inline}) {
        s->hole_space = isosceles ? 0 : 15;
        s->hole_diameter = 5;
        s->hole_cat = cat;
    }
    h.isosceles_staggered.hole_diameter = 5;
    h.isosceles_staggered.row_space = isosceles ? 20 : 0;
    h.isosceles_staggered.col_space = isosceles ? 12 : 0;
    h.isosceles_staggered.hole_cat = cat;
    return h;
}

// The hole centres the layout draws at full size, computed without the engine.
std::vector<cad::Point> expected_holes(const Taban& t, const Holes& h) {
    const TrayOutline o = draw_tb_base(t.D, t.Wc, t.Wd, {}, t.taban_kuaishu, t.Ws1, t.Ws2);
    const HolePlan plan = plan_holes(t, h);
    const HoleContext ctx{t.taban_kuaishu, t.D, plan.r_hole, t.D / 2 - t.Wc, o.yy, o.jiange};
    std::vector<cad::Point> out;
    draw_holes(plan, ctx, [&out](const cad::Point& c, double) { out.push_back(c); });
    return out;
}

struct RunResult {
    QStringList signal_order;
    bool on_ui_thread = true;
    int holes_total = -1;
};

// Runs a worker as the tray tab does: the count is read in the handler of the success or
// failure signal, on this (the UI) thread.
RunResult run_worker(const Taban& t, const Holes& h, const QString& out, const QString& sheet) {
    RunResult r;
    tbCADThread worker(t, h, out, sheet, Center{});
    QObject receiver;
    const auto record = [&](const char* name) {
        return [&r, &receiver, &worker, name] {
            r.signal_order << QString::fromLatin1(name);
            r.on_ui_thread = r.on_ui_thread && QThread::currentThread() == receiver.thread();
            if (r.signal_order.size() == 2)
                r.holes_total = worker.holes_total();
        };
    };
    QObject::connect(&worker, &tbCADThread::start_signal, &receiver, record("start"));
    QObject::connect(&worker, &tbCADThread::draw_successed_signal, &receiver, record("success"));
    QObject::connect(&worker, &tbCADThread::draw_failed_signal, &receiver, record("failure"));
    if (worker.holes_total() != 0)
        qFatal("holes_total is not 0 before the run");
    worker.start();
    if (!worker.wait(QDeadlineTimer(300000)))
        qFatal("the tray drawing worker did not finish");
    for (int i = 0; i < 100 && r.signal_order.size() < 2; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    return r;
}

QMap<QString, int> counts_of(const QJsonObject& o) {
    QMap<QString, int> m;
    for (const QString& k : o.keys())
        m[k] = o[k].toInt();
    return m;
}

// The checks of check_drawing_sheet.py on a saved tray drawing: every entity inside the
// frame's inner border, none in the title block, no text over another (the dimension blocks'
// own texts among them), no dimension text run through by a drawn line, circle or arc, every
// dimension showing its full-size length in any viewer, every dimension text within two text
// heights of its own dimension line (or over the line drawn on under it) and nearer it than
// any other, the downcomer and calming-zone texts in the order of their spans, no dimension
// text, dimension line or line drawn on under a text across another dimension's lines or
// arrowheads, and the header's dimension settings those the dimensions are drawn with.
void check_report(const QString& name, const QByteArray& out) {
    const QJsonObject report = QJsonDocument::fromJson(out).object();
    const QByteArray what = name.toUtf8() + ": " + out;
    QVERIFY2(report["audit_errors"].toInt() == 0 && report.contains("audit_errors"),
             what.constData());
    QVERIFY2(report["outside"].toArray().isEmpty(), what.constData());
    QVERIFY2(report["dimension_texts"].toArray().isEmpty(), what.constData());
    QVERIFY2(report["title_block"].isArray(), what.constData());
    QVERIFY2(report["in_title_block"].toArray().isEmpty(), what.constData());
    QVERIFY2(report["overlaps"].toArray().isEmpty(), what.constData());
    QVERIFY2(report["crossed_dimension_texts"].isArray(), what.constData());
    QVERIFY2(report["crossed_dimension_texts"].toArray().isEmpty(), what.constData());
    for (const char* key :
         {"misplaced_dimension_texts", "chain_order", "dimension_crossings", "header_dimensions"}) {
        QVERIFY2(report[key].isArray(), what.constData());
        QVERIFY2(report[key].toArray().isEmpty(), what.constData());
    }
}

void check_sheet(const QString& dxf) {
    bool ok = false;
    const QByteArray out =
        python({QStringLiteral(QV_SOURCE_DIR "/tests/check_drawing_sheet.py"), dxf, "border"}, &ok);
    QVERIFY(ok);
    check_report(dxf, out);
}

} // namespace

class TestTbDrawingRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void worker_keeps_its_inputs();
    void full_run_data();
    void full_run();
    void template_dimension_gets_text_height();
    void running_application_stays_data();
    void running_application_stays();
    void runs_without_holes();
    void failures_data();
    void failures();
    void sheet_layout_data();
    void sheet_layout();
    void tray_table();

private:
    std::unique_ptr<qv_test::WorkingFolder> dir_;
};

void TestTbDrawingRun::initTestCase() {
    QVERIFY2(QFile::exists(QStringLiteral(QV_RUN_DIR "/") + kTemplate),
             "the build makes the template in the run folder");
    bool ok = false;
    python({"-c", "import ezdxf"}, &ok);
    QVERIFY2(ok, "ezdxf for /usr/bin/python3");
}

void TestTbDrawingRun::init() {
    dir_ = std::make_unique<qv_test::WorkingFolder>();
    QVERIFY(dir_->ok());
}

void TestTbDrawingRun::cleanup() {
    dir_.reset();
}

void TestTbDrawingRun::worker_keeps_its_inputs() {
    const Taban t = make_taban(1200, 4);
    const Holes h = make_holes(kIsoscelesStaggered, "B");
    const tbCADThread defaults(t, h, "a.dxf");
    QVERIFY(defaults.parent() == nullptr);
    QCOMPARE(defaults.sheetsize(), QStringLiteral("A1"));
    QCOMPARE(defaults.center().x, 0.0);
    QCOMPARE(defaults.center().y, 0.0);
    QCOMPARE(defaults.center().z, 0.0);
    QCOMPARE(defaults.holes_total(), 0);
    const tbCADThread given(t, h, "b.dxf", "A3", Center{1, 2, 3});
    QCOMPARE(given.output_path(), QStringLiteral("b.dxf"));
    QCOMPARE(given.sheetsize(), QStringLiteral("A3"));
    QCOMPARE(given.center().y, 2.0);
    QCOMPARE(given.taban().D, 1200.0);
    QCOMPARE(given.taban().taban_kuaishu, 4);
    QCOMPARE(given.holes().arrangement, kIsoscelesStaggered);
    QCOMPARE(given.holes().isosceles_staggered.col_space, 12.0);
    // Constructing draws nothing.
    QVERIFY(!cad::engine::running_application());
    QVERIFY(QDir(".").entryList({"*.dxf"}, QDir::Files).isEmpty());
}

void TestTbDrawingRun::full_run_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<double>("D");
    QTest::addColumn<int>("panels");
    QTest::addColumn<QString>("arrangement");
    QTest::addColumn<QString>("cat");
    QTest::addColumn<int>("SCfactor");
    QTest::addColumn<int>("seams");
    // The hole counts were worked out apart from this code, by a separate script that follows
    // the layout rules; they pin the run's count, which the rest of the test compares with
    // this code's own layout.
    QTest::addColumn<int>("hole_count");
    QTest::newRow("A1 staggered, 3 panels")
        << "A1" << 1000.0 << 3 << kRegularStaggered << "A" << 4 << 4 << 2309;
    QTest::newRow("A3 in line, 4 panels")
        << "A3" << 1000.0 << 4 << kRegularInline << "B" << 6 << 6 << 2284;
    QTest::newRow("A2 isosceles, 5 panels")
        << "A2" << 2000.0 << 5 << kIsoscelesStaggered << "A" << 8 << 8 << 8841;
    QTest::newRow("A4 in line, one piece")
        << "A4" << 800.0 << 1 << kRegularInline << "A" << 6 << 0 << 1381;
}

void TestTbDrawingRun::full_run() {
    QFETCH(QString, sheet);
    QFETCH(double, D);
    QFETCH(int, panels);
    QFETCH(QString, arrangement);
    QFETCH(QString, cat);
    QFETCH(int, SCfactor);
    QFETCH(int, seams);
    QFETCH(int, hole_count);
    QCOMPARE(tb_choose_scfactor(sheet, 1.25 * D), SCfactor);
    const QByteArray template_before = file_hash(kTemplate);

    const Taban t = make_taban(D, panels);
    const Holes h = make_holes(arrangement, cat);
    const std::vector<cad::Point> holes = expected_holes(t, h);
    QCOMPARE(static_cast<int>(holes.size()), hole_count);

    const RunResult r = run_worker(t, h, "out/../塔板布置图.dxf", sheet);
    QCOMPARE(r.signal_order, QStringList({"start", "success"}));
    QVERIFY(r.on_ui_thread);
    QCOMPARE(r.holes_total, static_cast<int>(holes.size()));
    QVERIFY(QFile::exists("塔板布置图.dxf"));
    QCOMPARE(file_hash(kTemplate), template_before);
    QVERIFY(!read_all("Log/qvmain.log").contains("ERROR"));
    // The run started the engine and quit it.
    QVERIFY(!cad::engine::running_application());

    const QString frame = tb_frame_block_name(sheet);
    const QJsonObject s = summarize("塔板布置图.dxf", frame);
    QVERIFY(!s.isEmpty());
    QCOMPARE(s["audit_errors"].toInt(), 0);
    QCOMPARE(s["template_msp"].toInt(), 0);

    // Per layer: the outline (tray circle, weir and calming-zone chords, seams, arcs, five
    // dimensions) and the holes on the current layer, the centre lines on the dash-dot
    // layer, beside what the exploded frame leaves.
    QMap<QString, int> drawn = counts_of(s["kinds"].toObject());
    for (auto [k, n] : counts_of(s["frame_kinds"].toObject()).toStdMap()) {
        drawn[k] -= n;
        if (drawn[k] == 0)
            drawn.remove(k);
    }
    // The outline's lines beyond the four chords and the seams carry dimension lines on under
    // texts moved past their extension lines.
    const TrayOutline outline = draw_tb_base(t.D, t.Wc, t.Wd, {}, panels, t.Ws1, t.Ws2,
                                             double(tb_choose_text_height(sheet)) * SCfactor);
    int extensions = -4 - seams - 2;
    for (const cad::SketchEntity& e : outline.sketch.entities())
        extensions += e.kind == cad::SketchKind::Line ? 1 : 0;
    QVERIFY(extensions >= 1);
    const QMap<QString, int> expected{
        {"CIRCLE|0", 1 + static_cast<int>(holes.size())},
        {"LINE|0", 4 + seams + extensions},
        {"ARC|0", 2},
        {"DIMENSION|0", 5},
        {"LINE|点划线", 2},
    };
    QCOMPARE(drawn, expected);
    QVERIFY(s["inserts"].toObject().isEmpty());

    // The frame's placeholder carries the scale.
    QStringList texts;
    for (const QJsonValue& v : s["texts"].toArray())
        texts << v.toString();
    QVERIFY(texts.filter("factor").isEmpty());
    QCOMPARE(texts.count(QStringLiteral("1:%1").arg(SCfactor)), 1);

    // Every dimension in the scale's style with the sheet's text height.
    const QString style = tb_dim_style_name(SCfactor);
    QCOMPARE(s["dimstyles"].toObject().keys(), QStringList({style}));
    for (const QJsonValue& v : s["dim_text_heights"].toArray())
        QCOMPARE(v.toDouble(), double(tb_choose_text_height(sheet)));

    // The holes and the tray circle at sheet scale: every centre /SCfactor, radius d0/2/SCfactor.
    const QJsonArray circles = s["circles"].toArray();
    QCOMPARE(circles.size(), static_cast<int>(holes.size()) + 1);
    const double sc = SCfactor;
    QVERIFY(qAbs(circles[0].toArray()[2].toDouble() - D / 2 / sc) < 1e-9);
    for (int i = 0; i < static_cast<int>(holes.size()); ++i) {
        const QJsonArray c = circles[i + 1].toArray();
        const cad::Point& e = holes[static_cast<size_t>(i)];
        QVERIFY2(qAbs(c[0].toDouble() - e.x / sc) < 1e-9 && qAbs(c[1].toDouble() - e.y / sc) < 1e-9,
                 qPrintable(QString::number(i)));
        QVERIFY(qAbs(c[2].toDouble() - 2.5 / sc) < 1e-12);
    }
}

void TestTbDrawingRun::template_dimension_gets_text_height() {
    // An aligned dimension the template holds in model space gets the sheet's text height
    // too; a rotated one keeps its style's height. (ezdxf makes both as linear dimensions;
    // the type code marks the first as aligned.)
    bool ok = false;
    python({"-c", QStringLiteral("import ezdxf\ndoc = ezdxf.readfile('%1')\n"
                                 "msp = doc.modelspace()\n"
                                 "for i in range(2):\n"
                                 "    d = msp.add_aligned_dim(p1=(0, 100 * i), p2=(400, 100 * i),"
                                 " distance=40, dimstyle='tb1-6')\n"
                                 "    d.render()\n"
                                 "    d.dimension.dxf.dimtype = 32 + (1 - i)\n"
                                 "doc.saveas('%1')\n")
                      .arg(kTemplate)},
           &ok);
    QVERIFY(ok);
    const RunResult r =
        run_worker(make_taban(1000, 3), make_holes(kRegularStaggered, "A"), "with_dim.dxf", "A3");
    QCOMPARE(r.signal_order, QStringList({"start", "success"}));
    const QJsonObject s = summarize("with_dim.dxf");
    QList<double> heights;
    for (const QJsonValue& v : s["dim_text_heights"].toArray())
        heights << v.toDouble();
    std::sort(heights.begin(), heights.end());
    QCOMPARE(heights, QList<double>({3, 3, 3, 3, 3, 3, 3.5}));
}

void TestTbDrawingRun::running_application_stays_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("success");
    QTest::newRow("success") << "ok.dxf" << true;
    QTest::newRow("failure") << "blocker/out.dxf" << false;
}

void TestTbDrawingRun::running_application_stays() {
    // An application already running with a user's drawing: the run attaches to it, and the
    // application and that drawing stay as they were, on success and on failure.
    QFETCH(QString, output);
    QFETCH(bool, success);
    QFile blocker("blocker");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const cad::Attached user = cad::attach_or_start();
    QVERIFY(user.started_here);
    const auto quit = qScopeGuard([&user] { user.app->Quit(); });
    const cad::DocumentPtr mine =
        user.app->Documents().Open(QDir::current().absoluteFilePath(kTemplate));
    mine->ModelSpace()->AddLine({0, 0, 0}, {1, 1, 0});
    const int entities = mine->ModelSpace()->Count();

    const RunResult r =
        run_worker(make_taban(1000, 3), make_holes(kRegularStaggered, "A"), output, "A1");
    QCOMPARE(r.signal_order,
             QStringList({"start", success ? QStringLiteral("success") : "failure"}));
    QVERIFY(cad::engine::running_application());
    QVERIFY(user.app->Visible());
    QVERIFY(mine->IsOpen());
    QCOMPARE(mine->ModelSpace()->Count(), entities);
    QCOMPARE(user.app->Documents().Count(), 1);
    QCOMPARE(QFile::exists(output), success);
}

void TestTbDrawingRun::runs_without_holes() {
    // An arrangement none of the three draws the tray alone, as its own kind of drawing.
    const Taban t = make_taban(1000, 1);
    Holes h = make_holes(kRegularInline, "A");
    h.arrangement = QStringLiteral("方形排列");
    const RunResult r = run_worker(t, h, "none.dxf", "A1");
    QCOMPARE(r.signal_order, QStringList({"start", "success"}));
    QCOMPARE(r.holes_total, 0);
    const QJsonObject s = summarize("none.dxf");
    QCOMPARE(s["circles"].toArray().size(), 1);
}

void TestTbDrawingRun::failures_data() {
    QTest::addColumn<QString>("template_edit"); // python lines run on the template copy
    QTest::addColumn<QString>("field");         // what the input changes
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("after_holes"); // the failure comes after the holes were drawn
    QTest::addColumn<QString>("cause");    // a part of the logged cause
    QTest::newRow("missing dimension style") << "doc.dimstyles.remove('tb1-4')"
                                             << ""
                                             << "out.dxf"
                                             << "A1" << false << "tb1-4";
    QTest::newRow("missing frame") << "doc.blocks.delete_block('TBC1', safe=False)"
                                   << ""
                                   << "out.dxf"
                                   << "A1" << false << "TBC1";
    QTest::newRow("missing centre-line layer") << "doc.layers.remove('点划线')"
                                               << ""
                                               << "out.dxf"
                                               << "A1" << false << "点划线";
    QTest::newRow("missing template") << "REMOVE"
                                      << ""
                                      << "out.dxf"
                                      << "A1" << false << "c-tb.dxf";
    QTest::newRow("unwritable output") << ""
                                       << ""
                                       << "blocker/out.dxf"
                                       << "A1" << true << "";
    QTest::newRow("output in the template folder") << ""
                                                   << ""
                                                   << "kevra/new.dxf"
                                                   << "A1" << false << "kevra";
    QTest::newRow("output is the template") << ""
                                            << ""
                                            << "kevra/c-tb.dxf"
                                            << "A1" << false << "kevra";
    QTest::newRow("unknown sheet") << ""
                                   << ""
                                   << "out.dxf"
                                   << "A5" << false << "A5";
    QTest::newRow("zero pitch") << ""
                                << "pitch"
                                << "out.dxf"
                                << "A1" << false << "孔间距为0";
    QTest::newRow("diameter not finite") << ""
                                         << "D"
                                         << "out.dxf"
                                         << "A1" << false << "塔径";
    QTest::newRow("downcomer beyond the tray") << ""
                                               << "Wd"
                                               << "out.dxf"
                                               << "A1" << false << "Wd";
    // D 1000 and lw 700 give Wd 142.9: calming zones of 400 overlap.
    QTest::newRow("calming zones cross") << ""
                                         << "Ws cross"
                                         << "out.dxf"
                                         << "A3" << false << "两侧安定区的边线相交";
    // 1000 - 300 - 2 x 348 = 4 < d0 = 5: not one hole across.
    QTest::newRow("perforated length below d0") << ""
                                                << "Ws narrow"
                                                << "out.dxf"
                                                << "A1" << false << "放不下一个孔";
}

void TestTbDrawingRun::failures() {
    QFETCH(QString, template_edit);
    QFETCH(QString, field);
    QFETCH(QString, output);
    QFETCH(QString, sheet);
    QFETCH(bool, after_holes);
    QFETCH(QString, cause);

    if (template_edit == "REMOVE") {
        QVERIFY(QFile::remove(kTemplate));
    } else if (!template_edit.isEmpty()) {
        bool ok = false;
        python({"-c", QStringLiteral("import ezdxf\ndoc = ezdxf.readfile('%1')\n%2\n"
                                     "doc.saveas('%1')\n")
                          .arg(kTemplate, template_edit)},
               &ok);
        QVERIFY(ok);
    }
    // A file where the output's folder should be: the path cannot be written.
    QFile blocker("blocker");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray template_before = file_hash(kTemplate);
    const QStringList kevra_before = QDir("kevra").entryList(QDir::Files);

    Taban t = make_taban(1000, 3);
    Holes h = make_holes(kRegularStaggered, "A");
    if (field == "pitch")
        h.regular_staggered.hole_space = 0;
    else if (field == "D")
        t.D = std::numeric_limits<double>::quiet_NaN();
    else if (field == "Wd")
        t.Wd = 1200;
    else if (field == "Ws cross")
        t = Taban{1000, 60, 500 - std::sqrt(500.0 * 500 - 350.0 * 350), 400, 400, 1};
    else if (field == "Ws narrow")
        t = Taban{1000, 5, 150, 348, 348, 3};

    const RunResult r = run_worker(t, h, output, sheet);
    QCOMPARE(r.signal_order, QStringList({"start", "failure"}));
    QVERIFY(r.on_ui_thread);
    QCOMPARE(r.holes_total, after_holes ? static_cast<int>(expected_holes(t, h).size()) : 0);
    if (output != kTemplate)
        QVERIFY(!QFile::exists(output));
    QCOMPARE(file_hash(kTemplate), template_before);
    QCOMPARE(QDir("kevra").entryList(QDir::Files), kevra_before);
    QCOMPARE(QDir(".").entryList({"*.dxf"}, QDir::Files), QStringList());
    const QString log = read_all("Log/qvmain.log");
    QVERIFY2(log.contains(QStringLiteral(" - module_tb - ERROR - 绘制塔板时出错: ")),
             qPrintable(log));
    const QString line = log.section(QStringLiteral("绘制塔板时出错: "), -1);
    QVERIFY2(line.contains(cause), qPrintable(log));
}

void TestTbDrawingRun::sheet_layout_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<double>("D");
    QTest::addColumn<double>("Wd");
    QTest::addColumn<double>("Ws");
    QTest::addColumn<int>("panels");
    QTest::addColumn<double>("Wc");
    // The tab's defaults (D 1000 on A1; Wc 60, lw 700, so Wd 142.9; Ws 70) on every sheet,
    // a narrow downcomer with a narrow calming zone, and trays of the small sheets whose scale
    // brings them nearest to the title block.
    const double wd700 = 500 - std::sqrt(500.0 * 500 - 350.0 * 350);
    QTest::newRow("defaults, A1") << "A1" << 1000.0 << wd700 << 70.0 << 3 << 60.0;
    QTest::newRow("defaults, A2") << "A2" << 1000.0 << wd700 << 70.0 << 3 << 60.0;
    QTest::newRow("defaults, A3") << "A3" << 1000.0 << wd700 << 70.0 << 3 << 60.0;
    QTest::newRow("defaults, A4") << "A4" << 1000.0 << wd700 << 70.0 << 3 << 60.0;
    // At 1:4 the texts 20 and 20, 6 mm high, stand 5 mm apart; at 1:8 the texts 15 and 15,
    // 3 mm high, 1.9 mm: they must move outside.
    QTest::newRow("narrow downcomer and zone, A1") << "A1" << 1000.0 << 20.0 << 20.0 << 3 << 30.0;
    QTest::newRow("narrow downcomer and zone, A3") << "A3" << 1400.0 << 15.0 << 15.0 << 1 << 20.0;
    QTest::newRow("D 300, A3") << "A3" << 300.0 << 45.0 << 50.0 << 1 << 60.0;
    QTest::newRow("D 2900, A3") << "A3" << 2900.0 << 435.0 << 70.0 << 5 << 60.0;
    QTest::newRow("D 500, A4") << "A4" << 500.0 << 75.0 << 50.0 << 1 << 60.0;
    QTest::newRow("D 4000, A4") << "A4" << 4000.0 << 600.0 << 100.0 << 5 << 60.0;
}

void TestTbDrawingRun::sheet_layout() {
    QFETCH(QString, sheet);
    QFETCH(double, D);
    QFETCH(double, Wd);
    QFETCH(double, Ws);
    QFETCH(int, panels);
    QFETCH(double, Wc);
    const Taban t{D, Wc, Wd, Ws, Ws, panels};
    Holes h = make_holes(kRegularStaggered, "A");
    h.regular_staggered.hole_space = D > 2000 ? 40 : 15;
    const RunResult r = run_worker(t, h, "sheet.dxf", sheet);
    QCOMPARE(r.signal_order, QStringList({"start", "success"}));
    check_sheet("sheet.dxf");
}

void TestTbDrawingRun::tray_table() {
    // On every sheet: the smallest tray, the first diameter of each scale (the tray smallest
    // beside its texts), the tab's default tray, D 2200 and 3000 (where the calming-zone text
    // has no room over its span on every sheet) and the largest, each with a weir of half the
    // diameter (lw/D 0.5: the weir ends on the shared dimension line of the downcomer and
    // calming-zone widths), lw/D 0.55, a narrow (0.6), a middle (0.7) and a wide (0.8)
    // downcomer; then a few trays whose downcomer or calming zone is far narrower than its
    // text. The arrangements take turns. The pitch grows with the diameter, so that every tray
    // holds some hundreds of holes. The drawings are checked by one reader process, one report
    // a line.
    struct Row {
        QString sheet;
        int D;
        double Wd, Wc, Ws;
    };
    std::vector<Row> rows;
    for (const QString sheet : {"A1", "A2", "A3", "A4"}) {
        QList<int> diameters{300, 1000, 2200, 3000, 4000};
        int scale = tb_choose_scfactor(sheet, 1.25 * 300);
        for (int D = 400; D <= 4000; D += 100) {
            const int n = tb_choose_scfactor(sheet, 1.25 * D);
            if (n != scale && !diameters.contains(D))
                diameters << D;
            scale = n;
        }
        std::sort(diameters.begin(), diameters.end());
        for (int D : diameters) {
            for (const double lw_ratio : {0.5, 0.55, 0.6, 0.7, 0.8}) {
                const double R = D / 2.0;
                const double Wd = R - std::sqrt(R * R - lw_ratio * R * lw_ratio * R);
                const double Wc = D <= 500 ? 40 : lw_ratio == 0.7 ? 50 : 60;
                // The widest calming zones beside the narrowest and the widest downcomers.
                const bool wide_zone = lw_ratio == 0.5 || lw_ratio == 0.8;
                const double Ws = wide_zone ? (D < 1500 ? 70 : 100) : (D < 1500 ? 50 : 70);
                rows.push_back({sheet, D, Wd, Wc, Ws});
            }
        }
    }
    // A downcomer of 15 beside a calming zone of 100 and of 15 (1.9 mm on paper), a
    // downcomer of 100 beside 20 on the largest tray.
    rows.push_back({"A3", 1400, 15, 20, 100});
    rows.push_back({"A3", 1400, 15, 20, 15});
    rows.push_back({"A1", 1000, 20, 30, 20});
    rows.push_back({"A4", 4000, 100, 60, 20});

    const QString arrangements[] = {kRegularStaggered, kRegularInline, kIsoscelesStaggered};
    int turn = 0;
    QStringList names, files;
    for (const Row& row : rows) {
        const int D = row.D;
        Taban t;
        t.D = D;
        t.Wc = row.Wc;
        t.Wd = row.Wd;
        t.Ws1 = row.Ws;
        t.Ws2 = t.Ws1;
        t.taban_kuaishu = D <= 500 ? 1 : D <= 1200 ? 3 : D <= 1600 ? 4 : 5;
        const QString arrangement = arrangements[turn++ % 3];
        Holes h = make_holes(arrangement, "A");
        const double pitch = std::max(15.0, std::round(D / 30.0));
        const double d0 = std::round(pitch / 2.5);
        for (HoleData* s : {&h.regular_staggered, &h.regular_inline}) {
            s->hole_space = pitch;
            s->hole_diameter = d0;
        }
        h.isosceles_staggered.row_space = pitch;
        h.isosceles_staggered.col_space = std::round(pitch * 0.866);
        h.isosceles_staggered.hole_diameter = d0;

        const QString name = QStringLiteral("%1 D %2 Wd %3 Wc %4 Ws %5 %6")
                                 .arg(row.sheet)
                                 .arg(D)
                                 .arg(row.Wd)
                                 .arg(row.Wc)
                                 .arg(row.Ws)
                                 .arg(arrangement);
        const QString file = QStringLiteral("tray%1.dxf").arg(files.size());
        const RunResult r = run_worker(t, h, file, row.sheet);
        QVERIFY2(r.signal_order == QStringList({"start", "success"}), qPrintable(name));
        QVERIFY2(r.holes_total == static_cast<int>(expected_holes(t, h).size()) &&
                     r.holes_total > 0,
                 qPrintable(name));
        names << name;
        files << file;
    }
    bool ok = false;
    const QByteArray out =
        python(QStringList{"-c",
                           "import runpy, sys\n"
                           "script, files = sys.argv[1], sys.argv[2:]\n"
                           "for f in files:\n"
                           "    sys.argv = [script, f, 'border']\n"
                           "    runpy.run_path(script, run_name='__main__')\n"
                           "    print(flush=True)\n",
                           QStringLiteral(QV_SOURCE_DIR "/tests/check_drawing_sheet.py")} +
                   files,
               &ok);
    QVERIFY(ok);
    const QList<QByteArray> reports = out.trimmed().split('\n');
    QCOMPARE(reports.size(), files.size());
    for (int i = 0; i < files.size(); ++i)
        check_report(names[i], reports[i]);
}

QTEST_GUILESS_MAIN(TestTbDrawingRun)
#include "test_tb_drawing_run.moc"
