#include "common/desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace qv::desktop {

namespace {
SavePathAsker& save_asker() {
    static SavePathAsker f;
    return f;
}
OpenPathAsker& open_asker() {
    static OpenPathAsker f;
    return f;
}
FileOpener& file_opener() {
    static FileOpener f;
    return f;
}
UrlOpener& url_opener() {
    static UrlOpener f;
    return f;
}
MessageShower& message_shower() {
    static MessageShower f;
    return f;
}

enum class Kind { File, Address };

QString kind_text(Kind kind) {
    return kind == Kind::File ? QStringLiteral("这类文件") : QStringLiteral("这类地址");
}

OpenOutcome not_opened(const QString& shown, const QString& reason) {
    return {false, QStringLiteral("无法打开 ") + shown + QStringLiteral("：") + reason};
}

// What xdg-open's exit code says (its manual: 1 a wrong command line, 2 a file that is not there,
// 3 a tool it needs is missing, as when no program is set for the kind, 4 the action failed,
// which is also what a desktop's own opener gives when it has no program for the kind).
QString exit_reason(int code, Kind kind) {
    switch (code) {
    case 1:
        return QStringLiteral("桌面的打开程序xdg-open不接受这个参数（退出码1）");
    case 2:
        return QStringLiteral("文件不存在（xdg-open退出码2）");
    case 3:
        return QStringLiteral("没有为%1设置打开程序（xdg-open退出码3）").arg(kind_text(kind));
    case 4:
        return QStringLiteral("没有为%1设置打开程序，或该程序未能打开它（xdg-open退出码4）")
            .arg(kind_text(kind));
    default:
        return QStringLiteral("桌面的打开程序xdg-open未能打开它（退出码%1）").arg(code);
    }
}

// The bound on every wait for an opener's answer: its start and the kOpenerMomentMs it may
// take, with room for a thread that starts late on a busy machine.
constexpr int kAnswerBoundMs = 3 * kOpenerMomentMs;

std::atomic<bool>& thread_start_fails() {
    static std::atomic<bool> f{false};
    return f;
}

OpenOutcome no_thread(const QString& shown) {
    return not_opened(shown, QStringLiteral("无法为桌面的打开程序开启线程"));
}

OpenOutcome no_answer(const QString& shown) {
    return not_opened(shown,
                      QStringLiteral("桌面的打开程序在%1秒内没有答复").arg(kAnswerBoundMs / 1000));
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
// Starts the opener with the one argument, its input from the null device and its output where
// this program's goes. posix_spawn reports a program that cannot be run (missing, not
// executable, a script whose interpreter is missing) as its own result and leaves no
// descriptor behind, started or not. 0, or the error number.
int spawn_opener(const QString& opener, const QString& argument, pid_t* pid) {
    QByteArray program = QFile::encodeName(opener);
    QByteArray arg = argument.toLocal8Bit();
    char* argv[] = {program.data(), arg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (int error = posix_spawn_file_actions_init(&actions)) {
        return error;
    }
    if (int error = posix_spawnattr_init(&attributes)) {
        posix_spawn_file_actions_destroy(&actions);
        return error;
    }
    // The opener starts with no signal blocked and SIGPIPE at its default, whatever this
    // thread has set.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    int error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!error) {
        error = posix_spawnattr_setsigmask(&attributes, &none);
    }
    if (!error) {
        error = posix_spawnattr_setsigdefault(&attributes, &defaults);
    }
    if (!error) {
        error =
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    if (!error) {
        error = posix_spawn(pid, program.constData(), &actions, &attributes, argv, environ);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// Reaps the opener if it has ended (waiting when block is set): 1 ended with its status, 0
// still running, -1 its end cannot be known (errno says why).
int reap(pid_t pid, int* status, bool block) {
    for (;;) {
        const pid_t r = waitpid(pid, status, block ? 0 : WNOHANG);
        if (r == pid) {
            return 1;
        }
        if (r == 0) {
            return 0;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}
#endif

// One hand-over to the desktop's opener on a thread of its own. It reports once through ended;
// an opener still running after kOpenerMomentMs counts as opened, and the thread then waits for
// its end, so that the program it started is neither killed nor left unreaped.
class OpenerRun : public QThread {
    Q_OBJECT
public:
    OpenerRun(QString argument, QString shown, Kind kind)
        : argument_(std::move(argument)), shown_(std::move(shown)), kind_(kind) {
        if (thread_start_fails()) {
            // A stack below the system's least size: the thread is refused as it would be
            // for want of memory or of threads.
            setStackSize(1);
        }
        // Deleted on the main thread once finished, whichever thread asked.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            moveToThread(app->thread());
            connect(this, &QThread::finished, this, &QObject::deleteLater);
        }
    }

    // Starts the thread; false, with the object deleted, when it cannot start (no finished
    // signal will then come).
    bool begin() {
        start();
        if (isRunning() || isFinished()) {
            return true;
        }
        deleteLater();
        return false;
    }

signals:
    void ended(bool opened, const QString& cause);

protected:
    void run() override {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty()) {
            report(not_opened(shown_, QStringLiteral("未找到桌面的打开程序xdg-open")));
            return;
        }
        pid_t pid = 0;
        if (const int error = spawn_opener(opener, argument_, &pid)) {
            report(not_opened(shown_, QStringLiteral("桌面的打开程序xdg-open无法启动：") +
                                          qt_error_string(error)));
            return;
        }
        int status = 0;
        int state = 0;
        QDeadlineTimer moment(kOpenerMomentMs);
        while ((state = reap(pid, &status, false)) == 0 && !moment.hasExpired()) {
            QThread::msleep(10);
        }
        if (state == 0) {
            report({true, QString()});
            reap(pid, &status, true);
            return;
        }
        if (state < 0) {
            report(not_opened(shown_, QStringLiteral("桌面的打开程序xdg-open的结果无法得知：") +
                                          qt_error_string(errno)));
        } else if (!WIFEXITED(status)) {
            report(not_opened(shown_, QStringLiteral("桌面的打开程序xdg-open意外中止")));
        } else if (WEXITSTATUS(status) != 0) {
            report(not_opened(shown_, exit_reason(WEXITSTATUS(status), kind_)));
        } else {
            report({true, QString()});
        }
#else
        const QUrl url = kind_ == Kind::File ? QUrl::fromLocalFile(argument_) : QUrl(argument_);
        report(
            QDesktopServices::openUrl(url)
                ? OpenOutcome{true, QString()}
                : not_opened(shown_, QStringLiteral("没有可以打开%1的程序").arg(kind_text(kind_))));
#endif
    }

private:
    void report(const OpenOutcome& outcome) {
        emit ended(outcome.opened, outcome.cause);
    }

    const QString argument_;
    const QString shown_;
    const Kind kind_;
};

// done runs once, on context's thread: with the opener's answer, or with a cause when the
// thread cannot start or the answer does not come within kAnswerBoundMs.
void hand_over(const QString& argument, const QString& shown, Kind kind, QObject* context,
               OpenDone done) {
    struct Pending {
        OpenDone done;
        bool told = false;
        void tell(const OpenOutcome& outcome) {
            if (!told) {
                told = true;
                done(outcome);
            }
        }
    };
    const auto pending = std::make_shared<Pending>();
    pending->done = std::move(done);
    auto* run = new OpenerRun(argument, shown, kind);
    QObject::connect(run, &OpenerRun::ended, context, [pending](bool opened, const QString& cause) {
        pending->tell({opened, cause});
    });
    if (!run->begin()) {
        // Told as the opener's answer would be: later, through context's event loop.
        QMetaObject::invokeMethod(
            context, [pending, shown]() { pending->tell(no_thread(shown)); }, Qt::QueuedConnection);
        return;
    }
    QTimer::singleShot(kAnswerBoundMs, context,
                       [pending, shown]() { pending->tell(no_answer(shown)); });
}

// An address is handed over whole or not at all: QUrl gives the empty text for one it cannot
// read, which the opener would take for an argument of its own.
OpenOutcome invalid_address(const QString& written) {
    return not_opened(written.isEmpty() ? QStringLiteral("（空地址）") : written,
                      QStringLiteral("这个地址无效，无法完整交给浏览器"));
}

// The address as it was written: QUrl keeps the text of one it cannot read only in its error
// ("…; source was "https://-h/"; scheme = …"), which holds the whole address for most faults
// and the faulty part for the others.
QString written_address(const QUrl& url) {
    static const QRegularExpression source(QStringLiteral("source was \"(.*?)\"(?=;|$)"));
    const QRegularExpressionMatch m = source.match(url.errorString());
    return m.hasMatch() ? m.captured(1) : url.toDisplayString();
}

// Refused addresses are told as the opener's answer would be: later, on context's thread.
void refuse_later(const QString& written, QObject* context, OpenDone done) {
    QMetaObject::invokeMethod(
        context, [written, done = std::move(done)]() { done(invalid_address(written)); },
        Qt::QueuedConnection);
}

QString local_argument(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

OpenOutcome replaced_answer(bool opened, const QString& shown, Kind kind) {
    return opened ? OpenOutcome{true, QString()}
                  : not_opened(shown, QStringLiteral("没有可以打开%1的程序").arg(kind_text(kind)));
}

} // namespace

QString with_filter_suffix(const QString& path, const QString& filter) {
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    static const QRegularExpression one_pattern(QStringLiteral("\\(\\*\\.([A-Za-z0-9]+)\\)"));
    const QRegularExpressionMatch m = one_pattern.match(filter);
    return m.hasMatch() ? path + QLatin1Char('.') + m.captured(1) : path;
}

QString ask_save_path(QWidget* parent, const QString& title, const QString& default_name,
                      const QString& filter) {
    // Qt's own dialog keeps a name typed without an extension as it is; the file is meant to
    // be of the filter's kind, so it gets the filter's extension.
    if (save_asker()) {
        return with_filter_suffix(save_asker()(parent, title, default_name, filter), filter);
    }
    return with_filter_suffix(QFileDialog::getSaveFileName(parent, title, default_name, filter),
                              filter);
}

QString ask_open_path(QWidget* parent, const QString& title, const QString& folder,
                      const QString& filter) {
    if (open_asker()) {
        return open_asker()(parent, title, folder, filter);
    }
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

OpenOutcome open_file_and_wait(const QString& path) {
    const QString argument = local_argument(path);
    if (file_opener()) {
        return replaced_answer(file_opener()(path), argument, Kind::File);
    }
    struct Answer {
        QSemaphore known;
        OpenOutcome outcome;
    };
    const auto answer = std::make_shared<Answer>();
    auto* run = new OpenerRun(argument, argument, Kind::File);
    QObject::connect(
        run, &OpenerRun::ended, run,
        [answer](bool opened, const QString& cause) {
            answer->outcome = {opened, cause};
            answer->known.release();
        },
        Qt::DirectConnection);
    if (!run->begin()) {
        return no_thread(argument);
    }
    // The answer, once known, is copied out under the semaphore; a late one only fills the
    // shared record.
    if (!answer->known.tryAcquire(1, kAnswerBoundMs)) {
        return no_answer(argument);
    }
    return answer->outcome;
}

void open_file(const QString& path, QObject* context, OpenDone done) {
    const QString argument = local_argument(path);
    if (file_opener()) {
        done(replaced_answer(file_opener()(path), argument, Kind::File));
        return;
    }
    hand_over(argument, argument, Kind::File, context, std::move(done));
}

void open_url(const QUrl& url, QObject* context, OpenDone done) {
    if (!url.isValid()) {
        refuse_later(written_address(url), context, std::move(done));
        return;
    }
    const QString shown = url.toDisplayString();
    if (url_opener()) {
        done(replaced_answer(url_opener()(url), shown, Kind::Address));
        return;
    }
    hand_over(url.toString(QUrl::FullyEncoded), shown, Kind::Address, context, std::move(done));
}

void open_url(const QString& address, QObject* context, OpenDone done) {
    const QUrl url(address);
    if (!url.isValid()) {
        refuse_later(address, context, std::move(done));
        return;
    }
    open_url(url, context, std::move(done));
}

void show_message(QWidget* parent, MessageKind kind, const QString& title, const QString& text) {
    if (message_shower()) {
        message_shower()(parent, kind, title, text);
        return;
    }
    switch (kind) {
    case MessageKind::Information:
        QMessageBox::information(parent, title, text);
        break;
    case MessageKind::Warning:
        QMessageBox::warning(parent, title, text);
        break;
    case MessageKind::Critical:
        QMessageBox::critical(parent, title, text);
        break;
    }
}

void set_save_path_asker(SavePathAsker f) {
    save_asker() = std::move(f);
}
void set_open_path_asker(OpenPathAsker f) {
    open_asker() = std::move(f);
}
void set_file_opener(FileOpener f) {
    file_opener() = std::move(f);
}
void set_url_opener(UrlOpener f) {
    url_opener() = std::move(f);
}
void set_message_shower(MessageShower f) {
    message_shower() = std::move(f);
}
void set_opener_thread_fails(bool fails) {
    thread_start_fails() = fails;
}

} // namespace qv::desktop

#include "desktop.moc"
