/*
 * Draws list items as an SVG picture with a label, choosing sizes by geometry and by the label
 * text. The view asks sizeHint for the row and paint for its content; paint takes picture size and
 * label offset from the two helpers, so all four must agree on the label that counts as
 * horizontal.
 */
#include "common/svg_delegate.h"

#include <QPainter>
#include <QSvgRenderer>

namespace qv {

namespace {
const QString kHorizontal = QStringLiteral("水平");
}

SvgDelegate::SvgDelegate(int size, Geometry geometry)
    : QStyledItemDelegate(nullptr), size_(size), geometry_(geometry) {}

QSize SvgDelegate::picture_size(const QString& text) const {
    if (geometry_ == Geometry::Fixed) {
        return QSize(60, 60);
    }
    return text == kHorizontal ? QSize(130, 65) : QSize(60, 110);
}

int SvgDelegate::label_offset(const QString& text) const {
    if (geometry_ == Geometry::Arrangement && text == kHorizontal) {
        return 130;
    }
    return size_;
}

void SvgDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    // The invalid index carries no text, so the base class paints the item's background without a
    // second label.
    QStyledItemDelegate::paint(painter, option, QModelIndex());
    const QString svg = index.data(Qt::UserRole).toString();
    const QString label = index.data(Qt::DisplayRole).toString();
    if (!svg.isEmpty()) {
        QSvgRenderer renderer(svg.toUtf8());
        // Text that does not parse as SVG leaves out the picture; the label is still drawn.
        if (renderer.isValid()) {
            const QRect pic(option.rect.topLeft() + QPoint(5, 5), picture_size(label));
            renderer.render(painter, pic);
        }
    }
    const QRect text_rect = option.rect.adjusted(label_offset(label), 0, 0, 0);
    painter->drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter, label);
}

QSize SvgDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    if (geometry_ == Geometry::Fixed) {
        return QSize(180, 70);
    }
    return index.data(Qt::DisplayRole).toString() == kHorizontal ? QSize(220, 120)
                                                                 : QSize(180, 120);
}

} // namespace qv
