#pragma once

#include <QString>

namespace qv {

inline const QString kDocxErrorPrefix = QStringLiteral("保存docx文件时出错: ");

// Builds the WordprocessingML package of a report: one paragraph holding one run with the
// whole text, the run's font "宋体" in the ASCII, high-ANSI and East Asian slots; each line
// feed or carriage return becomes a line break, each tab a tab element. Returns false with
// an error text when the text holds a character XML cannot carry.
bool build_docx(const QString& text, QByteArray& package, QString& error);

// Writes the report to file_path, replacing an earlier file only once the new one is
// complete (a failed write leaves it as it was), then opens it with the associated program.
// Returns success_text; the failure text "保存docx文件时出错: <error>" when the file could not
// be written; success_text and a second line saying so when only the opening failed.
QString write_to_docx(const QString& text, const QString& file_path, const QString& success_text);

} // namespace qv
