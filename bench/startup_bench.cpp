// Time from process start to the main window shown, medians of paired runs:
//   - the program's start-up (agreements accepted) without the update gate,
//   - the same with the update gate, asking the local update service on the loopback address
//     (the gate's fixed waits are part of it),
//   - a separate Widgets-only program showing a main window with five empty tabs,
//   - the same five-tab window shown from this executable, which loads all of the program's
//     libraries: the part of the gap that loading them costs.
// The program's runs also say where the time goes: process start to main (loading the
// libraries), to the gate (logging, application object, fonts), to the main window's first
// show event (building the window and its tabs, reading the agreements), and to the first
// turn of the event loop after it (first show).
// Usage: startup_bench [runs]   (the child modes are used by the bench itself)
#include "app/main_window.h"
#include "app/startup.h"
#include "update/update_settings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHostAddress>
#include <QMainWindow>
#include <QMap>
#include <QProcess>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

long long now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Prints the marks of a program run once the main window has been shown and the event loop
// has turned after it.
class ShownWatcher : public QObject {
public:
    ShownWatcher(long long entered, long long gate_start)
        : entered_(entered), gate_start_(gate_start) {}
    long long gate_end = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !fired_ && qobject_cast<app::MainWindow*>(watched)) {
            fired_ = true;
            const long long show = now_ns();
            QTimer::singleShot(0, [this, show]() {
                std::printf("main %lld\ngate_start %lld\ngate_end %lld\nshow %lld\nshown %lld\n",
                            entered_, gate_start_, gate_end, show, now_ns());
                std::fflush(stdout);
                QApplication::exit(0);
            });
        }
        return false;
    }

private:
    long long entered_;
    long long gate_start_;
    bool fired_ = false;
};

// The program's start-up; with a port, the update gate asks the service listening there.
int child_program(long long entered, int port) {
    if (port > 0) {
        update::Settings s = update::built_settings();
        s.website_url = QStringLiteral("http://127.0.0.1:%1/").arg(port);
        s.update_check_url = QStringLiteral("http://127.0.0.1:%1/api/check-update").arg(port);
        update::set_settings(s);
    }
    ShownWatcher* watcher = nullptr;
    char name[] = "quenvard";
    char* argv[] = {name, nullptr};
    int argc = 1;
    const int code = app::run_main(argc, argv, [&]() {
        watcher = new ShownWatcher(entered, now_ns());
        QCoreApplication::instance()->installEventFilter(watcher);
        const bool go_on = port > 0 ? app::check_for_updates() : true;
        watcher->gate_end = now_ns();
        return go_on;
    });
    delete watcher;
    return code;
}

// The Widgets-only peer's window, shown from this executable.
int child_bare(long long entered) {
    int argc = 0;
    char* argv[] = {nullptr};
    QApplication a(argc, argv);
    QMainWindow w;
    auto* tabs = new QTabWidget;
    for (int i = 0; i < 5; ++i) {
        tabs->addTab(new QWidget, QString::number(i));
    }
    w.setCentralWidget(tabs);
    w.resize(766, 720);
    w.show();
    QTimer::singleShot(0, [entered]() {
        std::printf("main %lld\nshown %lld\n", entered, now_ns());
        std::fflush(stdout);
        QApplication::exit(0);
    });
    return a.exec();
}

using Marks = QMap<QString, double>; // mark name → milliseconds after the process start

Marks run_once(const QString& program, const QStringList& args, const QString& cwd) {
    QProcess p;
    p.setWorkingDirectory(cwd);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const long long start = now_ns();
    p.start(program, args);
    Marks marks;
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        std::fprintf(stderr, "run failed: %s %s\n", qPrintable(program),
                     qPrintable(args.join(' ')));
        return marks;
    }
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        bool ok = false;
        const long long ns = f.size() == 2 ? f[1].toLongLong(&ok) : 0;
        if (ok) {
            marks.insert(QString::fromLatin1(f[0]), static_cast<double>(ns - start) / 1e6);
        }
    }
    return marks;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) {
        return 0;
    }
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median of a mark's distance from another mark over the runs that have both.
double median_between(const std::vector<Marks>& runs, const QString& from, const QString& to) {
    std::vector<double> v;
    for (const Marks& m : runs) {
        if (m.contains(to) && (from.isEmpty() || m.contains(from))) {
            v.push_back(m.value(to) - (from.isEmpty() ? 0.0 : m.value(from)));
        }
    }
    return median(v);
}

