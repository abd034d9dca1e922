// The fonts of the folder fonts, and the SVG item delegate's geometry and painting.
#include "common/fonts.h"
#include "common/svg_delegate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

class TestFontsDelegate : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
private slots:
    void without_fonts_folder() {
        // Fonts are looked for from the working directory, so an empty temporary folder is enough
        // to have none. The directory belongs to the whole process, which is why the later tests
        // set their own.
        QDir::setCurrent(dir_.path());
        const QFont before = QApplication::font();
        QVERIFY(qv::load_fonts("r").isEmpty());
        QVERIFY(qv::load_fonts("b").isEmpty());
        // With no font to load, set_font must return false and leave the application font as it
        // was, compared below with the copy taken before the calls.
        QVERIFY(!qv::set_font(*qobject_cast<QApplication*>(QCoreApplication::instance())));
        QCOMPARE(QApplication::font(), before);
    }

    void with_fonts() {
        const QString src = QStringLiteral(QV_RUN_DIR "/fonts");
        if (!QFile::exists(src + "/SourceHanSansSC-Bold.otf")) {
            QSKIP("the run folder has no fonts (scripts/setup.sh fetches them)");
        }
        QDir::setCurrent(QStringLiteral(QV_RUN_DIR));
        const QString r = qv::load_fonts("r");
        const QString b = qv::load_fonts("b");
        QVERIFY(!r.isEmpty());
        QVERIFY(!b.isEmpty());
        // The letter counts in either case, but just as a single letter: "rb" and the empty text
        // below name no font and give an empty family.
        QCOMPARE(qv::load_fonts("R"), r);
        QCOMPARE(qv::load_fonts("B"), b);
        QVERIFY(qv::load_fonts("rb").isEmpty());
        QVERIFY(qv::load_fonts("").isEmpty());
        QVERIFY(qv::set_font(*qobject_cast<QApplication*>(QCoreApplication::instance())));
        // The application font is the bold family, not the regular one, at 9 points.
        QCOMPARE(QApplication::font().family(), b);
        QCOMPARE(QApplication::font().pointSize(), 9);
    }

    // Every file is registered once per process: later calls, whatever the letter, add no
    // font to the database. Font ids are handed out in order, so a probe registered before
    // and after the calls gets neighbouring ids only when nothing was registered between.
    void registers_each_file_once() {
        const QString src = QStringLiteral(QV_RUN_DIR "/fonts");
        if (!QFile::exists(src + "/SourceHanSansSC-Bold.otf")) {
            QSKIP("the run folder has no fonts (scripts/setup.sh fetches them)");
        }
        QDir::setCurrent(QStringLiteral(QV_RUN_DIR));
        // Both files are loaded before the first probe, so their own registrations, if still due,
        // cannot fall between the two probes and upset the count.
        const QString r = qv::load_fonts("r");
        const QString b = qv::load_fonts("b");
        const QString probe = src + "/SourceHanSansSC-Regular.otf";
        // If this probe gets id 4, the one after the calls must get 5; a single extra registration
        // in between would make it 6.
        const int before = QFontDatabase::addApplicationFont(probe);
        QVERIFY(before >= 0);
        for (const char* mode : {"r", "b", "R", "B", "x"}) {
            qv::load_fonts(mode);
        }
        QVERIFY(qv::set_font(*qobject_cast<QApplication*>(QCoreApplication::instance())));
        QCOMPARE(qv::font_families(qv::kBoldFontFile).value(0), b);
        QCOMPARE(qv::font_families(src + "/SourceHanSansSC-Regular.otf").value(0), r);
        const int after = QFontDatabase::addApplicationFont(probe);
        QCOMPARE(after, before + 1);
        // Both probe registrations are taken back. The family from load_fonts must still be found
        // afterwards, since it does not depend on the probes.
        QFontDatabase::removeApplicationFont(after);
        QFontDatabase::removeApplicationFont(before);
        QCOMPARE(qv::load_fonts("r"), r);
    }

    void geometry_data() {
        QTest::addColumn<bool>("arrangement");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QSize>("row");
        // With Fixed geometry the size moves just the label: 70 and 50 give the same 60 by 60
        // picture and the same 180 by 70 row. With Arrangement the item's text decides: the 130
        // wide horizontal picture pushes the label from 90 to 130 and widens the row from 180 to
        // 220.
        QTest::newRow("tray pattern")
            << false << 70 << "A" << QSize(60, 60) << 70 << QSize(180, 70);
        QTest::newRow("hole layout")
            << false << 50 << QStringLiteral("正三角叉排") << QSize(60, 60) << 50 << QSize(180, 70);
        QTest::newRow("vertical") << true << 90 << QStringLiteral("垂直") << QSize(60, 110) << 90
                                  << QSize(180, 120);
        QTest::newRow("horizontal")
            << true << 90 << QStringLiteral("水平") << QSize(130, 65) << 130 << QSize(220, 120);
    }
    void geometry() {
        QFETCH(bool, arrangement);
        QFETCH(int, size);
        QFETCH(QString, text);
        QFETCH(QSize, picture);
        QFETCH(int, offset);
        QFETCH(QSize, row);
        qv::SvgDelegate d(size, arrangement ? qv::SvgDelegate::Geometry::Arrangement
                                            : qv::SvgDelegate::Geometry::Fixed);
        QStandardItemModel model;
        // The model takes ownership of the item, so nothing is deleted here.
        model.appendRow(new QStandardItem(text));
        QCOMPARE(d.picture_size(text), picture);
        QCOMPARE(d.label_offset(text), offset);
        QCOMPARE(d.sizeHint(QStyleOptionViewItem(), model.index(0, 0)), row);
    }

    void paints_picture_in_its_rectangle() {
        qv::SvgDelegate d(70);
        QStandardItemModel model;
        auto* item = new QStandardItem("A");
        // The delegate takes the SVG source from the item's UserRole data, while the item's own
        // text is the label.
        item->setData(
            QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                           "<rect width='10' height='10' fill='#ff0000'/></svg>"),
            Qt::UserRole);
        model.appendRow(item);
        auto* broken = new QStandardItem("B");
        broken->setData(QStringLiteral("<svg"), Qt::UserRole);
        model.appendRow(broken);
        QImage img(180, 140, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so the white background has to be filled in before
        // the probes can tell painted from unpainted.
        img.fill(Qt::white);
        {
            // The painter lives in a block of its own so that it has finished with the image
            // before the pixels are read.
            QPainter p(&img);
            QStyleOptionViewItem opt;
            opt.rect = QRect(0, 0, 180, 70);
            d.paint(&p, opt, model.index(0, 0));
            opt.rect = QRect(0, 70, 180, 70);
            d.paint(&p, opt, model.index(1, 0)); // unparsable picture: label only
        }
        // A 60 pixel picture centred in a 70 by 70 square covers 5 to 64 both ways: 35 is inside
        // it, while 3 and 66 lie in the margins on either side. The last probe, at 105 = 70 + 35,
        // is the middle of the second row's square, which stays white because its SVG cannot be
        // parsed.
        QCOMPARE(img.pixelColor(35, 35), QColor(Qt::red));
        QCOMPARE(img.pixelColor(3, 3), QColor(Qt::white));
        QCOMPARE(img.pixelColor(66, 35), QColor(Qt::white));
        QCOMPARE(img.pixelColor(35, 105), QColor(Qt::white));
    }
};

// Fonts and item painting need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestFontsDelegate)
#include "test_fonts_delegate.moc"
