#pragma once

#include <QStyledItemDelegate>

namespace qv {

// Paints an item's SVG picture (its UserRole data, SVG text) 5 pixels from the item's
// top-left corner and the item's label beside it, left-aligned and vertically centred.
// Fixed geometry: 60 x 60 pictures in rows of 180 x 70. Arrangement geometry: "水平" gets a
// 130 x 65 picture, its label at 130 and a row of 220 x 120; any other item a 60 x 110
// picture and a row of 180 x 120.
class SvgDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Geometry { Fixed, Arrangement };
    explicit SvgDelegate(int size, Geometry geometry = Geometry::Fixed);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The picture rectangle and the label's left offset for an item of this text.
    QSize picture_size(const QString& text) const;
    int label_offset(const QString& text) const;

private:
    int size_;
    Geometry geometry_;
};

} // namespace qv
