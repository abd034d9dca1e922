#pragma once

// Bounded reads of the little-endian fields of an .xls file: a read past the end of the bytes
// that hold the field is a damaged file.

#include "graphical/excel_reader.h"

#include <QByteArray>
#include <QString>

namespace graphical::xls {

[[noreturn]] inline void damaged(const char* what) {
    throw ImportError(QStringLiteral("xls文件结构损坏: ") + QString::fromLatin1(what));
}

inline quint16 u16(const QByteArray& b, qint64 at) {
    if (at < 0 || at + 2 > b.size()) {
        damaged("read past the end");
    }
    const auto byte = [&b](qint64 i) {
        return static_cast<unsigned>(static_cast<unsigned char>(b.at(i)));
    };
    return static_cast<quint16>(byte(at) | (byte(at + 1) << 8));
}

inline quint32 u32(const QByteArray& b, qint64 at) {
    return static_cast<quint32>(u16(b, at)) | (static_cast<quint32>(u16(b, at + 2)) << 16);
}

} // namespace graphical::xls
