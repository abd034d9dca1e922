// Whole drawing runs on the embedded CAD engine: the saved DXF read back with ezdxf, the
// failure paths, and the worker's signals.
#include "../../drawing_run_harness.h"
#include "../../working_folder.h"
#include "check_column.h"
#include "fixtures.h"

#include "condition_diagram/drawing/cad_thread.h"
#include "condition_diagram/drawing/dimension_text_places.h"
#include "condition_diagram/drawing/layout.h"
#include "condition_diagram/drawing/sheet_fit.h"
#include "condition_diagram/drawing/title_block.h"
#include "condition_diagram/input_check.h"
#include "condition_diagram/rules.h"
#include "condition_diagram/tables.h"

#include "common/logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

using namespace condition_diagram;

namespace {

const QString kTemplate = QStringLiteral("kevra/c - COPY.dxf");
using namespace drawing_run_harness;

QJsonObject summarize(const QString& dxf, const QString& frame = {}) {
    QStringList args{
        QStringLiteral(QV_SOURCE_DIR "/tests/condition_diagram/drawing/summarize_dxf.py"), dxf};
    if (!frame.isEmpty())
        args << kTemplate << frame;
    bool ok = false;
    const QByteArray out = python(args, &ok);
    return ok ? QJsonDocument::fromJson(out).object() : QJsonObject{};
}

struct RunResult {
    QStringList signal_order;
    bool on_ui_thread = true;
    QString sheet_overrun; // the worker's warning of a drawing that overruns its frame
};

// Runs a worker as the tab does and collects its signals on this (the UI) thread.
RunResult run_worker(const ConditionDiagramInput& in, const QString& out) {
    RunResult r;
    CADThread worker(in, out);
    QObject receiver;
    const auto record = [&r, &receiver](const char* name) {
        return [&r, &receiver, name] {
            r.signal_order << QString::fromLatin1(name);
            r.on_ui_thread = r.on_ui_thread && QThread::currentThread() == receiver.thread();
        };
    };
    QObject::connect(&worker, &CADThread::start_signal, &receiver, record("start"));
    QObject::connect(&worker, &CADThread::draw_successed_signal, &receiver, record("success"));
    QObject::connect(&worker, &CADThread::draw_failed_signal, &receiver, record("failure"));
    worker.start();
    if (!worker.wait(QDeadlineTimer(120000)))
        qFatal("the drawing worker did not finish");
    // The queued signals reach the receiver once this thread handles its events.
    for (int i = 0; i < 100 && r.signal_order.size() < 2; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    r.sheet_overrun = worker.sheet_overrun();
    return r;
}

// One ezdxf reader for every drawing the layout tests read back: Python, ezdxf, the template
// and the fonts are loaded once, not once a drawing.
class LayoutChecker {
public:
    ~LayoutChecker() {
        p_.closeWriteChannel();
        if (!p_.waitForFinished(30000))
            p_.kill();
    }

    // check_layout.py's report on a saved drawing; empty when the reader fails.
    QJsonObject check(const QStringList& args) {
        if (p_.state() == QProcess::NotRunning) {
            p_.start(kPython, {QStringLiteral(QV_SOURCE_DIR
                                              "/tests/condition_diagram/drawing/check_layout.py"),
                               QStringLiteral("--serve")});
            if (!p_.waitForStarted())
                return {};
        }
        p_.write(QJsonDocument(QJsonArray::fromStringList(args)).toJson(QJsonDocument::Compact) +
                 '\n');
        while (!p_.canReadLine()) {
            if (!p_.waitForReadyRead(120000)) {
                qWarning().noquote() << p_.readAllStandardError();
                return {};
            }
        }
        return QJsonDocument::fromJson(p_.readLine()).object();
    }

private:
    QProcess p_;
};

// Draws the column with the worker and reads the saved drawing back: every entity inside the
// frame's border, the column clear of the tables and the notes, no two texts on top of each
// other, no dimension text with a drawn line, circle or arc through it, nor a dimension's
// extension line, dimension line or arrowhead (its own extension lines too), no label across the
// shell, a nozzle, a manhole circle, a tray symbol or a dimension's line or arrowhead (as wide
// as LibreCAD or the CJK font draws it), every label high enough to print, every tray number
// at most half as far from its own tray line as from a neighbour's, every nozzle tag nearer
// its own flange than any other and in the order the nozzles stand, every label within 15 mm
// of what it names, none beyond the davit (no tray number beyond its post) or with another
// feature's dimension line between it and what it names, no tray number or manhole label level
// with a nozzle's flange beyond its tag, no tray number outside the shell level with a flange
// nearer it than the nozzle's tag, every dimension showing its full-size length as its own
// text (a grouped spacing "n×S=<total>" its measured total), every text of the dimension
// chain level with its own span, every dimension text (the
// davit's too) nearer its own line than any other (each line as drawn, run-on lines too), the
// davit's height text beside its own line, every manhole's diameter text within 8 mm of its
// circle (a size no circle has room to show given by the nozzle table's manhole row), marked
// with the diameter sign, its middle between the lines above and below its circle and a
// third of its height clear of every other text, no tray number where the diameter text of a
// manhole between two trays would stand where that manhole goes without its own, the manhole
// row as the form chose it.
void check_saved_layout(LayoutChecker& checker, const ConditionDiagramInput& in,
                        const RunQuantities& q, const QStringList& manhole_row) {
    const RunResult r = run_worker(in, "layout.dxf");
    QCOMPARE(r.signal_order, QStringList({"start", "success"}));
    // QV_KEEP_DXF=<path> keeps a copy of the drawing to look at (run one row at a time);
    // QV_KEEP_DXF=<folder>/ one of every row's, named by the row.
    if (QString keep = qEnvironmentVariable("QV_KEEP_DXF"); !keep.isEmpty()) {
        if (keep.endsWith(QLatin1Char('/')))
            keep += QString(QString::fromUtf8(QTest::currentTestFunction()) + QLatin1Char('_') +
                            QString::fromUtf8(QTest::currentDataTag()))
                        .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), "_") +
                    QStringLiteral(".dxf");
        QFile::remove(keep);
        QFile::copy(QStringLiteral("layout.dxf"), keep);
    }

