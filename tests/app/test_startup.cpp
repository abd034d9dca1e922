// Start-up: the agreement marker, the agreement texts, the update gate's verdict and the
// windows that come up. Each run of the start-up builds its own application object, so this
// test has its own main and runs the cases one after another.
#include "app/first_run_wizard.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/working_folder.h"
#include "common/desktop.h"
#include "common/qt_translation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int failures = 0;

#define EXPECT(cond)                                                                               \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "FAIL %s:%d: %s\n", __FILE__, __LINE__, #cond);                   \
            ++failures;                                                                            \
        }                                                                                          \
    } while (0)

void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    f.write(bytes);
}

QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fresh working folder with the agreement texts.
struct WorkFolder {
    QTemporaryDir dir;
    WorkFolder() {
        QDir d(dir.path());
        d.mkpath("LICENSE");
        d.mkpath("PrivacyPolicy");
        write_file(d.filePath("LICENSE/EULA.txt"),
                   QStringLiteral("许可协议正文\r\n第二行").toUtf8());
        write_file(d.filePath(QStringLiteral("PrivacyPolicy/隐私政策.txt")),
                   QStringLiteral("隐私政策正文").toUtf8());
        QDir::setCurrent(dir.path());
    }
};

template <typename T> T* find_top_level() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = qobject_cast<T*>(w)) {
            return t;
        }
    }
    return nullptr;
}

