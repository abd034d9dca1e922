/*
 * Draws one finished stage calculation into a CAD template on a worker thread and, when asked,
 * plots the saved drawing to a PDF. The run first computes the geometry as a sketch, which needs
 * no CAD application, then opens the template, replays the sketch into it and finishes the
 * drawing. The PDF export is handed to the finishing step as a callback, because it needs the
 * document still open. Failures are logged where they are caught and reach the outside as signals.
 * One CadSession, local to the run, carries the application and document through these steps.
 */
#include "graphical/fig_cad_thread.h"

#include "common/logging.h"

#include <QDir>
#include <QFileInfo>

namespace graphical {

namespace {

qv::log::Logger& logger() {
    return qv::log::get(QStringLiteral("moudule_fig"));
}

// A cad::Error hands over its own QString message; the text of other exceptions is taken as UTF-8
// bytes.
QString error_text(const std::exception& e) {
    if (const auto* c = dynamic_cast<const cad::Error*>(&e)) {
        return c->message();
    }
    return QString::fromUtf8(e.what());
}

// Relative paths are resolved against the process's current directory at the moment of the call,
// so the result changes if that directory does.
QString absolute_native(const QString& path) {
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
}

// A failure of opening the template, already logged with its own record.
struct OpenStepFailed {};

// The record of a failed template opening, by the step that failed: the application could
// not be had, the template is missing, opening gave no document, the document's model space
// could not be read, or the opening failed.
void log_open_failure(const cad::CadSession& s, const cad::Error& e) {
    // The session's handles show how far the opening got, so the tests go from the earliest step
    // to the latest. Without an application the other handles say nothing useful, which is why
    // that test comes first.
    if (!s.app) {
        logger().error(QStringLiteral("图解绘制失败: ") + e.message());
    } else if (e.code() == cad::Error::Code::TemplateMissing && !s.doc) {
        logger().error(QStringLiteral("错误: 模板文件不存在: ") + absolute_native(kFigTemplate));
    } else if (e.code() == cad::Error::Code::NoDocument) {
        logger().error(QStringLiteral("错误: 无法打开CAD文档"));
    } else if (s.doc && !s.model_space) {
        logger().error(QStringLiteral("错误: CAD文档打开但ModelSpace不可访问: ") + e.message());
    } else {
        logger().error(QStringLiteral("错误: 打开CAD文档失败: ") + e.message());
    }
}

} // namespace

// For xd = 0.95 and the steps (0.9, 0.95), (0.8, 0.88) the result is (0.95, 0.95), (0.9, 0.95),
// (0.9, 0.88), (0.8, 0.88), (0.8, 0.8): five points for two stages.
std::vector<cad::Point> jieti_points(double xd, const PointList& steps) {
    std::vector<cad::Point> pts;
    if (steps.empty()) {
        return pts;
    }
    pts.reserve(2 * steps.size() + 1);
    pts.push_back({xd, xd, 0.0});
    pts.push_back({steps[0].x, xd, 0.0});
    for (std::size_t i = 1; i < steps.size(); ++i) {
        // The vertical move keeps the last x and goes down to the new operating line value; the
        // horizontal move then reaches the curve. Swapping the two would put the corners on the
        // wrong side.
        pts.push_back({pts.back().x, steps[i].y, 0.0});
        pts.push_back({steps[i].x, steps[i].y, 0.0});
    }
    pts.push_back({steps.back().x, steps.back().x, 0.0});
    return pts;
}

// "out/a.DXF" gives "out/a.pdf", while "out/a.dwg" gives "out/a.dwg.pdf".
QString pdf_path_for(const QString& drawing_path) {
    const QFileInfo info(drawing_path);
    const QString name = info.fileName();
    QString pdf_name;
    if (name.endsWith(QLatin1String(".dxf"), Qt::CaseInsensitive)) {
        pdf_name = name.left(name.size() - 4) + QStringLiteral(".pdf");
    } else {
        pdf_name = name + QStringLiteral(".pdf");
    }
    // The folder part is cut from the given string by length, so its separators stay exactly as
    // the caller wrote them.
    return drawing_path.left(drawing_path.size() - name.size()) + pdf_name;
}

void fig_draw_polyline(cad::Sketch& sketch, const std::vector<cad::Point>& points, int color) {
    sketch.polyline(points).color = color;
}

void fig_draw_line(cad::Sketch& sketch, const cad::Point& pt1, const cad::Point& pt2, int color) {
    sketch.line({pt1.x, pt1.y, 0}, {pt2.x, pt2.y, 0}).color = color;
}

cad::Sketch fig_sketch(const FigCalSolution& sol, const FigColors& colors) {
    // An incomplete count may still hold some steps; refusing it here keeps a partial stair from
    // being drawn.
    if (!sol.complete()) {
        throw cad::DrawingError(QStringLiteral("没有完整的图解计算结果"));
    }
    std::vector<cad::Point> curve;
    curve.reserve(sol.equil_data.size());
    for (const VlePoint& p : sol.equil_data) {
        curve.push_back({p.x, p.y, 0.0});
    }
    if (curve.size() < 2) {
        throw cad::DrawingError(QStringLiteral("VLE数据点不足两个，无法绘制相平衡线"));
    }
    const std::vector<cad::Point> stair = jieti_points(sol.xd, sol.theoretical_steps);
    const cad::Point strip_pt1{sol.xw, sol.xw, 0.0};
    const cad::Point dist_pt1{sol.xd, sol.xd, 0.0};
    const cad::Point jiaodian{sol.xe, sol.ye, 0.0};

    cad::Sketch sketch;
    fig_draw_polyline(sketch, curve);
    fig_draw_line(sketch, strip_pt1, jiaodian, colors.strip_line);
    fig_draw_line(sketch, dist_pt1, jiaodian, colors.distill_line);
    // Neighbouring points are joined by separate lines, so three stages with seven points give six
    // segments. Writing the test as i + 1 < size avoids an unsigned wrap-around for an empty list.
    for (std::size_t i = 0; i + 1 < stair.size(); ++i) {
        fig_draw_line(sketch, stair[i], stair[i + 1], colors.step_lines);
    }
    return sketch;
}

// Only the 5-second pauses count towards the limit, so polls happen at 0, 5, ... 55 counted
// seconds. The 2-second size checks come on top, up to 24 more seconds before scaling.
bool wait_for_pdf(const QString& pdf_path, const cad::FileStamp& before,
                  const std::function<void(double)>& wait) {
    constexpr int wait_interval = 5;
    constexpr int max_wait_time = 60;
    int waited_time = 0;
    while (waited_time < max_wait_time) {
        const cad::FileStamp now = cad::file_stamp(pdf_path);
        if (now.exists && cad::is_new_file(pdf_path, before)) {
            // A file that is still growing, or has vanished again, fails the comparison below and
            // is looked at again in the next poll.
            const qint64 size = now.size;
            wait(2.0);
            const cad::FileStamp later = cad::file_stamp(pdf_path);
            if (later.exists && later.size == size) {
                return true;
            }
        } else if (now.exists) {
            logger().info(QStringLiteral("检测到已存在的PDF文件，等待新文件生成... (%1/%2秒)")
                              .arg(waited_time)
                              .arg(max_wait_time));
        } else {
            logger().info(
                QStringLiteral("等待PDF文件生成... (%1/%2秒)").arg(waited_time).arg(max_wait_time));
        }
        wait(wait_interval);
        waited_time += wait_interval;
    }
    return false;
}

// The thread object has no parent, so its creator must keep it alive until the run ends. The
// shared pointer keeps the solution alive for as long as the worker may read it.
FigCADThread::FigCADThread(std::shared_ptr<const FigCalSolution> solution, QString pdf_path,
                           bool if_print, FigColors colors)
    : QThread(nullptr), solution_(std::move(solution)), pdf_path_(std::move(pdf_path)),
      if_print_(if_print), colors_(colors) {}

// The signals are emitted from the worker thread, so receivers living in another thread get them
// queued under Qt's default connection type.
void FigCADThread::run() {
    emit fig_start();
    if (fig_draw()) {
        emit fig_successed();
    } else {
        emit fig_failed();
    }
}

// Runs after the save and while the document is open. Standard exceptions are logged and swallowed
// here, so a failed PDF does not turn a saved drawing into a failed run.
void FigCADThread::export_pdf(cad::CadSession& s, const QString& drawing_path) {
    emit pdf_start();
    const QString pdf = pdf_path_for(drawing_path);
    const auto wait = [&s](double seconds) { cad::cad_wait(s.app, seconds); };
    try {
        cad::Layout& layout = s.doc->ActiveLayout();
        layout.SetConfigName(QStringLiteral("DWG To PDF.pc3"));
        layout.SetStyleSheet(QStringLiteral("monochrome.ctb"));
        layout.SetPlotWithLineweights(true);
        layout.SetPlotRotation(0);
        // A failure in this block only switches to plot type 2 and the export goes on; if that
        // call fails too, the outer handler ends the export.
        try {
            layout.SetPlotType(1);
            layout.SetCenterPlot(true);
        } catch (const std::exception& e) {
            logger().error(QStringLiteral("设置打印范围失败: ") + error_text(e));
            layout.SetPlotType(2);
        }
        // The stamp comes before the plot: a plot that writes the whole file before it
        // returns is then still recognised as the new file.
        const cad::FileStamp before = cad::file_stamp(pdf);
        if (!s.doc->Plot().PlotToFile(pdf)) {
            logger().error(QStringLiteral("PDF导出失败: 打印命令返回False"));
            return;
        }
        if (!wait_for_pdf(pdf, before, wait)) {
            emit pdf_timeout();
        }
        // This pause also follows a timeout, and it delays the return to the finishing step that
        // called the export.
        wait(8.0);
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("PDF导出错误: ") + error_text(e));
    }
}

