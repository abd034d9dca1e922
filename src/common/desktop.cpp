#include "common/desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace qv::desktop {

namespace {
SavePathAsker& save_asker() {
    static SavePathAsker f;
    return f;
}
OpenPathAsker& open_asker() {
    static OpenPathAsker f;
    return f;
}
FileOpener& file_opener() {
    static FileOpener f;
    return f;
}
UrlOpener& url_opener() {
    static UrlOpener f;
    return f;
}
MessageShower& message_shower() {
    static MessageShower f;
    return f;
}
} // namespace

QString with_filter_suffix(const QString& path, const QString& filter) {
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    static const QRegularExpression one_pattern(QStringLiteral("\\(\\*\\.([A-Za-z0-9]+)\\)"));
    const QRegularExpressionMatch m = one_pattern.match(filter);
    return m.hasMatch() ? path + QLatin1Char('.') + m.captured(1) : path;
}

QString ask_save_path(QWidget* parent, const QString& title, const QString& default_name,
                      const QString& filter) {
    // Qt's own dialog keeps a name typed without an extension as it is; the file is meant to
    // be of the filter's kind, so it gets the filter's extension.
    if (save_asker()) {
        return with_filter_suffix(save_asker()(parent, title, default_name, filter), filter);
    }
    return with_filter_suffix(QFileDialog::getSaveFileName(parent, title, default_name, filter),
                              filter);
}

QString ask_open_path(QWidget* parent, const QString& title, const QString& folder,
                      const QString& filter) {
    if (open_asker()) {
        return open_asker()(parent, title, folder, filter);
    }
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

bool open_file(const QString& path) {
    if (file_opener()) {
        return file_opener()(path);
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool open_url(const QUrl& url) {
    if (url_opener()) {
        return url_opener()(url);
    }
    return QDesktopServices::openUrl(url);
}

void show_message(QWidget* parent, MessageKind kind, const QString& title, const QString& text) {
    if (message_shower()) {
        message_shower()(parent, kind, title, text);
        return;
    }
    switch (kind) {
    case MessageKind::Information:
        QMessageBox::information(parent, title, text);
        break;
    case MessageKind::Warning:
        QMessageBox::warning(parent, title, text);
        break;
    case MessageKind::Critical:
        QMessageBox::critical(parent, title, text);
        break;
    }
}

void set_save_path_asker(SavePathAsker f) {
    save_asker() = std::move(f);
}
void set_open_path_asker(OpenPathAsker f) {
    open_asker() = std::move(f);
}
void set_file_opener(FileOpener f) {
    file_opener() = std::move(f);
}
void set_url_opener(UrlOpener f) {
    url_opener() = std::move(f);
}
void set_message_shower(MessageShower f) {
    message_shower() = std::move(f);
}

} // namespace qv::desktop
