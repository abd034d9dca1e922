#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QString>
#include <optional>

class QLabel;
class QPushButton;

namespace update {

// 更新提示对话框: the update notice, built from the update service's reply. Its caller makes
// it application-modal and runs it with exec(); closing only hides it.
//
// Construction throws std::runtime_error when the reply lacks a field the notice shows
// (current_version, latest_version, version, changelog) or latest_version is not an object.
class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    explicit UpdateDialog(const QJsonObject& update_info, QWidget* parent = nullptr);

    void init_ui();
    void setup_fonts();
    void create_widgets();
    void setup_layout();
    void apply_styles();
    void center_window();
    void on_confirm();
    void on_website();

    const QJsonObject update_info;
    // "confirm" or "website" once the user has left by a button or by closing the window.
    std::optional<QString> result_action;
    QString regular_font_family;
    QString bold_font_family;

    QLabel* title_label = nullptr;
    QLabel* current_version_label = nullptr;
    QLabel* latest_version_label = nullptr;
    QLabel* force_update_label = nullptr;
    QLabel* changelog_label = nullptr;
    QLabel* tip_label = nullptr;
    QPushButton* confirm_btn = nullptr;
    QPushButton* website_btn = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool forced_ = false;
};

} // namespace update
