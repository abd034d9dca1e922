#include "condition_diagram/drawing/cad_thread.h"

#include "condition_diagram/drawing/layout.h"
#include "condition_diagram/drawing/title_block.h"

#include "cad/cad.h"
#include "cad/sketch.h"
#include "common/logging.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace condition_diagram {

namespace {

const QString kTemplate = QStringLiteral("kevra/c - COPY.dxf");

// The sheet's frame at paper size for the scaled drawing, broken up after a regeneration.
cad::Sketch frame_sketch(const QString& frame, const cad::Point& at) {
    cad::Sketch sketch;
    sketch.block(at, frame, 1.0, 1.0, 1.0, 0.0);
    sketch.regen(true);
    sketch.wait(0.5);
    sketch.explode(frame);
    return sketch;
}

// Inserts the sheet's frame at paper size into the scaled drawing, breaks it up, fills its
// placeholders and breaks up the template's qvd references.
void set_tukuang_rep(const cad::CadSession& s, const ConditionDiagramInput& in,
                     const RunQuantities& q, const cad::Point& at) {
    cad::play(frame_sketch(frame_block_name(in.sheet_size), at), s);

    for (const auto& [placeholder, text] : title_block_texts(in, q.SCfactor))
        cad::replace_text_in_cad(*s.doc, placeholder, text);

    cad::Sketch markers;
    markers.regen(true);
    markers.wait(0.5);
    markers.explode(QStringLiteral("qvd"));
    cad::play(markers, s);
}

void log_failure(const QString& cause, QString* out) {
    qv::log::get(QStringLiteral("module")).error(QStringLiteral("绘制工艺条件图失败: ") + cause);
    if (out)
        *out = cause;
}

} // namespace

bool draw_conditiondiagram(const ConditionDiagramInput& input, const QString& output_path,
                           QString* cause, QString* overrun) {
    cad::CadSession session;
    try {
        // The column is computed whole before the engine is touched: a bad input (a value
        // that is not finite, a manhole entry that is no whole number, a DN without a flange,
        // a nozzle wider than its head, an unknown sheet) ends the run here.
        cad::refuse_template_folder(output_path);
        // The scale is settled once, with the column drawn at it.
        cad::Sketch column;
        const RunQuantities q = run_quantities(input, &column);
        const cad::Point frame_at = q.frame_at;
        if (!std::isfinite(frame_at.x) || !std::isfinite(frame_at.y))
            throw cad::DrawingError(QStringLiteral("图框的插入点超出数值范围，不是有限数"));

        cad::TemplateOptions options;
        options.template_path = kTemplate;
        cad::open_cad_template(session, options);

        session.doc->SetActiveDimStyle(
            session.doc->DimStyles().Item(QStringLiteral("qv1-%1").arg(q.SCfactor)));
        cad::play(column, session);
        cad::cad_scaling(*session.model_space, q.SCfactor, cad::point_variant(0, 0, 0));
        set_tukuang_rep(session, input, q, frame_at);
        cad::finish_cad_drawing(session, output_path);
        if (overrun)
            *overrun = sheet_overrun_text(input, q);
        return true;
    } catch (...) {
        log_failure(cad::failure_text(std::current_exception()), cause);
    }
    cad::abort_cad_drawing(session);
    return false;
}

QString sheet_overrun_text(const ConditionDiagramInput& input, const RunQuantities& q) {
    if (q.fits_sheet)
        return {};
    QString text = QStringLiteral("图形已保存，但按最小比例1:%1绘制仍超出%2图幅的图框")
                       .arg(q.SCfactor)
                       .arg(input.sheet_size);
    if (input.sheet_size != QLatin1String("A1"))
        text += QStringLiteral("，请选用更大的图幅");
    return text;
}

CADThread::CADThread(ConditionDiagramInput input, QString output_path)
    : QThread(nullptr), input_(std::move(input)), output_path_(std::move(output_path)) {}

void CADThread::run() {
    emit start_signal();
    QString cause;
    QString overrun;
    if (draw_conditiondiagram(input_, output_path_, &cause, &overrun)) {
        sheet_overrun_ = overrun;
        emit draw_successed_signal();
    } else {
        failure_cause_ = cause;
        emit draw_failed_signal();
    }
}

} // namespace condition_diagram
