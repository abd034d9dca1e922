// The VLE import window driven through its upload button: XLSX workbooks made with openpyxl
// (one Python run makes them all) in both arrangements, what lands in the graphical tab's table
// and on its board, and what is logged when a workbook is refused. Also the XLS path (declared
// sheet sizes, lengths past their records, which stream of the compound file is the workbook,
// a workbook saved with a password), workbooks encrypted with the format's default password
// (read as the same workbook unprotected), formula cells in both formats, and hostile
// workbooks written here byte by byte (deep nesting, huge sheets).

#include "graphical/excel_reader.h"
#include "graphical/fig_main_window.h"
#include "graphical/vle_windows.h"
#include "graphical/xls_reader.h"

#include "common/desktop.h"
#include "common/logging.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <functional>

using namespace graphical;

namespace {

// The table's texts as "a,b|c,d", the spare last column left out when it is empty.
QString table_text(const QTableWidget* t) {
    QStringList rows;
    const int cols = t->columnCount();
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c) {
            const QTableWidgetItem* it = t->item(r, c);
            cells << (it ? it->text() : QString());
        }
        rows << cells.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char('|'));
}

QString log_text() {
    QFile f(QStringLiteral("Log/qvmain.log"));
    if (!f.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(f.readAll());
}

// Where the body of the FILEPASS record of an encrypted .xls fixture of data/ (the record right
// after the workbook stream's BOF) begins in the file; -1 when the record is not there.
qsizetype filepass_body(const QByteArray& file) {
    const qsizetype bof = file.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06", 6));
    if (bof < 0 || file.mid(bof + 20, 2) != QByteArray("\x2F\x00", 2)) {
        return -1;
    }
    return bof + 24;
}

// `v` as `n` little-endian bytes over those of `b` at `at`.
void put_le(QByteArray& b, qsizetype at, quint32 v, int n) {
    for (int k = 0; k < n; ++k) {
        b[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
    }
}

// Writes a workbook package by hand: the first sheet "VLE" whose part is filled by `sheet`,
// which writes the sheet's XML in chunks (so a huge part never sits in memory).
bool write_raw_xlsx(const QString& path, const std::function<void(QIODevice&)>& sheet) {
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate)) {
        return false;
    }
    const auto part = [&zip](const QString& name, const std::function<void(QIODevice&)>& body) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, 1)) {
            return false;
        }
        body(f);
        f.close();
        return f.getZipError() == ZIP_OK;
    };
    const auto text = [](const char* t) { return [t](QIODevice& d) { d.write(t); }; };
    bool ok = part(QStringLiteral("xl/workbook.xml"),
                   text("<workbook xmlns:r=\"urn:r\"><sheets>"
                        "<sheet name=\"VLE\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"));
    ok = ok && part(QStringLiteral("xl/_rels/workbook.xml.rels"),
                    text("<Relationships><Relationship Id=\"rId1\" "
                         "Target=\"worksheets/sheet1.xml\"/></Relationships>"));
    ok = ok && part(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    zip.close();
    return ok && zip.getZipError() == ZIP_OK;
}

// "x","y" in row 1, then `points` rows of numbers.
void write_points(QIODevice& d, int points) {
    d.write("<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c>"
            "<c r=\"B1\" t=\"inlineStr\"><is><t>y</t></is></c></row>");
    for (int i = 0; i < points; ++i) {
        const QByteArray r = QByteArray::number(i + 2);
        d.write("<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>0.5</v></c><c r=\"B" + r +
                "\"><v>0.6</v></c></row>");
    }
    d.write("</sheetData></worksheet>");
}

// The hostile and formula workbooks of the refusal and import cases, by name.
bool write_case(const QString& path, const QString& kind) {
    if (kind == QLatin1String("nested")) {
        // 2 KB packed: a text of 200,000 nested elements.
        return write_raw_xlsx(path, [](QIODevice& d) {
            d.write("<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>");
            const QByteArray open = QByteArray("<b>").repeated(1000);
            const QByteArray close = QByteArray("</b>").repeated(1000);
            for (int i = 0; i < 200; ++i) {
                d.write(open);
            }
            for (int i = 0; i < 200; ++i) {
                d.write(close);
            }
            d.write("</t></is></c></row></sheetData></worksheet>");
        });
    }
    if (kind == QLatin1String("formula unsaved")) {
        // Formulas as a program that does not calculate writes them: no saved value.
        return write_raw_xlsx(path, [](QIODevice& d) {
            d.write(
                "<worksheet><sheetData>"
                "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c>"
                "<c r=\"B1\" t=\"inlineStr\"><is><t>y</t></is></c></row>"
                "<row r=\"2\"><c r=\"A2\"><v>0.1</v></c><c r=\"B2\"><v>0.2</v></c></row>"
                "<row r=\"3\"><c r=\"A3\"><v>0.5</v></c><c r=\"B3\"><f>B2+0.3</f><v></v></c></row>"
                "<row r=\"4\"><c r=\"A4\"><v>0.7</v></c><c r=\"B4\"><f>B3+0.3</f></c></row>"
                "</sheetData></worksheet>");
        });
    }
    if (kind == QLatin1String("formula saved")) {
        return write_raw_xlsx(path, [](QIODevice& d) {
            d.write("<worksheet><sheetData>"
                    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c>"
                    "<c r=\"B1\" t=\"inlineStr\"><is><t>y</t></is></c></row>"
                    "<row r=\"2\"><c r=\"A2\"><v>0.1</v></c><c r=\"B2\"><v>0.2</v></c></row>"
                    "<row r=\"3\"><c r=\"A3\"><v>0.5</v></c><c "
                    "r=\"B3\"><f>B2+0.3</f><v>0.5</v></c></row>"
                    "<row r=\"4\"><c r=\"A4\"><v>0.7</v></c><c r=\"B4\" "
                    "t=\"str\"><f>\"a\"</f><v>a</v></c></row>"
                    "</sheetData></worksheet>");
        });
    }
    if (kind == QLatin1String("too many points")) {
        return write_raw_xlsx(path, [](QIODevice& d) { write_points(d, kMaxImportPoints + 1); });
    }
    if (kind == QLatin1String("most points")) {
        return write_raw_xlsx(path, [](QIODevice& d) { write_points(d, kMaxImportPoints); });
    }
    if (kind == QLatin1String("inflating")) {
        // A small file whose sheet unpacks to more than 64 MiB of one comment.
        return write_raw_xlsx(path, [](QIODevice& d) {
            d.write("<worksheet><!--");
            const QByteArray chunk(1 << 20, ' ');
            for (int i = 0; i < 65; ++i) {
                d.write(chunk);
            }
            d.write("--><sheetData/></worksheet>");
        });
    }
    return false;
}

} // namespace

class TestGraphicalImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void import_xlsx_data();
    void import_xlsx();
    void refused_files_data();
    void refused_files();
    void encryption_headers_data();
    void encryption_headers();
    void default_password_read_as_plain_data();
    void default_password_read_as_plain();
    void largest_table_imported();
    void window_answers_while_reading();
    void cancel_and_close();

private:
    // Writes the workbook (XLSX, or XLS for a name ending in ".xls") into the test folder;
    // its path, or empty when it could not be made.
    QString make_workbook(const QString& name, const QString& rows_json);
    QProcess workbooks_; // one Python run writes every fixture
    QTemporaryDir dir_;
    QString old_cwd_;
    std::unique_ptr<FigMainWindow> win_;
    QString answer_;
    QStringList messages_;
};

void TestGraphicalImport::initTestCase() {
    QVERIFY(dir_.isValid());
    old_cwd_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    qv::log::setup_logging();
    qv::desktop::set_open_path_asker(
        [this](QWidget*, const QString& title, const QString&, const QString& filter) {
            if (title != QStringLiteral("选择Excel文件") ||
                filter != QStringLiteral("Excel文件 (*.xlsx *.xls)")) {
                return QString();
            }
            return answer_;
        });
    qv::desktop::set_message_shower(
        [this](QWidget*, qv::desktop::MessageKind, const QString& title, const QString& text) {
            messages_ << title + QLatin1Char('|') + text;
        });
    win_ = std::make_unique<FigMainWindow>();
    workbooks_.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(QV_SOURCE_DIR "/tests/graphical/make_workbooks.py")});
    QVERIFY2(workbooks_.waitForStarted(), "python3 with openpyxl");
}

void TestGraphicalImport::cleanupTestCase() {
    workbooks_.closeWriteChannel();
    workbooks_.waitForFinished(60000);
    win_.reset();
    qv::desktop::set_open_path_asker({});
    qv::desktop::set_message_shower({});
    qv::log::reset();
    QDir::setCurrent(old_cwd_);
}

QString TestGraphicalImport::make_workbook(const QString& name, const QString& rows_json) {
    const QString path = dir_.filePath(name);
    QJsonParseError error{};
    const QJsonDocument rows = QJsonDocument::fromJson(rows_json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << "fixture rows are no JSON:" << rows_json;
        return QString();
    }
    // The rows, or an object holding them with the writer's further options.
    QJsonObject job = rows.isObject() ? rows.object() : QJsonObject();
    job.insert(QStringLiteral("path"), path);
    if (rows.isArray()) {
        job.insert(QStringLiteral("rows"), rows.array());
    }
    workbooks_.write(QJsonDocument(job).toJson(QJsonDocument::Compact) + '\n');
    while (!workbooks_.canReadLine()) {
        if (!workbooks_.waitForReadyRead(60000)) {
            qWarning().noquote() << workbooks_.readAllStandardError();
            return QString();
        }
    }
    const QByteArray answer = workbooks_.readLine().trimmed();
    if (answer != "ok") {
        qWarning().noquote() << answer;
        return QString();
    }
    return path;
}

