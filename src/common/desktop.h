#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// The program's few contacts with the desktop: the file dialogs, message boxes and handing a
// file or an address to the program the desktop associates with it. Each goes through a
// replaceable function so that tests answer the dialog or see the file that would be opened.
namespace qv::desktop {

using SavePathAsker = std::function<QString(QWidget* parent, const QString& title,
                                            const QString& default_name, const QString& filter)>;
using OpenPathAsker = std::function<QString(QWidget* parent, const QString& title,
                                            const QString& folder, const QString& filter)>;
using FileOpener = std::function<bool(const QString& path)>;
using UrlOpener = std::function<bool(const QUrl& url)>;

enum class MessageKind { Information, Warning, Critical };
using MessageShower = std::function<void(QWidget* parent, MessageKind kind, const QString& title,
                                         const QString& text)>;

// A chosen path without an extension gets the filter's extension ("(*.dxf)" → ".dxf").
QString with_filter_suffix(const QString& path, const QString& filter);

// The save dialog: the chosen path, or the empty text for a cancel; a name typed without an
// extension gets the filter's.
QString ask_save_path(QWidget* parent, const QString& title, const QString& default_name,
                      const QString& filter);
// The open dialog: the chosen path, or the empty text for a cancel.
QString ask_open_path(QWidget* parent, const QString& title, const QString& folder,
                      const QString& filter);
// Opens a local file with its associated program; false when nothing could open it.
bool open_file(const QString& path);
// Opens an address in the default browser; false when that failed.
bool open_url(const QUrl& url);
// A modal message box.
void show_message(QWidget* parent, MessageKind kind, const QString& title, const QString& text);

// Replacements; an empty function restores the real dialog or opener.
void set_save_path_asker(SavePathAsker f);
void set_open_path_asker(OpenPathAsker f);
void set_file_opener(FileOpener f);
void set_url_opener(UrlOpener f);
void set_message_shower(MessageShower f);

} // namespace qv::desktop
