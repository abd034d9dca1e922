#include "common/desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStandardPaths>
#include <QThread>

#include <memory>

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

// One hand-over to the desktop's opener on a thread of its own. It reports once through ended;
// an opener still running after kOpenerMomentMs counts as opened, and the thread then waits for
// its end, so that the program it started is neither killed nor left unreaped.
class OpenerRun : public QThread {
    Q_OBJECT
public:
    OpenerRun(QString argument, QString shown, Kind kind)
        : argument_(std::move(argument)), shown_(std::move(shown)), kind_(kind) {
        // Deleted on the main thread once finished, whichever thread asked.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            moveToThread(app->thread());
            connect(this, &QThread::finished, this, &QObject::deleteLater);
        }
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
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(opener, {argument_});
        if (!process.waitForStarted(-1)) {
            report(not_opened(shown_, QStringLiteral("桌面的打开程序xdg-open无法启动：") +
                                          process.errorString()));
            return;
        }
        if (!process.waitForFinished(kOpenerMomentMs) && process.state() == QProcess::Running) {
            report({true, QString()});
            process.waitForFinished(-1);
            return;
        }
        if (process.exitStatus() == QProcess::CrashExit) {
            report(not_opened(shown_, QStringLiteral("桌面的打开程序xdg-open意外中止")));
        } else if (process.exitCode() != 0) {
            report(not_opened(shown_, exit_reason(process.exitCode(), kind_)));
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

void hand_over(const QString& argument, const QString& shown, Kind kind, QObject* context,
               OpenDone done) {
    auto* run = new OpenerRun(argument, shown, kind);
    QObject::connect(run, &OpenerRun::ended, context,
                     [done = std::move(done)](bool opened, const QString& cause) {
                         done({opened, cause});
                     });
    run->start();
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
    run->start();
    answer->known.acquire();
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
    const QString shown = url.toDisplayString();
    if (url_opener()) {
        done(replaced_answer(url_opener()(url), shown, Kind::Address));
        return;
    }
    hand_over(url.toString(QUrl::FullyEncoded), shown, Kind::Address, context, std::move(done));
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

} // namespace qv::desktop

#include "desktop.moc"
