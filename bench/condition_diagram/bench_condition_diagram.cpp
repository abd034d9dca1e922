// A full condition-diagram run for the default column, from opening the template to the
// saved DXF, repeated: prints the median, fastest and slowest time and the peak memory.
// usage: bench_condition_diagram [runs] [copy_of_drawing]   (the run folder's templates are
// copied to a temporary working folder; the last drawing is copied out when asked)
#include "fixtures.h"

#include "condition_diagram/drawing/cad_thread.h"

#include "common/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 21;

    const QString keep =
        argc > 2 ? QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[2])) : QString();
    QTemporaryDir dir;
    const QString run_dir = QStringLiteral(QV_RUN_DIR "/kevra");
    QDir().mkpath(dir.filePath("kevra"));
    for (const QFileInfo& fi : QDir(run_dir).entryInfoList(QDir::Files))
        QFile::copy(fi.absoluteFilePath(), dir.filePath("kevra/" + fi.fileName()));
    QDir::setCurrent(dir.path());
    qv::log::setup_logging();

    const auto input = fixtures::default_input();
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!condition_diagram::draw_conditiondiagram(input, QStringLiteral("bench.dxf"))) {
            std::fprintf(stderr, "run %d failed (see Log/qvmain.log)\n", i + 1);
            return 1;
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("condition diagram, default column (A1, 1:30), %d runs\n", runs);
    std::printf("median %.1f ms, fastest %.1f ms, slowest %.1f ms\n", sorted[sorted.size() / 2],
                sorted.front(), sorted.back());
    std::printf("peak memory (max RSS) %.1f MiB\n", double(usage.ru_maxrss) / 1024.0);
    std::printf("output %lld bytes\n", static_cast<long long>(QFileInfo("bench.dxf").size()));
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(QStringLiteral("bench.dxf"), keep);
    }
    return 0;
}
