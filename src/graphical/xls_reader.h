#pragma once

// The first worksheet of an .xls workbook (BIFF8, and BIFF5/7 of the older programs), read
// from its compound file record by record. Every length, count and offset the file declares
// is checked against the bytes that hold it, and no store is sized by a declaration: only
// the cells the file holds are read, and only those inside the reading's limits are kept.

#include "graphical/excel_reader.h"

#include <QByteArray>

namespace graphical {

// The sheet grid of the first worksheet of the workbook stream that belongs to the file
// itself (not to an object embedded in it). Throws ImportError when the file's structure
// cannot be followed ("xls文件结构损坏: ..."), the workbook is encrypted with a password to
// open of its own (one encrypted with the format's default password is read, xls_decrypt.h)
// or in a form not read here ("不支持的xls加密方式(...)"), or it has no worksheet.
SheetGrid read_xls_sheet(const QByteArray& file, const SheetLimits& limits);

} // namespace graphical
