#pragma once

// Plotting a drawing to a one-page PDF with Qt's PDF writer, after the page set-up of the
// drawing's active layout (paper, rotation, extents or limits, centring, monochrome).

#include "cad/engine/model.h"

#include <QByteArray>
#include <QString>

namespace cad::engine {

QByteArray plot_pdf_bytes(const Drawing& drawing);

// Writes the PDF whole or not at all. Throws cad::Error (WriteFailed).
void plot_pdf(const Drawing& drawing, const QString& path);

} // namespace cad::engine
