/*
 * Runs a drawing job against the abstract CAD interfaces: it opens a template, lets the caller
 * draw in model space, then saves and shuts down. One CadSession carries the state, so
 * open_cad_template comes first, and the run ends in finish_cad_drawing or, after a throw, in
 * abort_cad_drawing. Between the two come edits such as scaling, exploding blocks and replacing
 * texts. Finishing refuses paths in the template folder and writes the dimension texts before it
 * saves. File stamps, independent of the session, tell whether a file was written since an earlier
 * moment.
 */
#include "cad/cad.h"

#include "common/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace cad {

namespace {

// Collapses "." and ".." by text alone, without following links, so the file need not exist.
QString absolute_native(const QString& path) {
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
}

// A path as the file system resolves it: symbolic links and ".." followed as far as the path
// exists.
QString resolved(const QString& path) {
    const QFileInfo info(QDir::current().absoluteFilePath(path));
    if (info.exists()) {
        return info.canonicalFilePath();
    }
    // canonicalFilePath() is empty for a file that does not exist yet, such as a new output file,
    // so its folder is resolved and the name appended. If the folder is missing too, only the
    // cleaned path is left to compare.
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

bool in_template_folder(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    const QString folder = resolved(QStringLiteral("kevra"));
    const QString target = resolved(path);
    // The added slash keeps siblings out: "kevra2/a.dxf" shares the prefix "kevra" but is not
    // inside the folder.
    return target == folder || target.startsWith(folder + QLatin1Char('/'));
}

void refuse_template_folder(const QString& path) {
    if (in_template_folder(path)) {
        throw Error(QStringLiteral("不能保存到模板文件夹: ") +
                        QDir::toNativeSeparators(resolved(path)),
                    Error::Code::WriteFailed);
    }
}

PointsVariant points_variant(const std::vector<Point>& points) {
    PointsVariant flat;
    flat.reserve(points.size() * 3);
    for (const Point& p : points) {
        flat.push_back(p.x);
        flat.push_back(p.y);
        flat.push_back(p.z);
    }
    return flat;
}

void cad_wait(const ApplicationPtr& app, double seconds) {
    // Written as a negation so that NaN returns here as well as zero and negative times.
    if (!app || !(seconds > 0.0)) {
        return;
    }
    const double scaled = seconds * app->Pacing();
    if (!(scaled > 0.0) || !std::isfinite(scaled)) {
        return;
    }
    // Blocks the calling thread; 0.5 s at pacing 1 sleeps 500 ms.
    QThread::msleep(static_cast<unsigned long>(std::llround(scaled * 1000.0)));
}

void open_cad_template(CadSession& session, const TemplateOptions& options) {
    Attached attached = attach_or_start();
    // Each result goes into the session before the next step can throw, so abort_cad_drawing finds
    // an application to quit even when the template is missing.
    session.app = attached.app;
    session.started_here = attached.started_here;
    session.app->SetVisible(true);
    cad_wait(session.app, options.wait_after_visible);
    cad_wait(session.app, options.wait_before_open);
    const QString path = absolute_native(options.template_path);
    if (!QFileInfo(path).isFile()) {
        throw Error(QStringLiteral("模板文件不存在: ") + path, Error::Code::TemplateMissing);
    }
    session.doc = session.app->Documents().Open(path);
    if (!session.doc) {
        throw Error(QStringLiteral("无法打开CAD文档"), Error::Code::NoDocument);
    }
    cad_wait(session.app, options.wait_after_open);
    session.model_space = session.doc->ModelSpace();
}

void finish_cad_drawing(CadSession& session, const QString& output_path,
                        const FinishOptions& options) {
    // The explicit empty function selects the four-argument overload; with three arguments this
    // would call itself.
    finish_cad_drawing(session, output_path, options, std::function<void()>{});
}

void finish_cad_drawing(CadSession& session, const QString& output_path,
                        const FinishOptions& options, const std::function<void()>& after_save) {
    if (!session.doc) {
        throw Error(QStringLiteral("没有打开的CAD文档"));
    }
    if (options.zoom_extents) {
        cad_wait(session.app, options.wait_before_zoom);
        session.doc->SendCommand(QStringLiteral("Z\nE\n"));
        cad_wait(session.app, options.wait_after_zoom);
    }
    const QString path = absolute_native(output_path);
    refuse_template_folder(path);
    const QFileInfo target(path);
    const QFileInfo source(session.doc->FullName());
    // Both files must exist before the comparison, because canonicalFilePath() gives an empty text
    // for a missing file and two empty texts would match.
    if (target.exists() && source.exists() &&
        target.canonicalFilePath() == source.canonicalFilePath()) {
        throw Error(QStringLiteral("不能保存到模板文件: ") + path, Error::Code::WriteFailed);
    }
    // Must follow all scaling: once the text is fixed it no longer follows the measured length.
    write_dimension_texts(*session.doc->ModelSpace());
    session.doc->SaveAs(path);
    cad_wait(session.app, options.wait_after_save);
    if (after_save) {
        // Runs with the document still open. If it throws, the saved file stays and the session
        // still holds the document for abort_cad_drawing.
        after_save();
    }
    cad_wait(session.app, options.wait_before_close);
    DocumentPtr doc = session.doc;
    doc->Close();
    // Cleared only after Close() has returned, so a failing close leaves the document to the
    // failure path.
    session.doc.reset();
    session.model_space.reset();
    cad_wait(session.app, options.wait_after_close);
    if (session.started_here && session.app) {
        ApplicationPtr app = session.app;
        // The session lets go of the application before Quit(), so a throw there cannot make
        // abort_cad_drawing quit it a second time.
        session.app.reset();
        session.started_here = false;
        app->Quit();
    }
}

// Closing and quitting have separate try blocks, so a failed close still lets the application
// quit. Each step checks its pointer, so a session filled only in part, or not at all, is
// accepted.
void abort_cad_drawing(CadSession& session) noexcept {
    try {
        if (session.doc && session.doc->IsOpen()) {
            session.doc->Close(false);
        }
    } catch (...) {
    }
    session.doc.reset();
    session.model_space.reset();
    try {
        if (session.started_here && session.app) {
            session.app->Quit();
        }
    } catch (...) {
    }
    session.app.reset();
    session.started_here = false;
}

void explode_and_delete(Document& doc, const QString& block_name) {
    const auto is_ref = [&block_name](const EntityPtr& e) {
        return e->EntityName() == QLatin1String("AcDbBlockReference") && e->Name() == block_name;
    };
    const ModelSpacePtr ms = doc.ModelSpace();
    // Explode() leaves the reference in place, hence the second pass. As deleting starts only
    // after every explode succeeded, a throw in this loop leaves all references in the drawing.
    for (const EntityPtr& e : ms->Entities()) {
        if (is_ref(e)) {
            e->Explode();
        }
    }
    for (const EntityPtr& e : ms->Entities()) {
        if (is_ref(e)) {
            e->Delete();
        }
    }
}

QString dimension_value_text(const Entity& dimension) {
    // A length drawn as 12.5 with a linear factor of 30 gives 375, shown as "375" with 0 decimals
    // and "375.00" with 2.
    const double value = dimension.Measurement() * dimension.LinearScaleFactor();
    const int decimals = std::clamp(dimension.PrimaryUnitsPrecision(), 0, 8);
    QString measured = QString::number(value, 'f', decimals);
    // With 0 decimals a value such as -0.3 is formatted as "-0".
    if (measured == QLatin1String("-0")) {
        measured = QStringLiteral("0");
    }
    const QString override_text = dimension.TextString();
    if (override_text.isEmpty()) {
        return measured;
    }
    QString shown = override_text;
    // "2x<>" with a measured "375" becomes "2x375"; a text without "<>" comes back unchanged.
    shown.replace(QLatin1String("<>"), measured);
    return shown;
}

void write_dimension_texts(ModelSpace& model_space) {
    // One entity at a time: a drawing of a million holes needs no list of them all. Setting
    // a text adds or removes nothing, so the indices stay.
    const int count = model_space.Count();
    for (int i = 0; i < count; ++i) {
        const EntityPtr entity = model_space.Item(i);
        const QString name = entity->EntityName();
        // The kind is tested first because plain texts have a TextString too and must keep it. A
        // second pass changes nothing, since the written text holds no "<>" any more.
        if (name == QLatin1String("AcDbAlignedDimension") ||
            name == QLatin1String("AcDbRotatedDimension")) {
            entity->SetTextString(dimension_value_text(*entity));
        }
    }
}

void cad_scaling(ModelSpace& model_space, double scale_factor, const Point& base_point) {
    // A scale of 30 shrinks a length of 3000 to 100. scale_factor must not be 0.
    const double factor = 1.0 / scale_factor;
    for (const EntityPtr& entity : model_space.Entities()) {
        if (entity->ObjectID() != 0) {
            entity->ScaleEntity(base_point, factor);
        }
    }
}

void cad_scaling(const ModelSpacePtr& model_space, double scale_factor, const Point& base_point) {
    if (!model_space) {
        throw Error(QStringLiteral("模型空间不可用"));
    }
    cad_scaling(*model_space, scale_factor, base_point);
}

void replace_text_in_cad(Document& doc, const QString& find_text, const QString& replace_text,
                         const QString& logger_name) {
    std::vector<EntityPtr> entities;
    try {
        // The list is fetched in its own try block: without it there is nothing to walk, so the
        // failure is logged and the call ends.
        entities = doc.ModelSpace()->Entities();
    } catch (const std::exception& e) {
        qv::log::get(logger_name)
            .warning(QStringLiteral("替换文字时无法读取模型空间: ") +
                     QString::fromStdString(e.what()));
        return;
    }
    for (const EntityPtr& entity : entities) {
        try {
            const QString name = entity->EntityName();
            // Dimensions also have a TextString, so the kind is checked by name to leave their
            // override texts alone.
            if (name != QLatin1String("AcDbText") && name != QLatin1String("AcDbMText")) {
                continue;
            }
            // The whole content is replaced, not just the match: finding "X" in "No. X" with
            // replacement "7" leaves "7". An empty find_text is contained in every text and would
            // replace them all.
            if (entity->TextString().contains(find_text)) {
                entity->SetTextString(replace_text);
            }
        } catch (const std::exception& e) {
            qv::log::get(logger_name)
                .warning(QStringLiteral("替换文字时跳过无法读取的图元: ") +
                         QString::fromStdString(e.what()));
        }
    }
}

void replace_text_in_cad(const DocumentPtr& doc, const QString& find_text,
                         const QString& replace_text, const QString& logger_name) {
    if (!doc) {
        qv::log::get(logger_name).warning(QStringLiteral("替换文字时没有打开的CAD文档"));
        return;
    }
    replace_text_in_cad(*doc, find_text, replace_text, logger_name);
}

FileStamp file_stamp(const QString& path) {
    FileStamp stamp;
    struct stat st {};
    // stat() follows symbolic links, so the stamp describes the target. Any failure, not only a
    // missing file, returns the default stamp with exists false.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return stamp;
    }
    stamp.exists = true;
    stamp.size = static_cast<qint64>(st.st_size);
    // 5 s and 250,000,000 ns give 5250; anything below a millisecond is cut off.
    stamp.modified_ms = static_cast<qint64>(st.st_mtim.tv_sec) * 1000 +
                        static_cast<qint64>(st.st_mtim.tv_nsec / 1000000);
    stamp.inode = static_cast<quint64>(st.st_ino);
    return stamp;
}

bool is_new_file(const QString& path, const FileStamp& before) {
    const FileStamp now = file_stamp(path);
    if (!now.exists) {
        return false;
    }
    if (!before.exists) {
        return true;
    }
    // One difference is enough. The inode catches a file swapped for another of equal size and
    // time, the other two a rewrite in place.
    return now.inode != before.inode || now.size != before.size ||
           now.modified_ms != before.modified_ms;
}

} // namespace cad
