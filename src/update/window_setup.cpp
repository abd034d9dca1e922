/*
 * Chooses fonts for the update windows, then sizes and centres them. The font choice falls back in
 * steps, so a failed load still yields usable names. fit_to_content works on a window that already
 * has its layout, and it centres again only after changing the size, because the old position
 * suited the old size.
 */
#include "update/window_setup.h"

#include "common/fonts.h"
#include "update/update_log.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <stdexcept>

namespace update {

namespace {

QString first_family_of(const QString& file) {
    const QStringList families = qv::font_families(file);
    return families.isEmpty() ? qv::kFallbackFamily : families.first();
}

// Floor division by two: -51 gives -26.
int half_down(int value) {
    // Needed when the window is larger than the screen: plain division truncates -51 / 2 to -25,
    // while -((51 + 1) / 2) gives -26.
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

} // namespace

FontFamilies choose_font_families() {
    FontFamilies f;
    try {
        f.regular = qv::load_fonts(QStringLiteral("r"));
        f.bold = qv::load_fonts(QStringLiteral("b"));
        if (f.regular.isEmpty()) {
            f.regular = qv::kFallbackFamily;
        }
        if (f.bold.isEmpty()) {
            f.bold = qv::kFallbackFamily;
        }
        return f;
    } catch (...) {
    }
    try {
        // Whatever a partly failed first attempt left in f is overwritten, either below or in the
        // handler.
        const QString regular = first_family_of(qv::kRegularFontFile);
        const QString bold = first_family_of(qv::kBoldFontFile);
        f.regular = regular;
        f.bold = bold;
    } catch (...) {
        f.regular = qv::kFallbackFamily;
        f.bold = qv::kFallbackFamily;
    }
    return f;
}

void center_on_primary_screen(QWidget* window) {
    if (QApplication::instance() == nullptr) {
        return;
    }
    try {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) {
            throw std::runtime_error("没有主屏幕");
        }
        const QRect geometry = screen->geometry();
        window->move(half_down(geometry.width() - window->width()),
                     half_down(geometry.height() - window->height()));
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("设置窗口位置失败: ") + QString::fromUtf8(e.what()));
    }
}

void fit_to_content(QWidget* window, const QSize& size) {
    QLayout* layout = window->layout();
    if (layout == nullptr) {
        return;
    }
    layout->activate();
    QSize need = layout->totalMinimumSize();
    if (layout->hasHeightForWidth()) {
        // Wrapped text grows taller as it gets narrower, so the height is asked for at the larger
        // of the given and the needed width.
        need.setHeight(layout->totalHeightForWidth(std::max(size.width(), need.width())));
    }
    QSize target = size.expandedTo(need);
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        // The order matters: the given size wins over the screen limit. With 800 available and 900
        // needed, a given height of 400 yields 800, but a given 850 yields 850.
        target = target.boundedTo(screen->availableGeometry().size()).expandedTo(size);
    }
    if (target != window->size()) {
        window->setFixedSize(target);
        center_on_primary_screen(window);
    }
}

} // namespace update
