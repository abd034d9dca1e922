// The program's start-up as main() runs it (the real start-up, gate and main window), pointed
// at a test's own server, with a user who quits while a worker of the gate still waits: the
// checker window is closed a moment after the probe or the request has started, then the
// main window as soon as it shows. With "none" the user leaves the gate alone and closes the
// main window once it shows. It prints "closed" once the last window is closed. Run by
// update_gate.
//
// Usage: update_quit_program BASE_ADDRESS probe|request|none

#include "app/main_window.h"
#include "app/startup.h"
#include "update/network_checker.h"
#include "update/update_checker.h"
#include "update/update_checker_window.h"
#include "update/update_settings.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: update_quit_program BASE_ADDRESS probe|request|none\n");
        return 2;
    }
    const bool during_probe = QByteArray(argv[2]) == "probe";
    const bool close_checker = QByteArray(argv[2]) != "none";
    const QString base = QString::fromLocal8Bit(argv[1]);
    update::Settings s = update::built_settings();
    s.website_url = base + QStringLiteral("/");
    s.update_check_url = base + QStringLiteral("/api/check-update");
    update::set_settings(s);
    return app::run_main(argc, argv, [during_probe, close_checker]() {
        auto* user = new QTimer(qApp);
        user->setInterval(500);
        QObject::connect(user, &QTimer::timeout, user, [user, during_probe, close_checker]() {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible()) {
                    continue;
                }
                if (auto* checker = qobject_cast<update::UpdateCheckerWindow*>(w)) {
                    const QThread* worker =
                        during_probe ? static_cast<QThread*>(checker->network_checker.data())
                                     : static_cast<QThread*>(checker->update_checker.data());
                    if (close_checker && worker != nullptr && worker->isRunning()) {
                        checker->close();
                    }
                } else if (qobject_cast<app::MainWindow*>(w) != nullptr) {
                    w->close();
                    user->stop();
                    std::printf("closed\n");
                    std::fflush(stdout);
                }
            }
        });
        user->start();
        return app::check_for_updates();
    });
}
