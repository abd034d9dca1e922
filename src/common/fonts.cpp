#include "common/fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace qv {

namespace {
QString first_family(const QString& file) {
    const int id = QFontDatabase::addApplicationFont(file);
    if (id < 0) {
        return QString();
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}
} // namespace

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
