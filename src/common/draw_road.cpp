/*
 * Reports the stages of a drawing run, from picking a save path to opening the result, as framed
 * lines on a text board. Choosing a path and opening a result each begin with board_start; the
 * later reports go through note and board_append and so follow the lines already there. No state
 * is kept here: the caller calls these in the order of its own run, and the board alone carries
 * what was reported.
 */
#include "common/draw_road.h"

#include "common/board.h"
#include "common/desktop.h"

#include <QPlainTextEdit>

namespace qv::draw_road {

namespace {

QString nl() {
    return QStringLiteral("\n");
}

} // namespace

// The line feed stands before the message in both cases: a stamped note has the time on a line of
// its own, an unstamped one begins with an empty line.
void note(QPlainTextEdit* board, const QString& message, bool stamped) {
    board_append(board, (stamped ? time_stamp() : QString()) + nl() + message);
}

QString choose_save_path(QPlainTextEdit* board, QWidget* parent, const QString& title,
                         const QString& name, const QString& filter,
                         const std::function<bool(const QString&)>& is_refused) {
    board_start(board, framed(kInfo, QStringLiteral("选择保存位置")));
    const QString path = desktop::ask_save_path(parent, title, name, filter);
    // This test runs before the one for an empty path, so is_refused also receives the empty text
    // of a cancelled dialog. It must answer false for it, or a cancel would be reported as a
    // refused template.
    if (is_refused(path)) {
        // The templates are never written by a run: the choice counts as a cancel.
        note(board, framed(kInfo, QStringLiteral("不能覆盖模板，请选择kevra文件夹以外的位置")),
             false);
        return QString();
    }
    if (!path.isEmpty()) {
        note(board, framed(kDone, QStringLiteral("选择完成")), false);
    } else {
        note(board, framed(kInfo, QStringLiteral("取消选择保存位置")), false);
    }
    return path;
}

void run_started(QPlainTextEdit* board) {
    note(board, framed(kWorking, QStringLiteral("绘图引擎正在绘制并写入DXF文件")) + nl(), false);
}

void run_failed(QPlainTextEdit* board, const QString& cause) {
    note(board,
         framed(kFailed,
                QStringLiteral("绘制失败：绘制过程中可能有其他操作，请稍后或重启应用后再次绘制")),
         true);
    // Comes after the note so that the cause lands below the failure frame.
    failure_cause(board, cause);
}

void failure_cause(QPlainTextEdit* board, const QString& cause) {
    if (!cause.isEmpty()) {
        board_append(board, QStringLiteral("原因：") + cause);
    }
}

void open_started(QPlainTextEdit* board) {
    board_start(board, framed(kWorking, QStringLiteral("正在打开绘图结果(请勿进行其他操作)")));
}

void open_nofile(QPlainTextEdit* board) {
    note(board, framed(kFailed, QStringLiteral("打开失败:未找到该文件")), true);
}

void open_succeeded(QPlainTextEdit* board) {
    note(board, framed(kDone, QStringLiteral("打开成功")), true);
}

void open_failed(QPlainTextEdit* board, const QString& cause) {
    note(board,
         framed(kFailed,
                QStringLiteral("打开失败:可能有其他操作或文件不存在，请稍后或重启应用后再次绘制")),
         true);
    failure_cause(board, cause);
}

} // namespace qv::draw_road