void TestGraphicalImport::import_xlsx_data() {
    QTest::addColumn<QString>("arrangement");
    QTest::addColumn<QString>("rows"); // JSON rows, or "raw:<case>" for a hand-written package
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("board"); // the import's board lines after the time stamp
    const QString four = QStringLiteral("......ℹ️已从工作表“VLE”读取%1个点......");
    QTest::newRow("vertical, third column ignored")
        << "垂直"
        << R"([["x","y","T"],[0.1,0.2,80],[0.5,0.7,90],[0.9,0.95,95]])"
        << "0.1,0.5,0.9,|0.2,0.7,0.95,"
        << four.arg(3) +
               "\n......⚠️第3列起还有数据未读取（只读取前两列）......";
    QTest::newRow("vertical, reading ends at an empty row")
        << "垂直"
        << R"([["x","y"],[0.1,0.2],[0.5,0.7],[null,null],[0.8,0.9]])"
        << "0.1,0.5,|0.2,0.7,"
        << four.arg(2) + "\n......⚠️" + "第5行起还有数据未读取（读取到第一个空行为止）......";
    QTest::newRow("vertical, empty first cell ends it")
        << "垂直"
        << R"([["x","y"],[0.1,0.2],[null,0.7],[0.8,0.9]])"
        << "0.1,|0.2,"
        << four.arg(1) + "\n......⚠️" + "第3行起还有数据未读取（读取到第一个空行为止）......";
    QTest::newRow("vertical, column A only gives one row") << "垂直"
                                                           << R"([["x"],[0.1],[0.5]])"
                                                           << "0.1,0.5," << four.arg(2);
    QTest::newRow("vertical, whole numbers and texts") << "垂直"
                                                       << R"([["x","y"],[0,0],[0.25,"abc"],[1,1]])"
                                                       << "0,0.25,1,|0,abc,1," << four.arg(3);
    QTest::newRow("horizontal, rows below the second ignored")
        << "水平"
        << R"([["x",0.1,0.5,0.9],["y",0.2,0.7,0.95],["T",1,2,3]])"
        << "0.1,0.5,0.9,|0.2,0.7,0.95,"
        << four.arg(3) +
               "\n......⚠️第3行起还有数据未读取（只读取前两行）......";
    QTest::newRow("horizontal, values after a gap")
        << "水平"
        << R"([["x",0.1,0.5,null,0.9],["y",0.2,0.7,null,0.95]])"
        << "0.1,0.5,|0.2,0.7,"
        << four.arg(2) + "\n......⚠️" +
               "第5列起还有数据未读取（每行读取到第一个空单元格为止）......";
    QTest::newRow("horizontal, only header cells") << "水平"
                                                   << R"([["x"],["y"]])"
                                                   << "x,|y," << four.arg(1);
    QTest::newRow("xlsx formulas with saved results") << "垂直"
                                                      << "raw:formula saved"
                                                      << "0.1,0.5,0.7,|0.2,0.5,a," << four.arg(3);
    // The older format, written as BIFF8 records; a NUMBER record holds a double, so a whole
    // number reads 1.0.
    QTest::newRow("xls vertical") << "垂直"
                                  << R"([["x","y"],[0.1,0.2],[0.5,0.7],[1,1]])"
                                  << "0.1,0.5,1.0,|0.2,0.7,1.0," << four.arg(3);
    QTest::newRow("xls horizontal") << "水平"
                                    << R"([["x",0.1,0.5],["y",0.2,"乙醇"]])"
                                    << "0.1,0.5,|0.2,乙醇," << four.arg(2);
    // What an office program saves for y = x + 0.3: FORMULA records with their results.
    QTest::newRow("xls formulas")
        << "垂直"
        << R"([["x","y"],[0.1,0.2],[0.2,{"f":0.5}],[0.3,{"f":0.8}],[0.4,{"f":"高"}]])"
        << "0.1,0.2,0.3,0.4,|0.2,0.5,0.8,高," << four.arg(4);
    // Only the cells the file holds are read, whatever size its DIMENSIONS record declares.
    QTest::newRow("xls declaring 65536 x 256 cells")
        << "垂直"
        << R"({"rows":[["x","y"],[0.1,0.2],[0.5,0.7]],"dim":[65536,256]})"
        << "0.1,0.5,|0.2,0.7," << four.arg(2);
    QTest::newRow("xls declaring more cells than the format holds")
        << "水平"
        << R"({"rows":[["x",0.1],["y",0.2]],"dim":[4000000000,65535]})"
        << "0.1,|0.2," << four.arg(1);
    // The workbook stream is the root storage's own, whatever else the directory lists first.
    QTest::newRow("xls with an embedded workbook listed first")
        << "垂直"
        << R"({"rows":[["x","y"],[0.1,0.2],[0.5,0.7]],"layout":"embedded first"})"
        << "0.1,0.5,|0.2,0.7," << four.arg(2);
    QTest::newRow("xls saved for both formats, its BIFF5 copy listed first")
        << "垂直"
        << R"({"rows":[["x","y"],[0.1,0.2],[0.5,"乙醇"]],"sheet":"乙醇-水","layout":"dual"})"
        << "0.1,0.5,|0.2,乙醇,"
        << "......ℹ️已从工作表“乙醇-水”读取2个点......";
    QTest::newRow("xls written by xlwt")
        << "垂直"
        << R"({"rows":[["x","y"],[0.1,0.2],[1,"乙醇"]],"writer":"xlwt"})"
        << "0.1,1,|0.2,乙醇," << four.arg(2);
}

