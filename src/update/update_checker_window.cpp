/*
 * Drives one update check as a chain of timers, worker signals and handlers that run in the
 * window's own thread. The constructor builds the window and arms the first timer; the probe's
 * result leads either to the update request or to a failure text, and the request's signal leads
 * to the notice, the up-to-date text or an error. update_result is set by the outcome that ends
 * the check, and the outcome handlers test it together with the window's visibility before acting,
 * so late or second reports change nothing.
 */
#include "update/update_checker_window.h"

#include "update/network_checker.h"
#include "update/update_checker.h"
#include "update/update_dialog.h"
#include "update/update_info.h"
#include "update/update_log.h"
#include "update/update_settings.h"
#include "update/window_setup.h"
#include "update/worker_registry.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <memory>

namespace update {

UpdateCheckerWindow::UpdateCheckerWindow(QWidget* parent) : QWidget(parent) {
    // The families must be chosen first, since init_ui() builds fonts and style sheets from them;
    // the check comes last because it writes to the status label and the bar.
    setup_fonts();
    init_ui();
    start_update_check();
}

void UpdateCheckerWindow::init_ui() {
    setWindowTitle(QStringLiteral("Quenvard 更新检查器"));
    setFixedSize(300, 200);
    setWindowFlags(Qt::WindowStaysOnTopHint);
    center_window();
    create_widgets();
    setup_layout();
    apply_styles();
}

void UpdateCheckerWindow::setup_fonts() {
    const FontFamilies f = choose_font_families();
    regular_font_family = f.regular;
    bold_font_family = f.bold;
}

void UpdateCheckerWindow::center_window() {
    center_on_primary_screen(this);
}

void UpdateCheckerWindow::create_widgets() {
    title_label = new QLabel(QStringLiteral("Quenvard 更新检查器"));
    title_label->setObjectName(QStringLiteral("title_label"));
    title_label->setFont(QFont(bold_font_family, 16, QFont::Bold));
    title_label->setAlignment(Qt::AlignCenter);
    status_label = new QLabel(QStringLiteral("正在检查更新..."));
    status_label->setObjectName(QStringLiteral("status_label"));
    // The status line can carry text from the server (an error's reason phrase).
    status_label->setTextFormat(Qt::PlainText);
    status_label->setFont(QFont(regular_font_family, 10));
    status_label->setAlignment(Qt::AlignCenter);
    progress_bar = new QProgressBar();
    progress_bar->setObjectName(QStringLiteral("progress_bar"));
    progress_bar->setRange(0, 0);
}

void UpdateCheckerWindow::setup_layout() {
    auto* layout = new QVBoxLayout();
    layout->addWidget(title_label);
    layout->addWidget(status_label);
    layout->addWidget(progress_bar);
    setLayout(layout);
}

void UpdateCheckerWindow::apply_styles() {
    title_label->setStyleSheet(QStringLiteral("color: #2E86AB; margin: 20px;"));
    status_label->setStyleSheet(QStringLiteral("color: #666; margin: 10px;"));
    progress_bar->setStyleSheet(QStringLiteral("QProgressBar {\n"
                                               "    border: 2px solid #E0E0E0;\n"
                                               "    border-radius: 5px;\n"
                                               "    text-align: center;\n"
                                               "    margin: 20px;\n"
                                               "}\n"
                                               "QProgressBar::chunk {\n"
                                               "    background-color: #3498DB;\n"
                                               "    border-radius: 3px;\n"
                                               "}"));
    setStyleSheet(QStringLiteral("QWidget {\n"
                                 "    background-color: white;\n"
                                 "    font-family: \"%1\";\n"
                                 "}")
                      .arg(regular_font_family));
}

void UpdateCheckerWindow::start_update_check() {
    status_label->setText(QStringLiteral("正在检查网络连接..."));
    progress_bar->setRange(0, 0);
    // Control returns to the event loop first, which gives the creator 50 ms to show the window;
    // _start_network_check() does nothing if it is still hidden. With this as the timer's context,
    // a destroyed window is not called.
    QTimer::singleShot(50, this, &UpdateCheckerWindow::_start_network_check);
}

void UpdateCheckerWindow::_start_network_check() {
    if (!active() || network_checker) {
        return;
    }
    auto* worker = new NetworkChecker();
    keep_until_finished(worker);
    network_checker = worker;
    // run() emits from the worker's thread; the queued connection brings the call over to the
    // window's thread, where widgets may be touched. It is made before start() so that no result
    // can be missed.
    connect(worker, &NetworkChecker::network_result, this,
            &UpdateCheckerWindow::_on_network_check_complete, Qt::QueuedConnection);
    worker->start();
}

void UpdateCheckerWindow::_on_network_check_complete(bool network_ok) {
    if (!active() || update_result) {
        return;
    }
    if (network_ok) {
        status_label->setText(QStringLiteral("网络连接正常，正在检查更新..."));
        QTimer::singleShot(100, this, &UpdateCheckerWindow::_start_actual_update_check);
        return;
    }
    status_label->setText(QStringLiteral("网络连接失败，无法检查更新，即将退出软件"));
    status_label->setStyleSheet(QStringLiteral("color: #E74C3C; margin: 10px; font-weight: bold;"));
    // Measured after the bold style is set, because bold text is usually wider.
    fit_status();
    fill_progress_bar();
    // The window stays visible for up to 2 s more, so active() alone would still let a late report
    // through; the result set here stops it.
    update_result = QStringLiteral("network_error");
    QTimer::singleShot(2000, this, &QWidget::close);
}

void UpdateCheckerWindow::_start_actual_update_check() {
    if (!should_continue_update || !active() || update_checker) {
        return;
    }
    status_label->setText(QStringLiteral("正在检查更新..."));
    const Settings& s = settings();
    auto* worker = new UpdateChecker(s.app_id, s.current_version);
    keep_until_finished(worker);
    update_checker = worker;
    connect(worker, &UpdateChecker::update_found, this, &UpdateCheckerWindow::show_update_dialog,
            Qt::QueuedConnection);
    connect(worker, &UpdateChecker::no_update, this, &UpdateCheckerWindow::show_no_update,
            Qt::QueuedConnection);
    connect(worker, &UpdateChecker::error_occurred, this, &UpdateCheckerWindow::show_error,
            Qt::QueuedConnection);
    worker->start();
}

void UpdateCheckerWindow::stop_update_checker() {
    // The wait in stop() holds up the window's thread. It is normally short, since the worker
    // emits its outcome as the last act of run(); the pointer is null if the worker is already
    // deleted.
    if (update_checker && update_checker->isRunning()) {
        update_checker->stop();
    }
}

void UpdateCheckerWindow::show_update_dialog(const QJsonObject& update_info) {
    if (!active() || update_result) {
        return;
    }
    stop_update_checker();
    // The notice is built before the window hides: a reply it cannot show (a field it needs is
    // missing) is a failed check like any other, its cause logged and shown in this window.
    std::unique_ptr<UpdateDialog> dialog;
    try {
        // The dialog has a parent as well as the unique_ptr, but the unique_ptr destroys it first,
        // when this function ends, and that takes it off the parent's list of children.
        dialog = std::make_unique<UpdateDialog>(update_info, this);
    } catch (const std::exception& e) {
        // show_error() acts only while the window is visible and has no result, so hide() must
        // stay below this block or the message would be dropped.
        show_error(QString::fromUtf8(e.what()));
        return;
    }
    hide();
    dialog->setWindowModality(Qt::ApplicationModal);
    // exec() runs its own event loop until the notice closes; reports handled there find the
    // window hidden and are ignored. Its return value is not used: the forced flag alone decides
    // between exit and continue, whichever button was pressed.
    dialog->exec();
    update_result =
        is_forced_update(update_info) ? QStringLiteral("exit") : QStringLiteral("continue");
    close();
}

void UpdateCheckerWindow::show_no_update() {
    if (!active() || update_result) {
        return;
    }
    stop_update_checker();
    status_label->setText(QStringLiteral("已是最新版本，正在进入软件"));
    fill_progress_bar();
    update_result = QStringLiteral("no_update");
    QTimer::singleShot(400, this, &QWidget::close);
}

void UpdateCheckerWindow::show_error(const QString& error_msg) {
    if (!active() || update_result) {
        return;
    }
    logger().error(QStringLiteral("显示错误信息: ") + error_msg);
    stop_update_checker();
    status_label->setText(QStringLiteral("检查更新失败: ") + error_msg);
    fit_status();
    fill_progress_bar();
    update_result = QStringLiteral("error");
    QTimer::singleShot(2000, this, &QWidget::close);
}

void UpdateCheckerWindow::fit_status() {
    // A status text wider than the window (the bold failure line in a wide font, an error's
    // text) would be cut off on both sides: the window grows to show it whole, on one line
    // while that stays of a modest width, else wrapped over several lines.
    constexpr int kWidestLine = 460;
    // Wrapping goes off first so that sizeHint() gives the width on one line: 380 stays as it is,
    // 520 is over 460 and wraps.
    status_label->setWordWrap(false);
    if (status_label->sizeHint().width() > kWidestLine) {
        status_label->setWordWrap(true);
    }
    fit_to_content(this, QSize(300, 200));
}

void UpdateCheckerWindow::fill_progress_bar() {
    // Replaces the busy range of 0 to 0, which has no end, with a bar that is full at 1 of 1.
    progress_bar->setRange(0, 1);
    progress_bar->setValue(1);
}

} // namespace update
