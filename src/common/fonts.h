#pragma once

#include <QString>
#include <QStringList>

class QApplication;

namespace qv {

inline const QString kRegularFontFile = QStringLiteral("fonts/SourceHanSansSC-Regular.otf");
inline const QString kBoldFontFile = QStringLiteral("fonts/SourceHanSansSC-Bold.otf");
inline const QString kFallbackFamily = QStringLiteral("Source Han Sans SC");

// The families of a font file, registered with the application font database the first
// time the file is asked for; later calls answer from a process-wide cache and register
// nothing again. A relative path is taken from the working folder at the call. A file that
// yields no family (missing, unreadable, not a font) is not remembered, so it is tried again
// once it is there. Needs the application object.
QStringList font_families(const QString& file);

// The first family of the regular file (fonts folder of the working folder) for "r"/"R",
// of the bold file for "b"/"B", and the empty text for any other mode or a file that yields
// no family. Both files are registered (once per process) whatever the mode.
QString load_fonts(const QString& mode);

// Makes the bold family at 9 points the application font; false (nothing changed) when
// there is no bold family.
bool set_font(QApplication& app);

} // namespace qv
