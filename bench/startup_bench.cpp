// Time from process start to the main window shown: the program's real start-up (update
// gate passed, agreements accepted) beside a bare QMainWindow with five empty tabs.
// Usage: startup_bench [runs]   (the child modes are used by the bench itself)
#include "app/main_window.h"
#include "app/startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void report_and_quit() {
    std::printf("shown\n");
    std::fflush(stdout);
    QApplication::exit(0);
}

int child_program() {
    return app::run_main([]() {
        QTimer::singleShot(0, []() {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (qobject_cast<app::MainWindow*>(w) && w->isVisible()) {
                    report_and_quit();
                    return;
                }
            }
            QApplication::exit(2);
        });
        return true;
    });
}

int child_empty() {
    int argc = 0;
    char* argv[] = {nullptr};
    QApplication a(argc, argv);
    QMainWindow w;
    auto* tabs = new QTabWidget;
    for (int i = 0; i < 5; ++i) {
        tabs->addTab(new QWidget, QString::number(i));
    }
    w.setCentralWidget(tabs);
    w.show();
    QTimer::singleShot(0, report_and_quit);
    return a.exec();
}

double run_once(const QString& self, const QString& mode, const QString& cwd) {
    QProcess p;
    p.setWorkingDirectory(cwd);
    QElapsedTimer t;
    t.start();
    p.start(self, {mode});
    if (!p.waitForReadyRead(60000)) {
        return -1;
    }
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    p.waitForFinished(60000);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (argc > 1 && QString(argv[1]) == "--child-program") {
        return child_program();
    }
    if (argc > 1 && QString(argv[1]) == "--child-empty") {
        return child_empty();
    }
    QCoreApplication parent(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    // A working folder like the run folder, with the agreements accepted.
    QTemporaryDir work;
    const QString run_dir = QStringLiteral(QV_RUN_DIR);
    QProcess::execute("cp", {"-r", run_dir + "/.", work.path()});
    QDir(work.path()).mkpath("LICENSE");
    QFile marker(work.filePath("LICENSE/agreement_accepted.txt"));
    marker.open(QIODevice::WriteOnly);
    marker.write("accepted");
    marker.close();

    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> program, empty;
    for (int i = 0; i < runs; ++i) {
        program.push_back(run_once(self, "--child-program", work.path()));
        empty.push_back(run_once(self, "--child-empty", work.path()));
    }
    const double mp = median(program), me = median(empty);
    std::printf("start to main window shown, median of %d runs:\n", runs);
    std::printf("  quenvard            %8.1f ms\n", mp);
    std::printf("  empty 5-tab window  %8.1f ms\n", me);
    std::printf("  ratio               %8.2f\n", me > 0 ? mp / me : 0.0);
    return 0;
}
