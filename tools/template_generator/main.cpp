// Writes the drawing templates into the given folder:
//   template_generator OUTPUT_FOLDER
// Each file is written only when its content changed, so a rebuild leaves it untouched.

#include "cad/engine/dxf.h"
#include "templates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// Returns true both when the file already holds these bytes and after a successful save; a file
// that cannot be opened, as on a first run, goes straight to the save.
bool write_if_changed(const cad::engine::Drawing& drawing, const QString& path) {
    // The comparison works only as long as equal drawings serialise to equal bytes, the same ones
    // save_dxf writes.
    const QByteArray bytes = cad::engine::dxf_bytes(drawing);
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) {
        return true;
    }
    // After a mismatch the file is still open for reading, and on Windows an open handle can block
    // its replacement.
    existing.close();
    try {
        cad::engine::save_dxf(drawing, path);
    } catch (const cad::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: template_generator OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = write_if_changed(templates::condition_diagram_template(),
                               out.filePath(QStringLiteral("c - COPY.dxf")));
    // The call stands left of && so that it runs even after an earlier failure; with ok first, one
    // failed template would skip the rest.
    ok = write_if_changed(templates::tray_template(), out.filePath(QStringLiteral("c-tb.dxf"))) &&
         ok;
    ok = write_if_changed(templates::stage_diagram_template(),
                          out.filePath(QStringLiteral("fig.dxf"))) &&
         ok;
    return ok ? 0 : 1;
}
