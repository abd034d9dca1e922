#pragma once

#include <QString>

#include <functional>

class QPlainTextEdit;
class QWidget;

// The board steps the drawing tabs share on their way from the draw button to the saved
// drawing and back to opening it. Each tab keeps its own handlers and its own lock; these
// write the board lines that are the same in every tab.
namespace qv::draw_road {

// "<stamp>\n<message>" (stamped) or "\n<message>" as a new paragraph of the board.
void note(QPlainTextEdit* board, const QString& message, bool stamped);

// The save dialog of a drawing run. Replaces the board with "选择保存位置", asks for the path
// and notes the outcome. A path that is_refused names a template location is refused like a
// cancel. Returns the chosen path, or the empty text when cancelled or refused.
QString choose_save_path(QPlainTextEdit* board, QWidget* parent, const QString& title,
                         const QString& name, const QString& filter,
                         const std::function<bool(const QString&)>& is_refused);

// The drawing worker has started, or has failed; a failure's cause in words, when known,
// follows on the next line, since retrying cannot help a full disk or a refused input.
void run_started(QPlainTextEdit* board);
void run_failed(QPlainTextEdit* board, const QString& cause = QString());
// "原因：" + cause as the board's next line (nothing for an empty cause).
void failure_cause(QPlainTextEdit* board, const QString& cause);

// The open-result worker's four reports. A failure's cause, when known (the drawing was read
// but the desktop's program did not open it), follows on the next line.
void open_started(QPlainTextEdit* board);
void open_nofile(QPlainTextEdit* board);
void open_succeeded(QPlainTextEdit* board);
void open_failed(QPlainTextEdit* board, const QString& cause = QString());

} // namespace qv::draw_road
