#pragma once

// Opening a BIFF8 workbook stream encrypted with the default password of the format. Excel and
// LibreOffice save a workbook whose structure is protected encrypted with the password
// "VelvetSweatshop", which every reader of the format knows and opens without asking; such a
// file has no password for its user to remove.

#include <QByteArray>

#include <optional>

namespace graphical::xls {

// The workbook stream `stream` with the bodies of its records after the FILEPASS record whose
// header lies at `filepass` decrypted, every record where it was. Both encryptions BIFF8 uses
// are read: RC4 (FILEPASS version 1.1, an MD5 key) and RC4 CryptoAPI (versions 2.2 to 4.2, a
// SHA-1 key). Empty when the file's verifier tells a password of its own, or when it is
// obfuscated by XOR, which is not read here. Throws ImportError "不支持的xls加密方式(...)" when
// the header names an encryption not read here (AES, or the version of the newer formats'
// encryptions), and "xls文件结构损坏: ..." when the FILEPASS record is shorter than its
// structure or holds values the format does not allow.
std::optional<QByteArray> decrypt_with_default_password(const QByteArray& stream, qint64 filepass);

} // namespace graphical::xls
