#pragma once

#include <QString>
#include <QStringList>

// The pictures of the hole patterns that the centre-hole box and the arrangement box show in
// their opened lists, as SVG documents.
namespace tray_layout {

// The SVG text of a pattern: "A", "B", "正三角叉排", "正三角顺排" or "等腰三角叉排"; the empty
// text for any other name.
QString tb_svg_data(const QString& pattern);

// The items of the two boxes, in their order.
QStringList centre_patterns();      // "A", "B"
QStringList arrangement_patterns(); // "正三角顺排", "正三角叉排", "等腰三角叉排"

} // namespace tray_layout