void TestGraphicalImport::import_xlsx() {
    QFETCH(QString, arrangement);
    QFETCH(QString, rows);
    QFETCH(QString, table);
    QFETCH(QString, board);
    const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(' ', '_');
    if (rows.startsWith(QLatin1String("raw:"))) {
        answer_ = dir_.filePath(tag + QStringLiteral(".xlsx"));
        QVERIFY(write_case(answer_, rows.mid(4)));
    } else if (tag.startsWith(QLatin1String("xls_"))) {
        answer_ = make_workbook(tag + QStringLiteral(".xls"), rows);
    } else {
        answer_ = make_workbook(tag + QStringLiteral(".xlsx"), rows);
    }
    QVERIFY(!answer_.isEmpty());
    win_->ui->fig_plainTextEdit_display->clear();
    win_->ui->fig_pushButton_upld_vle_by_xlsx->click();
    VLEImportWindow* w = win_->vle_import_window;
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->parent(), win_.get());
    w->ui->combobox_data_arrangement->setCurrentText(arrangement);
    w->ui->pushbutton_upld_xlsx->click();
    QCOMPARE(table_text(win_->ui->tableWidget), table);
    // The spare column the table adds carries the next number.
    const int last = win_->ui->tableWidget->columnCount() - 1;
    if (table.split('|').first().split(',').size() > 1) {
        QCOMPARE(win_->ui->tableWidget->horizontalHeaderItem(last)->text(),
                 QString::number(last + 1));
    }
    QVERIFY(!w->isVisible());
    QCOMPARE(w->ui->combobox_data_arrangement->currentText(), QStringLiteral("垂直"));
    // The board: the time stamp, then what was read and what was left.
    const QString shown = win_->ui->fig_plainTextEdit_display->toPlainText();
    QCOMPARE(shown.size() > 25 ? shown.mid(25) : QString(), board);
}

