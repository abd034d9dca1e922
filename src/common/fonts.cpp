#include "common/fonts.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace qv {

namespace {

// Registering a font file reads it whole (the two shipped files are 17 MB each) and keeps a
// copy for the rest of the process, so each file is registered once and its families kept.
struct FontCache {
    QMutex mutex;
    QHash<QString, QStringList> families; // by absolute path
};

FontCache& cache() {
    static FontCache c;
    return c;
}

QString first_family(const QString& file) {
    const QStringList families = font_families(file);
    return families.isEmpty() ? QString() : families.first();
}

} // namespace

QStringList font_families(const QString& file) {
    const QString key = QFileInfo(file).absoluteFilePath();
    FontCache& c = cache();
    QMutexLocker lock(&c.mutex);
    const auto known = c.families.constFind(key);
    if (known != c.families.constEnd()) {
        return *known;
    }
    if (!QFileInfo(key).isFile()) {
        return QStringList();
    }
    const int id = QFontDatabase::addApplicationFont(key);
    if (id < 0) {
        return QStringList();
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) {
        c.families.insert(key, families);
    }
    return families;
}

QString load_fonts(const QString& mode) {
    const QString regular = first_family(kRegularFontFile);
    const QString bold = first_family(kBoldFontFile);
    if (mode == QLatin1String("r") || mode == QLatin1String("R")) {
        return regular;
    }
    if (mode == QLatin1String("b") || mode == QLatin1String("B")) {
        return bold;
    }
    return QString();
}

bool set_font(QApplication& app) {
    const QString family = load_fonts(QStringLiteral("b"));
    if (family.isEmpty()) {
        return false;
    }
    QFont font(family);
    font.setPointSize(9);
    app.setFont(font);
    return true;
}

} // namespace qv
