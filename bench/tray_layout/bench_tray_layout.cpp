// Whole tray drawing runs, from opening the template to the saved DXF: a column of 1000 mm
// with the usual holes, the largest tray the tab offers (4000 mm) with small holes, and that
// tray with as many hole positions as a layout may try.
// Prints per case the median, fastest and slowest time, the hole count and the file size,
// and at the end the peak memory; then the peak memory per hole of the largest tray above
// that of the smallest, each measured in a fresh process (runs times, medians), beside its
// limit of 64 bytes.
// usage: bench_tray_layout [runs] [folder_for_copies]   (the run folder's templates are copied
// to a temporary working folder; the drawings are copied out, each with a PDF plot to look
// at, when a folder is given)
//        bench_tray_layout --memory-once CASE   one drawing of case 1..3 in this process;
//                                               prints the holes and the peak memory (KiB)
#include "../peak_memory.h"
#include "tray_layout/drawing/tb_cad_thread.h"

#include "cad/cad.h"
#include "common/logging.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tray_layout;

namespace {

struct Case {
    const char* name;
    Taban taban;
    Holes holes;
    const char* sheet;
};

Holes regular(const QString& arrangement, double t, double d0) {
    Holes h;
    h.arrangement = arrangement;
    for (HoleData* s : {&h.regular_staggered, &h.regular_inline}) {
        s->hole_space = t;
        s->hole_diameter = d0;
        s->hole_cat = QStringLiteral("A");
    }
    h.isosceles_staggered.hole_diameter = d0;
    h.isosceles_staggered.hole_cat = QStringLiteral("A");
    return h;
}

using qv_bench::peak_kib;

// One drawing in a fresh process: "holes peak_kib" on the standard output.
bool memory_run(int index, int& holes, long& kib) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--memory-once"), QString::number(index)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "case %d failed: %s\n", index, p.readAllStandardError().constData());
        return false;
    }
    return std::sscanf(p.readAllStandardOutput().constData(), "%d %ld", &holes, &kib) == 2;
}

long median(std::vector<long> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const bool memory_once = argc > 2 && QLatin1String(argv[1]) == QLatin1String("--memory-once");
    // The PDF plot draws text, which needs a GUI application; it needs no display.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 2 && !memory_once) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    const int runs =
        argc > 1 && !memory_once ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    const QString keep = argc > 2 && !memory_once
                             ? QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[2]))
                             : QString();

    QTemporaryDir dir;
    const QString run_dir = QStringLiteral(QV_RUN_DIR "/kevra");
    QDir().mkpath(dir.filePath("kevra"));
    for (const QFileInfo& fi : QDir(run_dir).entryInfoList(QDir::Files))
        QFile::copy(fi.absoluteFilePath(), dir.filePath("kevra/" + fi.fileName()));
    QDir::setCurrent(dir.path());
    qv::log::setup_logging();

    const Case cases[] = {
        {"D1000, 3 panels, t 15, d0 5 (A1)",
         {1000, 50, 150, 70, 70, 3},
         regular(kRegularStaggered, 15, 5),
         "A1"},
        {"D4000, 5 panels, t 7.5, d0 3 (A1)",
         {4000, 60, 600, 100, 100, 5},
         regular(kRegularInline, 7.5, 3),
         "A1"},
        {"D4000, one piece, t 3.5, d0 1.5 (A1), near the bound of hole positions",
         {4000, 60, 600, 100, 100, 1},
         regular(kRegularInline, 3.5, 1.5),
         "A1"},
    };
    constexpr int kCases = sizeof cases / sizeof cases[0];
    if (memory_once) {
        const int index = std::clamp(QString::fromLocal8Bit(argv[2]).toInt(), 1, kCases);
        const Case& c = cases[index - 1];
        const DrawResult r =
            draw_taban(c.taban, c.holes, QStringLiteral("tray.dxf"), QString::fromLatin1(c.sheet));
        if (!r.ok) {
            std::fprintf(stderr, "%s failed (see Log/qvmain.log)\n", c.name);
            return 1;
        }
        std::printf("%d %ld\n", r.holes, peak_kib());
        return 0;
    }
    int index = 0;
    for (const Case& c : cases) {
        ++index;
        const QString out = QStringLiteral("tray%1.dxf").arg(index);
        std::vector<double> ms;
        int holes = 0;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            const DrawResult r = draw_taban(c.taban, c.holes, out, QString::fromLatin1(c.sheet));
            if (!r.ok) {
                std::fprintf(stderr, "%s: run %d failed (see Log/qvmain.log)\n", c.name, i + 1);
                return 1;
            }
            holes = r.holes;
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%s, %d runs: %d holes\n", c.name, runs, holes);
        std::printf("  median %.1f ms, fastest %.1f ms, slowest %.1f ms, output %lld bytes\n",
                    ms[ms.size() / 2], ms.front(), ms.back(),
                    static_cast<long long>(QFileInfo(out).size()));
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            QFile::remove(keep + "/" + out);
            QFile::copy(out, keep + "/" + out);
            try {
                const cad::ApplicationPtr viewer = cad::start_application();
                const cad::DocumentPtr doc =
                    viewer->Documents().Open(QDir::current().absoluteFilePath(out));
                doc->ActiveLayout().SetStyleSheet(QStringLiteral("monochrome.ctb"));
                doc->ActiveLayout().SetPlotType(1);
                doc->ActiveLayout().SetCenterPlot(true);
                doc->Plot().PlotToFile(keep + "/" + QFileInfo(out).completeBaseName() + ".pdf");
                doc->Close(false);
                viewer->Quit();
            } catch (const cad::Error& e) {
                std::fprintf(stderr, "plot failed: %s\n", e.what());
            }
        }
    }
    std::printf("peak memory (max RSS) %.1f MiB\n", double(peak_kib()) / 1024.0);

    // Memory per hole: the largest tray against the smallest, fresh processes in turn.
    std::vector<long> small_kib, large_kib;
    int small_holes = 0, large_holes = 0;
    for (int i = 0; i < runs; ++i) {
        long kib = 0;
        if (!memory_run(1, small_holes, kib)) {
            return 1;
        }
        small_kib.push_back(kib);
        if (!memory_run(kCases, large_holes, kib)) {
            return 1;
        }
        large_kib.push_back(kib);
    }
    const long base = median(small_kib), large = median(large_kib);
    const double per_hole =
        double(large - base) * 1024.0 / double(std::max(1, large_holes - small_holes));
    std::printf("peak memory, fresh process, median of %d: %d holes %.1f MiB, %d holes (base) "
                "%.1f MiB\n",
                runs, large_holes, double(large) / 1024.0, small_holes, double(base) / 1024.0);
    std::printf("  per hole above the base %.1f bytes: %.2fx the limit of 64 bytes; peak %.2fx "
                "the limit of 100 MiB\n",
                per_hole, per_hole / 64.0, double(large) / 1024.0 / 100.0);
    return 0;
}
