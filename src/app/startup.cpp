#include "app/startup.h"

#include "app/first_run_wizard.h"
#include "app/main_window.h"
#include "common/fonts.h"
#include "common/logging.h"
#include "common/shell.h"
#include "update/update_gate.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QStringDecoder>
#include <cstdio>
#include <exception>
#include <memory>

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

void print_stdout(const QString& text) {
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

QString load_text_file(const QString& file_path) {
    QFileInfo info(file_path);
    if (!info.exists()) {
        return QStringLiteral("[文件未找到: ") + file_path + QStringLiteral("]");
    }
    QFile file(file_path);
    if (info.isDir()) {
        return QStringLiteral("[读取文件错误: 是一个文件夹: ") + file_path + QStringLiteral("]");
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("[读取文件错误: ") + file.errorString() + QStringLiteral("]");
    }
    QString text;
    if (!decode_utf8(file.readAll(), text)) {
        return QStringLiteral("[读取文件错误: 文件内容不是有效的UTF-8编码]");
    }
    return normalise_line_ends(text);
}

bool check_first_run() {
    QFile marker(kAgreementMarker);
    if (!marker.exists()) {
        return true;
    }
    // A marker that cannot be read or decoded counts as not accepted: the wizard asks again.
    if (!marker.open(QIODevice::ReadOnly)) {
        return true;
    }
    QString text;
    if (!decode_utf8(marker.readAll(), text)) {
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

int run_main(const std::function<bool()>& gate) {
    try {
        qv::log::setup_logging();
        int argc = 0;
        char* argv[] = {nullptr};
        // The help window's web view shares OpenGL contexts with the rest of the program.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv);
        // Screen readers and desktop tools name the program by these.
        QApplication::setApplicationName(QStringLiteral("Quenvard"));
        QApplication::setApplicationDisplayName(QStringLiteral("Quenvard"));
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
