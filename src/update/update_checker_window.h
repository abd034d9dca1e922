#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;

namespace update {

class NetworkChecker;
class UpdateChecker;

// 更新检查器窗口 - 作为子窗口使用: the small always-on-top window that runs one update check
// from its constructor (the reachability probe, then the update request), shows how far it
// has come and closes itself with its result in update_result. It does not show itself.
//
// The workers are made without a parent and delete themselves once their thread has
// finished, so a window that closes or is destroyed first never destroys a running thread;
// what a worker reports after the window has closed is ignored.
class UpdateCheckerWindow : public QWidget {
    Q_OBJECT
public:
    explicit UpdateCheckerWindow(QWidget* parent = nullptr);

    void init_ui();
    void setup_fonts();
    void create_widgets();
    void setup_layout();
    void apply_styles();
    void center_window();
    void start_update_check();
    void _start_network_check();
    void _on_network_check_complete(bool network_ok);
    void _start_actual_update_check();
    void stop_update_checker();
    void show_update_dialog(const QJsonObject& update_info);
    void show_no_update();
    void show_error(const QString& error_msg);

    // Absent until an outcome; then "network_error", "exit", "continue", "no_update" or
    // "error".
    std::optional<QString> update_result;
    bool should_continue_update = true;
    QPointer<NetworkChecker> network_checker;
    QPointer<UpdateChecker> update_checker;
    QString regular_font_family;
    QString bold_font_family;

    QLabel* title_label = nullptr;
    QLabel* status_label = nullptr;
    QProgressBar* progress_bar = nullptr;

private:
    // False once the window has been closed (or was never shown): its steps do nothing more.
    bool active() const { return isVisible(); }
    void fill_progress_bar();
    void fit_status();
};

} // namespace update