void TestGraphicalImport::refused_files_data() {
    QTest::addColumn<QString>("arrangement");
    // JSON rows, "text:" / "ole:" for a non-workbook, "data:" and a fixture kept in data/, or
    // "xor:" / "filepass:" and such a fixture with its FILEPASS record changed
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("first_record");
    QTest::newRow("empty sheet") << "垂直"
                                 << "[]"
                                 << "Excel文件中没有有效数据";
    QTest::newRow("A1 empty") << "水平"
                              << R"([[null,0.1],["y",0.2]])"
                              << "Excel文件中没有有效数据";
    QTest::newRow("header row only") << "垂直"
                                     << R"([["x","y"]])"
                                     << "数据行数不足，至少需要2行数据";
    QTest::newRow("y missing in sheet row 5")
        << "垂直"
        << R"([["x","y"],[0.1,0.2],[0.2,0.3],[0.3,0.4],[0.4,null],[0.5,0.6]])"
        << "第5行的列数与其他行不一致";
    QTest::newRow("horizontal rows of different length")
        << "水平"
        << R"([["x",0.1,0.5,0.9],["y",0.2,null,0.95]])"
        << "第2行的列数与其他行不一致";
    QTest::newRow("horizontal single row") << "水平"
                                           << R"([["x",0.1,0.5]])"
                                           << "数据行数不足，至少需要2行数据";
    QTest::newRow("not a workbook") << "垂直"
                                    << "text:"
                                    << "读取Excel文件失败: 文件不是Excel工作簿(.xlsx或.xls)";
    QTest::newRow("damaged xls") << "垂直"
                                 << "ole:"
                                 << "读取Excel文件失败: xls文件结构损坏: sector size";
    QTest::newRow("damaged xlsx") << "垂直"
                                  << "zip:"
                                  << "读取Excel文件失败: 无法打开xlsx文件";
    // Hostile or unusual workbooks: each is refused with its reason, nothing crashes.
    QTest::newRow("deeply nested cell text")
        << "垂直"
        << "raw:nested"
        << "读取Excel文件失败: 单元格文本的元素嵌套超过64层，文件已损坏";
    QTest::newRow("xlsx formula without a saved result")
        << "垂直"
        << "raw:formula unsaved"
        << "读取Excel文件失败: 第3行第2列的公式没有保存计算结果";
    QTest::newRow("xls text formula without its text")
        << "垂直"
        << "xls:"
           R"([["x","y"],[0.1,0.2],[0.5,{"f":0.6}],[0.7,{"f":null}]])"
        << "读取Excel文件失败: 第4行第2列的公式没有保存计算结果";
    // Lengths and indexes that point past what holds them.
    const QString rows = QStringLiteral(R"("rows":[["x","y"],[0.1,0.2],[0.5,0.7]])");
    QTest::newRow("xls text longer than its record")
        << "垂直"
        << "xls:{" + rows + R"(,"damage":"label count past its record"})"
        << "读取Excel文件失败: xls文件结构损坏: string past the end of its record";
    QTest::newRow("xls shared string longer than its table")
        << "垂直"
        << "xls:{" + rows + R"(,"damage":"shared string count past the table"})"
        << "读取Excel文件失败: xls文件结构损坏: string past the end of its record";
    QTest::newRow("xls sheet name longer than its record")
        << "垂直"
        << "xls:{" + rows + R"(,"damage":"sheet name past its record"})"
        << "读取Excel文件失败: xls文件结构损坏: string past the end of its record";
    QTest::newRow("xls shared string index past the table")
        << "垂直"
        << "xls:{" + rows + R"(,"damage":"shared string index past the table"})"
        << "读取Excel文件失败: 第1行第2列的共享字符串编号无效: 70000";
    QTest::newRow("xls saved by LibreOffice with a password to open")
        << "垂直"
        << "data:libreoffice_password.xls"
        << "读取Excel文件失败: xls文件设有打开密码，无法读取，请在Excel中取消密码后另存再导入";
    QTest::newRow("xls encrypted by the CryptoAPI with a password to open")
        << "垂直"
        << "data:cryptoapi_password.xls"
        << "读取Excel文件失败: xls文件设有打开密码，无法读取，请在Excel中取消密码后另存再导入";
    // A header the reader cannot follow is not taken for a password: sizes the form does not
    // allow are damage, another algorithm or version an encryption not read here.
    const QString damaged = QStringLiteral("读取Excel文件失败: xls文件结构损坏: FILEPASS ");
    QTest::newRow("xls CryptoAPI header with a 129-bit key")
        << "垂直"
        << "data:cryptoapi_damaged_key_size.xls" << damaged + "key size";
    QTest::newRow("xls CryptoAPI header with a salt size of 0")
        << "垂直"
        << "data:cryptoapi_damaged_salt_size.xls" << damaged + "salt size";
    QTest::newRow("xls CryptoAPI header with a verifier hash size of 0")
        << "垂直"
        << "data:cryptoapi_damaged_verifier_hash_size.xls" << damaged + "verifier hash size";
    QTest::newRow("xls encryption type 2")
        << "垂直"
        << "filepass:cryptoapi_default_password.xls#0200" << damaged + "encryption type";
    QTest::newRow("xls CryptoAPI header naming AES")
        << "垂直"
        << "data:cryptoapi_aes.xls"
        << "读取Excel文件失败: 不支持的xls加密方式(AES-128)";
    QTest::newRow("xls encryption header version 4.4")
        << "垂直"
        << "filepass:cryptoapi_default_password.xls#010004000400"
        << "读取Excel文件失败: 不支持的xls加密方式(版本 4.4)";
    QTest::newRow("xls encryption header version 5.2")
        << "垂直"
        << "filepass:cryptoapi_default_password.xls#010005000200" << damaged + "version";
    // The default password in the older XOR obfuscation is not read.
    QTest::newRow("xls obfuscated by XOR")
        << "垂直"
        << "xor:libreoffice_structure.xls"
        << "读取Excel文件失败: xls文件设有打开密码，无法读取，请在Excel中取消密码后另存再导入";
    QTest::newRow("xlsx saved with a password to open")
        << "垂直"
        << "xls:{" + rows + R"(,"layout":"encrypted package"})"
        << "读取Excel文件失败: xlsx文件设有打开密码，无法读取，请在Excel中取消密码后另存再导入";
    // The compound file's directory: a workbook only inside an embedded object is not the
    // file's own, and a sibling tree that loops or leaves the directory is damaged.
    QTest::newRow("xls whose only workbook is an embedded object's")
        << "垂直"
        << "xls:{" + rows + R"(,"layout":"embedded only"})"
        << "读取Excel文件失败: xls文件结构损坏: no workbook stream";
    QTest::newRow("xls directory tree that loops")
        << "垂直"
        << "xls:{" + rows + R"(,"layout":"tree loops"})"
        << "读取Excel文件失败: xls文件结构损坏: directory tree";
    QTest::newRow("xls directory sibling past the directory")
        << "垂直"
        << "xls:{" + rows + R"(,"layout":"sibling out of range"})"
        << "读取Excel文件失败: xls文件结构损坏: directory tree";
    QTest::newRow("more points than a VLE table holds")
        << "垂直"
        << "raw:too many points"
        << "读取Excel文件失败: 工作表中的数据超过10000个点，VLE数据表最多容纳10000个点";
    QTest::newRow("sheet inflating past 64 MiB")
        << "垂直"
        << "raw:inflating"
        << "读取Excel文件失败: 部件 xl/worksheets/sheet1.xml 解压后超过 64 MiB，不是VLE数据表";
}