// Runs the start-up as main() does, with the program's name and the given further arguments.
int start_program(const std::function<bool()>& gate, const QList<QByteArray>& arguments = {}) {
    QList<QByteArray> words = {QByteArrayLiteral("quenvard")};
    words += arguments;
    std::vector<char*> argv;
    for (QByteArray& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    return app::run_main(argc, argv.data(), gate);
}

// Runs the start-up with a gate that first schedules `probe` on the event loop.
int run_with(bool verdict, std::function<void()> probe) {
    return start_program([verdict, probe]() {
        if (probe) {
            QTimer::singleShot(0, probe);
        }
        return verdict;
    });
}

void marker_cases() {
    struct Case {
        const char* name;
        bool present;
        QByteArray content;
        bool first_run;
    };
    const Case cases[] = {
        {"missing", false, {}, true},
        {"exact", true, "accepted", false},
        {"line end", true, "accepted\n", true},
        {"crlf", true, "accepted\r\n", true},
        {"blank before", true, " accepted", true},
        {"upper case", true, "Accepted", true},
        {"byte-order mark", true,
         "\xEF\xBB\xBF"
         "accepted",
         true},
        {"undecodable", true, "\xFF\xFE\x80", true},
    };
    for (const Case& c : cases) {
        WorkFolder wf;
        if (c.present) {
            write_file("LICENSE/agreement_accepted.txt", c.content);
        }
        if (app::check_first_run() != c.first_run) {
            std::fprintf(stderr, "FAIL marker case %s\n", c.name);
            ++failures;
        }
    }
    // A marker that cannot be read asks again instead of ending the program.
    {
        WorkFolder wf;
        QDir().mkpath("LICENSE/agreement_accepted.txt");
        EXPECT(app::check_first_run());
    }
    // A FIFO (no writer ever comes) neither blocks the start nor counts as accepted.
    {
        WorkFolder wf;
        EXPECT(::mkfifo("LICENSE/agreement_accepted.txt", 0600) == 0);
        EXPECT(app::check_first_run());
    }
    // A huge marker (sparse, so it costs no disk) that begins with the word is not read whole.
    {
        WorkFolder wf;
        write_file("LICENSE/agreement_accepted.txt", "accepted");
        EXPECT(::truncate("LICENSE/agreement_accepted.txt", 1ll << 30) == 0);
        EXPECT(app::check_first_run());
    }
    // A link to a regular marker is followed.
    {
        WorkFolder wf;
        write_file("LICENSE/real.txt", "accepted");
        EXPECT(QFile::link("real.txt", "LICENSE/agreement_accepted.txt"));
        EXPECT(!app::check_first_run());
    }
}

// The program log cannot be set up: the reason reaches the user in a message box, and the
// program ends with exit code 1 before any window.
void log_folder_failure_is_shown() {
    struct Case {
        const char* name;
        bool file_named_log;
        const char* reason;
    };
    const Case cases[] = {
        {"a file named Log", true, "工作文件夹中有一个名为“Log”的文件"},
        {"read-only folder", false, "工作文件夹不可写（权限不足）"},
    };
    for (const Case& c : cases) {
        WorkFolder wf;
        if (c.file_named_log) {
            write_file("Log", "x");
        } else {
            QFile::setPermissions(wf.dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        // Root writes into a read-only folder anyway; that case then has nothing to show (and
        // would set up the log here for the rest of the cases).
        if (!c.file_named_log && QDir().mkdir("probe")) {
            QDir().rmdir("probe");
            QFile::setPermissions(wf.dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner);
            continue;
        }
        QStringList shown;
        qv::desktop::set_message_shower([&shown](QWidget*, qv::desktop::MessageKind kind,
                                                 const QString& title, const QString& text) {
            EXPECT(kind == qv::desktop::MessageKind::Critical);
            EXPECT(title == QStringLiteral("错误"));
            shown << text;
        });
        bool gate_reached = false;
        const int code = start_program([&gate_reached]() {
            gate_reached = true;
            return false;
        });
        qv::desktop::set_message_shower({});
        QFile::setPermissions(wf.dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
        if (code != 1 || gate_reached || shown.size() != 1 ||
            !shown.value(0).contains(QString::fromUtf8(c.reason))) {
            std::fprintf(stderr, "FAIL log folder case %s: code %d, shown %s\n", c.name, code,
                         qPrintable(shown.join('|')));
            ++failures;
        }
    }
}

void text_file_cases() {
    WorkFolder wf;
    EXPECT(app::load_text_file("LICENSE//EULA.txt") == QStringLiteral("许可协议正文\n第二行"));
    EXPECT(app::load_text_file("LICENSE//nothing.txt") ==
           QStringLiteral("[文件未找到: LICENSE//nothing.txt]"));
    write_file("bad.txt", "\xC3\x28");
    EXPECT(app::load_text_file("bad.txt").startsWith(QStringLiteral("[读取文件错误: ")));
    EXPECT(app::load_text_file("bad.txt").endsWith("]"));
    write_file("bom.txt", "\xEF\xBB\xBFx\ry");
    EXPECT(app::load_text_file("bom.txt") == QString(QChar(0xFEFF)) + "x\ny");
    EXPECT(app::load_text_file("LICENSE").startsWith(QStringLiteral("[读取文件错误: ")));
    // What is not a small regular file is never read: a FIFO without a writer would block,
    // a device or a huge file would not end. Each gives the error text at once.
    EXPECT(::mkfifo("fifo.txt", 0600) == 0);
    EXPECT(QFile::link("/dev/zero", "zero.txt"));
    write_file("huge.txt", "x");
    EXPECT(::truncate("huge.txt", (1ll << 20) + 1) == 0);
    write_file("limit.txt", "x");
    EXPECT(::truncate("limit.txt", 1ll << 20) == 0);
    EXPECT(QFile::link("gone.txt", "dangling.txt"));
    EXPECT(app::load_text_file("fifo.txt") ==
           QStringLiteral("[读取文件错误: 不是普通文件: fifo.txt]"));
    EXPECT(app::load_text_file("zero.txt") ==
           QStringLiteral("[读取文件错误: 不是普通文件: zero.txt]"));
    EXPECT(app::load_text_file("huge.txt") ==
           QStringLiteral("[读取文件错误: 文件大于 1 MiB: huge.txt]"));
    EXPECT(app::load_text_file("limit.txt").size() == 1 << 20);
    EXPECT(app::load_text_file("dangling.txt") == QStringLiteral("[文件未找到: dangling.txt]"));
}

long peak_rss_kib() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// An agreement text that is a FIFO or a link to /dev/zero, accepted or not: the start-up
// still reaches its window (the main window, or the wizard showing the error text in place of
// that agreement) and reads nothing of the file, so its peak memory does not grow. (Reading a
// device would take gigabytes within seconds; the bound leaves room for the windows' own first
// show and a sanitizer's quarantine.)
void hostile_agreement_texts() {
    struct Case {
        const char* name;
        QString path;
        bool fifo;
        bool accepted;
    };
    const QString eula = QStringLiteral("LICENSE/EULA.txt");
    const QString privacy = QStringLiteral("PrivacyPolicy/隐私政策.txt");
    const Case cases[] = {
        {"eula fifo, first run", eula, true, false},
        {"eula /dev/zero, first run", eula, false, false},
        {"privacy fifo, first run", privacy, true, false},
        {"privacy /dev/zero, first run", privacy, false, false},
        {"eula fifo, accepted", eula, true, true},
        {"eula /dev/zero, accepted", eula, false, true},
        {"privacy fifo, accepted", privacy, true, true},
        {"privacy /dev/zero, accepted", privacy, false, true},
    };
    for (const Case& c : cases) {
        WorkFolder wf;
        QFile::remove(c.path);
        const bool made = c.fifo ? ::mkfifo(QFile::encodeName(c.path).constData(), 0600) == 0
                                 : QFile::link(QStringLiteral("/dev/zero"), c.path);
        EXPECT(made);
        if (c.accepted) {
            write_file("LICENSE/agreement_accepted.txt", "accepted");
        }
        const QString expected_text = QStringLiteral("[读取文件错误: 不是普通文件: ") +
                                      QString(c.path).replace('/', QStringLiteral("//")) + "]";
        const long peak_before = peak_rss_kib();
        bool reached = false;
        const int code = run_with(true, [&]() {
            auto* wizard = find_top_level<app::FirstRunWizard>();
            auto* main = find_top_level<app::MainWindow>();
            if (!main) {
                QApplication::exit(3);
                return;
            }
            if (c.accepted) {
                reached = main->isVisible() && wizard == nullptr;
            } else if (wizard && wizard->isVisible() && !main->isVisible()) {
                const QString shown = c.path == eula
                                          ? wizard->page_eula->text_area->toPlainText()
                                          : wizard->page_privacy->text_area->toPlainText();
                const QString other = c.path == eula
                                          ? wizard->page_privacy->text_area->toPlainText()
                                          : wizard->page_eula->text_area->toPlainText();
                reached = shown == expected_text && !other.startsWith('[');
                wizard->close();
            }
            main->close();
        });
        const long growth_kib = peak_rss_kib() - peak_before;
        if (code != 0 || !reached || growth_kib > 64 * 1024) {
            std::fprintf(stderr, "FAIL hostile agreement text case %s: code %d, peak +%ld KiB\n",
                         c.name, code, growth_kib);
            ++failures;
        }
    }
}

void gate_stops_before_any_window() {
    WorkFolder wf;
    bool windows_before = true;
    const int code = start_program([&]() {
        windows_before = !QApplication::topLevelWidgets().isEmpty();
        return false;
    });
    EXPECT(code == 0);
    EXPECT(!windows_before);
    EXPECT(QFile::exists("Log/qvmain.log"));
}

// The application object is built from the program's arguments: Qt's own options work as in
// any Qt program (-reverse lays the windows out right to left), and another argument, such as
// a file name, does not stop the start.
void qt_options_take_effect() {
    WorkFolder wf;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    const int code = start_program(
        [&]() {
            direction = QGuiApplication::layoutDirection();
            return false;
        },
        {"-reverse", "塔板.dxf"});
    EXPECT(code == 0);
    EXPECT(direction == Qt::RightToLeft);
}

// In a copy of the assembled run folder: the program's own data, fonts and icon.
void accepted_shows_main_window() {
    QTemporaryDir run;
    EXPECT(QProcess::execute("cp", {"-r", QStringLiteral(QV_RUN_DIR "/."), run.path()}) == 0);
    QDir::setCurrent(run.path());
    EXPECT(QFile::exists("LICENSE/EULA.txt"));
    write_file("LICENSE/agreement_accepted.txt", "accepted");
    bool checked = false;
    const int code = run_with(true, [&]() {
        auto* w = find_top_level<app::MainWindow>();
        EXPECT(w != nullptr);
        EXPECT(find_top_level<app::FirstRunWizard>() == nullptr);
        if (w) {
            EXPECT(w->isVisible());
            EXPECT(w->windowTitle() == "Quenvard");
            const Qt::WindowFlags f = w->windowFlags();
            EXPECT(f.testFlag(Qt::WindowMinimizeButtonHint));
            EXPECT(f.testFlag(Qt::WindowCloseButtonHint));
            EXPECT(!f.testFlag(Qt::WindowMaximizeButtonHint));
            EXPECT(w->size() == QSize(766, 720));
            EXPECT(!QApplication::windowIcon().isNull());
            checked = true;
            w->close();
        }
    });
    EXPECT(code == 0);
    EXPECT(checked);
}

void first_run_accept_writes_marker() {
    WorkFolder wf;
    bool checked = false;
    const int code = run_with(true, [&]() {
        auto* wizard = find_top_level<app::FirstRunWizard>();
        auto* main = find_top_level<app::MainWindow>();
        EXPECT(wizard && wizard->isVisible());
        EXPECT(main && !main->isVisible());
        if (!wizard || !main) {
            QApplication::exit(3);
            return;
        }
        EXPECT(wizard->page_eula->text_area->toPlainText() ==
               QStringLiteral("许可协议正文\n第二行"));
        wizard->page_eula->agree_radio->click();
        wizard->page_eula->next_button->click();
        EXPECT(wizard->current_page == 1);
        wizard->page_privacy->agree_radio->click();
        EXPECT(wizard->page_privacy->next_button->text() == QStringLiteral("开始使用"));
        wizard->page_privacy->next_button->click();
        EXPECT(main->isVisible());
        EXPECT(!wizard->isVisible());
        EXPECT(read_file("LICENSE/agreement_accepted.txt") == "accepted");
        checked = true;
        main->close();
    });
    EXPECT(code == 0);
    EXPECT(checked);
}

void first_run_closed_without_accepting() {
    WorkFolder wf;
    const int code = run_with(true, [&]() {
        auto* wizard = find_top_level<app::FirstRunWizard>();
        EXPECT(wizard != nullptr);
        if (wizard) {
            wizard->page_eula->agree_radio->click();
            wizard->close();
        }
    });
    EXPECT(code == 0);
    EXPECT(!QFile::exists("LICENSE/agreement_accepted.txt"));
}

QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// Where the start-up finds its data: it moves into the program's folder only when that folder
// holds the run data and the folder it was started in does not.
void working_folder_cases() {
    EXPECT(canonical(app::executable_folder()) == canonical(QV_BINARY_DIR "/tests/app"));
    WorkFolder with_data;
    QTemporaryDir empty;
    struct Case {
        const char* name;
        QString start;
        QString program;
        bool moves;
    };
    const Case cases[] = {
        {"started elsewhere", empty.path(), with_data.dir.path(), true},
        {"started in a folder with the data", with_data.dir.path(), empty.path(), false},
        {"program folder without the data", empty.path(), empty.path(), false},
        {"program folder unknown", empty.path(), QString(), false},
    };
    for (const Case& c : cases) {
        QDir::setCurrent(c.start);
        const bool moved = app::enter_run_folder(c.program);
        const QString expected = c.moves ? c.program : c.start;
        if (moved != c.moves || canonical(QDir::currentPath()) != canonical(expected)) {
            std::fprintf(stderr, "FAIL working folder case %s\n", c.name);
            ++failures;
        }
    }
}

QString source_text(const QString& relative) {
    return QString::fromUtf8(read_file(QStringLiteral(QV_SOURCE_DIR "/data/") + relative))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Started from another folder (a desktop entry, a shell in the repository) with a copy of the
// assembled run folder as the program's folder: the start-up moves there before it reads
// anything, so the wizard shows the real agreements, the application has its own font and
// name, the logs and the marker land in the run folder, and the starting folder stays empty.
// Runs before any other case has loaded the fonts in this process. The program log was opened
// by the first start-up of this process, so here only its folder shows where the start-up ran.
void started_from_another_folder() {
    QTemporaryDir run;
    EXPECT(QProcess::execute("cp", {"-r", QStringLiteral(QV_RUN_DIR "/."), run.path()}) == 0);
    QFile::remove(run.filePath("LICENSE/agreement_accepted.txt"));
    QDir(run.filePath("Log")).removeRecursively();
    QTemporaryDir elsewhere;
    QDir::setCurrent(elsewhere.path());
    EXPECT(app::enter_run_folder(run.path()));
    const bool have_fonts = QFile::exists(run.filePath("fonts/SourceHanSansSC-Bold.otf"));
    if (!have_fonts) {
        std::fprintf(stderr, "note: the run folder has no fonts (scripts/setup.sh fetches them)\n");
    }
    bool checked = false;
    const int code = run_with(true, [&]() {
        auto* wizard = find_top_level<app::FirstRunWizard>();
        auto* main = find_top_level<app::MainWindow>();
        EXPECT(wizard && wizard->isVisible());
        EXPECT(main && !main->isVisible());
        if (!wizard || !main) {
            QApplication::exit(3);
            return;
        }
        EXPECT(QApplication::applicationName() == "Quenvard");
        EXPECT(QGuiApplication::applicationDisplayName() == "Quenvard");
        if (have_fonts) {
            EXPECT(QApplication::font().family() == "Source Han Sans SC");
            EXPECT(QApplication::font().pointSize() == 9);
        }
        EXPECT(!QApplication::windowIcon().isNull());
        const QString eula = wizard->page_eula->text_area->toPlainText();
        EXPECT(eula == source_text("LICENSE/EULA.txt"));
        EXPECT(eula.contains(QStringLiteral("GPL-3.0-or-later")));
        wizard->page_eula->agree_radio->click();
        wizard->page_eula->next_button->click();
        EXPECT(wizard->page_privacy->text_area->toPlainText() ==
               source_text(QStringLiteral("PrivacyPolicy/隐私政策.txt")));
        wizard->page_privacy->agree_radio->click();
        wizard->page_privacy->next_button->click();
        EXPECT(main->isVisible());
        EXPECT(main->windowTitle() == "Quenvard");
        checked = true;
        main->close();
    });
    EXPECT(code == 0);
    EXPECT(checked);
    EXPECT(read_file(run.filePath("LICENSE/agreement_accepted.txt")) == "accepted");
    EXPECT(QFileInfo(run.filePath("Log")).isDir());
    EXPECT(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// The texts of the active modal dialog's buttons (and, for a file dialog, of its labels),
// read once it is up; then the dialog is cancelled.
void read_modal_when_up(QStringList& texts) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, &texts]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            return;
        }
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            if (auto* label = modal->findChild<QLabel*>(QLatin1String(name))) {
                texts << label->text();
            }
        }
        for (QAbstractButton* b : modal->findChild<QDialogButtonBox*>()->buttons()) {
            texts << b->text();
        }
        timer->deleteLater();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->done(0);
        } else {
            qobject_cast<QDialog*>(modal)->reject();
        }
    });
    timer->start(10);
}

