// Adding and saving 100,000 circles: the embedded engine against a plain stdio program that
// writes the same bytes (fprintf_circles, built beside this bench) and against ezdxf, in one
// run.
//
//   bench_cad_circles [RUNS]              runs each RUNS times (default 5, at least 5 for the
//                                         goal), in turn, prints the medians, the peak memory
//                                         of each and the ratios
//   bench_cad_circles --engine-once OUT [COUNT]
//                                         one engine run of COUNT circles (at least 1, default
//                                         100,000) in this process (used by the above)
//   bench_cad_circles --same-bytes COUNT  writes COUNT circles (at least 1) with the engine
//                                         and with the peer, compares the two files byte for
//                                         byte and exits 1 where they differ (a test runs it,
//                                         so that the peer keeps writing the engine's bytes)
//
// Each run is a fresh process, so the peak resident memory belongs to that run alone. The
// engine's file and the peer's are compared by their SHA-256 hashes, which the bench prints.

#include "../peak_memory.h"
#include "cad/cad.h"
#include "cad/engine/dxf.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCircles = 100000;

using qv_bench::peak_kib;

// Adds count circles to an empty drawing and saves it as out; prints "seconds peak_kib".
int engine_once(const QString& out, int count) {
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.dxf"));
    cad::engine::save_dxf(cad::engine::Drawing{}, empty);
    QElapsedTimer timer;
    timer.start();
    cad::ApplicationPtr app = cad::start_application();
    cad::DocumentPtr doc = app->Documents().Open(empty);
    cad::ModelSpacePtr ms = doc->ModelSpace();
    for (int i = 0; i < count; ++i) {
        ms->AddCircle(cad::point_variant(i % 1000, i / 1000, 0), 0.4);
    }
    doc->SaveAs(out);
    doc->Close();
    app->Quit();
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%.6f %ld\n", seconds, peak_kib());
    return 0;
}

const char* kEzdxf = R"PY(
import resource, sys, time, ezdxf
start = time.perf_counter()
doc = ezdxf.new("R2000")
msp = doc.modelspace()
for i in range(100000):
    msp.add_circle((i % 1000, i // 1000, 0), 0.4)
doc.saveas(sys.argv[1])
print("%.6f %d" % (time.perf_counter() - start, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))
)PY";

bool measure(const QString& program, const QStringList& args, double& seconds, long& kib) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        return false;
    }
    return std::sscanf(p.readAllStandardOutput().constData(), "%lf %ld", &seconds, &kib) == 2;
}

// The file's SHA-256 in hex, or the empty text when it cannot be read.
QByteArray sha256(const QString& path) {
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f)) {
        return {};
    }
    return hash.result().toHex();
}

// Writes count circles with both writers and compares the files; 0 when they are the same.
int same_bytes(int count) {
    QTemporaryDir dir;
    const QString engine_file = dir.filePath(QStringLiteral("engine.dxf"));
    const QString peer_file = dir.filePath(QStringLiteral("fprintf.dxf"));
    double s = 0;
    long kib = 0;
    if (!measure(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--engine-once"), engine_file, QString::number(count)}, s, kib) ||
        !measure(QStringLiteral(QV_FPRINTF_PEER), {peer_file, QString::number(count)}, s, kib)) {
        return 1;
    }
    QFile e(engine_file), p(peer_file);
    if (!e.open(QIODevice::ReadOnly) || !p.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the written files\n");
        return 1;
    }
    const QList<QByteArray> el = e.readAll().split('\n'), pl = p.readAll().split('\n');
    for (qsizetype i = 0; i < std::max(el.size(), pl.size()); ++i) {
        const QByteArray a = i < el.size() ? el[i] : QByteArray("<end of file>");
        const QByteArray b = i < pl.size() ? pl[i] : QByteArray("<end of file>");
        if (a != b) {
            std::printf("%d circles: the files differ from line %lld: engine \"%s\", fprintf "
                        "\"%s\"\n",
                        count, static_cast<long long>(i + 1), a.constData(), b.constData());
            return 1;
        }
    }
    std::printf("%d circles: the engine and fprintf_circles wrote the same %lld bytes\n", count,
                static_cast<long long>(e.size()));
    return 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 2 && QLatin1String(argv[1]) == QLatin1String("--engine-once")) {
        return engine_once(QString::fromLocal8Bit(argv[2]),
                           argc > 3 ? std::max(1, std::atoi(argv[3])) : kCircles);
    }
    if (argc > 2 && QLatin1String(argv[1]) == QLatin1String("--same-bytes")) {
        return same_bytes(std::max(1, std::atoi(argv[2])));
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString engine_file = dir.filePath(QStringLiteral("engine.dxf"));
    const QString peer_file = dir.filePath(QStringLiteral("fprintf.dxf"));
    std::vector<double> engine_t, peer_t, ezdxf_t;
    long engine_mem = 0, peer_mem = 0, ezdxf_mem = 0;
    for (int i = 0; i < runs; ++i) {
        double s = 0;
        long kib = 0;
        if (!measure(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--engine-once"), engine_file}, s, kib)) {
            return 1;
        }
        engine_t.push_back(s);
        engine_mem = std::max(engine_mem, kib);
        if (!measure(QStringLiteral(QV_FPRINTF_PEER), {peer_file}, s, kib)) {
            return 1;
        }
        peer_t.push_back(s);
        peer_mem = std::max(peer_mem, kib);
        if (!measure(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(kEzdxf),
                      dir.filePath(QStringLiteral("ezdxf.dxf"))},
                     s, kib)) {
            return 1;
        }
        ezdxf_t.push_back(s);
        ezdxf_mem = std::max(ezdxf_mem, kib);
    }
    const QByteArray engine_hash = sha256(engine_file), peer_hash = sha256(peer_file);
    const bool same = !engine_hash.isEmpty() && engine_hash == peer_hash;
    const double me = median(engine_t), mp = median(peer_t), mz = median(ezdxf_t);
    std::printf("100000 circles added and saved, %d runs each\n", runs);
    std::printf("engine:  median %.3f s, peak memory %.1f MiB\n", me, engine_mem / 1024.0);
    std::printf("fprintf: median %.3f s, peak memory %.1f MiB (one fprintf per circle)\n", mp,
                peer_mem / 1024.0);
    std::printf("ezdxf:   median %.3f s, peak memory %.1f MiB\n", mz, ezdxf_mem / 1024.0);
    std::printf("sha256 engine:  %s\nsha256 fprintf: %s (%s bytes)\n", engine_hash.constData(),
                peer_hash.constData(), same ? "the same" : "NOT the same");
    std::printf("ratio engine/fprintf: time %.2fx (goal at most 1.5x)\n", me / mp);
    std::printf("ratio ezdxf/engine: time %.1fx, memory %.1fx\n", mz / me,
                static_cast<double>(ezdxf_mem) / static_cast<double>(engine_mem));
    return same ? 0 : 1;
}