    const auto count = static_cast<qlonglong>(draw_column(in, q).size());
    const cad::Point at = q.frame_at;
    const QJsonObject s =
        checker.check({QFileInfo("layout.dxf").absoluteFilePath(),
                       QStringLiteral(QV_RUN_DIR "/") + kTemplate, frame_block_name(in.sheet_size),
                       QString::number(at.x, 'g', 17), QString::number(at.y, 'g', 17),
                       QString::number(count), QStringLiteral(QV_RUN_DIR "/fonts")});
    QVERIFY(!s.isEmpty());
    const auto listed = [&s](const char* key) {
        QStringList l;
        for (const QJsonValue& v : s[QLatin1String(key)].toArray())
            l << v.toString();
        return l;
    };
    const QString scale = QStringLiteral("1:%1 ").arg(q.SCfactor);
    QCOMPARE(s["audit_errors"].toInt(), 0);
    const QStringList by_lines = listed("texts_by_lines");
    // Every check's faults in one message, so that one fault does not hide another.
    QStringList faults;
    if (!by_lines.isEmpty())
        faults << QStringLiteral("texts_by_lines: ") + by_lines.join('\n');
    const QStringList keys =
        QStringLiteral("outside too_close overlaps crossed labels_crossed small_labels "
                       "trays_far dimension_texts chain_texts diameter_texts texts_off_line "
                       "davit_texts tags_astray trays_between labels_far labels_past "
                       "diameters_read manholes_by_flanges trays_by_flanges diameters_by_flanges "
                       "labels_on_circles labels_on_outside_arrows base_width trays_past_post "
                       "labels_beyond_tags trays_on_diameters")
            .split(' ');
    for (const QString& key : keys) {
        const QStringList found = listed(key.toLatin1().constData());
        if (!found.isEmpty())
            faults << key + QStringLiteral(": ") + found.join('\n');
    }
    QVERIFY2(faults.isEmpty(), qPrintable(scale + faults.join('\n')));
    const QStringList texts = listed("texts");
    QVERIFY(texts.contains(QStringLiteral("M1-%1").arg(in.N_RENKONG.size() + 3)));
    for (const QString& cell : manhole_row)
        QVERIFY2(texts.count(cell) == 1, qPrintable(cell));
    // Every tray keeps its number, wherever it had to move.
    for (int n = 1; n <= in.NP; ++n)
        QVERIFY2(texts.contains(QString::number(n)), qPrintable(scale + QString::number(n)));
}

// The column of the form's values D HT HD HB H2 NP NF HF HR DR, with its man- and handholes
// ("auto" as the form places them, "every" on every tray from 2 on, else the list), the standard
// head and the davit the form picks for D, on the sheet.
ConditionDiagramInput column_input(const QVariantList& column, const QString& holes,
                                   const QString& sheet) {
    const auto c = [&column](int i) { return column[i].toDouble(); };
    const int NP = column[5].toInt();
    const int NF = column[6].toInt();
    QStringList list;
    if (holes == "auto") {
        for (int n : cal_rk_num_fbu(NP, NF))
            list << QString::number(n);
    } else if (holes == "every") {
        for (int n = 2; n <= NP; ++n)
            list << QString::number(n);
    } else {
        list = holes.split(',');
    }

    auto in = fixtures::default_input();
    in.D = c(0);
    in.HT = c(1);
    in.HD = c(2);
    in.HW = c(3);
    in.Ha = c(4);
    in.NP = NP;
    in.N_FEED = NF;
    in.HF = c(7);
    in.HR = c(8);
    in.R_RENKONG = c(9) / 2;
    in.N_RENKONG = list;
    in.SR = static_cast<int>(list.size());
    const auto [h1, H1] = standard_head(static_cast<int>(in.D));
    in.h1 = h1;
    in.H1 = H1;
    const auto [W, S] = auto_davit_choice(static_cast<int>(in.D));
    const auto davit = find_davit(W, S);
    in.checkBox_IF_noDZ_isChecked = !davit;
    if (davit)
        in.david_size = *davit;
    in.sheet_size = sheet;
    return in;
}

} // namespace

class TestDrawingRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void full_run_data();
    void full_run();
    void failures_data();
    void failures();
    void sheet_layout_data();
    void sheet_layout();
    void legible_columns_data();
    void legible_columns();
    void no_warning_below_a_fitting_skirt_data();
    void no_warning_below_a_fitting_skirt();
    void scale_by_height_kept_data();
    void scale_by_height_kept();
    void tall_columns_at_the_largest_scale_that_fits_data();
    void tall_columns_at_the_largest_scale_that_fits();
    void too_tall_for_every_scale();

private:
    std::unique_ptr<qv_test::WorkingFolder> dir_;
    std::unique_ptr<LayoutChecker> checker_;
};

void TestDrawingRun::initTestCase() {
    QVERIFY2(QFile::exists(QStringLiteral(QV_RUN_DIR "/") + kTemplate),
             "the build makes the template in the run folder");
    bool ok = false;
    python({"-c", "import ezdxf"}, &ok);
    QVERIFY2(ok, "ezdxf for /usr/bin/python3");
    checker_ = std::make_unique<LayoutChecker>();
}

void TestDrawingRun::cleanupTestCase() {
    checker_.reset();
}

void TestDrawingRun::init() {
    dir_ = std::make_unique<qv_test::WorkingFolder>();
    QVERIFY(dir_->ok());
}

void TestDrawingRun::cleanup() {
    dir_.reset();
}

void TestDrawingRun::full_run_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("SCfactor");
    QTest::addColumn<int>("spacing_dims");
    QTest::addColumn<int>("diameters");
    // At 1:50 a spacing of 450 (9 mm) is shorter than its text: the runs of plain spacings
    // between the manholes and the feed are dimensioned as one each, 1, 6, 6 and 3 of them.
    // A manhole's "∅450" stands in its own space by its circle: at 1:30 in the top, feed,
    // bottom and skirt spaces, not in the HR 650 ones, which leave no room over or under the
    // circle; at 1:40 left of the shell by every circle but the top one, where the davit
    // stands (the shell on paper too narrow beside the axis and the circle), and the bottom
    // one, where N5 stands level with it and the text would read as N5's size; at 1:50 left
    // of the shell by every circle but the top and bottom ones, level with N3 and N5.
    QTest::newRow("A1") << "A1" << 30 << 19 << 4;
    QTest::newRow("A2") << "A2" << 40 << 19 << 4;
    QTest::newRow("A3") << "A3" << 50 << 7 << 4;
}

