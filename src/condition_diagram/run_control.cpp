/*
 * Runs the tab's two longer jobs, drawing the diagram and opening the saved result, on worker
 * threads and reports them on the board. A draw click locks the buttons, reads the form once,
 * checks it, asks for a save path and starts the worker; the worker's signals lead back to
 * handlers that report and unlock. Opening uses the path that the last draw run stored in the tab
 * state. The lock has to be released on each way out, by the scope guard until the draw worker
 * runs and by the end handlers after that.
 */
#include "condition_diagram/run_control.h"

#include "cad/cad.h"
#include "common/board.h"
#include "common/draw_road.h"
#include "common/logging.h"
#include "common/scope_guard.h"
#include "condition_diagram/drawing/cad_thread.h"
#include "condition_diagram/input_logic.h"
#include "condition_diagram/open_result_worker.h"
#include "condition_diagram/tab_state.h"

#include <QFileInfo>
#include <QPointer>
#include <exception>

namespace condition_diagram {

namespace {

// "<stamp>\n<message>" or "\n<message>": each message starts on a line of its own.
void append(Ui_MainWindow* ui, const QString& message, bool stamped) {
    qv::draw_road::note(ui->plainTextEdit_messageboard, message, stamped);
}

// Writes the cause to the log as well as the board, since the next check replaces the board's
// text.
void report_error(Ui_MainWindow* ui, const QString& what) {
    qv::log::get(QStringLiteral("module")).error(QStringLiteral("错误: ") + what);
    append(ui, qv::framed(qv::kFailed, QStringLiteral("绘制失败：") + what), true);
}

} // namespace

void set_control_ifdisabled(Ui_MainWindow* ui, int mode) {
    // Any mode other than 0 locks; the callers here pass 2 to lock and 0 to unlock.
    const bool off = mode != 0;
    ui->pushButton_check->setDisabled(off);
    ui->pushButton_opendrawpic->setDisabled(off);
    ui->pushButton_draw->setDisabled(off);
    ui->pushButton_exit->setDisabled(off);
    ui->comboBox_sheetsize->setDisabled(off);
}

bool is_template_path(const QString& path) {
    return cad::in_template_folder(path);
}

void pushbutton_draw_on_clicked(Ui_MainWindow* ui) {
    set_control_ifdisabled(ui, 2);
    // Covers a failed check, a cancelled save dialog and an exception alike: in all three no
    // worker is left to unlock the buttons.
    auto unlock = qv::on_scope_exit([ui]() { set_control_ifdisabled(ui, 0); });
    try {
        // The form is read once; the check and the worker's input both come from this one
        // reading.
        const ConditionDiagramForm form = read_condition_diagram_form(ui);
        if (check_before_draw(ui, form)) {
            start_cad_thread(ui, form);
            // The worker's end handler unlocks.
            unlock.dismiss();
        }
    } catch (const std::exception& e) {
        report_error(ui, QString::fromUtf8(e.what()));
    } catch (...) {
        report_error(ui, QStringLiteral("未知错误"));
    }
}

bool check_before_draw(Ui_MainWindow* ui, const ConditionDiagramForm& form) {
    TabState& state = state_of(ui);
    // The check goes first because it replaces the board's text and sets the flag tested next; the
    // messages below are then added under its report.
    check_data(ui, form.check);
    if (!state.is_data_right) {
        append(ui, qv::framed(qv::kFailed, QStringLiteral("数据检查不通过，不可以绘制")), true);
        return false;
    }
    choose_savepath(ui);
    // An empty path means the save dialog was cancelled, which is reported as information and not
    // as a failure.
    if (state.conditiondiagram_path.isEmpty()) {
        append(ui, qv::framed(qv::kInfo, QStringLiteral("取消绘制")), false);
        return false;
    }
    append(ui,
           qv::framed(qv::kDone,
                      QStringLiteral("数据检查通过，正在绘制工艺条件图（请勿进行其他操作）")),
           true);
    return true;
}

// Overwrites the stored path on each call, so after a cancel the path of the previous drawing is
// gone from the tab state.
void choose_savepath(Ui_MainWindow* ui) {
    state_of(ui).conditiondiagram_path =
        qv::draw_road::choose_save_path(ui->plainTextEdit_messageboard, ui->centralwidget->window(),
                                        kSaveTitle, kSaveName, kSaveFilter, is_template_path);
}

void start_cad_thread(Ui_MainWindow* ui, const ConditionDiagramForm& form) {
    TabState& state = state_of(ui);
    // The conversion can throw; no worker has been started then, and the caller's guard unlocks
    // the buttons.
    auto* worker = new CADThread(drawing_input_of(form),
                                 QFileInfo(state.conditiondiagram_path).absoluteFilePath());
    state.cad_thread = worker;
    // A QPointer turns null when the worker is deleted, so the handlers below can test it before
    // they use it.
    const QPointer<CADThread> held(worker);
    // With the tab state as context object, Qt runs the handlers in that object's thread and drops
    // the connections when it is destroyed.
    QObject::connect(worker, &CADThread::start_signal, &state, [ui]() { on_cad_thread_start(ui); });
    QObject::connect(worker, &CADThread::draw_successed_signal, &state, [ui, held]() {
        // Queued before the thread's finished signal, so the worker is still there; it
        // settled the scale and says whether the drawing overruns its sheet.
        const QString too_large = held ? held->sheet_overrun() : QString();
        if (too_large.isEmpty()) {
            on_cad_thread_draw_successed_signal(ui);
            return;
        }
        // An overrun replaces the completion message with a notice, so this branch has to unlock
        // the buttons itself.
        append(ui, qv::framed(qv::kNotice, too_large), true);
        set_control_ifdisabled(ui, 0);
    });
    QObject::connect(worker, &CADThread::draw_failed_signal, &state, [ui, held]() {
        // Queued before the thread's finished signal, so the worker is still there.
        on_cad_thread_draw_failed_signal(ui, held ? held->failure_cause() : QString());
    });
    // The worker deletes itself after its thread has ended; nothing here may delete it as well.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // Started last, once the connections exist, so that no signal of the run is missed.
    worker->start();
}

void on_cad_thread_start(Ui_MainWindow* ui) {
    set_control_ifdisabled(ui, 2);
    qv::draw_road::run_started(ui->plainTextEdit_messageboard);
}

void on_cad_thread_draw_successed_signal(Ui_MainWindow* ui) {
    append(ui, qv::framed(qv::kDone, QStringLiteral("绘制完成")), true);
    set_control_ifdisabled(ui, 0);
}

// The scope guard was dismissed when the worker started, so without this unlock a failed run would
// leave the buttons disabled.
void on_cad_thread_draw_failed_signal(Ui_MainWindow* ui, const QString& cause) {
    qv::draw_road::run_failed(ui->plainTextEdit_messageboard, cause);
    set_control_ifdisabled(ui, 0);
}

// ---------------------------------------------------------------------------------------
// Opening the saved drawing

void pushbutton_opendrawpic_on_clicked(Ui_MainWindow* ui) {
    start_opendrawpic(ui);
}

void start_opendrawpic(Ui_MainWindow* ui) {
    TabState& state = state_of(ui);
    // Starting a second worker would overwrite the stored pointer and let the first one to end
    // unlock the buttons while the other still runs.
    if (state.opendrawpic && !state.opendrawpic->isFinished()) {
        return; // one at a time: the running one reports for this click too
    }
    auto* worker = new OPENDRAWPIC(state.conditiondiagram_path);
    state.opendrawpic = worker;
    // The callbacks stand in the order start, no file, success, failure; the last three are the
    // possible endings.
    cad::start_open_result(worker, &state,
                           {[ui]() { on_open_drawpic_start(ui); },
                            [ui]() { on_open_drawpic_open_drawpic_nofile(ui); },
                            [ui]() { on_open_drawpic_sucessed(ui); },
                            [ui](const QString& cause) { on_open_drawpic_failed(ui, cause); }});
}

// Locks the same buttons as a draw run, so no drawing can be started from the form while the file
// is being opened.
void on_open_drawpic_start(Ui_MainWindow* ui) {
    set_control_ifdisabled(ui, 2);
    qv::draw_road::open_started(ui->plainTextEdit_messageboard);
}

// A file that is not there has its own ending, separate from a failure with a cause, and it
// unlocks the buttons too.
void on_open_drawpic_open_drawpic_nofile(Ui_MainWindow* ui) {
    qv::draw_road::open_nofile(ui->plainTextEdit_messageboard);
    set_control_ifdisabled(ui, 0);
}

void on_open_drawpic_sucessed(Ui_MainWindow* ui) {
    qv::draw_road::open_succeeded(ui->plainTextEdit_messageboard);
    set_control_ifdisabled(ui, 0);
}

// Like the other two endings, this one must unlock, because nothing else undoes the lock set by
// on_open_drawpic_start.
void on_open_drawpic_failed(Ui_MainWindow* ui, const QString& cause) {
    qv::draw_road::open_failed(ui->plainTextEdit_messageboard, cause);
    set_control_ifdisabled(ui, 0);
}

} // namespace condition_diagram
