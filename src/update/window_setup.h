#pragma once

#include <QSize>
#include <QString>

class QWidget;

// The two construction steps both update windows share.
namespace update {

struct FontFamilies {
    QString regular;
    QString bold;
};

// The regular and bold families from the application shell's load_fonts ("r", then "b"),
// "Source Han Sans SC" for an empty answer; when that fails, the fonts/ files registered
// here; when that fails too, "Source Han Sans SC" for both. Never throws, logs nothing.
FontFamilies choose_font_families();

// Moves the window to the middle of the primary screen's whole geometry, from the
// desktop's origin, rounding down. Without an application object nothing happens; a
// failure (no primary screen) is logged "设置窗口位置失败: ..." and the window stays put.
void center_on_primary_screen(QWidget* window);

// Keeps the window at its fixed size when its laid-out content fits, else fixes it at the
// size the content needs (never less than the given size, never more than the primary
// screen's available area) and centres it again, so no text is squeezed or cut off.
void fit_to_content(QWidget* window, const QSize& size);

} // namespace update