void TestDrawingRun::full_run() {
    QFETCH(QString, sheet);
    QFETCH(int, spacing_dims);
    QFETCH(int, diameters);
    const QByteArray template_before = file_hash(kTemplate);
    auto in = fixtures::default_input();
    in.sheet_size = sheet;
    const RunQuantities q = run_quantities(in);
    QTEST(q.SCfactor, "SCfactor");
    const double sc = q.SCfactor;
    const QString frame_name = frame_block_name(sheet);

    const RunResult r = run_worker(in, "out/../工艺条件图.dxf");
    QCOMPARE(r.signal_order, QStringList({"start", "success"}));
    QVERIFY(r.on_ui_thread);
    QVERIFY(QFile::exists("工艺条件图.dxf"));
    QCOMPARE(file_hash(kTemplate), template_before);

    const QJsonObject s = summarize("工艺条件图.dxf", frame_name);
    QVERIFY(!s.isEmpty());
    QCOMPARE(s["audit_errors"].toInt(), 0);
    // The header's $DIMTXT, $DIMASZ and $DIMGAP are those the dimensions are drawn with.
    bool ok = false;
    const QByteArray header = python(
        {QStringLiteral(QV_SOURCE_DIR "/tests/check_drawing_sheet.py"), "工艺条件图.dxf", "header"},
        &ok);
    QVERIFY(ok);
    QVERIFY2(QJsonDocument::fromJson(header).object()["header_dimensions"].isArray() &&
                 QJsonDocument::fromJson(header).object()["header_dimensions"].toArray().isEmpty(),
             header.constData());

    // Per layer, the column's entities beside what the frame leaves: shell, heads, skirt,
    // eight nozzles, bottom pipe, anchor bolts and davit outlines; six manhole marks; the
    // centre lines; the spacing, manhole diameter, 7 overall and 2 davit dimensions; 34 labels;
    // 20 tray symbols.
    {
        const QJsonObject kinds = s["kinds"].toObject();
        const QJsonObject frame_kinds = s["frame_kinds"].toObject();
        QMap<QString, int> column;
        for (const QString& k : kinds.keys())
            column[k] = kinds[k].toInt();
        for (const QString& k : frame_kinds.keys()) {
            column[k] -= frame_kinds[k].toInt();
            if (column[k] == 0)
                column.remove(k);
        }
        const QMap<QString, int> expected{
            {"LINE|设备轮廓线", 4 + 4 + 3 + 8 * 8 + 4 + 6 + 92},
            {"ARC|设备轮廓线", 2 + 9},
            {"CIRCLE|设备轮廓线", 6},
            {"ELLIPSE|设备轮廓线", 2},
            {"LINE|中心线", 6 + 7 + 1 + 2},
            {"ARC|中心线", 1},
            {"LINE|虚线", 4},
            {"DIMENSION|标注", spacing_dims + diameters + 7 + 2},
            {"MTEXT|文本", 20 + 6 + 8},
            {"INSERT|0", 20},
        };
        QCOMPARE(column, expected);
    }

    // Tray symbols stay block references; the frame and qvd references are gone.
    const QJsonObject inserts = s["inserts"].toObject();
    QCOMPARE(inserts["偶数板"].toInt(), 10);
    QCOMPARE(inserts["奇数板"].toInt(), 10);
    QVERIFY(!inserts.contains(frame_name));
    QVERIFY(!inserts.contains("qvd"));

    // Tags and labels: height 130 at full size, on the text layer (the frame's texts there
    // are smaller).
    QStringList labels;
    for (const QJsonValue& v : s["labels"].toArray()) {
        const QJsonArray l = v.toArray();
        if (qAbs(l[1].toDouble() - 130 / sc) < 1e-9)
            labels << l[0].toString();
    }
    QCOMPARE(labels.size(), 20 + 6 + 8);
    for (int n = 1; n <= 20; ++n)
        QCOMPARE(labels.count(QString::number(n)), 1);
    for (const char* tag :
         {"M1", "M2", "M3", "M4", "M5", "M6", "N1", "N2", "N3", "N4", "N5", "T1", "T2", "L1"})
        QCOMPARE(labels.count(QString::fromLatin1(tag)), 1);

    // Every placeholder filled.
    QStringList all_texts;
    for (const QJsonValue& v : s["texts"].toArray())
        all_texts << v.toString();
    for (const auto& [placeholder, text] : title_block_texts(in, q.SCfactor)) {
        QVERIFY2(all_texts.filter(placeholder).isEmpty(), qPrintable(placeholder));
        // The diameter sign is stored as the DXF code %%c, which ezdxf reads as "Ø".
        QString stored = text;
        stored.replace(QStringLiteral("∅"), QStringLiteral("Ø"));
        QVERIFY2(all_texts.contains(stored), qPrintable(text));
    }

    // Grouped spacings read as their count, spacing and total.
    QStringList shown;
    for (const QJsonValue& v : s["dimension_texts"].toArray())
        shown << v.toString();
    QCOMPARE(shown.count(QStringLiteral("6×450=2700")), spacing_dims == 7 ? 2 : 0);
    QCOMPARE(shown.count(QStringLiteral("3×450=1350")), spacing_dims == 7 ? 1 : 0);
    // The diameters carry the diameter sign, written as the DXF code %%c.
    QCOMPARE(shown.count(QStringLiteral("%%c450")), diameters);

    // Every dimension in the scale's style; the seven overall dimensions are there.
    const QJsonObject styles = s["dimstyles"].toObject();
    const QString style = QStringLiteral("qv1-%1").arg(q.SCfactor);
    QCOMPARE(styles.keys(), QStringList({style}));
    QVERIFY(styles[style].toInt() >= spacing_dims + diameters + 7 + 2);
    const double R = q.R, Hc = q.H_Cylinder, Ha = in.Ha, H1 = in.H1, HD = in.HD, HW = in.HW;
    // The overall height measures from the head's top to the skirt's base; where chain texts
    // stand right of the chain, its extension lines start beyond their lanes.
    const int lanes = chain_right_lanes(in, q.SCfactor);
    const double from_x =
        lanes > 0 ? R + chain_offset(in, q.SCfactor) + chain_lanes_edge(lanes) * q.SCfactor : 0;
    const QList<QList<double>> overall{
        {0, H1, 0, 0},
        {R, 0, R, -HD},
        {R, -Hc, R, -Hc + HW},
        {0, -Hc, 0, -Hc - H1},
        {0, -Hc, 0, -Hc - Ha},
        {-R, -Hc - Ha, R, -Hc - Ha},
        {from_x, H1, from_x, -Hc - Ha},
    };
    const QJsonArray aligned = s["aligned"].toArray();
    for (const auto& d : overall) {
        bool found = false;
        for (const QJsonValue& v : aligned) {
            const QJsonArray a = v.toArray();
            bool same = true;
            for (int i = 0; i < 4; ++i)
                same = same && qAbs(a[i].toDouble() - d[i] / sc) < 1e-6;
            found = found || same;
        }
        QVERIFY2(
            found,
            qPrintable(QStringLiteral("%1,%2 → %3,%4").arg(d[0]).arg(d[1]).arg(d[2]).arg(d[3])));
    }

    // The whole drawing lies inside the sheet's frame.
    const QJsonArray ext = s["extents"].toArray();
    const QJsonArray frame = s["frame_extents"].toArray();
    QCOMPARE(ext.size(), 4);
    QCOMPARE(frame.size(), 4);
    // The form's default column fits with the frame at the sheet's own insertion point.
    const cad::Point at = q.frame_at;
    const cad::Point own = frame_insertion_point(sheet, q.SCfactor, Hc, Ha, H1, q.H_TOTAL);
    QCOMPARE(at.x, own.x);
    QCOMPARE(at.y, own.y);
    const double tol = 0.01;
    QVERIFY(ext[0].toDouble() >= frame[0].toDouble() + at.x - tol);
    QVERIFY(ext[1].toDouble() >= frame[1].toDouble() + at.y - tol);
    QVERIFY(ext[2].toDouble() <= frame[2].toDouble() + at.x + tol);
    QVERIFY(ext[3].toDouble() <= frame[3].toDouble() + at.y + tol);

    QCOMPARE(file_hash(kTemplate), template_before);
    if (sheet != "A1")
        return;

    // Without the davit: exactly the davit's 110 entities fewer.
    auto no_davit = in;
    no_davit.checkBox_IF_noDZ_isChecked = true;
    QCOMPARE(run_worker(no_davit, "no_davit.dxf").signal_order, QStringList({"start", "success"}));
    const QJsonObject without = summarize("no_davit.dxf");
    QVERIFY(!without.isEmpty());
    QMap<QString, int> diff;
    const QJsonObject with_kinds = s["kinds"].toObject();
    const QJsonObject without_kinds = without["kinds"].toObject();
    for (const QString& k : with_kinds.keys()) {
        const int d = with_kinds[k].toInt() - without_kinds[k].toInt();
        if (d != 0)
            diff[k] = d;
    }
    for (const QString& k : without_kinds.keys()) {
        if (!with_kinds.contains(k))
            diff[k] = -without_kinds[k].toInt();
    }
    const QMap<QString, int> davit{
        {"LINE|设备轮廓线", 92}, {"ARC|设备轮廓线", 9}, {"LINE|虚线", 4},
        {"LINE|中心线", 2},      {"ARC|中心线", 1},     {"DIMENSION|标注", 2},
    };
    QCOMPARE(diff, davit);
    QCOMPARE(file_hash(kTemplate), template_before);
}

