// The title bars of the program's windows as the window system has them: the program starts
// (update gate, agreement wizard, main window) on an X server of its own (Xvfb) through Qt's
// xcb platform, a user opens the help and the VLE windows, and each window's _NET_WM_NAME,
// the name a window manager shows, must be its title alone. Qt composes that name from the
// window title and, when set, the application display name; the offscreen platform shows no
// name at all, so this test runs on X. Each window's WM_CLASS must name the program
// (instance "quenvard", class "Quenvard"): by it a desktop matches the windows to the
// program's launcher and groups them under its icon. Without Xvfb it is skipped (exit code
// 77).
#include "app/first_run_wizard.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "common/desktop.h"
#include "graphical/fig_main_window.h"
#include "graphical/vle_windows.h"
#include "help/help_window.h"
#include "update/update_checker_window.h"
#include "update/update_dialog.h"
#include "update/update_settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

int failures = 0;

void fail(const QString& what) {
    std::fprintf(stderr, "FAIL %s\n", qPrintable(what));
    ++failures;
}

// An X server on a free display, for the life of the test.
class XServer {
public:
    // The display's name (":7"), or empty when Xvfb could not be started.
    QString start() {
        int fds[2];
        if (::pipe(fds) != 0) {
            return QString();
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const QByteArray fd = QByteArray::number(fds[1]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-nolisten", "tcp", "-screen",
                     "0", "1600x1200x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // Xvfb writes the display number once it accepts clients; an end of the pipe without
        // it means it did not start.
        QByteArray number;
        char c = 0;
        while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
            number.append(c);
        }
        ::close(fds[0]);
        return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~XServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// A property of the window as the window system holds it, in 8-bit items; nothing where the
// window has none of that type or the program is not on X.
std::optional<QByteArray> window_property(QWidget* w, xcb_atom_t property, xcb_atom_t type) {
    xcb_connection_t* c = connection();
    if (c == nullptr) {
        return std::nullopt;
    }
    xcb_flush(c);
    const auto window = static_cast<xcb_window_t>(w->winId());
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr);
    std::optional<QByteArray> value;
    if (r != nullptr && r->format == 8) {
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(r)),
                           xcb_get_property_value_length(r));
    }
    std::free(r);
    return value;
}

// The window's name as the window system holds it (_NET_WM_NAME, UTF-8).
QString shown_title(QWidget* w) {
    xcb_connection_t* c = connection();
    if (c == nullptr) {
        return QStringLiteral("(not on X)");
    }
    const auto name = window_property(w, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"));
    return name ? QString::fromUtf8(*name) : QStringLiteral("(no name)");
}

// The window's WM_CLASS as the window system holds it: instance and class, each ended by a
// NUL, shown as "instance/class"; "(not set)" when the window has none.
QString window_class(QWidget* w) {
    if (connection() == nullptr) {
        return QStringLiteral("(not on X)");
    }
    const auto names = window_property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    return names && !names->isEmpty()
               ? QString::fromLatin1(*names).replace(QLatin1Char('\0'), QLatin1Char('/'))
               : QStringLiteral("(not set)");
}

// The window is shown, its title bar reads exactly `title` and its WM_CLASS names the program.
void expect_title(QWidget* w, const char* which, const QString& title) {
    if (w == nullptr || !w->isVisible()) {
        fail(QStringLiteral("%1 not shown").arg(QString::fromUtf8(which)));
        return;
    }
    QCoreApplication::processEvents();
    const QString shown = shown_title(w);
    if (shown != title) {
        fail(QStringLiteral("%1: title bar \"%2\", expected \"%3\"")
                 .arg(QString::fromUtf8(which), shown, title));
    }
    const QString names = window_class(w);
    if (names != QLatin1String("quenvard/Quenvard/")) {
        fail(QStringLiteral("%1: WM_CLASS \"%2\", expected \"quenvard/Quenvard/\"")
                 .arg(QString::fromUtf8(which), names));
    }
}

template <typename T> T* find_top_level() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = qobject_cast<T*>(w); t != nullptr && t->isVisible()) {
            return t;
        }
    }
    return nullptr;
}

