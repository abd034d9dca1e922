#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace qv {

inline const QString kDocxErrorPrefix = QStringLiteral("保存docx文件时出错: ");

// Builds the WordprocessingML package of a report: one paragraph holding one run with the
// whole text, the run's font "宋体" in the ASCII, high-ANSI and East Asian slots; each line
// feed or carriage return becomes a line break, each tab a tab element. Returns false with
// an error text when the text holds a character XML cannot carry.
bool build_docx(const QString& text, QByteArray& package, QString& error);

// Writes the report to file_path, replacing an earlier file only once the new one is
// complete (a failed write leaves it as it was), then hands it to the desktop's program. done
// gets success_text once the file opened; the failure text "保存docx文件时出错: <error>" when the
// file could not be written, or when it was written but did not open (the error then says it
// was saved, and why it did not open). done runs on context's thread, at once when the file
// could not be written, and never once context is gone.
void write_to_docx(const QString& text, const QString& file_path, const QString& success_text,
                   QObject* context, std::function<void(const QString& result)> done);

} // namespace qv