void TestGraphicalImport::refused_files() {
    QFETCH(QString, arrangement);
    QFETCH(QString, rows);
    QFETCH(QString, first_record);
    const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(' ', '_');
    if (rows.endsWith(':')) {
        answer_ = dir_.filePath(tag + (rows == "ole:" ? ".xls" : ".xlsx"));
        QFile f(answer_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (rows == "ole:") {
            f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x01'));
        } else if (rows == "zip:") {
            f.write(QByteArray("PK\x03\x04", 4) + QByteArray(100, '\x02'));
        } else {
            f.write("x,y\n0.1,0.2\n");
        }
    } else if (rows.startsWith(QLatin1String("raw:"))) {
        answer_ = dir_.filePath(tag + QStringLiteral(".xlsx"));
        QVERIFY(write_case(answer_, rows.mid(4)));
    } else if (rows.startsWith(QLatin1String("data:"))) {
        answer_ = QStringLiteral(QV_SOURCE_DIR "/tests/graphical/data/") + rows.mid(5);
        QVERIFY(QFile::exists(answer_));
    } else if (rows.startsWith(QLatin1String("xor:"))) {
        // The fixture with its FILEPASS record's encryption type set to XOR obfuscation.
        QFile in(QStringLiteral(QV_SOURCE_DIR "/tests/graphical/data/") + rows.mid(4));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        const qsizetype at = bytes.indexOf(QByteArray("\x2F\x00\x36\x00\x01\x00", 6));
        QVERIFY(at > 0);
        bytes[at + 4] = 0;
        answer_ = dir_.filePath(tag + QStringLiteral(".xls"));
        QFile out(answer_);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    } else if (rows.startsWith(QLatin1String("filepass:"))) {
        // The fixture with the first bytes of its FILEPASS record's body (the record after
        // the workbook stream's BOF) replaced by those given in hexadecimal after '#'.
        const QStringList parts = rows.mid(9).split('#');
        QFile in(QStringLiteral(QV_SOURCE_DIR "/tests/graphical/data/") + parts[0]);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        const qsizetype body_at = filepass_body(bytes);
        QVERIFY(body_at > 0);
        const QByteArray body = QByteArray::fromHex(parts[1].toLatin1());
        bytes.replace(body_at, body.size(), body);
        answer_ = dir_.filePath(tag + QStringLiteral(".xls"));
        QFile out(answer_);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    } else if (rows.startsWith(QLatin1String("xls:"))) {
        answer_ = make_workbook(tag + QStringLiteral(".xls"), rows.mid(4));
        QVERIFY(!answer_.isEmpty());
    } else {
        answer_ = make_workbook(tag + QStringLiteral(".xlsx"), rows);
        QVERIFY(!answer_.isEmpty());
    }
    QTableWidget* t = win_->ui->tableWidget;
    t->clearContents();
    t->setRowCount(2);
    t->setColumnCount(3);
    t->setItem(0, 0, new QTableWidgetItem(QStringLiteral("kept")));
    const QString before = table_text(t);
    const qsizetype log_start = log_text().size();
    messages_.clear();

    win_->ui->fig_pushButton_upld_vle_by_xlsx->click();
    VLEImportWindow* w = win_->vle_import_window;
    w->ui->combobox_data_arrangement->setCurrentText(arrangement);
    w->ui->pushbutton_upld_xlsx->click();

    QCOMPARE(table_text(t), before);
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_[0].startsWith(QStringLiteral("错误|处理Excel文件时出错: ") + first_record),
             qPrintable(messages_[0]));
    QVERIFY(w->isVisible());
    QCOMPARE(w->ui->combobox_data_arrangement->currentText(), arrangement);
    const QStringList records = log_text().mid(log_start).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(records.size(), 2);
    QVERIFY2(records[0].contains(" - moudule_fig - ERROR - " + first_record),
             qPrintable(records[0]));
    QVERIFY2(records[1].contains(" - moudule_fig - ERROR - 处理Excel文件时出错: " + first_record),
             qPrintable(records[1]));
    w->close();
}

// The RC4 CryptoAPI workbook encrypted with the default password (version 4.2, fCryptoAPI,
// RC4, SHA-1, a 128-bit key) with the version and the fields of its EncryptionHeader set to
// each row's: read, or refused with the cause the header gives.
void TestGraphicalImport::encryption_headers_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<quint32>("algorithm");
    QTest::addColumn<quint32>("hash_algorithm");
    QTest::addColumn<quint32>("key_bits");
    // Empty: read as the unprotected workbook.
    QTest::addColumn<QString>("refusal");
    constexpr quint32 kCryptoApi = 0x04;
    constexpr quint32 kAes = 0x20;
    constexpr quint32 kRc4 = 0x6801;
    constexpr quint32 kSha1 = 0x8004;
    const QString damaged = QStringLiteral("xls文件结构损坏: FILEPASS ");
    const QString unsupported = QStringLiteral("不支持的xls加密方式(%1)");
    const QString password =
        QStringLiteral("xls文件设有打开密码，无法读取，请在Excel中取消密码后另存再导入");
    // As saved, and the other ways the header may name the same encryption.
    QTest::newRow("RC4, SHA-1, 128 bits") << 4 << 2 << kCryptoApi << kRc4 << kSha1 << 128u << "";
    QTest::newRow("RC4 named by the flags (algorithm 0)")
        << 4 << 2 << kCryptoApi << 0u << kSha1 << 128u << "";
    QTest::newRow("SHA-1 named by the flags (hash algorithm 0)")
        << 4 << 2 << kCryptoApi << kRc4 << 0u << 128u << "";
    QTest::newRow("version 3.2") << 3 << 2 << kCryptoApi << kRc4 << kSha1 << 128u << "";
    // AES, by the flags or by its identifier, is an encryption not read here, named.
    QTest::newRow("AES named by the flags (algorithm 0)")
        << 4 << 2 << (kCryptoApi | kAes) << 0u << kSha1 << 128u << unsupported.arg("AES-128");
    QTest::newRow("AES-128") << 4 << 2 << (kCryptoApi | kAes) << 0x660Eu << kSha1 << 128u
                             << unsupported.arg("AES-128");
    QTest::newRow("AES-192") << 4 << 2 << (kCryptoApi | kAes) << 0x660Fu << kSha1 << 192u
                             << unsupported.arg("AES-192");
    QTest::newRow("AES-256") << 4 << 2 << (kCryptoApi | kAes) << 0x6610u << kSha1 << 256u
                             << unsupported.arg("AES-256");
    // The newer formats' encryptions, told by the version alone.
    QTest::newRow("version 3.3") << 3 << 3 << kCryptoApi << kRc4 << kSha1 << 128u
                                 << unsupported.arg("版本 3.3");
    QTest::newRow("version 4.3") << 4 << 3 << kCryptoApi << kRc4 << kSha1 << 128u
                                 << unsupported.arg("版本 4.3");
    // Values the header does not allow.
    QTest::newRow("version 1.2") << 1 << 2 << kCryptoApi << kRc4 << kSha1 << 128u
                                 << damaged + "version";
    QTest::newRow("algorithm DES")
        << 4 << 2 << kCryptoApi << 0x6601u << kSha1 << 128u << damaged + "algorithm";
    QTest::newRow("hash algorithm MD5")
        << 4 << 2 << kCryptoApi << kRc4 << 0x8003u << 128u << damaged + "hash algorithm";
    QTest::newRow("136-bit key") << 4 << 2 << kCryptoApi << kRc4 << kSha1 << 136u
                                 << damaged + "key size";
    QTest::newRow("129-bit key") << 4 << 2 << kCryptoApi << kRc4 << kSha1 << 129u
                                 << damaged + "key size";
    QTest::newRow("32-bit key") << 4 << 2 << kCryptoApi << kRc4 << kSha1 << 32u
                                << damaged + "key size";
    // A sound header whose key the default password does not make: the verifier tells a
    // password of the file's own.
    QTest::newRow("56-bit key") << 4 << 2 << kCryptoApi << kRc4 << kSha1 << 56u << password;
}

