// Whole drawing runs on the embedded CAD engine: the saved DXF read back with ezdxf, the
// failure paths, and the worker's signals.
#include "../../drawing_run_harness.h"
#include "../../working_folder.h"
#include "fixtures.h"

#include "condition_diagram/drawing/cad_thread.h"
#include "condition_diagram/drawing/layout.h"
#include "condition_diagram/drawing/title_block.h"

#include "common/logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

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
    return r;
}

} // namespace

class TestDrawingRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void full_run_data();
    void full_run();
    void failures_data();
    void failures();

private:
    std::unique_ptr<qv_test::WorkingFolder> dir_;
};

void TestDrawingRun::initTestCase() {
    QVERIFY2(QFile::exists(QStringLiteral(QV_RUN_DIR "/") + kTemplate),
             "the build makes the template in the run folder");
    bool ok = false;
    python({"-c", "import ezdxf"}, &ok);
    QVERIFY2(ok, "ezdxf for /usr/bin/python3");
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
    QTest::newRow("A1") << "A1" << 30;
    QTest::newRow("A2") << "A2" << 40;
    QTest::newRow("A3") << "A3" << 50;
}

void TestDrawingRun::full_run() {
    QFETCH(QString, sheet);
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

    // Per layer, the column's entities beside what the frame leaves: shell, heads, skirt,
    // eight nozzles, bottom pipe, anchor bolts and davit outlines; six manhole marks; the
    // centre lines; 19 spacing, 6 manhole, 7 overall and 2 davit dimensions; 34 labels;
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
            {"DIMENSION|标注", 19 + 6 + 7 + 2},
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

    // Every dimension in the scale's style; the seven overall dimensions are there.
    const QJsonObject styles = s["dimstyles"].toObject();
    const QString style = QStringLiteral("qv1-%1").arg(q.SCfactor);
    QCOMPARE(styles.keys(), QStringList({style}));
    QVERIFY(styles[style].toInt() >= 19 + 6 + 7 + 2);
    const double R = q.R, Hc = q.H_Cylinder, Ha = in.Ha, H1 = in.H1, HD = in.HD, HW = in.HW;
    const QList<QList<double>> overall{
        {0, H1, 0, 0},         {R, 0, R, -HD},        {R, -Hc, R, -Hc + HW},
        {0, -Hc, 0, -Hc - H1}, {0, -Hc, 0, -Hc - Ha}, {-R, -Hc - Ha, R, -Hc - Ha},
        {0, H1, 0, -Hc - Ha},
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
    const cad::Point at = frame_insertion_point(sheet, q.SCfactor, Hc, Ha, H1, q.H_TOTAL);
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

QTEST_GUILESS_MAIN(TestDrawingRun)
#include "test_drawing_run.moc"
