#include "common/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qv {

QString qt_translations_folder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool install_qt_translation() {
    auto* app = QCoreApplication::instance();
    if (!app) {
        return false;
    }
    // Owned by the application, so it lives as long as the texts it translates.
    auto* translator = new QTranslator(app);
    if (!translator->load(kQtTranslation, qt_translations_folder()) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace qv
