// Damaged .xls workbooks through the import: real workbooks written by LibreOffice (kept in
// data/; two of them encrypted with the format's default password, in the RC4 and the RC4
// CryptoAPI form, and two with encryption headers no reader follows: one naming AES, one with
// a key size the form does not allow) and by xlwt and the test's own BIFF writer (made by
// make_workbooks.py; with its shared strings continued, and in compound files of several workbook
// streams), each first read whole, then mutated a few thousand times with a fixed seed (bytes
// flipped, length and count fields set to their extremes, record splices, damaged compound-file
// headers, truncations). Every mutant must be read or refused with a reading error; run in the
// sanitizer build, any read outside a buffer ends the test.

#include "graphical/excel_reader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <random>

using namespace graphical;

namespace {

struct Seed {
    QString name;
    QByteArray bytes;
};

QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The table's values as "a,b|c,d" rows, as the import would take them.
QString matrix_text(const CellMatrix& m) {
    QStringList rows;
    for (const QList<SheetCell>& row : m) {
        QStringList cells;
        for (const SheetCell& c : row) {
            cells << c.display();
        }
        rows << cells.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char('|'));
}

// Record types whose bodies carry the lengths, counts and offsets a damaged file gets wrong:
// BOF, BOUNDSHEET, CODEPAGE, SST, CONTINUE, LABELSST, LABEL, STRING, FORMULA, DIMENSIONS, and
// FILEPASS (the encryption's form, version and header size).
const quint16 kTargets[] = {0x0809, 0x0085, 0x0042, 0x00FC, 0x003C, 0x00FD,
                            0x0204, 0x0207, 0x0006, 0x0200, 0x002F};

class Mutator {
public:
    explicit Mutator(quint32 seed) : rng_(seed) {}

    QByteArray mutate(const QByteArray& in, const QList<QByteArray>& others) {
        QByteArray b = in;
        const int steps = 1 + static_cast<int>(below(3));
        for (int i = 0; i < steps && !b.isEmpty(); ++i) {
            step(b, others);
        }
        return b;
    }

private:
    quint32 below(quint32 n) { return n == 0 ? 0 : static_cast<quint32>(rng_() % n); }

    void put16(QByteArray& b, qint64 at, quint16 v) {
        if (at >= 0 && at + 2 <= b.size()) {
            b[at] = static_cast<char>(v & 0xFF);
            b[at + 1] = static_cast<char>(v >> 8);
        }
    }
    quint16 extreme() {
        static const quint16 values[] = {0x0000, 0x0001, 0x00FF, 0x0100, 0x7FFF,
                                         0x8000, 0xFFFE, 0xFFFF, 0x2020};
        return below(4) == 0 ? static_cast<quint16>(rng_()) : values[below(9)];
    }
    // Offsets of records of the targeted types, found by their four-byte headers.
    qint64 target_record(const QByteArray& b) {
        const quint16 type = kTargets[below(std::size(kTargets))];
        const char head[2] = {static_cast<char>(type & 0xFF), static_cast<char>(type >> 8)};
        QList<qint64> hits;
        for (qint64 at = b.indexOf(QByteArray(head, 2)); at >= 0 && hits.size() < 512;
             at = b.indexOf(QByteArray(head, 2), at + 1)) {
            hits << at;
        }
        return hits.isEmpty() ? -1 : hits[below(static_cast<quint32>(hits.size()))];
    }

    void step(QByteArray& b, const QList<QByteArray>& others) {
        const auto size = static_cast<quint32>(b.size());
        switch (below(8)) {
        case 0: // bits flipped here and there
            for (int i = 0, n = 1 + static_cast<int>(below(8)); i < n; ++i) {
                b[below(size)] = static_cast<char>(b[below(size)] ^ (1 << below(8)));
            }
            break;
        case 1: // a field of a targeted record (its length, or a count or flag in its body)
        case 2: {
            const qint64 at = target_record(b);
            if (at >= 0) {
                const qint64 field = below(2) == 0 ? at + 2 : at + 4 + 2 * below(8);
                if (below(3) == 0) {
                    b[field < b.size() ? field : at] = static_cast<char>(rng_());
                } else {
                    put16(b, field, extreme());
                }
            }
            break;
        }
        case 3: // the compound file's header or a directory field
            put16(b, 0x18 + 2 * below(0x1E0 / 2), extreme());
            break;
        case 4: { // a run of bytes moved inside the file, over what was there
            const quint32 n = 4 + below(256);
            const quint32 from = below(size);
            const QByteArray piece = b.mid(from, n);
            b.replace(below(size), piece.size(), piece);
            break;
        }
        case 5: { // a run of another workbook's bytes spliced in
            const QByteArray& o = others[below(static_cast<quint32>(others.size()))];
            const quint32 from = below(static_cast<quint32>(o.size()));
            const QByteArray piece = o.mid(from, 4 + below(512));
            if (below(2) == 0) {
                b.replace(below(size), piece.size(), piece);
            } else {
                b.insert(below(size), piece);
            }
            break;
        }
        case 6: // cut short
            b.truncate(below(size));
            break;
        default: // a record cut out
        {
            const qint64 at = target_record(b);
            if (at >= 0) {
                b.remove(at, 4 + below(64));
            }
            break;
        }
        }
        if (b.size() > 8 && below(2) == 0) {
            // Most mutants keep the signature, so that they reach the reader.
            b.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
        }
    }

