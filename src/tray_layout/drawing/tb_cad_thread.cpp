#include "tray_layout/drawing/tb_cad_thread.h"

#include "tray_layout/drawing/hole_layout.h"
#include "tray_layout/drawing/tray_outline.h"
#include "tray_layout/drawing/tray_sheet.h"

#include "cad/cad.h"
#include "cad/sketch.h"
#include "common/logging.h"

#include <QDir>

namespace tray_layout {

namespace {

const QString kTemplate = QStringLiteral("kevra/c-tb.dxf");
const QString kLogger = QStringLiteral("module_tb");

// The sheet's text height on every aligned dimension of model space (the outline's and the
// template's own).
void set_dim_text_height(cad::ModelSpace& ms, int text_height) {
    for (const cad::EntityPtr& e : ms.Entities()) {
        if (e->EntityName() == QLatin1String("AcDbAlignedDimension"))
            e->SetTextHeight(text_height);
    }
}

// The sheet's title frame at sheet size for the shrunk drawing, broken up after a
// regeneration.
cad::Sketch tb_frame(const QString& sheetsize, int SCfactor) {
    const QString frame = tb_frame_block_name(sheetsize);
    cad::Sketch sketch;
    sketch.block(cad::point_variant(tb_frame_insertion_x(SCfactor), 0.0, 0.0), frame, 1.0, 1.0, 1.0,
                 0.0);
    sketch.regen(true);
    sketch.wait(0.5);
    sketch.explode(frame);
    return sketch;
}

// Inserts the sheet's title frame into the shrunk drawing, breaks it up and writes the scale
// into its "factor" text.
void tb_set_tukuang_rep(const cad::CadSession& s, const QString& sheetsize, int SCfactor) {
    cad::play(tb_frame(sheetsize, SCfactor), s);
    cad::replace_text_in_cad(*s.doc, QStringLiteral("factor"), QStringLiteral("1:%1").arg(SCfactor),
                             kLogger);
    s.doc->Regen(true);
    cad::cad_wait(s.app, 0.5);
}

// A run needs a path, and never writes into the template folder.
void refuse_output_path(const QString& output_path) {
    if (output_path.trimmed().isEmpty())
        throw cad::DrawingError(QStringLiteral("没有选择保存路径"));
    cad::refuse_template_folder(output_path);
}

void log_failure(const QString& cause) {
    qv::log::get(kLogger).error(QStringLiteral("绘制塔板时出错: ") + cause);
}

} // namespace

DrawResult draw_taban(const Taban& taban, const Holes& holes, const QString& output_path,
                      const QString& sheetsize, const Center& center) {
    cad::CadSession session;
    int hole_count = 0;
    QString cause;
    try {
        // Everything is computed before the engine is touched: an unknown sheet, a value that
        // is not finite, a chord outside its circle, a zero pitch, a layout beyond its bound or
        // a perforated area without a hole ends the run here.
        refuse_output_path(output_path);
        const int SCfactor = tb_choose_scfactor(sheetsize, 1.25 * taban.D);
        const int text_height = tb_choose_text_height(sheetsize);
        const TrayOutline outline =
            draw_tb_base(taban.D, taban.Wc, taban.Wd, center, taban.taban_kuaishu, taban.Ws1,
                         taban.Ws2, static_cast<double>(text_height) * SCfactor);
        const HolePlan plan = plan_holes(taban, holes);
        const HoleContext ctx = hole_context(taban, outline, plan);
        // A tray without a single hole is no tray layout: nothing is saved.
        if (const QString empty = empty_perforated_area(taban, outline, plan); !empty.isEmpty())
            throw cad::DrawingError(empty);
        cad::TemplateOptions options;
        options.template_path = kTemplate;
        options.wait_after_visible = 8.0;
        options.wait_before_open = 3.0;
        options.wait_after_open = 3.0;
        cad::open_cad_template(session, options);

        session.doc->SetActiveDimStyle(session.doc->DimStyles().Item(tb_dim_style_name(SCfactor)));
        cad::play(outline.sketch, session);
        cad::cad_wait(session.app, 0.02);
        set_dim_text_height(*session.model_space, text_height);
        cad::cad_scaling(*session.model_space, SCfactor, cad::point_variant(0, 0, 0));
        tb_set_tukuang_rep(session, sheetsize, SCfactor);
        // Each hole is drawn at full size and shrunk on its own, after the outline's shrink.
        // A tray holds up to a million holes: each is played as it is computed, so none of
        // them is held twice.
        if (plan.any)
            cad::cad_wait(session.app, 1.0);
        cad::SketchEntity hole;
        hole.kind = cad::SketchKind::Circle;
        hole.scale = 1.0 / SCfactor;
        hole.scale_base = cad::point_variant(0.0, 0.0, 0.0);
        hole_count = draw_holes(plan, ctx, [&](const cad::Point& c, double diameter) {
            hole.a = c;
            hole.radius = diameter / 2;
            cad::play(hole, session);
        });

        cad::FinishOptions finish;
        finish.zoom_extents = false;
        finish.wait_after_save = 0.5;
        cad::finish_cad_drawing(session, output_path, finish);
        return {true, hole_count, {}};
    } catch (...) {
        cause = cad::failure_text(std::current_exception());
    }
    log_failure(cause);
    cad::abort_cad_drawing(session);
    return {false, hole_count, cause};
}

tbCADThread::tbCADThread(Taban taban, Holes holes, QString output_path, QString sheetsize,
                         Center center)
    : QThread(nullptr), taban_(std::move(taban)), holes_(std::move(holes)),
      output_path_(std::move(output_path)), sheetsize_(std::move(sheetsize)), center_(center) {}

void tbCADThread::run() {
    emit start_signal();
    const DrawResult result = draw_taban(taban_, holes_, output_path_, sheetsize_, center_);
    holes_total_.store(result.holes);
    if (result.ok) {
        emit draw_successed_signal();
    } else {
        failure_cause_ = result.cause;
        emit draw_failed_signal();
    }
}

} // namespace tray_layout
