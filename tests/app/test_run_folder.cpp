// What the program is handed on with: its own licence (LICENSE at the root, the full text in
// the run folder, the agreement saying the same) and the notices naming every library the
// built programs load and every font they ship.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

const QString kRun = QStringLiteral(QV_RUN_DIR);

QString read_text(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString run_tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        return QString();
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The shared objects the executable names itself (its dynamic section's NEEDED entries).
QStringList needed_libraries(const QString& executable) {
    static const QRegularExpression needed(QStringLiteral(R"(\(NEEDED\).*\[([^\]]+)\])"));
    QStringList libs;
    const QString dynamic = run_tool(QStringLiteral("readelf"), {QStringLiteral("-d"), executable});
    for (auto it = needed.globalMatch(dynamic); it.hasNext();) {
        libs << it.next().captured(1);
    }
    return libs;
}

// Every Qt module and the zlib the loader brings in for the executable, directly or not.
QStringList loaded_qt_and_zlib(const QString& executable) {
    static const QRegularExpression lib(QStringLiteral(R"(^\s*(libQt6\w+\.so\.\d+|libz\.so\.\d+))"),
                                        QRegularExpression::MultilineOption);
    QStringList libs;
    for (auto it = lib.globalMatch(run_tool(QStringLiteral("ldd"), {executable})); it.hasNext();) {
        libs << it.next().captured(1);
    }
    return libs;
}

// The sanitizer build's own runtimes: linked only into that test build, never handed on.
bool sanitizer_runtime(const QString& lib) {
    return lib.startsWith(QLatin1String("libasan.")) ||
           lib.startsWith(QLatin1String("libubsan.")) || lib.startsWith(QLatin1String("liblsan."));
}

// The SPDX identifier of the root LICENSE file.
QString spdx_of_root_license() {
    static const QRegularExpression spdx(QStringLiteral(R"(^SPDX-License-Identifier:\s*(\S+)\s*$)"),
                                         QRegularExpression::MultilineOption);
    return spdx.match(read_text(QStringLiteral(QV_SOURCE_DIR "/LICENSE"))).captured(1);
}

} // namespace

class TestRunFolder : public QObject {
    Q_OBJECT
private slots:
    void notices_name_every_linked_library_data() {
        QTest::addColumn<QString>("executable");
        QTest::newRow("quenvard") << kRun + QStringLiteral("/quenvard");
        QTest::newRow("quenvard_help") << kRun + QStringLiteral("/quenvard_help");
    }
    void notices_name_every_linked_library() {
        QFETCH(QString, executable);
        QVERIFY2(QFile::exists(executable), qPrintable(executable));
        const QString notices =
            read_text(kRun + QStringLiteral("/LICENSE/THIRD-PARTY-NOTICES.txt"));
        QVERIFY(!notices.isEmpty());
        const QStringList needed = needed_libraries(executable);
        QVERIFY2(needed.contains(QStringLiteral("libQt6Core.so.6")), qPrintable(needed.join(' ')));
        const QStringList loaded = loaded_qt_and_zlib(executable);
        QVERIFY2(loaded.contains(QStringLiteral("libQt6Core.so.6")), qPrintable(loaded.join(' ')));
        QStringList unnamed;
        for (const QString& lib : needed + loaded) {
            if (!sanitizer_runtime(lib) && !notices.contains(QLatin1Char('(') + lib) &&
                !notices.contains(QLatin1Char(' ') + lib)) {
                unnamed << lib;
            }
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("not in the notices: ") +
                                               unnamed.join(QStringLiteral(", "))));
    }

    // Each library and the fonts with the licence they come under.
    void notices_give_each_library_its_licence_data() {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("licence");
        QTest::newRow("Qt") << "Qt 6"
                            << "LGPL-3.0-only OR GPL-2.0-only OR GPL-3.0-only";
        QTest::newRow("QuaZip") << "QuaZip (libquazip1-qt6.so.1)"
                                << "LGPL-2.1-or-later";
        QTest::newRow("dxflib") << "dxflib (libdxflib.so.3)"
                                << "GPL-2.0-or-later";
        QTest::newRow("QCustomPlot") << "QCustomPlot (libQCustomPlotQt6.so.2.1)"
                                     << "GPL-3.0-or-later";
        QTest::newRow("zlib") << "zlib (libz.so.1)"
                              << "Zlib";
        QTest::newRow("fonts") << "Source Han Sans SC ("
                               << "OFL-1.1";
    }
    void notices_give_each_library_its_licence() {
        QFETCH(QString, library);
        QFETCH(QString, licence);
        const QString notices =
            read_text(kRun + QStringLiteral("/LICENSE/THIRD-PARTY-NOTICES.txt"));
        // Entries are separated by blank lines; the licence line belongs to the entry.
        const int at = notices.indexOf(QStringLiteral("\n\n") + library);
        QVERIFY2(at >= 0, qPrintable(library));
        const int end = notices.indexOf(QStringLiteral("\n\n"), at + 2);
        const QString entry = notices.mid(at, end < 0 ? -1 : end - at);
        QVERIFY2(entry.contains(QStringLiteral("Licence: ") + licence), qPrintable(entry));
    }

    // Every font the run folder ships is named in the notices, and its licence text lies beside it.
    void fonts_come_with_their_licence() {
        const QDir fonts(kRun + QStringLiteral("/fonts"));
        const QStringList otf = fonts.entryList({QStringLiteral("*.otf")}, QDir::Files);
        if (otf.isEmpty()) {
            QSKIP("the run folder has no fonts (scripts/setup.sh fetches them)");
        }
        const QString notices =
            read_text(kRun + QStringLiteral("/LICENSE/THIRD-PARTY-NOTICES.txt"));
        for (const QString& name : otf) {
            QVERIFY2(notices.contains(QStringLiteral("fonts/") + name), qPrintable(name));
        }
        const QString ofl = read_text(fonts.filePath(QStringLiteral("LICENSE.txt")));
        QVERIFY(ofl.contains(QStringLiteral("SIL OPEN FONT LICENSE Version 1.1")));
        QVERIFY(ofl.contains(QStringLiteral("Copyright 2014-2019 Adobe")));
    }

    // The full GPL text is the system's own copy, as the build found it.
    void run_folder_holds_the_full_gpl() {
        const QString gpl = read_text(kRun + QStringLiteral("/LICENSE/GPL-3.0.txt"));
        QVERIFY(gpl.contains(QStringLiteral("GNU GENERAL PUBLIC LICENSE")));
        QVERIFY(gpl.contains(QStringLiteral("Version 3, 29 June 2007")));
        QVERIFY(gpl.contains(QStringLiteral("END OF TERMS AND CONDITIONS")));
        QCOMPARE(gpl, read_text(QStringLiteral(QV_GPL_TEXT)));
    }

    // LICENSE, the agreement the wizard shows and the notices name one licence, and the
    // agreement points at texts the run folder really holds.
    void agreement_and_license_say_the_same() {
        const QString spdx = spdx_of_root_license();
        QCOMPARE(spdx, QStringLiteral("GPL-3.0-or-later"));
        const QString root = read_text(QStringLiteral(QV_SOURCE_DIR "/LICENSE"));
        QVERIFY(root.contains(QStringLiteral("LICENSE/GPL-3.0.txt")));
        const QString eula = read_text(kRun + QStringLiteral("/LICENSE/EULA.txt"));
        QCOMPARE(eula, read_text(QStringLiteral(QV_SOURCE_DIR "/data/LICENSE/EULA.txt")));
        QVERIFY(eula.contains(QStringLiteral("SPDX 标识：") + spdx));
        QVERIFY(read_text(kRun + QStringLiteral("/LICENSE/THIRD-PARTY-NOTICES.txt"))
                    .contains(QStringLiteral("(SPDX: ") + spdx + QLatin1Char(')')));
        // The restrictions the GPL does not allow are gone.
        for (const char* word : {"反向工程", "反编译", "出租", "出借"}) {
            QVERIFY2(!eula.contains(QString::fromUtf8(word)), word);
        }
        for (const char* file : {"LICENSE/GPL-3.0.txt", "LICENSE/THIRD-PARTY-NOTICES.txt"}) {
            QVERIFY2(QFile::exists(kRun + QLatin1Char('/') + QLatin1String(file)), file);
        }
        QVERIFY(eula.contains(QStringLiteral("LICENSE 文件夹中的 GPL-3.0.txt")));
        QVERIFY(eula.contains(QStringLiteral("LICENSE 文件夹中的 THIRD-PARTY-NOTICES.txt")));
        QVERIFY(eula.contains(QStringLiteral("fonts 文件夹中的 LICENSE.txt")));
    }
};

QTEST_GUILESS_MAIN(TestRunFolder)
#include "test_run_folder.moc"