// Qt's own texts in the standard dialogs speak the interface's language where the system has
// Qt's Chinese catalogue: the save and open dialogs' labels and buttons and a message box's
// button, as the tabs show them through qv::desktop once the program has started.
void standard_dialogs_in_chinese() {
    if (!QFile::exists(qv::qt_translations_folder() + QLatin1Char('/') + qv::kQtTranslation +
                       QStringLiteral(".qm"))) {
        std::fprintf(stderr, "note: Qt's Chinese catalogue is not installed; dialogs in English\n");
        return;
    }
    QTemporaryDir run;
    EXPECT(QProcess::execute("cp", {"-r", QStringLiteral(QV_RUN_DIR "/."), run.path()}) == 0);
    QDir::setCurrent(run.path());
    write_file("LICENSE/agreement_accepted.txt", "accepted");
    QStringList save, open, message;
    const int code = run_with(true, [&]() {
        auto* w = find_top_level<app::MainWindow>();
        EXPECT(w && w->isVisible());
        read_modal_when_up(save);
        EXPECT(qv::desktop::ask_save_path(w, QStringLiteral("选择文件保存位置"),
                                          QStringLiteral("工艺条件图.dxf"),
                                          QStringLiteral("图形文件 (*.dxf)"))
                   .isEmpty());
        read_modal_when_up(open);
        EXPECT(qv::desktop::ask_open_path(w, QStringLiteral("选择Excel文件"), QString(),
                                          QStringLiteral("Excel文件 (*.xls *.xlsx)"))
                   .isEmpty());
        read_modal_when_up(message);
        qv::desktop::show_message(w, qv::desktop::MessageKind::Information, QStringLiteral("提示"),
                                  QStringLiteral("已保存"));
        if (w) {
            w->close();
        }
    });
    EXPECT(code == 0);
    const QStringList labels = {QStringLiteral("查找范围："), QStringLiteral("文件名称(&N)："),
                                QStringLiteral("文件类型：")};
    const QStringList expected_save =
        labels + QStringList{QStringLiteral("保存(&S)"), QStringLiteral("取消")};
    const QStringList expected_open =
        labels + QStringList{QStringLiteral("打开(&O)"), QStringLiteral("取消")};
    struct Case {
        const char* name;
        QStringList seen, expected;
    };
    const Case cases[] = {{"save dialog", save, expected_save},
                          {"open dialog", open, expected_open},
                          {"message box", message, {QStringLiteral("确定")}}};
    for (const Case& c : cases) {
        QStringList seen = c.seen, expected = c.expected;
        seen.sort();
        expected.sort();
        if (seen != expected) {
            std::fprintf(stderr, "FAIL %s shows %s\n", c.name, qPrintable(c.seen.join('|')));
            ++failures;
        }
    }
}

} // namespace

int main() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    working_folder_cases();
    marker_cases();
    text_file_cases();
    log_folder_failure_is_shown();
    gate_stops_before_any_window();
    qt_options_take_effect();
    started_from_another_folder();
    accepted_shows_main_window();
    first_run_accept_writes_marker();
    first_run_closed_without_accepting();
    standard_dialogs_in_chinese();
    hostile_agreement_texts();
    std::printf("%s: %d failure(s)\n", failures ? "FAIL" : "PASS", failures);
    return failures ? 1 : 0;
}
