#include "app/startup.h"

#include "app/first_run_wizard.h"
#include "app/main_window.h"
#include "common/desktop.h"
#include "common/fonts.h"
#include "common/logging.h"
#include "common/qt_translation.h"
#include "common/shell.h"
#include "update/update_gate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QScopeGuard>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// Decodes strict UTF-8; false for bytes that are not valid UTF-8.
bool decode_utf8(const QByteArray& bytes, QString& out) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    out = decoder.decode(bytes);
    return !decoder.hasError();
}

QString normalise_line_ends(QString s) {
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

constexpr qint64 kMarkerBytes = 8; // "accepted"

// An agreement text is a few pages; anything larger is not one.
constexpr qint64 kMaxTextBytes = 1024 * 1024;

// What reading a small file gave: its bytes, or why it was not read.
struct SmallFile {
    enum class Refusal { None, Missing, Folder, NotRegular, TooLarge, Failed };
    QByteArray bytes;
    Refusal refusal = Refusal::None;
    int error = 0; // errno, for Failed
};

// Reads a regular file of at most max_bytes whole. The file is opened without blocking, so a
// FIFO without a writer cannot hold up the start, and anything but a regular file (a FIFO, a
// device such as a link to /dev/zero, a terminal) is never read at all.
SmallFile read_small_file(const QString& path, qint64 max_bytes) {
    SmallFile file;
    const auto refuse = [&file](SmallFile::Refusal why, int error = 0) {
        file.bytes.clear();
        file.refusal = why;
        file.error = error;
        return file;
    };
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return refuse(error == ENOENT ? SmallFile::Refusal::Missing : SmallFile::Refusal::Failed,
                      error);
    }
    const auto fd_closer = qScopeGuard([fd]() { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return refuse(SmallFile::Refusal::Failed, errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return refuse(SmallFile::Refusal::Folder);
    }
    if (!S_ISREG(st.st_mode)) {
        return refuse(SmallFile::Refusal::NotRegular);
    }
    if (st.st_size > max_bytes) {
        return refuse(SmallFile::Refusal::TooLarge);
    }
    // One byte more than the limit tells a file that grew since fstat.
    QByteArray bytes(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > max_bytes) {
                return refuse(SmallFile::Refusal::TooLarge);
            }
            bytes.resize(std::min<qsizetype>(used * 2 + 4096, max_bytes + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + used, static_cast<size_t>(bytes.size() - used));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return refuse(SmallFile::Refusal::Failed, errno);
        }
        if (n == 0) {
            break;
        }
        used += n;
    }
    bytes.truncate(used);
    file.bytes = bytes.isNull() ? QByteArray("") : bytes;
    return file;
}

// Why the program log could not be set up, in words a desktop user can act on.
QString log_failure_text(const std::exception& e) {
    const QFileInfo folder(QStringLiteral("Log"));
    QString reason;
    if (folder.exists() && !folder.isDir()) {
        reason = QStringLiteral("工作文件夹中有一个名为“Log”的文件，日志文件夹无法创建。");
    } else if (!folder.exists()) {
        reason = QFileInfo(QStringLiteral(".")).isWritable()
                     ? QStringLiteral("日志文件夹“Log”无法创建。")
                     : QStringLiteral("工作文件夹不可写（权限不足），日志文件夹“Log”无法创建。");
    } else if (!folder.isWritable()) {
        reason = QStringLiteral("日志文件夹“Log”不可写（权限不足）。");
    } else {
        reason = QStringLiteral("日志文件“Log/qvmain.log”无法打开。");
    }
    return QStringLiteral("程序无法启动：") + reason + QStringLiteral("\n工作文件夹：") +
           QDir::toNativeSeparators(QDir::currentPath()) + QStringLiteral("\n详情：") +
           QString::fromUtf8(e.what());
}

void print_stdout(const QString& text) {
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

QString load_text_file(const QString& file_path) {
    // Only a regular file of at most kMaxTextBytes is read: a FIFO cannot hold up the start,
    // and a device (a link to /dev/zero) would never end.
    const auto read_error = [](const QString& description) {
        return QStringLiteral("[读取文件错误: ") + description + QStringLiteral("]");
    };
    const SmallFile file = read_small_file(file_path, kMaxTextBytes);
    switch (file.refusal) {
    case SmallFile::Refusal::None:
        break;
    case SmallFile::Refusal::Missing:
        return QStringLiteral("[文件未找到: ") + file_path + QStringLiteral("]");
    case SmallFile::Refusal::Folder:
        return read_error(QStringLiteral("是一个文件夹: ") + file_path);
    case SmallFile::Refusal::NotRegular:
        return read_error(QStringLiteral("不是普通文件: ") + file_path);
    case SmallFile::Refusal::TooLarge:
        return read_error(QStringLiteral("文件大于 1 MiB: ") + file_path);
    case SmallFile::Refusal::Failed:
        return read_error(qt_error_string(file.error));
    }
    const QByteArray& bytes = file.bytes;
    QString text;
    if (!decode_utf8(bytes, text)) {
        return read_error(QStringLiteral("文件内容不是有效的UTF-8编码"));
    }
    return normalise_line_ends(text);
}

bool check_first_run() {
    // Only a regular file of at most the marker's eight bytes can hold "accepted"; anything
    // else (missing, a folder, a FIFO or device, a longer file, unreadable or undecodable
    // bytes) counts as not accepted and the wizard asks again. The file is opened without
    // blocking, so a FIFO cannot hold up the start, and at most nine bytes are read.
    const SmallFile marker_file = read_small_file(kAgreementMarker, kMarkerBytes);
    if (marker_file.refusal != SmallFile::Refusal::None) {
        return true;
    }
    const QByteArray& marker = marker_file.bytes;
    QString text;
    if (!decode_utf8(marker, text)) {
        return true;
    }
    return normalise_line_ends(text) != QLatin1String("accepted");
}

bool check_for_updates() {
    try {
        return update::check_for_updates_simple();
    } catch (const std::exception& e) {
        print_stdout(QStringLiteral("更新检查过程出错: ") + QString::fromUtf8(e.what()));
        return true;
    } catch (...) {
        print_stdout(QStringLiteral("更新检查过程出错: unknown error"));
        return true;
    }
}

int run_main(int& argc, char** argv, const std::function<bool()>& gate) {
    try {
        // Without its log the program does not start; a desktop user sees no standard error,
        // so the reason is also shown in a message box once the application object exists.
        QString log_failure;
        try {
            qv::log::setup_logging();
        } catch (const std::exception& e) {
            log_failure = log_failure_text(e);
            std::fprintf(stderr, "%s\n", e.what());
        }
        // The help window's web view shares OpenGL contexts with the rest of the program.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv);
        // Qt's own texts in Chinese from the first window on; without the catalogue, in English.
        qv::install_qt_translation();
        // Screen readers and desktop tools name the program by this (and so does the display
        // name, which falls back to it); on X it is also the class half of every window's
        // WM_CLASS ("quenvard", "Quenvard"), whose instance half is argv[0]'s file name. It is
        // set before the first window exists, which fixes WM_CLASS. No display name is set: the
        // platform would append it to every window title ("Quenvard HELP — Quenvard"), where
        // each window's title is to stand alone in its title bar.
        QApplication::setApplicationName(QStringLiteral("Quenvard"));
        if (!log_failure.isEmpty()) {
            qv::desktop::show_message(nullptr, qv::desktop::MessageKind::Critical,
                                      QStringLiteral("错误"), log_failure);
            return 1;
        }
        qv::set_font(app);
        app.setWindowIcon(QIcon(QStringLiteral("logo//main.png")));
        if (!gate()) {
            return 0;
        }
        MainWindow window;
        window.setWindowTitle(QStringLiteral("Quenvard"));
        window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint);
        const QString eula_text = load_text_file(kEulaFile);
        const QString privacy_text = load_text_file(kPrivacyFile);
        std::unique_ptr<FirstRunWizard> wizard;
        if (check_first_run()) {
            wizard = std::make_unique<FirstRunWizard>(eula_text, privacy_text,
                                                      [&window]() { window.show(); });
            wizard->show();
        } else {
            window.show();
        }
        return app.exec();
    } catch (const qv::ExitRequest& e) {
        return e.code();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "unknown error during start-up\n");
        return 1;
    }
}

} // namespace app
