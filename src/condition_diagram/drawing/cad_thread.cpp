#include "condition_diagram/drawing/cad_thread.h"

#include "condition_diagram/drawing/layout.h"
#include "condition_diagram/drawing/title_block.h"

#include "cad/cad.h"
#include "common/logging.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace condition_diagram {

namespace {

const QString kTemplate = QStringLiteral("kevra/c - COPY.dxf");

cad::Point pv(const Pt& p) {
    return cad::point_variant(p.x, p.y, p.z);
}

// Adds the entities to model space in their order, each with its properties set right after
// it is added (its layer last).
void add_to_model_space(const Sketch& sketch, cad::ModelSpace& ms) {
    for (const Entity& e : sketch.entities()) {
        cad::EntityPtr added;
        switch (e.kind) {
        case EntityKind::Line:
            added = ms.AddLine(pv(e.a), pv(e.b));
            break;
        case EntityKind::Circle:
            added = ms.AddCircle(pv(e.a), e.radius);
            break;
        case EntityKind::Arc:
            added = ms.AddArc(pv(e.a), e.radius, e.start_angle, e.end_angle);
            break;
        case EntityKind::Ellipse:
            added = ms.AddEllipse(pv(e.a), pv(e.b), e.ratio);
            added->SetStartAngle(e.start_angle);
            added->SetEndAngle(e.end_angle);
            break;
        case EntityKind::MText:
            added = ms.AddMText(pv(e.a), 0, e.text);
            added->SetHeight(e.height);
            break;
        case EntityKind::DimAligned:
            added = ms.AddDimAligned(pv(e.a), pv(e.b), pv(e.c));
            break;
        case EntityKind::DimRotated:
            added = ms.AddDimRotated(pv(e.a), pv(e.b), pv(e.c), e.rotation);
            break;
        case EntityKind::BlockRef:
            added = ms.InsertBlock(pv(e.a), e.text, e.sx, e.sy, e.sz, e.rotation);
            break;
        }
        if (!added)
            throw cad::Error(QStringLiteral("CAD 引擎未返回新图元"));
        if (e.text_placed)
            added->SetTextPosition(pv(e.text_at));
        if (!e.layer.isEmpty())
            added->SetLayer(e.layer);
    }
}

// Inserts the sheet's frame at paper size into the scaled drawing, breaks it up, fills its
// placeholders and breaks up the template's qvd references.
void set_tukuang_rep(const cad::CadSession& s, const ConditionDiagramInput& in,
                     const RunQuantities& q, const Pt& at) {
    const QString frame = frame_block_name(in.sheet_size);
    s.model_space->InsertBlock(pv(at), frame, 1.0, 1.0, 1.0, 0.0);
    s.doc->Regen(true);
    cad::cad_wait(s.app, 0.5);
    cad::explode_and_delete(*s.doc, frame);

    for (const auto& [placeholder, text] : title_block_texts(in, q.SCfactor))
        cad::replace_text_in_cad(*s.doc, placeholder, text);

    s.doc->Regen(true);
    cad::cad_wait(s.app, 0.5);
    cad::explode_and_delete(*s.doc, QStringLiteral("qvd"));
}

// A path as the file system resolves it: links and ".." followed as far as the path exists.
QString resolved(const QString& path) {
    const QFileInfo info(QDir::current().absoluteFilePath(path));
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : folder + QLatin1Char('/') + info.fileName();
}

// The templates live in kevra/ of the working folder; a run never writes there, also not
// through a link that leads there.
void refuse_template_folder(const QString& output_path) {
    const QString target = resolved(output_path);
    const QString folder = resolved(QStringLiteral("kevra"));
    if (target.startsWith(folder + QLatin1Char('/')) || target == folder)
        throw DrawingError(QStringLiteral("不能保存到模板文件夹: ") +
                           QDir::toNativeSeparators(target));
}

void log_failure(const QString& cause) {
    qv::log::get(QStringLiteral("module")).error(QStringLiteral("绘制工艺条件图失败: ") + cause);
}

} // namespace

bool draw_conditiondiagram(const ConditionDiagramInput& input, const QString& output_path) {
    cad::CadSession session;
    try {
        // The column is computed whole before the engine is touched: a bad input (a value
        // that is not finite, a manhole entry that is no whole number, a DN without a flange,
        // a nozzle wider than its head, an unknown sheet) ends the run here.
        refuse_template_folder(output_path);
        const RunQuantities q = run_quantities(input);
        const Sketch column = draw_column(input, q);
        const Pt frame_at = frame_insertion_point(input.sheet_size, q.SCfactor, q.H_Cylinder,
                                                  input.Ha, input.H1, q.H_TOTAL);
        if (!std::isfinite(frame_at.x) || !std::isfinite(frame_at.y))
            throw DrawingError(QStringLiteral("图框的插入点超出数值范围，不是有限数"));

        cad::TemplateOptions options;
        options.template_path = kTemplate;
        cad::open_cad_template(session, options);

        session.doc->SetActiveDimStyle(
            session.doc->DimStyles().Item(QStringLiteral("qv1-%1").arg(q.SCfactor)));
        add_to_model_space(column, *session.model_space);
        cad::cad_scaling(*session.model_space, q.SCfactor, cad::point_variant(0, 0, 0));
        set_tukuang_rep(session, input, q, frame_at);
        cad::finish_cad_drawing(session, output_path);
        return true;
    } catch (const DrawingError& e) {
        log_failure(e.text());
    } catch (const cad::Error& e) {
        log_failure(e.message());
    } catch (const std::exception& e) {
        log_failure(QString::fromStdString(e.what()));
    } catch (...) {
        log_failure(QStringLiteral("未知错误"));
    }
    cad::abort_cad_drawing(session);
    return false;
}

QString sheet_overrun_text(const ConditionDiagramInput& input) {
    try {
        const RunQuantities q = run_quantities(input);
        if (q.fits_sheet)
            return {};
        QString text = QStringLiteral("图形已保存，但按最小比例1:%1绘制仍超出%2图幅的图框")
                           .arg(q.SCfactor)
                           .arg(input.sheet_size);
        if (input.sheet_size != QLatin1String("A1"))
            text += QStringLiteral("，请选用更大的图幅");
        return text;
    } catch (const std::exception&) {
        return {};
    }
}

CADThread::CADThread(ConditionDiagramInput input, QString output_path)
    : QThread(nullptr), input_(std::move(input)), output_path_(std::move(output_path)) {}

void CADThread::run() {
    emit start_signal();
    if (draw_conditiondiagram(input_, output_path_))
        emit draw_successed_signal();
    else
        emit draw_failed_signal();
}

} // namespace condition_diagram