    std::mt19937 rng_;
};

} // namespace

class TestXlsFuzz : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void seeds_are_read_data();
    void seeds_are_read();
    void mutants_are_read_or_refused();

private:
    QTemporaryDir dir_;
    QList<Seed> seeds_;
};

void TestXlsFuzz::initTestCase() {
    QVERIFY(dir_.isValid());
    const QString data = QStringLiteral(QV_SOURCE_DIR "/tests/graphical/data/");
    for (const QString& name :
         {QStringLiteral("libreoffice_vle.xls"), QStringLiteral("libreoffice_long_texts.xls"),
          QStringLiteral("libreoffice_structure.xls"),
          QStringLiteral("cryptoapi_default_password.xls"), QStringLiteral("cryptoapi_aes.xls"),
          QStringLiteral("cryptoapi_damaged_key_size.xls")}) {
        seeds_ << Seed{name, read_all(data + name)};
        QVERIFY2(!seeds_.last().bytes.isEmpty(), qPrintable(name));
    }
    // Written for the test: by xlwt, and by the test's own BIFF writer with every shared
    // string continued across records.
    const QString rows = QStringLiteral(R"([["x","y","备注"],[0.1,0.2,"乙醇"],[0.5,0.7,"水"],)"
                                        R"([1,1,"甲醇和水的混合物"],[0.25,"abc",null]])");
    QList<QJsonObject> jobs;
    QJsonObject job;
    job.insert(QStringLiteral("rows"), QJsonDocument::fromJson(rows.toUtf8()).array());
    job.insert(QStringLiteral("writer"), QStringLiteral("xlwt"));
    job.insert(QStringLiteral("path"), dir_.filePath(QStringLiteral("xlwt.xls")));
    jobs << job;
    job.remove(QStringLiteral("writer"));
    job.insert(QStringLiteral("continued"), true);
    job.insert(QStringLiteral("path"), dir_.filePath(QStringLiteral("biff8_continued.xls")));
    jobs << job;
    // Compound files of several streams: the BIFF5 copy beside the BIFF8 workbook, and an
    // embedded object's storage with a workbook of its own listed first.
    job.remove(QStringLiteral("continued"));
    job.insert(QStringLiteral("layout"), QStringLiteral("dual"));
    job.insert(QStringLiteral("path"), dir_.filePath(QStringLiteral("dual.xls")));
    jobs << job;
    job.insert(QStringLiteral("layout"), QStringLiteral("embedded first"));
    job.insert(QStringLiteral("path"), dir_.filePath(QStringLiteral("embedded_first.xls")));
    jobs << job;
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(QV_SOURCE_DIR "/tests/graphical/make_workbooks.py")});
    QVERIFY2(py.waitForStarted(), "python3");
    for (const QJsonObject& j : jobs) {
        py.write(QJsonDocument(j).toJson(QJsonDocument::Compact) + '\n');
    }
    py.closeWriteChannel();
    QVERIFY(py.waitForFinished(60000));
    QCOMPARE(py.readAllStandardOutput(), QByteArray("ok\n").repeated(jobs.size()));
    for (const QJsonObject& j : jobs) {
        const QString path = j.value(QStringLiteral("path")).toString();
        seeds_ << Seed{QFileInfo(path).fileName(), read_all(path)};
    }
}

