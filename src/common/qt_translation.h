#pragma once

#include <QString>

namespace qv {

// Qt's own Simplified Chinese catalogue, as the system's Qt translations carry it.
inline const QString kQtTranslation = QStringLiteral("qtbase_zh_CN");

// The folder where Qt keeps its translations on this system.
QString qt_translations_folder();

// Installs Qt's Simplified Chinese catalogue on the application, so the texts Qt writes itself
// (the file dialogs' labels and buttons, the message boxes' standard buttons, the context
// menus of text fields) match the Chinese interface. Texts the program sets keep their
// wording. False, with nothing changed, where the catalogue is not installed. Needs the
// application object; call it before the first window.
bool install_qt_translation();

} // namespace qv
