#pragma once

#include <QString>

class QApplication;

namespace qv {

inline const QString kRegularFontFile = QStringLiteral("fonts/SourceHanSansSC-Regular.otf");
inline const QString kBoldFontFile = QStringLiteral("fonts/SourceHanSansSC-Bold.otf");
inline const QString kFallbackFamily = QStringLiteral("Source Han Sans SC");

// Registers both font files of the folder fonts (relative to the working folder) on every
// call; returns the first family of the regular file for "r"/"R", of the bold file for
// "b"/"B", and the empty text for any other mode or a file that yields no family.
QString load_fonts(const QString& mode);

// Makes the bold family at 9 points the application font; false (nothing changed) when
// there is no bold family.
bool set_font(QApplication& app);

} // namespace qv