void TestGraphicalImport::encryption_headers() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(quint32, flags);
    QFETCH(quint32, algorithm);
    QFETCH(quint32, hash_algorithm);
    QFETCH(quint32, key_bits);
    QFETCH(QString, refusal);
    QFile in(QStringLiteral(QV_SOURCE_DIR "/tests/graphical/data/cryptoapi_default_password.xls"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    const qsizetype body = filepass_body(bytes);
    QVERIFY(body > 0);
    // wEncryptionType, the version, the flags and the header's size, then the EncryptionHeader:
    // its flags, its extra size, the algorithm, the hash algorithm and the key size.
    QCOMPARE(bytes.mid(body, 18).toHex(), QByteArray("010004000200040000007e00000004000000"));
    put_le(bytes, body + 2, static_cast<quint32>(major), 2);
    put_le(bytes, body + 4, static_cast<quint32>(minor), 2);
    put_le(bytes, body + 6, flags, 4);
    put_le(bytes, body + 14, flags, 4);
    put_le(bytes, body + 22, algorithm, 4);
    put_le(bytes, body + 26, hash_algorithm, 4);
    put_le(bytes, body + 30, key_bits, 4);
    QString got;
    try {
        const SheetGrid grid = read_xls_sheet(bytes, SheetLimits{});
        QCOMPARE(grid.name, QStringLiteral("VLE"));
        QCOMPARE(grid.rows(), 61);
        QCOMPARE(grid.at(60, 2).text,
                 QStringLiteral("乙醇-水体系 第60点 常压下测得的汽液平衡数据"));
    } catch (const ImportError& e) {
        got = e.text();
    }
    QCOMPARE(got, refusal);
}

void TestGraphicalImport::default_password_read_as_plain_data() {
    QTest::addColumn<QString>("name");
    // Saved by LibreOffice, which encrypts with the default password in the RC4 form.
    QTest::newRow("structure protected") << "libreoffice_structure.xls";
    QTest::newRow("structure and sheet protected") << "libreoffice_structure_sheet.xls";
    QTest::newRow("saved with the default password") << "libreoffice_default_password.xls";
    // The same workbook encrypted in the RC4 CryptoAPI form.
    QTest::newRow("CryptoAPI, 128-bit key") << "cryptoapi_default_password.xls";
    QTest::newRow("CryptoAPI, 40-bit key") << "cryptoapi_40bit_default_password.xls";
}

// A workbook encrypted with the format's default password holds the cells of the same workbook
// saved unprotected, and imports as it does.
void TestGraphicalImport::default_password_read_as_plain() {
    QFETCH(QString, name);
    const QString data = QStringLiteral(QV_SOURCE_DIR "/tests/graphical/data/");
    const auto grid_of = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? read_xls_sheet(f.readAll(), SheetLimits{})
                                           : SheetGrid();
    };
    const SheetGrid plain = grid_of(data + QStringLiteral("libreoffice_plain.xls"));
    const SheetGrid grid = grid_of(data + name);
    QCOMPARE(plain.rows(), 61);
    QCOMPARE(plain.columns(), 4);
    QCOMPARE(plain.at(60, 2).text, QStringLiteral("乙醇-水体系 第60点 常压下测得的汽液平衡数据"));
    QCOMPARE(grid.name, plain.name);
    QCOMPARE(grid.rows(), plain.rows());
    QCOMPARE(grid.columns(), plain.columns());
    for (int r = 0; r < plain.rows(); ++r) {
        for (int c = 0; c < plain.columns(); ++c) {
            const SheetCell& want = plain.at(r, c);
            const SheetCell& got = grid.at(r, c);
            QVERIFY2(got.kind == want.kind && got.display() == want.display(),
                     qPrintable(cell_name(r, c) + ": " + got.display()));
        }
    }
    // Through the import window, as the unprotected workbook.
    const auto import = [this](const QString& path) {
        answer_ = path;
        win_->ui->fig_plainTextEdit_display->clear();
        win_->ui->fig_pushButton_upld_vle_by_xlsx->click();
        win_->vle_import_window->ui->pushbutton_upld_xlsx->click();
        return table_text(win_->ui->tableWidget) + QLatin1Char('#') +
               win_->ui->fig_plainTextEdit_display->toPlainText().mid(25);
    };
    const QString expected = import(data + QStringLiteral("libreoffice_plain.xls"));
    QVERIFY2(expected.contains(QStringLiteral("已从工作表“VLE”读取60个点")), qPrintable(expected));
    messages_.clear();
    QCOMPARE(import(data + name), expected);
    QVERIFY(messages_.isEmpty());
}

