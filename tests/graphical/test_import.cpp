// The VLE import window driven through its upload button: XLSX workbooks made with openpyxl
// (one Python run makes them all) in both arrangements, what lands in the graphical tab's table,
// and what is logged when a workbook is refused. Also the XLS path on files FreeXL cannot read.

#include "graphical/excel_reader.h"
#include "graphical/fig_main_window.h"
#include "graphical/vle_windows.h"

#include "common/desktop.h"
#include "common/logging.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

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
    QJsonObject job;
    job.insert(QStringLiteral("path"), path);
    job.insert(QStringLiteral("rows"), rows.array());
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
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("table");
    QTest::newRow("vertical, third column ignored")
        << "垂直"
        << R"([["x","y","T"],[0.1,0.2,80],[0.5,0.7,90],[0.9,0.95,95]])"
        << "0.1,0.5,0.9,|0.2,0.7,0.95,";
    QTest::newRow("vertical, reading ends at an empty row")
        << "垂直"
        << R"([["x","y"],[0.1,0.2],[0.5,0.7],[null,null],[0.8,0.9]])"
        << "0.1,0.5,|0.2,0.7,";
    QTest::newRow("vertical, empty first cell ends it")
        << "垂直"
        << R"([["x","y"],[0.1,0.2],[null,0.7],[0.8,0.9]])"
        << "0.1,|0.2,";
    QTest::newRow("vertical, column A only gives one row") << "垂直"
                                                           << R"([["x"],[0.1],[0.5]])"
                                                           << "0.1,0.5,";
    QTest::newRow("vertical, whole numbers and texts") << "垂直"
                                                       << R"([["x","y"],[0,0],[0.25,"abc"],[1,1]])"
                                                       << "0,0.25,1,|0,abc,1,";
    QTest::newRow("horizontal, rows below the second ignored")
        << "水平"
        << R"([["x",0.1,0.5,0.9],["y",0.2,0.7,0.95],["T",1,2,3]])"
        << "0.1,0.5,0.9,|0.2,0.7,0.95,";
    QTest::newRow("horizontal, only header cells") << "水平"
                                                   << R"([["x"],["y"]])"
                                                   << "x,|y,";
    // The older format, written as BIFF8 records; whole numbers come back as integers.
    QTest::newRow("xls vertical") << "垂直"
                                  << R"([["x","y"],[0.1,0.2],[0.5,0.7],[1,1]])"
                                  << "0.1,0.5,1,|0.2,0.7,1,";
    QTest::newRow("xls horizontal") << "水平"
                                    << R"([["x",0.1,0.5],["y",0.2,"乙醇"]])"
                                    << "0.1,0.5,|0.2,乙醇,";
}

void TestGraphicalImport::import_xlsx() {
    QFETCH(QString, arrangement);
    QFETCH(QString, rows);
    QFETCH(QString, table);
    answer_ = make_workbook(
        QStringLiteral("%1.xlsx").arg(QTest::currentDataTag()).replace(' ', '_'), rows);
    QVERIFY(!answer_.isEmpty());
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
}

void TestGraphicalImport::refused_files_data() {
    QTest::addColumn<QString>("arrangement");
    QTest::addColumn<QString>("rows"); // JSON rows, or "text:" / "ole:" for a non-workbook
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
                                 << "读取Excel文件失败: 无法打开xls文件(FreeXL错误";
    QTest::newRow("damaged xlsx") << "垂直"
                                  << "zip:"
                                  << "读取Excel文件失败: 无法打开xlsx文件";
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