// The update gate's windows: the checker, asking a server that takes the connection and never
// answers (so it is still checking), and the update notice.
void gate_windows() {
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost);
    update::Settings s = update::built_settings();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    s.website_url = base + QLatin1Char('/');
    s.update_check_url = base + QStringLiteral("/api/check");
    s.probe_timeout_ms = 5000;
    update::set_settings(s);
    {
        update::UpdateCheckerWindow checker;
        checker.show();
        expect_title(&checker, "update checker", QStringLiteral("Quenvard 更新检查器"));
        checker.close();
    }
    const QJsonObject offer =
        QJsonDocument::fromJson(R"({"success": true, "has_update": true, "current_version": "a",)"
                                R"( "latest_version": {"version": "b", "changelog": "c"}})")
            .object();
    update::UpdateDialog notice(offer);
    notice.show();
    expect_title(&notice, "update notice", QStringLiteral("Quenvard 更新提示"));
    notice.close();
    update::set_settings(update::built_settings());
}

// Runs `check` while the message box it opens is up, then closes the box.
void expect_message_box_title(const std::function<void()>& open, const QString& title) {
    QTimer::singleShot(0, [title]() {
        expect_title(QApplication::activeModalWidget(), "message box", title);
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->done(0);
        }
    });
    open();
}

// The wizard, then the main window and the windows a user opens from it.
void program_windows() {
    auto* wizard = find_top_level<app::FirstRunWizard>();
    expect_title(wizard, "agreement wizard", QStringLiteral("欢迎使用 Quenvard"));
    if (wizard == nullptr) {
        QApplication::exit(3);
        return;
    }
    wizard->page_eula->agree_radio->click();
    wizard->page_eula->next_button->click();
    wizard->page_privacy->agree_radio->click();
    wizard->page_privacy->next_button->click();
    auto* main = find_top_level<app::MainWindow>();
    expect_title(main, "main window", QStringLiteral("Quenvard"));
    if (main == nullptr) {
        QApplication::exit(3);
        return;
    }
    main->help_button()->click();
    expect_title(main->help_window(), "help window", QStringLiteral("Quenvard HELP"));
    if (main->help_window() != nullptr) {
        main->help_window()->close();
    }
    auto* fig = main->tab_window<graphical::FigMainWindow>();
    if (fig == nullptr) {
        fail(QStringLiteral("no graphical tab"));
    } else {
        fig->ui->fig_pushButton_upld_vle_by_xlsx->click();
        expect_title(fig->vle_import_window, "VLE import window",
                     QStringLiteral("通过Excel导入VLE"));
        fig->vle_import_window->close();
        fig->ui->fig_pushButton_choose_crt_vle->click();
        expect_title(fig->vle_system_select_window, "built-in VLE window",
                     QStringLiteral("选择内置的VLE数据"));
        fig->vle_system_select_window->close();
    }
    expect_message_box_title(
        [main]() {
            qv::desktop::show_message(main, qv::desktop::MessageKind::Critical,
                                      QStringLiteral("错误"), QStringLiteral("x"));
        },
        QStringLiteral("错误"));
    main->close();
}

} // namespace

int main() {
    XServer x;
    const QString display = x.start();
    if (display.isEmpty()) {
        std::printf("SKIP: Xvfb could not be started\n");
        return 77;
    }
    qputenv("DISPLAY", display.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // A copy of the assembled run folder without the agreement marker: the wizard comes first.
    QTemporaryDir run;
    if (QProcess::execute("cp", {"-r", QStringLiteral(QV_RUN_DIR "/."), run.path()}) != 0) {
        std::printf("FAIL: cannot copy the run folder\n");
        return 1;
    }
    QFile::remove(run.filePath(QStringLiteral("LICENSE/agreement_accepted.txt")));
    QDir::setCurrent(run.path());
    // The program as a desktop starts it: argv[0] is its path, whose file name becomes each
    // window's instance name.
    QByteArray program = run.filePath(QStringLiteral("quenvard")).toLocal8Bit();
    char* argv[] = {program.data(), nullptr};
    int argc = 1;
    const int code = app::run_main(argc, argv, []() {
        gate_windows();
        QTimer::singleShot(0, program_windows);
        return true;
    });
    if (code != 0) {
        fail(QStringLiteral("the program ended with %1").arg(code));
    }
    std::printf("%s: %d failure(s)\n", failures ? "FAIL" : "PASS", failures);
    return failures ? 1 : 0;
}