void TestDrawingRun::failures_data() {
    QTest::addColumn<QString>("template_edit"); // python lines run on the template copy
    QTest::addColumn<QString>("field");         // what the input changes
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("cause"); // a part of the logged cause
    QTest::newRow("missing dimension style") << "doc.dimstyles.remove('qv1-30')"
                                             << ""
                                             << "out.dxf"
                                             << "qv1-30";
    QTest::newRow("missing block") << "doc.blocks.delete_block('偶数板', safe=False)"
                                   << ""
                                   << "out.dxf"
                                   << "偶数板";
    QTest::newRow("unwritable output") << ""
                                       << ""
                                       << "blocker/out.dxf"
                                       << "";
    QTest::newRow("output in the template folder") << ""
                                                   << ""
                                                   << "kevra/new.dxf"
                                                   << "kevra";
    QTest::newRow("output through a link to the template folder") << ""
                                                                  << ""
                                                                  << "link/new.dxf"
                                                                  << "kevra";
    QTest::newRow("unknown nozzle DN") << ""
                                       << "N1_DN"
                                       << "out.dxf"
                                       << "DN1200";
    QTest::newRow("manhole entry no whole number") << ""
                                                   << "N_RENKONG"
                                                   << "out.dxf"
                                                   << "3.5";
    QTest::newRow("value not finite") << ""
                                      << "HT"
                                      << "out.dxf"
                                      << "HT";
    QTest::newRow("nozzle wider than the head") << ""
                                                << "N4_DO"
                                                << "out.dxf"
                                                << "N4";
}

