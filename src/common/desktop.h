#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QObject;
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
// How handing a file or an address to the desktop's program ended: opened, or not, with the
// cause in words, naming the file or address.
struct OpenOutcome {
    bool opened = false;
    QString cause;
};
using OpenDone = std::function<void(const OpenOutcome&)>;

// The desktop's opener (xdg-open) that still runs this long after it started has handed the file
// on: it may start the program itself and then run until that program ends.
inline constexpr int kOpenerMomentMs = 2000;

// Hands a local file to the program the desktop associates with its kind and waits until it is
// known whether it opened: the opener's end, or kOpenerMomentMs. Blocks; for worker threads.
// The wait is bounded: a hand-over whose thread cannot start, or whose answer does not come
// within a few times kOpenerMomentMs, ends as not opened with its cause.
OpenOutcome open_file_and_wait(const QString& path);
// The same for a local file and for an address (in the default browser), without waiting: done
// runs once on context's thread once the outcome is known (bounded as above), and never once
// context is gone. A replacement opener answers before these return. An address that QUrl
// cannot read is refused before any opener runs, naming the address as written: given as text,
// that text; given as a QUrl, the text QUrl kept of it.
void open_file(const QString& path, QObject* context, OpenDone done);
void open_url(const QUrl& url, QObject* context, OpenDone done);
void open_url(const QString& address, QObject* context, OpenDone done);
// A modal message box.
void show_message(QWidget* parent, MessageKind kind, const QString& title, const QString& text);

// Replacements; an empty function restores the real dialog or opener. A replaced opener answers
// true for "opened".
void set_save_path_asker(SavePathAsker f);
void set_open_path_asker(OpenPathAsker f);
void set_file_opener(FileOpener f);
void set_url_opener(UrlOpener f);
void set_message_shower(MessageShower f);
// For tests: while set, the thread that waits for the desktop's opener cannot start.
void set_opener_thread_fails(bool fails);

} // namespace qv::desktop