// The most points a workbook may bring fill the table.
void TestGraphicalImport::largest_table_imported() {
    answer_ = dir_.filePath(QStringLiteral("most.xlsx"));
    QVERIFY(write_case(answer_, QStringLiteral("most points")));
    win_->ui->fig_pushButton_upld_vle_by_xlsx->click();
    VLEImportWindow* w = win_->vle_import_window;
    w->ui->pushbutton_upld_xlsx->click();
    QVERIFY(!w->isVisible());
    QTableWidget* t = win_->ui->tableWidget;
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(t->columnCount(), kMaxImportPoints + 1);
    QCOMPARE(t->item(1, kMaxImportPoints - 1)->text(), QStringLiteral("0.6"));
    QVERIFY(win_->ui->fig_plainTextEdit_display->toPlainText().endsWith(
        QStringLiteral("读取10000个点......")));
}

// The workbook is read off the window's thread: events go on being handled meanwhile, and
// the upload button is locked until the reading ends.
void TestGraphicalImport::window_answers_while_reading() {
    answer_ = dir_.filePath(QStringLiteral("answering.xlsx"));
    QVERIFY(write_case(answer_, QStringLiteral("most points")));
    win_->ui->fig_pushButton_upld_vle_by_xlsx->click();
    VLEImportWindow* w = win_->vle_import_window;
    win_->ui->tableWidget->clearContents();
    win_->ui->tableWidget->setColumnCount(1);
    bool ran = false;
    bool locked = false;
    int columns_then = -1;
    // Posted before the click: handled inside the click only when the window keeps answering.
    QTimer::singleShot(0, w, [&]() {
        ran = true;
        locked = !w->ui->pushbutton_upld_xlsx->isEnabled();
        columns_then = win_->ui->tableWidget->columnCount();
    });
    w->ui->pushbutton_upld_xlsx->click();
    QVERIFY(ran);
    QVERIFY(locked);
    QCOMPARE(columns_then, 1);
    QCOMPARE(win_->ui->tableWidget->columnCount(), kMaxImportPoints + 1);
    QVERIFY(w->ui->pushbutton_upld_xlsx->isEnabled());
}

void TestGraphicalImport::cancel_and_close() {
    win_->ui->fig_pushButton_upld_vle_by_xlsx->click();
    VLEImportWindow* w = win_->vle_import_window;
    w->ui->combobox_data_arrangement->setCurrentText(QStringLiteral("水平"));
    answer_.clear();
    w->ui->pushbutton_upld_xlsx->click();
    QVERIFY(w->isVisible());
    w->ui->pushbutton_cancel->click();
    QVERIFY(!w->isVisible());
    win_->ui->fig_pushButton_upld_vle_by_xlsx->click();
    QCOMPARE(win_->vle_import_window, w); // one window, shown again
    QCOMPARE(w->ui->combobox_data_arrangement->currentText(), QStringLiteral("垂直"));
    QCOMPARE(w->windowTitle(), QStringLiteral("通过Excel导入VLE"));
    QCOMPARE(w->size(), QSize(400, 200));
    QCOMPARE(w->ui->combobox_data_arrangement->count(), 2);
    QCOMPARE(w->ui->combobox_data_arrangement->itemText(1), QStringLiteral("水平"));
    QVERIFY(
        w->ui->combobox_data_arrangement->itemData(1, Qt::UserRole).toString().startsWith("<svg"));
    // The popup rows: the vertical picture beside its name, the wider horizontal one.
    QComboBox* box = w->ui->combobox_data_arrangement;
    const QStyleOptionViewItem option;
    QCOMPARE(box->itemDelegate()->sizeHint(option, box->model()->index(0, 0)), QSize(180, 120));
    QCOMPARE(box->itemDelegate()->sizeHint(option, box->model()->index(1, 0)), QSize(220, 120));
    w->close();
}

QTEST_MAIN(TestGraphicalImport)
#include "test_import.moc"
