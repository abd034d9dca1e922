/*
 * Shows the notice of an available update and records in result_action how it was left. The
 * constructor builds it in a fixed order: fonts, fields of the reply, widgets, layout, styles,
 * size; forced_, read with the fields, shapes the later steps. The confirm button, the website
 * button once the browser has been opened, and closing the window, which counts as confirm, each
 * record an action. The browser's answer arrives later through a callback, so that path and the
 * close path look for an action already recorded before they set their own.
 */
#include "update/update_dialog.h"

#include "common/desktop.h"
#include "update/update_info.h"
#include "update/update_log.h"
#include "update/update_settings.h"
#include "update/window_setup.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>
#include <utility>
#include <vector>

namespace update {

namespace {

// Reply texts are shown as they are, never read as markup.
QLabel* make_label(const QString& text, const QFont& font, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QString button_sheet(const QString& normal, const QString& hover) {
    return QStringLiteral("QPushButton {\n"
                          "    background-color: %1;\n"
                          "    color: white;\n"
                          "    border: none;\n"
                          "    border-radius: 5px;\n"
                          "    font-weight: bold;\n"
                          "}\n"
                          "QPushButton:hover {\n"
                          "    background-color: %2;\n"
                          "}")
        .arg(normal, hover);
}

} // namespace

UpdateDialog::UpdateDialog(const QJsonObject& update_info, QWidget* parent)
    : QDialog(parent), update_info(update_info) {
    // Fonts come first because the labels are built with them. An exception from create_widgets()
    // leaves the constructor, so the caller must be ready to catch it.
    setup_fonts();
    init_ui();
}

void UpdateDialog::init_ui() {
    setWindowTitle(QStringLiteral("Quenvard 更新提示"));
    setFixedSize(500, 350);
    // These flags replace the former ones, so Qt::Dialog is named again: it keeps this a window of
    // its own although it has a parent.
    setWindowFlags(Qt::WindowStaysOnTopHint | Qt::Dialog);
    center_window();
    create_widgets();
    setup_layout();
    // Styles precede the fit because their margins and padding add to the room the labels need.
    apply_styles();
    // Release notes of several lines (or a long line) need more room than the usual size;
    // the notice then grows to show every line whole.
    fit_to_content(this, QSize(500, 350));
    // Closing must not delete the dialog, whose creator still owns it and destroys it after exec()
    // has returned.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void UpdateDialog::setup_fonts() {
    const FontFamilies f = choose_font_families();
    regular_font_family = f.regular;
    bold_font_family = f.bold;
}

void UpdateDialog::center_window() {
    center_on_primary_screen(this);
}

void UpdateDialog::create_widgets() {
    // Every field is read before any widget exists, so a reply that lacks one leaves nothing
    // half-built behind.
    const NoticeFields fields = notice_fields(update_info);
    // Set before the layout and the styles, which both branch on it.
    forced_ = fields.forced;

    title_label = make_label(QStringLiteral("检查到有可用更新"),
                             QFont(bold_font_family, 16, QFont::Bold), "title_label");
    current_version_label = make_label(QStringLiteral("当前版本: ") + fields.current_version,
                                       QFont(regular_font_family, 10), "current_version_label");
    latest_version_label = make_label(QStringLiteral("最新版本: ") + fields.latest_version,
                                      QFont(regular_font_family, 10), "latest_version_label");
    const QString forced_text = forced_ ? QStringLiteral("是") : QStringLiteral("否");
    force_update_label = make_label(QStringLiteral("是否强制更新: ") + forced_text,
                                    QFont(bold_font_family, 11), "force_update_label");
    changelog_label = make_label(QStringLiteral("更新说明: ") + fields.changelog,
                                 QFont(regular_font_family, 10), "changelog_label");
    tip_label = make_label(QStringLiteral("请卸载本版本后前往官网下载最新版"),
                           QFont(regular_font_family, 11), "tip_label");

    // The buttons get the dialog as parent at once, unlike the labels, which get it from
    // setLayout(). A forced notice leaves confirm_btn out of the layout, and this parent is then
    // what deletes it.
    confirm_btn = new QPushButton(QStringLiteral("确认"), this);
    confirm_btn->setObjectName(QStringLiteral("confirm_btn"));
    website_btn = new QPushButton(QStringLiteral("前往官网"), this);
    website_btn->setObjectName(QStringLiteral("website_btn"));
    confirm_btn->setFont(QFont(regular_font_family, 10));
    website_btn->setFont(QFont(regular_font_family, 10));
    confirm_btn->setFixedSize(80, 35);
    website_btn->setFixedSize(100, 35);
    // Neither button is the dialog's default: Enter does not pick one.
    confirm_btn->setAutoDefault(false);
    website_btn->setAutoDefault(false);
    connect(confirm_btn, &QPushButton::clicked, this, &UpdateDialog::on_confirm);
    connect(website_btn, &QPushButton::clicked, this, &UpdateDialog::on_website);
    if (forced_) {
        // An explicit hide() is needed: as a child outside the layout the button would otherwise
        // appear with the dialog, at its top left corner.
        confirm_btn->hide();
    }
}

void UpdateDialog::setup_layout() {
    auto* layout = new QVBoxLayout();
    layout->addWidget(title_label);
    layout->addWidget(current_version_label);
    layout->addWidget(latest_version_label);
    layout->addWidget(force_update_label);
    layout->addWidget(changelog_label);
    layout->addWidget(tip_label);
    auto* button_layout = new QHBoxLayout();
    button_layout->addStretch();
    if (!forced_) {
        button_layout->addWidget(confirm_btn);
    }
    button_layout->addWidget(website_btn);
    button_layout->addStretch();
    layout->addLayout(button_layout);
    setLayout(layout);
}

void UpdateDialog::apply_styles() {
    title_label->setStyleSheet(QStringLiteral("color: #2E86AB; margin: 20px;"));
    current_version_label->setStyleSheet(QStringLiteral("color: #666; margin: 5px;"));
    latest_version_label->setStyleSheet(QStringLiteral("color: #666; margin: 5px;"));
    if (forced_) {
        force_update_label->setStyleSheet(
            QStringLiteral("color: #E74C3C; margin: 5px; font-weight: bold; "
                           "background-color: #FFEBEE; padding: 8px; border-radius: 5px;"));
    } else {
        force_update_label->setStyleSheet(
            QStringLiteral("color: #27AE60; margin: 5px; font-weight: bold; "
                           "background-color: #E8F5E8; padding: 8px; border-radius: 5px;"));
    }
    changelog_label->setStyleSheet(QStringLiteral("color: #666; margin: 5px;"));
    tip_label->setStyleSheet(QStringLiteral("color: #E74C3C; margin: 15px; font-weight: bold;"));
    // confirm_btn is styled for a forced notice too; it exists then, though hidden.
    const std::vector<std::pair<QPushButton*, std::pair<QString, QString>>> button_styles = {
        {confirm_btn, {QStringLiteral("#27AE60"), QStringLiteral("#229954")}},
        {website_btn, {QStringLiteral("#3498DB"), QStringLiteral("#2980B9")}},
    };
    for (const auto& [button, colours] : button_styles) {
        button->setStyleSheet(button_sheet(colours.first, colours.second));
    }
    setStyleSheet(QStringLiteral("QDialog {\n"
                                 "    background-color: white;\n"
                                 "    font-family: \"%1\";\n"
                                 "}")
                      .arg(regular_font_family));
}

void UpdateDialog::on_confirm() {
    // Recorded before accept(), which ends exec(), so the action is there when the caller goes on.
    result_action = QStringLiteral("confirm");
    accept();
}

void UpdateDialog::on_website() {
    // The failure is logged in either case; say_so decides on the message box alone. The callback
    // below takes a copy of this lambda, because on_website() has returned by the time a later
    // answer arrives.
    const auto failed = [this](const QString& error, bool say_so) {
        logger().error(QStringLiteral("打开官网失败: ") + error);
        if (say_so) {
            qv::desktop::show_message(this, qv::desktop::MessageKind::Warning,
                                      QStringLiteral("错误"),
                                      QStringLiteral("无法打开官网: ") + error);
        }
    };
    try {
        // The browser's answer comes later; until then the button waits for it.
        website_btn->setEnabled(false);
        qv::desktop::open_url(settings().website_url, this,
                              [this, failed](const qv::desktop::OpenOutcome& outcome) {
                                  website_btn->setEnabled(true);
                                  // A notice left meanwhile keeps the way it was left by.
                                  if (!outcome.opened) {
                                      // If confirm was pressed while the browser was starting,
                                      // result_action is set and the failure goes to the log
                                      // without a message box. Otherwise the notice stays open and
                                      // the website can be tried again.
                                      failed(outcome.cause, !result_action);
                                      return;
                                  }
                                  if (!result_action) {
                                      result_action = QStringLiteral("website");
                                      accept();
                                  }
                              });
    } catch (const std::exception& e) {
        // After an exception the callback may not run; without this the button could stay
        // disabled, and in a forced notice it is the sole one on show.
        website_btn->setEnabled(true);
        failed(QString::fromUtf8(e.what()), true);
    } catch (...) {
        website_btn->setEnabled(true);
        failed(QStringLiteral("未知错误"), true);
    }
}

void UpdateDialog::closeEvent(QCloseEvent* event) {
    // Keeps an action set earlier. Closing by the window's frame is recorded as confirm, for a
    // forced notice too, where that button is hidden.
    if (!result_action) {
        result_action = QStringLiteral("confirm");
    }
    // QDialog's own handler, which is not called here, would reject(); accept() makes exec()
    // return Accepted.
    accept();
    event->accept();
}

} // namespace update
