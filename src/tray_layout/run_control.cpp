/*
 * Carries the tray tab's buttons through to their workers and back. A draw click locks the
 * controls, reads the form once, runs the check, the empty-tray test and the save dialog on the
 * GUI thread, then starts a worker whose signals come back to the handlers here. Opening the saved
 * drawing follows the same pattern with a second worker. Both share the TabState, whose busy()
 * admits one worker at a time, and whichever handler ends a run has to unlock the controls.
 */
#include "tray_layout/run_control.h"

#include "cad/cad.h"
#include "common/board.h"
#include "common/draw_road.h"
#include "common/logging.h"
#include "common/numbers.h"
#include "common/scope_guard.h"
#include "tray_layout/drawing/hole_layout.h"
#include "tray_layout/drawing/tb_cad_thread.h"
#include "tray_layout/input_logic.h"
#include "tray_layout/input_record.h"
#include "tray_layout/open_result_worker.h"
#include "tray_layout/tab_state.h"

#include <QFileInfo>
#include <QPointer>
#include <exception>

namespace tray_layout {

namespace {

// "<stamp>\n<message>" or "\n<message>": each message starts on a line of its own.
void append(Ui_MainWindow* ui, const QString& message, bool stamped) {
    qv::draw_road::note(ui->tb_plainTextEdit_messageboard, message, stamped);
}

// Writes the same text to the module's log and to the board. The click handlers call it from their
// catch blocks, so that a std::exception ends there and does not leave a slot, which Qt does not
// support.
void report_error(Ui_MainWindow* ui, const QString& prefix, const QString& what) {
    qv::log::get(QStringLiteral("module_tb")).error(prefix + what);
    append(ui, qv::framed(qv::kFailed, prefix + what), true);
}

// Why the tray the form describes holds no hole, or the empty text. A tray the layout cannot
// even be computed for is left to the drawing run, which reports its failure.
QString empty_perforated_area_of(const TrayForm& form) {
    try {
        return empty_perforated_area(taban_of(form), holes_of(form));
    } catch (const std::exception&) {
        return QString();
    }
}

} // namespace

// Locks are not counted: one call with 0 enables everything, however many calls disabled it
// before.
void tb_set_control_ifdisabled(Ui_MainWindow* ui, int mode) {
    const bool off = mode != 0;
    ui->tb_pushButton_check->setDisabled(off);
    ui->tb_pushButton_opendrawpic->setDisabled(off);
    ui->tb_pushButton_draw->setDisabled(off);
    ui->tb_pushButton_exit->setDisabled(off);
    ui->tb_comboBox_sheetsize->setDisabled(off);
}

// Passed to the save dialog helper as its test on a path, so its signature has to suit that call.
bool is_template_path(const QString& path) {
    return cad::in_template_folder(path);
}

// ---------------------------------------------------------------------------------------
// The check and the drawing run

void tb_pushbutton_check_on_clicked(Ui_MainWindow* ui) {
    try {
        tb_check_data(ui);
    } catch (const std::exception& e) {
        report_error(ui, QStringLiteral("数据检查时出错: "), QString::fromUtf8(e.what()));
    }
}

void tb_pushbutton_draw_on_clicked(Ui_MainWindow* ui) {
    if (state_of(ui).busy()) {
        return; // a worker of this tab still runs; its end handler unlocks
    }
    tb_set_control_ifdisabled(ui, 2);
    // Covers the ways out that start no worker: a failed check, an empty tray, a cancelled dialog
    // or an exception. It is set up after the busy test, because a click turned away there must
    // not unlock the controls of a running worker.
    auto unlock = qv::on_scope_exit([ui]() { tb_set_control_ifdisabled(ui, 0); });
    try {
        // The form is read once; the check, the empty-tray test and the worker's records all
        // come from this one reading.
        const TrayForm form = read_tray_form(ui);
        if (tb_check_before_draw(ui, form)) {
            tb_start_cad_thread(ui, form);
            // The worker's end handler unlocks.
            unlock.dismiss();
        }
    } catch (const std::exception& e) {
        report_error(ui, QStringLiteral("绘制塔板时出错: "), QString::fromUtf8(e.what()));
    }
}

bool tb_check_before_draw(Ui_MainWindow* ui, const TrayForm& form) {
    TabState& state = state_of(ui);
    // Comes first because it replaces the board's whole text, which would wipe messages appended
    // earlier, and because it sets the flag tested next.
    tb_check_data(ui, form.texts);
    if (!state.tb_is_data_right) {
        append(ui, qv::framed(qv::kFailed, QStringLiteral("数据检查不通过，不可以绘制")), true);
        return false;
    }
    if (const QString empty = empty_perforated_area_of(form); !empty.isEmpty()) {
        append(ui, qv::framed(qv::kFailed, empty + QStringLiteral("，不可以绘制")), true);
        return false;
    }
    // The user is asked for a file only once the input is known to be drawable.
    tb_choose_savepath(ui);
    if (state.taban_path.isEmpty()) {
        append(ui, qv::framed(qv::kInfo, QStringLiteral("取消绘制")), false);
        return false;
    }
    append(ui,
           qv::framed(qv::kDone,
                      QStringLiteral("数据检查通过，正在绘制塔板布置图（请勿进行其他操作）")),
           true);
    return true;
}

void tb_choose_savepath(Ui_MainWindow* ui) {
    // The result is stored even when it is empty, which tb_check_before_draw reads as a cancelled
    // dialog.
    state_of(ui).taban_path = qv::draw_road::choose_save_path(
        ui->tb_plainTextEdit_messageboard, ui->centralwidget->window(), kSaveTitle, kSaveName,
        kSaveFilter, is_template_path);
}

void tb_start_cad_thread(Ui_MainWindow* ui, const TrayForm& form) {
    TabState& state = state_of(ui);
    // The sheet size is not part of the form record and is read from its box here; the draw click
    // has locked that box since before the check. The path is made absolute, so the worker does
    // not depend on the working folder.
    auto* worker = new tbCADThread(taban_of(form), holes_of(form),
                                   QFileInfo(state.taban_path).absoluteFilePath(),
                                   ui->tb_comboBox_sheetsize->currentText(), Center{0, 0, 0});
    // Stored before the start: a thread not yet started is not finished either, so busy() holds
    // from this line on.
    state.tb_cad_thread = worker;
    // With the state as context, the handlers run in its thread, where widgets may be touched, and
    // the connections end when the state is destroyed.
    QObject::connect(worker, &tbCADThread::start_signal, &state,
                     [ui]() { tb_on_cad_thread_start(ui); });
    const QPointer<tbCADThread> held(worker);
    QObject::connect(worker, &tbCADThread::draw_successed_signal, &state, [ui, held]() {
        // Queued before the thread's finished signal, so the worker is still there and its
        // count final.
        tb_on_cad_thread_draw_successed_signal(ui, held ? held->holes_total() : 0);
    });
    // The guarded pointer turns null if the worker is gone; the empty cause then leaves just the
    // fixed notice on the board.
    QObject::connect(worker, &tbCADThread::draw_failed_signal, &state, [ui, held]() {
        tb_on_cad_thread_draw_failed_signal(ui, held ? held->failure_cause() : QString());
    });
    // The worker deletes itself through the event loop after its thread ends, which also clears
    // the QPointer in the state. All connections are made before start(), so no early signal is
    // missed.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void tb_on_cad_thread_start(Ui_MainWindow* ui) {
    tb_set_control_ifdisabled(ui, 2);
    qv::draw_road::run_started(ui->tb_plainTextEdit_messageboard);
}

void tb_on_cad_thread_draw_successed_signal(Ui_MainWindow* ui, int holes) {
    // Changing this text raises textChanged, which tb_bind_control ties to
    // tb_lineEdit_real_holes_on_changed.
    ui->tb_lineEdit_real_holes->setText(qv::int_text(holes));
    append(ui,
           qv::framed(qv::kDone, QStringLiteral("绘制完成，实际孔数为") + qv::int_text(holes) +
                                     QStringLiteral("个")),
           true);
    // The draw click gave up its own unlock when the worker started, so this handler and the
    // failure handler have to do it.
    tb_set_control_ifdisabled(ui, 0);
}

void tb_on_cad_thread_draw_failed_signal(Ui_MainWindow* ui, const QString& cause) {
    qv::draw_road::run_failed(ui->tb_plainTextEdit_messageboard, cause);
    tb_set_control_ifdisabled(ui, 0);
}

// ---------------------------------------------------------------------------------------
// Opening the saved drawing

void tb_pushbutton_opendrawpic_on_clicked(Ui_MainWindow* ui) {
    try {
        tb_start_opendrawpic(ui);
    } catch (const std::exception& e) {
        report_error(ui, QStringLiteral("打开绘图结果时出错: "), QString::fromUtf8(e.what()));
    }
}

void tb_start_opendrawpic(Ui_MainWindow* ui) {
    TabState& state = state_of(ui);
    if (state.busy()) {
        return; // one worker at a time: the running one reports for this click too
    }
    auto* worker = new tbOPENDRAWPIC(state.taban_path);
    state.opendrawpic = worker;
    // The order of the callbacks matters: start, no file, success, failure.
    cad::start_open_result(worker, &state,
                           {[ui]() { tb_on_open_drawpic_start(ui); },
                            [ui]() { tb_on_open_drawpic_open_drawpic_nofile(ui); },
                            [ui]() { tb_on_open_drawpic_sucessed(ui); },
                            [ui](const QString& cause) { tb_on_open_drawpic_failed(ui, cause); }});
}

void tb_on_open_drawpic_start(Ui_MainWindow* ui) {
    // Unlike a draw click, an open click does not lock the controls itself; they are locked here,
    // and until then busy() turns further clicks away.
    tb_set_control_ifdisabled(ui, 2);
    qv::draw_road::open_started(ui->tb_plainTextEdit_messageboard);
}

void tb_on_open_drawpic_open_drawpic_nofile(Ui_MainWindow* ui) {
    qv::draw_road::open_nofile(ui->tb_plainTextEdit_messageboard);
    tb_set_control_ifdisabled(ui, 0);
}

void tb_on_open_drawpic_sucessed(Ui_MainWindow* ui) {
    qv::draw_road::open_succeeded(ui->tb_plainTextEdit_messageboard);
    tb_set_control_ifdisabled(ui, 0);
}

void tb_on_open_drawpic_failed(Ui_MainWindow* ui, const QString& cause) {
    qv::draw_road::open_failed(ui->tb_plainTextEdit_messageboard, cause);
    tb_set_control_ifdisabled(ui, 0);
}

} // namespace tray_layout
