#pragma once

// DXF files of the engine: R2000 (AC1015) written through dxflib's writer, names and texts
// as GBK bytes under the code page ANSI_936; every dimension carries its geometry block.
// Reading goes through dxflib's reader and takes the entities the engine knows.

#include "cad/engine/model.h"

#include <QByteArray>
#include <QString>

namespace cad::engine {

// The whole DXF file as bytes.
QByteArray dxf_bytes(const Drawing& drawing);

// Writes the drawing to path whole or not at all. Throws cad::Error (WriteFailed).
void save_dxf(const Drawing& drawing, const QString& path);

// Reads a DXF file. Throws cad::Error (TemplateMissing for an absent file, OpenFailed for one
// that is not a readable drawing).
Drawing load_dxf(const QString& path);

// Text as stored in a DXF string value: GBK bytes; the diameter sign as the control code
// "%%c"; characters GBK lacks as "\U+XXXX".
std::string encode_dxf_text(const QString& text);
// encoding: "GBK", "UTF-8", ... as the file declares it; empty for Latin-1.
QString decode_dxf_text(const std::string& bytes, const QByteArray& encoding);

} // namespace cad::engine