void TestXlsFuzz::seeds_are_read_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("vertical");   // the values read in "垂直"
    QTest::addColumn<QString>("horizontal"); // in "水平"; for both, "=" and a file: as that file
    QTest::newRow("LibreOffice, formulas with their results")
        << "libreoffice_vle.xls"
        << "x,y|0,0.3|0.0909,0.1182|0.1818,0.2364|0.2727,0.43635|0.3636,0.4727|0.4545,0.5909|"
           "0.5455,0.57275|0.6364,0.8273|0.7273,0.9455|0.8182,0.7091000000000001|0.9091,1|1,1"
        << "x,y,温度,乙醇-水|0,0.3,78,TRUE";
    // 200 texts in column A, numbered in column B: the shared strings fill several records.
    QStringList long_rows{QStringLiteral("x,y")};
    for (int i = 0; i < 200; ++i) {
        const QString part = QStringLiteral("组分%1 ").arg(i, 3, 10, QLatin1Char('0'));
        long_rows << part.repeated(3) + QStringLiteral("component text %1,%1").arg(i);
    }
    QTest::newRow("LibreOffice, shared strings over many records")
        << "libreoffice_long_texts.xls" << long_rows.join(QLatin1Char('|'))
        << "x,y|" + long_rows[1];
    QTest::newRow("xlwt") << "xlwt.xls"
                          << "x,y|0.1,0.2|0.5,0.7|1,1|0.25,abc"
                          << "x,y,备注|0.1,0.2,乙醇";
    for (const char* name : {"libreoffice_structure.xls", "cryptoapi_default_password.xls"}) {
        QTest::newRow(name) << name << "=libreoffice_plain.xls"
                            << "=libreoffice_plain.xls";
    }
    for (const char* name : {"biff8_continued.xls", "dual.xls", "embedded_first.xls"}) {
        QTest::newRow(name) << name << "x,y|0.1,0.2|0.5,0.7|1.0,1.0|0.25,abc"
                            << "x,y,备注|0.1,0.2,乙醇";
    }
}

void TestXlsFuzz::seeds_are_read() {
    QFETCH(QString, name);
    QFETCH(QString, vertical);
    QFETCH(QString, horizontal);
    const auto seed = std::find_if(seeds_.cbegin(), seeds_.cend(),
                                   [&name](const Seed& s) { return s.name == name; });
    QVERIFY(seed != seeds_.cend());
    const QString path = dir_.filePath(name);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(seed->bytes);
    f.close();
    const QString data = QStringLiteral(QV_SOURCE_DIR "/tests/graphical/data/");
    if (vertical.startsWith('=')) {
        vertical = matrix_text(read_excel_to_matrix(data + vertical.mid(1), Arrangement::Vertical));
        QVERIFY(vertical.startsWith(QStringLiteral("x,y|0,0|")));
    }
    if (horizontal.startsWith('=')) {
        horizontal =
            matrix_text(read_excel_to_matrix(data + horizontal.mid(1), Arrangement::Horizontal));
    }
    QCOMPARE(matrix_text(read_excel_to_matrix(path, Arrangement::Vertical)), vertical);
    QCOMPARE(matrix_text(read_excel_to_matrix(path, Arrangement::Horizontal)), horizontal);
}

void TestXlsFuzz::mutants_are_read_or_refused() {
    constexpr int kPerSeed = 1500;
    Mutator mutator(20260101u);
    QList<QByteArray> all;
    for (const Seed& s : seeds_) {
        all << s.bytes;
    }
    const QString path = dir_.filePath(QStringLiteral("mutant.xls"));
    int read = 0;
    int refused = 0;
    QMap<QString, int> reasons;
    for (const Seed& seed : seeds_) {
        for (int i = 0; i < kPerSeed; ++i) {
            const QByteArray bytes = mutator.mutate(seed.bytes, all);
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
            const Arrangement a = i % 2 == 0 ? Arrangement::Vertical : Arrangement::Horizontal;
            try {
                const CellMatrix m = read_excel_to_matrix(path, a);
                ++read;
                try {
                    validate_data_matrix(m);
                    shape_matrix(m, a);
                } catch (const ImportError&) {
                }
            } catch (const ImportError& e) {
                ++refused;
                QVERIFY2(e.text().startsWith(QStringLiteral("读取Excel文件失败: ")),
                         qPrintable(e.text()));
                reasons[e.text().section(QLatin1Char(':'), 1, 2).left(40)]++;
            }
        }
    }
    qInfo("%d mutants read, %d refused", read, refused);
    for (auto it = reasons.cbegin(); it != reasons.cend(); ++it) {
        qInfo("%5d %s", it.value(), qPrintable(it.key()));
    }
    // Both outcomes occur: the mutants reach the records, not only the header checks.
    QVERIFY(read > 0);
    QVERIFY(refused > 0);
}

QTEST_MAIN(TestXlsFuzz)
#include "test_xls_fuzz.moc"
