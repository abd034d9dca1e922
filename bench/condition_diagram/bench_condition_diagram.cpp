// A full condition-diagram run for the default column, from opening the template to the
// saved DXF, repeated: prints the median, fastest and slowest time and the peak memory. Then
// the settling of the scale for a column too tall for every scale (185 trays, D 2000, A3)
// and for one that fits beyond the band (150 trays, D 2400, A1), each beside the search that
// picked the scale beyond 1:50 by the overall height's fill and drew the column at every
// scale it tried from there (the peer: the same drawing and fit check).
// usage: bench_condition_diagram [runs] [copy_of_drawing]   (the run folder's templates are
// copied to a temporary working folder; the last drawing is copied out when asked)
#include "fixtures.h"

#include "condition_diagram/drawing/cad_thread.h"
#include "condition_diagram/drawing/layout.h"
#include "condition_diagram/drawing/sheet_fit.h"
#include "condition_diagram/drawing/title_block.h"

#include "common/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace condition_diagram;

// The peer: the first of 80, 100, 150 at which the height fills at most 80 % of the sheet
// (200 when none does) stands for 1:50 where the band gives none and 1:50 overfills; from
// there every standard scale is drawn and checked, the smaller ones first, until one fits.
RunQuantities fill_ordered_settling(const ConditionDiagramInput& in) {
    RunQuantities q;
    q.R = in.D / 2;
    q.H_Cylinder = shell_height(in);
    q.H_TOTAL = q.H_Cylinder + in.H1 + in.Ha;
    const double length = in.sheet_size == QLatin1String("A1")   ? 821
                          : in.sheet_size == QLatin1String("A2") ? 580
                                                                 : 410;
    const auto fills = [&](int sc) { return q.H_TOTAL / sc / length <= 0.8; };
    int chosen = choose_scfactor(in.sheet_size, q.H_TOTAL);
    if (chosen == 50 && !fills(50)) {
        chosen = 200;
        for (int sc : {80, 100, 150}) {
            if (fills(sc)) {
                chosen = sc;
                break;
            }
        }
    }
    const auto frame = frame_layout(in.sheet_size);
    std::vector<int> order;
    for (int sc : kScales) {
        if (sc >= chosen)
            order.push_back(sc);
    }
    for (auto it = std::rbegin(kScales); it != std::rend(kScales); ++it) {
        if (*it < chosen)
            order.push_back(*it);
    }
    for (int sc : order) {
        q.SCfactor = sc;
        const cad::Point own =
            frame_insertion_point(in.sheet_size, sc, q.H_Cylinder, in.Ha, in.H1, q.H_TOTAL);
        if (const auto at = frame_place(draw_column(in, q), sc, *frame, own)) {
            q.frame_at = *at;
            return q;
        }
    }
    q.SCfactor = 200;
    q.fits_sheet = false;
    return q;
}

template <typename F> double median_ms(int runs, F&& f) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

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

    const int settle_runs = std::max(3, runs / 4);
    const auto settle = [&](const char* what, const ConditionDiagramInput& in) {
        RunQuantities settled_q, peer_q;
        const double settled = median_ms(settle_runs, [&] { settled_q = run_quantities(in); });
        const double peer = median_ms(settle_runs, [&] { peer_q = fill_ordered_settling(in); });
        std::printf("scale settling, %s, %d runs each: median %.1f ms at 1:%d%s; fill-ordered "
                    "search %.1f ms at 1:%d%s (%.2f x)\n",
                    what, settle_runs, settled, settled_q.SCfactor,
                    settled_q.fits_sheet ? "" : " (fits no scale)", peer, peer_q.SCfactor,
                    peer_q.fits_sheet ? "" : " (fits no scale)",
                    settled > 0 ? peer / settled : 0.0);
    };
    auto tall = input;
    tall.NP = 185;
    tall.D = 2000;
    tall.sheet_size = QStringLiteral("A3");
    settle("185 trays, D 2000, A3", tall);
    // A column that fits beyond the band, where both searches draw it.
    auto beyond = input;
    beyond.NP = 150;
    beyond.D = 2400;
    beyond.sheet_size = QStringLiteral("A1");
    settle("150 trays, D 2400, A1", beyond);
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(QStringLiteral("bench.dxf"), keep);
    }
    return 0;
}
