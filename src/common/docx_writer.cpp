#include "common/docx_writer.h"

#include "common/desktop.h"

#include <QBuffer>
#include <QList>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace qv {

namespace {

const char* kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
    R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)"
    R"(</Types>)";

const char* kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
    R"(</Relationships>)";

const char* kDocumentRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

const char* kStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="21"/><w:szCs w:val="21"/><w:lang w:val="en-US" w:eastAsia="zh-CN"/></w:rPr></w:rPrDefault>)"
    R"(<w:pPrDefault/></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>)"
    R"(<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/><w:uiPriority w:val="1"/><w:semiHidden/></w:style>)"
    R"(</w:styles>)";

const char* kCore =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
    R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:creator>Quenvard</dc:creator></cp:coreProperties>)";

bool xml_allowed(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

QByteArray document_xml(const QString& text) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    const QString ns =
        QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeNamespace(ns, QStringLiteral("w"));
    w.writeStartElement(ns, QStringLiteral("document"));
    w.writeStartElement(ns, QStringLiteral("body"));
    w.writeStartElement(ns, QStringLiteral("p"));
    w.writeStartElement(ns, QStringLiteral("r"));
    w.writeStartElement(ns, QStringLiteral("rPr"));
    w.writeEmptyElement(ns, QStringLiteral("rFonts"));
    w.writeAttribute(ns, QStringLiteral("ascii"), QStringLiteral("宋体"));
    w.writeAttribute(ns, QStringLiteral("hAnsi"), QStringLiteral("宋体"));
    w.writeAttribute(ns, QStringLiteral("eastAsia"), QStringLiteral("宋体"));
    w.writeEndElement(); // rPr
    QString chunk;
    auto flush = [&]() {
        if (chunk.isEmpty()) {
            return;
        }
        w.writeStartElement(ns, QStringLiteral("t"));
        w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        w.writeCharacters(chunk);
        w.writeEndElement();
        chunk.clear();
    };
    for (QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            flush();
            w.writeEmptyElement(ns, QStringLiteral("br"));
        } else if (c == QLatin1Char('\t')) {
            flush();
            w.writeEmptyElement(ns, QStringLiteral("tab"));
        } else {
            chunk.append(c);
        }
    }
    flush();
    w.writeEndElement(); // r
    w.writeEndElement(); // p
    w.writeStartElement(ns, QStringLiteral("sectPr"));
    w.writeEmptyElement(ns, QStringLiteral("pgSz"));
    w.writeAttribute(ns, QStringLiteral("w"), QStringLiteral("11906"));
    w.writeAttribute(ns, QStringLiteral("h"), QStringLiteral("16838"));
    w.writeEmptyElement(ns, QStringLiteral("pgMar"));
    // The schema requires all seven margins of the page.
    for (const char* side : {"top", "right", "bottom", "left"}) {
        w.writeAttribute(ns, QString::fromLatin1(side), QStringLiteral("1440"));
    }
    w.writeAttribute(ns, QStringLiteral("header"), QStringLiteral("720"));
    w.writeAttribute(ns, QStringLiteral("footer"), QStringLiteral("720"));
    w.writeAttribute(ns, QStringLiteral("gutter"), QStringLiteral("0"));
    w.writeEndElement(); // sectPr
    w.writeEndElement(); // body
    w.writeEndElement(); // document
    w.writeEndDocument();
    return out;
}

bool add_entry(QuaZip& zip, const QString& name, const QByteArray& data, QString& error) {
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name))) {
        error = QStringLiteral("无法写入压缩包成员 ") + name;
        return false;
    }
    const bool ok = f.write(data) == data.size();
    f.close();
    if (!ok || f.getZipError() != 0) {
        error = QStringLiteral("无法写入压缩包成员 ") + name;
        return false;
    }
    return true;
}

} // namespace

bool build_docx(const QString& text, QByteArray& package, QString& error) {
    for (char32_t c : text.toUcs4()) {
        if (!xml_allowed(c)) {
            error = QStringLiteral("文本含有XML不能保存的控制字符");
            return false;
        }
    }
    package.clear();
    QBuffer buffer(&package);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate)) {
        error = QStringLiteral("无法创建文档包");
        return false;
    }
    const bool ok =
        add_entry(zip, QStringLiteral("[Content_Types].xml"), kContentTypes, error) &&
        add_entry(zip, QStringLiteral("_rels/.rels"), kRootRels, error) &&
        add_entry(zip, QStringLiteral("docProps/core.xml"), kCore, error) &&
        add_entry(zip, QStringLiteral("word/_rels/document.xml.rels"), kDocumentRels, error) &&
        add_entry(zip, QStringLiteral("word/styles.xml"), kStyles, error) &&
        add_entry(zip, QStringLiteral("word/document.xml"), document_xml(text), error);
    zip.close();
    if (ok && zip.getZipError() != 0) {
        error = QStringLiteral("无法完成文档包");
        return false;
    }
    return ok;
}

namespace {

// The error text of a write that failed; empty once the whole file is in place.
QString save_docx(const QString& text, const QString& file_path) {
    QByteArray package;
    QString error;
    if (!build_docx(text, package, error)) {
        return error;
    }
    QSaveFile file(file_path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    if (file.write(package) != package.size()) {
        const QString e = file.errorString();
        file.cancelWriting();
        return e;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return QString();
}

} // namespace

void write_to_docx(const QString& text, const QString& file_path, const QString& success_text,
                   QObject* context, std::function<void(const QString& result)> done) {
    const QString error = save_docx(text, file_path);
    if (!error.isEmpty()) {
        done(kDocxErrorPrefix + error);
        return;
    }
    desktop::open_file(
        file_path, context, [success_text, done = std::move(done)](const desktop::OpenOutcome& o) {
            done(o.opened ? success_text
                          : kDocxErrorPrefix + QStringLiteral("文件已保存，但") + o.cause);
        });
}

} // namespace qv