void TestDrawingRun::failures() {
    QFETCH(QString, template_edit);
    QFETCH(QString, field);
    QFETCH(QString, output);
    QFETCH(QString, cause);

    if (!template_edit.isEmpty()) {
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
    QVERIFY(QFile::link(QStringLiteral("kevra"), QStringLiteral("link")));
    const QByteArray template_before = file_hash(kTemplate);

    auto in = fixtures::default_input();
    if (field == "N1_DN")
        in.N1_DN = 1200;
    else if (field == "N_RENKONG")
        in.N_RENKONG = {"3", "3.5", "17"};
    else if (field == "HT")
        in.HT = std::numeric_limits<double>::quiet_NaN();
    else if (field == "N4_DO")
        in.N4_DO = 1100;

    const RunResult r = run_worker(in, output);
    QCOMPARE(r.signal_order, QStringList({"start", "failure"}));
    QVERIFY(r.on_ui_thread);
    QVERIFY(!QFile::exists(output));
    QCOMPARE(QDir("kevra").entryList(QDir::Files).size(),
             QDir(QV_RUN_DIR "/kevra").entryList(QDir::Files).size());
    QCOMPARE(file_hash(kTemplate), template_before);
    const QString log = read_all("Log/qvmain.log");
    QVERIFY2(log.contains(QStringLiteral("绘制工艺条件图失败: ")), qPrintable(log));
    const QString line = log.section(QStringLiteral("绘制工艺条件图失败: "), -1);
    QVERIFY2(line.contains(cause), qPrintable(log));
}

void TestDrawingRun::sheet_layout_data() {
    QTest::addColumn<int>("NP");
    QTest::addColumn<double>("D");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<double>("DR");
    QTest::addColumn<QStringList>("manhole_row");
    QTest::addColumn<int>("SCfactor");
    // The scales by the column's height: 5 trays (7925 mm) 1:50, 1:20, 1:30 on A1, A2, A3;
    // 20 trays (15075 mm) 1:30, 1:40, 1:50; 60 trays (33475 mm) 1:60 on A1, and on A2 and A3,
    // too tall for every band and for 1:50, the largest scale at which they fit: 1:70, 1:100.
    const QMap<QString, int> scales{
        {"5 A1", 50},  {"5 A2", 20},  {"5 A3", 30},  {"20 A1", 30},  {"20 A2", 40},
        {"20 A3", 50}, {"60 A1", 60}, {"60 A2", 70}, {"60 A3", 100},
    };
    // The widest column of 5 trays does not fit its sheet at 1:20 on A2, nor at 1:30 on A3,
    // wherever the frame stands: it is drawn at the first smaller scale that fits.
    const QMap<QString, int> narrowed{{"5 3000 A2", 30}, {"5 3000 A3", 40}};
    const QStringList manhole{QStringLiteral("DN450"), QStringLiteral("人孔")};
    for (const char* sheet : {"A1", "A2", "A3"}) {
        QTest::addRow("the form's default column, %s", sheet)
            << 20 << 1000.0 << QString::fromLatin1(sheet) << 450.0 << manhole
            << scales[QStringLiteral("20 ") + QLatin1String(sheet)];
    }
    for (int np : {5, 20, 60}) {
        for (double d : {600.0, 1600.0, 3000.0}) {
            // A handhole in the narrow column, manholes in the others.
            const double dr = d < 1000 ? 250 : d < 2000 ? 500 : 600;
            const QStringList row{QStringLiteral("DN%1").arg(dr),
                                  dr < 400 ? QStringLiteral("手孔") : QStringLiteral("人孔")};
            for (const char* sheet : {"A1", "A2", "A3"}) {
                const QString key = QStringLiteral("%1 %2").arg(np).arg(QLatin1String(sheet));
                const QString wide = QStringLiteral("%1 %2 %3").arg(np).arg(d).arg(sheet);
                QTest::addRow("%d trays, D %g, %s", np, d, sheet)
                    << np << d << QString::fromLatin1(sheet) << dr << row
                    << narrowed.value(wide, scales[key]);
            }
        }
    }
}

// The column, once the form's check has accepted it, drawn and read back: every entity inside
// the frame's border, the column clear of the tables and the notes, no two texts on top of
// each other, every dimension showing its full-size length as its own text, the manhole row as
// the form chose it.
void TestDrawingRun::sheet_layout() {
    QFETCH(int, NP);
    QFETCH(double, D);
    QFETCH(QString, sheet);
    QFETCH(double, DR);
    QFETCH(QStringList, manhole_row);
    auto in = fixtures::default_input();
    in.NP = NP;
    in.D = D;
    in.R_RENKONG = DR / 2;
    in.sheet_size = sheet;
    if (NP == 5) {
        in.N_FEED = 3;
        in.SR = 1;
        in.N_RENKONG = {"3"};
    } else if (NP == 60) {
        in.N_FEED = 30;
        in.SR = 5;
        in.N_RENKONG = {"10", "20", "30", "40", "50"};
    }
    const CheckResult verdict = fixtures::check_column(in);
    QVERIFY2(verdict.passed(), qPrintable(verdict.failures().join('\n')));
    const RunQuantities q = run_quantities(in);
    QVERIFY(q.fits_sheet);
    QTEST(q.SCfactor, "SCfactor");
    check_saved_layout(*checker_, in, q, manhole_row);
}

// Columns the form's own check accepts at the edges of what it accepts: small manhole and
// feed spacings, a handhole on every tray, the smallest top, bottom and skirt spaces, tray
// spacings near the smallest, 2 to 200 trays, diameters 400 to 4200, every sheet.
void TestDrawingRun::legible_columns_data() {
    QTest::addColumn<QVariantList>("column"); // D HT HD HB H2 NP NF HF HR DR
    QTest::addColumn<QString>("holes");       // "auto", "every" or the list
    QTest::addColumn<QString>("sheet");
    const auto row = [](const char* name, QVariantList column, const char* holes,
                        const char* sheet) {
        QTest::newRow(name) << column << QString::fromLatin1(holes) << QString::fromLatin1(sheet);
    };
    using L = QVariantList;
    row("default column, HR 550", L{1000, 450, 1000, 1500, 3000, 20, 10, 800, 550, 450}, "3,10,17",
        "A1");
    row("30 trays, HT 300, HR 491, HF 600", L{1000, 300, 1000, 1500, 3000, 30, 10, 600, 491, 450},
        "auto", "A2");
    row("handholes on every tray, A1", L{800, 300, 800, 1000, 2000, 20, 10, 400, 300, 100}, "every",
        "A1");
    row("handholes on every tray, A2", L{600, 350, 600, 800, 1500, 30, 12, 400, 350, 250}, "every",
        "A2");
    row("handholes on every tray, A3", L{400, 300, 520, 520, 1000, 16, 8, 400, 300, 150}, "every",
        "A3");
    row("manholes on every tray, HR 491", L{1200, 400, 1000, 1200, 2500, 12, 6, 491, 491, 450},
        "every", "A2");
    row("smallest spaces, 450 manhole, A1", L{1000, 450, 520, 520, 1098, 20, 10, 800, 650, 450},
        "3,10,17", "A1");
    row("smallest spaces, 450 manhole, A3", L{800, 300, 520, 520, 1048, 12, 6, 491, 300, 450},
        "auto", "A3");
    row("smallest spaces, 600 manhole, wide", L{3000, 600, 641, 641, 2380, 25, 12, 641, 641, 600},
        "auto", "A2");
    row("HT 91 on A3", L{1000, 91, 1000, 1500, 3000, 20, 10, 491, 491, 450}, "3,10,17", "A3");
    row("HT 91, handholes on every tray", L{500, 91, 520, 520, 669, 40, 20, 400, 300, 100}, "every",
        "A1");
    row("90 trays, HT 200, A3", L{1600, 200, 1200, 1500, 3000, 90, 45, 541, 541, 500}, "auto",
        "A3");
    row("200 trays, HT 300, A2", L{2400, 300, 1500, 2000, 4000, 200, 100, 800, 600, 500}, "auto",
        "A2");
    row("200 trays, HT 91, A1", L{1000, 91, 1000, 1500, 3000, 200, 100, 491, 491, 450}, "auto",
        "A1");
    row("120 trays, HT 150, handholes on every tray",
        L{700, 150, 520, 520, 800, 120, 60, 400, 300, 200}, "every", "A2");
    row("2 trays", L{800, 450, 800, 1000, 2000, 2, 2, 600, 500, 450}, "2", "A3");
    row("D 400, A1", L{400, 300, 600, 800, 1500, 40, 20, 400, 300, 100}, "auto", "A1");
    row("D 4200, A1", L{4200, 800, 1500, 2000, 4000, 30, 15, 1000, 900, 600}, "auto", "A1");
    row("D 4200, A3", L{4200, 600, 1200, 1500, 3280, 40, 20, 800, 700, 600}, "auto", "A3");
    row("D 2000, 60 trays, A2", L{2000, 500, 1200, 1800, 3500, 60, 30, 700, 600, 500}, "auto",
        "A2");
    // Tall columns at the smaller scales, where the labels are drawn 1.8 mm high on paper and
    // the tray spacings are smaller than that: tray numbers beside the right tray line, manhole
    // labels off their diameter dimensions, nozzle tags off the dimension chain.
    row("60 trays, the form's defaults, A1", L{1000, 450, 1000, 1500, 3000, 60, 30, 800, 650, 450},
        "auto", "A1");
    row("60 trays, HT 500, HF 1000, A1", L{1000, 500, 1000, 1500, 3000, 60, 30, 1000, 650, 450},
        "auto", "A1");
    row("60 trays, HT 150, handholes on every tray, A1",
        L{800, 150, 520, 520, 800, 60, 30, 400, 300, 200}, "every", "A1");
    row("60 trays, HT 150, handholes on every tray, A3",
        L{1000, 150, 520, 520, 865, 60, 30, 291, 291, 250}, "every", "A3");
    row("100 trays, HT 500, handholes on every tray, A3",
        L{1200, 500, 520, 520, 1015, 100, 50, 500, 500, 250}, "every", "A3");
    // Tray 1 at 1:150 between the davit's post on the left, N3 and T2 on the right and the top
    // handhole in the shell: over its plate by the wall, not beside N3's flange nor past its
    // tag; in the D 1000 shell just off the wall and the circle.
    row("100 trays, HT 500, D 1000, handholes on every tray, A3",
        L{1000, 500, 520, 520, 865, 100, 50, 500, 500, 250}, "every", "A3");
    row("80 trays, HT 150, handholes on every tray, A2",
        L{1000, 150, 520, 520, 865, 80, 40, 291, 291, 250}, "every", "A2");
    row("200 trays, HT 300, D 400, A3", L{400, 300, 520, 520, 644, 200, 100, 300, 300, 100}, "auto",
        "A3");
    row("200 trays, HT 300, D 4200, A3", L{4200, 300, 520, 520, 3280, 200, 100, 300, 300, 250},
        "auto", "A3");
    row("120 trays, HT 300, HR 491, A2", L{1600, 300, 520, 520, 1315, 120, 60, 491, 491, 450},
        "auto", "A2");
    row("100 trays, HT 91, handholes on every tray, A1",
        L{600, 91, 520, 520, 694, 100, 50, 230, 191, 150}, "every", "A1");
    row("60 trays, the form's defaults, A3", L{1000, 450, 1000, 1500, 3000, 60, 30, 800, 650, 450},
        "auto", "A3");
    row("36 trays, HT 450, A3", L{1400, 450, 1000, 1500, 2000, 36, 18, 800, 600, 500}, "auto",
        "A3");
    // The dimension chain from 1:20 to 1:200, where spacings' texts are longer than their spans
    // on paper (the form's defaults with 60 trays, and with HT 500 and HF 1000, on A1 stand
    // above): long runs of equal spacings, the smallest spaces at the smallest scales.
    row("60 trays, handholes on every tray, A1",
        L{1000, 300, 800, 1000, 2000, 60, 30, 400, 300, 150}, "every", "A1");
    row("100 trays, HT 450, A2", L{1600, 450, 1000, 1500, 3000, 100, 50, 800, 650, 450}, "auto",
        "A2");
    row("170 trays, HT 300, A3", L{1600, 300, 1000, 1500, 3000, 170, 85, 800, 600, 500}, "auto",
        "A3");
    row("150 trays, smallest spaces, A3", L{1200, 300, 520, 520, 1015, 150, 75, 400, 300, 250},
        "auto", "A3");
    row("D 4200, 80 trays, A2", L{4200, 600, 1200, 1500, 3280, 80, 40, 800, 700, 600}, "auto",
        "A2");
    row("D 400, 100 trays, HT 150, A2", L{400, 150, 520, 520, 790, 100, 50, 400, 300, 150}, "every",
        "A2");
    row("10 trays, A1", L{1000, 450, 1000, 1500, 3000, 10, 5, 800, 650, 450}, "auto", "A1");
    // A shell too narrow on paper for a handhole's diameter text beside any of its circles: the
    // nozzle table's row gives the size, no text stands far from its circle.
    row("D 1100, DN250 handholes on every other tray, A2",
        L{1100, 350, 1000, 1500, 3000, 50, 25, 600, 400, 250},
        "3,5,7,9,11,13,15,17,19,21,23,25,27,29,31,33,35,37,39,41,43,45,47,49", "A2");
    // At 1:100 the last tray spacing's text takes a lane beside the chain level with its own
    // span, where the manhole spacing's above and the grouped run's above that stand too.
    row("110 trays, HT 500, HR 700, HF 900, A1",
        L{1000, 500, 1000, 1500, 3000, 110, 55, 900, 700, 450}, "auto", "A1");
    row("100 trays, HT 600, A2", L{1000, 600, 1000, 1500, 3000, 100, 50, 800, 650, 450}, "auto",
        "A2");
    // At 1:200 the bottom manhole's label took the place beside N5's flange, N5's tag beyond it.
    row("120 trays, A3", L{1000, 450, 1000, 1500, 3000, 120, 60, 800, 650, 450}, "auto", "A3");
    // Diameter texts where they read as something else: at 1:50 a "500" across tray 3's line
    // beside the number "3", a "150" left of the shell level with a tray line, as a tray
    // number (at 1:200 "120 trays, A3" above: a "450" in the next space among the spacings,
    // M1's above the head by N4).
    row("50 trays, D 1200, HR 600, HF 700, DN500, A1",
        L{1200, 450, 1000, 1500, 3000, 50, 25, 700, 600, 500}, "auto", "A1");
    row("60 trays, HT 350, DN150 handholes, A1",
        L{600, 350, 1000, 1500, 3000, 60, 30, 400, 350, 150}, "auto", "A1");
    row("HT 100, 150 handholes, A3", L{1000, 100, 1000, 1500, 3000, 40, 20, 400, 300, 150}, "auto",
        "A3");
    // A column whose own place for the frame puts its overall height on the notes: the frame
    // moves; its skirt a short one.
    row("75 trays, HT 130, skirt 1240, A3", L{1500, 130, 520, 520, 1240, 75, 37, 450, 300, 200},
        "auto", "A3");
    // The davit's texts at each scale from 1:20 to 1:200: the form's defaults with as many
    // trays as take them there (1:100 and 1:200 with 60 and 120 trays on A3 above), the
    // height text beside its own line, clear of the reach's run-on line above it.
    const std::pair<int, const char*> defaults[] = {{5, "A2"},  {6, "A3"},  {12, "A3"}, {20, "A3"},
                                                    {26, "A3"}, {33, "A3"}, {50, "A3"}, {70, "A3"}};
    for (const auto& [np, sheet] : defaults) {
        QTest::addRow("the form's defaults, %d trays, %s", np, sheet)
            << L{1000, 450, 1000, 1500, 3000, np, np / 2, 800, 650, 450} << QStringLiteral("auto")
            << QString::fromLatin1(sheet);
    }
    // A manhole level with a nozzle: at 1:50 the handholes' labels in the bottom space beside
    // N5's flange, N5's tag beyond them; at 1:80 the feed space's label, level with N2, nearer
    // N2's flange than N2's tag.
    row("D 400, handholes on every tray, 1:50 on A3",
        L{400, 300, 600, 800, 1500, 40, 20, 400, 300, 150}, "every", "A3");
    row("D 600, 75 trays, feed manhole level with N2, A2",
        L{600, 450, 1000, 1500, 3000, 75, 30, 800, 650, 250}, "10,20,30,40,50,60,70", "A2");
    // Labels at 1:20 in spacings of 91: beside their circle where there is room, clear of
    // the circle, its arrows and the downcomers.
    row("HT 91 at 1:20, A1", L{1000, 91, 1000, 1500, 3000, 20, 10, 491, 491, 450}, "3,10,17", "A1");
    // At 1:200 M2 right of the shell under T2 and N3, whose tags' places overlap, not over the
    // downcomer inside it.
    row("D 2200, 200 trays, HT 400, A2", L{2200, 400, 1000, 1500, 2000, 200, 98, 700, 750, 600},
        "auto", "A2");
    // At 1:150 tray 1 of a D 2000 column by N3, not on N3's tag.
    row("D 2000, 140 trays, HT 250, A3", L{2000, 250, 800, 1800, 4000, 140, 69, 600, 700, 450},
        "auto", "A3");
    // At 1:20 a 450 manhole in a spacing of 600 under tray 1, the davit on the left and no
    // room beside the circle inside the shell: M2 right of the shell, not on its circle.
    row("HT 150, HR 600 at 1:20, A1", L{1000, 150, 800, 1800, 3000, 30, 15, 700, 600, 450}, "auto",
        "A1");
    // The skirt base width at 1:150 and 1:200 on its line, not beside the skirt level with its
    // base.
    row("D 2400, 120 trays, A1", L{2400, 600, 1500, 2000, 4000, 120, 60, 800, 700, 500}, "auto",
        "A1");
    row("D 1800, 150 trays, A2", L{1800, 450, 1200, 1800, 3500, 150, 75, 800, 650, 500}, "auto",
        "A2");
    // At 1:150 the davit's height text of a D 3200 column (4850 high) beside its own line, not
    // off it by the reach's line; at 1:200 (120 trays, A3 above) the height's text clear of the
    // reach's run-on line over it.
    row("D 3200, 80 trays, A3", L{3200, 450, 1000, 1500, 3000, 80, 40, 800, 650, 450}, "auto",
        "A3");
    // At 1:100 the top manhole's diameter text of a D 3600 column left of its circle, its edge
    // nearer the davit's height line than its own diameter line.
    row("D 3600, 80 trays, A3", L{3600, 300, 1200, 1800, 3000, 80, 41, 1000, 800, 500}, "auto",
        "A3");
    // D 400 on a short skirt: at 1:150 the base width's text beyond an end of its line, level
    // with it, not a lane under it, though the skirt opening's run-on line stands near; at 1:60
    // a handhole's diameter text with its middle inside its space, not on a tray line.
    row("D 400, 130 trays, short skirt, A3", L{400, 300, 520, 520, 644, 130, 65, 400, 300, 100},
        "auto", "A3");
    row("D 400, 110 trays, short skirt, A1", L{400, 300, 520, 520, 644, 110, 55, 400, 300, 100},
        "auto", "A1");
    // Davits whose row puts the height's dimension line on the post's pipe: the line one pipe
    // diameter beside the post, its text beside it clear of the post at 1:50, 1:70, 1:80 and
    // 1:100 (D 2200, S 1800), 1:50 (D 1700, S 1400) and 1:100 (D 2800, S 2200), where it stood
    // past the line's upper end over the arm, the post's outline on both sides of the line.
    const std::tuple<int, int, const char*> on_post[] = {{2200, 40, "A3"},  {2200, 130, "A2"},
                                                         {2200, 100, "A3"}, {2200, 130, "A3"},
                                                         {1700, 40, "A3"},  {2800, 130, "A3"}};
    for (const auto& [D, np, sheet] : on_post) {
        QTest::addRow("D %d, HT 150, %d trays, %s", D, np, sheet)
            << L{D, 150, 1000, 1500, 2500, np, np / 2, 600, 500, 450} << QStringLiteral("auto")
            << QString::fromLatin1(sheet);
    }
    // Grouped tray spacings at 1:150 on A3, a manhole every seventh tray: a long "6×300=1800"
    // or "6×150=900" over every six spacings, a short "500" between them, each beyond its span
    // in a lane right of the chain. Taken in the order of their middles, the short texts took
    // the lanes the long ones needed, and a long text stood over the tray's extension lines.
    const std::tuple<int, int, int> grouped[] = {
        {800, 300, 140}, {2200, 300, 140}, {3000, 300, 140}, {1500, 150, 170}, {3000, 150, 160}};
    for (const auto& [D, HT, np] : grouped) {
        QTest::addRow("D %d, HT %d, %d trays, A3", D, HT, np)
            << L{D, HT, 1000, 1500, 2500, np, np / 2, 600, 500, 450} << QStringLiteral("auto")
            << QStringLiteral("A3");
    }
    // Handholes every 10th tray of 200: no tray number where another handhole's diameter
    // text stands.
    QString tenth;
    for (int n = 10; n < 200; n += 10)
        tenth += (tenth.isEmpty() ? "" : ",") + QString::number(n);
    QTest::newRow("D 600, 200 trays, handholes every 10th tray, A2")
        << L{600, 300, 1000, 1500, 3000, 200, 100, 400, 300, 250} << tenth << QStringLiteral("A2");
    // The same column at 1:200: every tray number clear of the outlines of a shell 3 mm wide.
    QTest::newRow("D 600, 200 trays, handholes every 10th tray, A3")
        << L{600, 300, 1000, 1500, 3000, 200, 100, 400, 300, 250} << tenth << QStringLiteral("A3");
}

// The same columns at growing skirt heights, as the board reports them: once a skirt height
// fits the sheet, every lower one fits it too (a low skirt's text beside the chain must not
// push a shorter column off a sheet a taller one fits).
void TestDrawingRun::no_warning_below_a_fitting_skirt_data() {
    QTest::addColumn<QVariantList>("column"); // D HT HD HB H2 NP NF HF HR DR; H2 varies
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("tallest_warned");
    using L = QVariantList;
    for (const char* sheet : {"A1", "A2", "A3"}) {
        QTest::addRow("75 trays, HT 130, %s", sheet)
            << L{1500, 130, 520, 520, 0, 75, 37, 450, 300, 200} << QString::fromLatin1(sheet)
            << false;
    }
    QTest::newRow("the defaults with 120 trays, A3")
        << L{1000, 450, 1000, 1500, 0, 120, 60, 800, 650, 450} << QStringLiteral("A3") << true;
}

void TestDrawingRun::no_warning_below_a_fitting_skirt() {
    QFETCH(QVariantList, column);
    QFETCH(QString, sheet);
    QList<double> warned, fitted;
    for (double H2 = 150; H2 < 21000; H2 *= 1.25) {
        column[4] = std::round(H2);
        const ConditionDiagramInput in = column_input(column, "auto", sheet);
        (run_quantities(in).fits_sheet ? fitted : warned) << in.Ha;
    }
    QVERIFY(!fitted.isEmpty());
    QTEST(!warned.isEmpty(), "tallest_warned");
    if (!warned.isEmpty())
        QVERIFY2(warned.first() > fitted.last(),
                 qPrintable(QStringLiteral("warned at H2 %1, fits at H2 %2")
                                .arg(warned.first())
                                .arg(fitted.last())));
}

// Each column drawn and read back as in sheet_layout, after the form's own check accepted it.
void TestDrawingRun::legible_columns() {
    QFETCH(QVariantList, column);
    QFETCH(QString, holes);
    QFETCH(QString, sheet);
    const ConditionDiagramInput in = column_input(column, holes, sheet);
    const CheckResult verdict = fixtures::check_column(in);
    QVERIFY2(verdict.passed(), qPrintable(verdict.failures().join('\n')));

    const RunQuantities q = run_quantities(in);
    QVERIFY2(q.fits_sheet, qPrintable(QStringLiteral("1:%1").arg(q.SCfactor)));
    const double DR = column[9].toDouble();
    const QStringList row{QStringLiteral("DN%1").arg(DR),
                          DR < 400 ? QStringLiteral("手孔") : QStringLiteral("人孔")};
    check_saved_layout(*checker_, in, q, row);
}

// Whether the column drawn whole at 1:sc fits its sheet's frame, at the frame's own place or
// moved.
bool fits_at(const ConditionDiagramInput& in, const RunQuantities& q, int sc) {
    RunQuantities at = q;
    at.SCfactor = sc;
    const cad::Point own =
        frame_insertion_point(in.sheet_size, sc, q.H_Cylinder, in.Ha, in.H1, q.H_TOTAL);
    return frame_place(draw_column(in, at), sc, *frame_layout(in.sheet_size), own).has_value();
}

// The scale the column's height gives, its band's or the fallback 1:50, stays where the
// column fits at it, though a larger scale would fit too.
void TestDrawingRun::scale_by_height_kept_data() {
    QTest::addColumn<QVariantList>("column"); // D HT HD HB H2 NP NF HF HR DR
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("SCfactor");
    QTest::addColumn<int>("larger_fitting");
    using L = QVariantList;
    QTest::newRow("the band's 1:40, A1")
        << L{1000, 450, 1000, 1500, 3000, 30, 15, 800, 650, 450} << "A1" << 40 << 30;
    QTest::newRow("below every band: 1:50, A1")
        << L{1000, 450, 1000, 1500, 3000, 5, 2, 800, 650, 450} << "A1" << 50 << 20;
    QTest::newRow("the band's 1:70, A3")
        << L{1000, 450, 1000, 1500, 3000, 30, 15, 800, 650, 450} << "A3" << 70 << 60;
}

void TestDrawingRun::scale_by_height_kept() {
    QFETCH(QVariantList, column);
    QFETCH(QString, sheet);
    QFETCH(int, SCfactor);
    QFETCH(int, larger_fitting);
    const ConditionDiagramInput in = column_input(column, "auto", sheet);
    const RunQuantities q = run_quantities(in);
    QCOMPARE(choose_scfactor(sheet, q.H_TOTAL), SCfactor);
    QVERIFY(q.fits_sheet);
    QCOMPARE(q.SCfactor, SCfactor);
    QVERIFY(fits_at(in, q, larger_fitting));
}

// Columns too tall for the band's scales whose drawing does not fit at 1:50, one on each
// sheet: each drawn at the largest scale at which it fits (the scale the title block reads),
// no larger scale fitting. The fill of four fifths of the sheet would have taken
// 1:150, 1:100 and 1:80.
void TestDrawingRun::tall_columns_at_the_largest_scale_that_fits_data() {
    QTest::addColumn<QVariantList>("column"); // D HT HD HB H2 NP NF HF HR DR
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("SCfactor");
    using L = QVariantList;
    QTest::newRow("D 2400, 150 trays, A1")
        << L{2400, 450, 1000, 1500, 3000, 150, 75, 800, 650, 450} << "A1" << 100;
    QTest::newRow("D 1000, 70 trays, A2")
        << L{1000, 450, 1000, 1500, 3000, 70, 35, 800, 650, 450} << "A2" << 80;
    QTest::newRow("D 1000, 40 trays, A3")
        << L{1000, 450, 1000, 1500, 3000, 40, 20, 800, 650, 450} << "A3" << 70;
}

void TestDrawingRun::tall_columns_at_the_largest_scale_that_fits() {
    QFETCH(QVariantList, column);
    QFETCH(QString, sheet);
    QFETCH(int, SCfactor);
    const ConditionDiagramInput in = column_input(column, "auto", sheet);
    const CheckResult verdict = fixtures::check_column(in);
    QVERIFY2(verdict.passed(), qPrintable(verdict.failures().join('\n')));
    const RunQuantities q = run_quantities(in);
    QCOMPARE(choose_scfactor(sheet, q.H_TOTAL), 50);
    QVERIFY(q.fits_sheet);
    QCOMPARE(q.SCfactor, SCfactor);
    for (int sc : kScales) {
        if (sc < SCfactor)
            QVERIFY2(!fits_at(in, q, sc), qPrintable(QStringLiteral("fits at 1:%1").arg(sc)));
    }
    QVERIFY(fits_at(in, q, SCfactor));

    const QStringList row{QStringLiteral("DN%1").arg(column[9].toDouble()), QStringLiteral("人孔")};
    check_saved_layout(*checker_, in, q, row);
    const QJsonObject s = summarize("layout.dxf");
    QStringList scales;
    for (const QJsonValue& v : s["texts"].toArray()) {
        if (v.toString().startsWith(QStringLiteral("1:")))
            scales << v.toString();
    }
    QCOMPARE(scales, QStringList{QStringLiteral("1:%1").arg(SCfactor)});
}

// A column too tall for A3 at every scale: drawn at 1:200 and saved, the worker's outcome
// carrying the board's warning; no scale fits, however the frame stands.
void TestDrawingRun::too_tall_for_every_scale() {
    const ConditionDiagramInput in =
        column_input(QVariantList{2000, 450, 1000, 1500, 3000, 185, 92, 800, 650, 450}, "auto",
                     QStringLiteral("A3"));
    const RunQuantities q = run_quantities(in);
    QVERIFY(!q.fits_sheet);
    QCOMPARE(q.SCfactor, 200);
    for (int sc : kScales)
        QVERIFY2(!fits_at(in, q, sc), qPrintable(QStringLiteral("fits at 1:%1").arg(sc)));
    const QString warning =
        QStringLiteral("图形已保存，但按最小比例1:200绘制仍超出A3图幅的图框，请选用更大的图幅");
    QCOMPARE(sheet_overrun_text(in, q), warning);

    const RunResult r = run_worker(in, "tall.dxf");
    QCOMPARE(r.signal_order, QStringList({"start", "success"}));
    QCOMPARE(r.sheet_overrun, warning);
    QVERIFY(summarize("tall.dxf")["texts"].toArray().contains(QStringLiteral("1:200")));

    // On A1 the same words without the advice of a larger sheet; none where the column fits.
    RunQuantities a1 = q;
    ConditionDiagramInput on_a1 = in;
    on_a1.sheet_size = QStringLiteral("A1");
    QCOMPARE(sheet_overrun_text(on_a1, a1),
             QStringLiteral("图形已保存，但按最小比例1:200绘制仍超出A1图幅的图框"));
    a1.fits_sheet = true;
    QVERIFY(sheet_overrun_text(on_a1, a1).isEmpty());
}

QTEST_GUILESS_MAIN(TestDrawingRun)
#include "test_drawing_run.moc"