quint16 free_port() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace

int main(int argc, char** argv) {
    const long long entered = now_ns();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (argc > 1 && QString(argv[1]) == "--child-program") {
        return child_program(entered, argc > 2 ? atoi(argv[2]) : 0);
    }
    if (argc > 1 && QString(argv[1]) == "--child-bare") {
        return child_bare(entered);
    }
    QCoreApplication parent(argc, argv);
    const int runs = argc > 1 ? std::max(5, atoi(argv[1])) : 9;
    // A working folder like the run folder, with the agreements accepted.
    QTemporaryDir work;
    const QString run_dir = QStringLiteral(QV_RUN_DIR);
    QProcess::execute("cp", {"-r", run_dir + "/.", work.path()});
    QDir(work.path()).mkpath("LICENSE");
    QFile marker(work.filePath("LICENSE/agreement_accepted.txt"));
    marker.open(QIODevice::WriteOnly);
    marker.write("accepted");
    marker.close();

    // The local update service, for the runs through the gate.
    QProcess service;
    const quint16 port = free_port();
    service.start(QStringLiteral(QV_UPDATE_SERVICE), {"--port", QString::number(port)});
    QByteArray said;
    while (service.waitForReadyRead(10000)) {
        said += service.readAllStandardOutput();
        if (said.contains("listening")) {
            break;
        }
    }
    if (!said.contains("listening")) {
        std::fprintf(stderr, "the local update service did not start\n");
        return 1;
    }

    const QString self = QCoreApplication::applicationFilePath();
    const QString widgets = QStringLiteral(QV_WIDGETS_ONLY);
    std::vector<Marks> program, gated, peer, bare;
    for (int i = 0; i < runs; ++i) {
        program.push_back(run_once(self, {"--child-program"}, work.path()));
        peer.push_back(run_once(widgets, {}, work.path()));
        bare.push_back(run_once(self, {"--child-bare"}, work.path()));
        gated.push_back(run_once(self, {"--child-program", QString::number(port)}, work.path()));
    }
    service.kill();
    service.waitForFinished(5000);

    const double mp = median_between(program, QString(), "shown");
    const double mg = median_between(gated, QString(), "shown");
    const double mw = median_between(peer, QString(), "shown");
    const double mb = median_between(bare, QString(), "shown");
    const auto ratio = [mw](double v) { return mw > 0 ? v / mw : 0.0; };
    std::printf("start to main window shown, medians of %d paired runs:\n", runs);
    std::printf("  Widgets-only program, 5 empty tabs  %8.1f ms   1.00\n", mw);
    std::printf("  quenvard, update gate excluded      %8.1f ms   %.2f  (goal 1.60)\n", mp,
                ratio(mp));
    std::printf("  quenvard, through the update gate   %8.1f ms   %.2f\n", mg, ratio(mg));
    std::printf("  peer's window, quenvard's libraries %8.1f ms   %.2f\n", mb, ratio(mb));
    std::printf("where the time goes (gate excluded / Widgets-only), ms:\n");
    std::printf("  process start to main               %8.1f   %8.1f\n",
                median_between(program, QString(), "main"),
                median_between(peer, QString(), "main"));
    std::printf("  main to gate (log, app, fonts)      %8.1f\n",
                median_between(program, "main", "gate_start"));
    std::printf("  gate to first show event (build)    %8.1f\n",
                median_between(program, "gate_end", "show"));
    std::printf("  first show event to shown           %8.1f\n",
                median_between(program, "show", "shown"));
    std::printf("  main to shown                       %8.1f   %8.1f\n",
                median_between(program, "main", "shown"), median_between(peer, "main", "shown"));
    std::printf("  update gate itself                  %8.1f\n",
                median_between(gated, "gate_start", "gate_end"));
    return 0;
}