bool FigCADThread::fig_draw() {
    cad::CadSession s;
    try {
        // Everything is computed before the CAD application is touched.
        if (!solution_) {
            throw cad::DrawingError(QStringLiteral("没有完整的图解计算结果"));
        }
        const cad::Sketch sketch = fig_sketch(*solution_, colors_);

        cad::TemplateOptions options;
        options.template_path = kFigTemplate;
        options.wait_after_visible = 8.0;
        options.wait_before_open = 5.0;
        options.wait_after_open = 4.0;
        // OpenStepFailed is not a std::exception, so it passes the general handler by and the
        // failure is not logged a second time; its own empty handler leads on to the cleanup.
        try {
            cad::open_cad_template(s, options);
        } catch (const cad::Error& e) {
            log_open_failure(s, e);
            throw OpenStepFailed{};
        }

        cad::play(sketch, s);

        cad::FinishOptions finish;
        finish.zoom_extents = true;
        finish.wait_before_zoom = 0.5;
        finish.wait_after_zoom = 0.5;
        finish.wait_after_save = 0.0;
        finish.wait_before_close = 2.0;
        finish.wait_after_close = 2.0;
        // pdf_path_ is the path the drawing is saved under; the PDF's name is derived from it in
        // export_pdf.
        const QString drawing_path = absolute_native(pdf_path_);
        std::function<void()> after_save;
        if (if_print_) {
            // The callback holds the session by reference, so it must not be called once this
            // function has returned. Without printing it stays empty.
            after_save = [this, &s, drawing_path]() { export_pdf(s, drawing_path); };
        }
        cad::finish_cad_drawing(s, pdf_path_, finish, after_save);
        return true;
    } catch (const OpenStepFailed&) {
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("图解绘制失败: ") + error_text(e));
    } catch (...) {
        logger().error(QStringLiteral("图解绘制失败: 未知错误"));
    }
    // Whatever the run got is released: the template document closed unsaved, an
    // application this run started quit.
    cad::abort_cad_drawing(s);
    return false;
}

} // namespace graphical
