#include "tray_layout/hole_pictures.h"

#include "tray_layout/drawing/tray_records.h"

namespace tray_layout {

namespace {

// A hole: outline only. A centre line: thin black dashes.
QString hole(double x, double y) {
    return QStringLiteral(R"(<circle cx="%1" cy="%2" r="30" fill="none" stroke="#8ab4f8" )"
                          R"(stroke-width="12"/>)")
        .arg(x)
        .arg(y);
}

QString centre_line(double x1, double y1, double x2, double y2) {
    return QStringLiteral(R"(<line x1="%1" y1="%2" x2="%3" y2="%4" stroke="#000" )"
                          R"(stroke-width="2" stroke-dasharray="10,5"/>)")
        .arg(x1)
        .arg(y1)
        .arg(x2)
        .arg(y2);
}

QString triangle(double apex_x) {
    return QStringLiteral(R"(<polygon points="200,142.3 %1,200 200,257.7" fill="none" )"
                          R"(stroke="#8ab4f8" stroke-width="4"/>)")
        .arg(apex_x);
}

// The flow arrow under the three arrangement pictures, pointing right, labelled "Liq.".
QString flow_arrow() {
    return QStringLiteral(
        R"(<polygon points="200,350 280,370 200,390 230,370" fill="#000" stroke="none"/>)"
        R"(<line x1="160" y1="370" x2="230" y2="370" stroke="#000" stroke-width="9"/>)"
        R"(<text x="220" y="345" text-anchor="middle" font-family="Arial" font-size="38" )"
        R"(fill="#000">Liq.</text>)");
}

QString document(const QString& size_and_view_box, const QString& body) {
    return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" %1>%2</svg>)")
        .arg(size_and_view_box, body);
}

const QString kSquare = QStringLiteral(R"(width="400" height="400" viewBox="0 0 400 400")");
const QString kArrangement = QStringLiteral(R"(width="300" height="300" viewBox="160 0 300 400")");

// Three holes of a triangle with its apex at (apex_x, 200), joined by the outline.
QString triangle_holes(double apex_x) {
    return hole(200, 142.3) + hole(200, 257.7) + hole(apex_x, 200) + triangle(apex_x);
}

} // namespace

QString tb_svg_data(const QString& pattern) {
    if (pattern == QLatin1String("A")) {
        // A hole at the tray centre and its six neighbours on a hexagon of radius 100.
        const QString ring = hole(200, 300) + hole(113.4, 250) + hole(113.4, 150) + hole(200, 100) +
                             hole(286.6, 150) + hole(286.6, 250);
        return document(kSquare,
                        QStringLiteral("<g>") + ring + QStringLiteral("</g>") + hole(200, 200) +
                            centre_line(0, 200, 400, 200) + centre_line(200, 0, 200, 400) +
                            centre_line(180, 200, 220, 200) + centre_line(200, 180, 200, 220));
    }
    if (pattern == QLatin1String("B")) {
        // The centre stays free between four holes.
        return document(kSquare, QStringLiteral("<g>") + hole(200, 142.3) + hole(200, 257.7) +
                                     hole(100, 200) + hole(300, 200) +
                                     centre_line(0, 200, 400, 200) + centre_line(200, 0, 200, 400) +
                                     QStringLiteral("</g>"));
    }
    if (pattern == kRegularStaggered) {
        // One side across the flow, the apex downstream.
        return document(kArrangement, QStringLiteral("<g>") + triangle_holes(300) + flow_arrow() +
                                          QStringLiteral("</g>"));
    }
    if (pattern == kRegularInline) {
        // The staggered triangle turned a quarter: one side along the flow, the apex up.
        return document(
            kArrangement,
            QStringLiteral(R"svg(<g transform="translate(40,0) rotate(-90 200 200)">)svg") +
                triangle_holes(300) + QStringLiteral("</g>") + flow_arrow());
    }
    if (pattern == kIsoscelesStaggered) {
        // The base t' across the flow and the height h' along it, marked in colour.
        return document(
            kArrangement,
            QStringLiteral("<g>") + triangle_holes(330) + flow_arrow() +
                QStringLiteral(R"(<line x1="200" y1="142.3" x2="200" y2="257.7" stroke="#ff7f0e" )"
                               R"(stroke-width="6"/>)"
                               R"(<line x1="330" y1="200" x2="200" y2="200" stroke="#2ca02c" )"
                               R"(stroke-width="6" stroke-dasharray="6,4"/>)") +
                QStringLiteral("</g>"));
    }
    return QString();
}

QStringList centre_patterns() {
    return {QStringLiteral("A"), QStringLiteral("B")};
}

QStringList arrangement_patterns() {
    return {kRegularInline, kRegularStaggered, kIsoscelesStaggered};
}

} // namespace tray_layout
