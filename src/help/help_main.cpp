// The help window as a program by itself: sets up the help log, gives the application the
// Fusion style, Qt's own Chinese texts and the help font, shows one help window and runs until
// it is closed.

#include "common/qt_translation.h"
#include "help/help_log.h"
#include "help/help_window.h"

#include <QApplication>
#include <QStyleFactory>
#include <exception>
#include <memory>

int main(int argc, char* argv[]) {
    try {
        help::setup_logging();
        help::logger().info(QStringLiteral("帮助系统启动中..."));
        // The web view shares its graphics context with the widgets.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv);
        // Qt's own texts in Chinese, as in the program; without the catalogue, in English.
        qv::install_qt_translation();
        app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        help::set_font(app);
        auto window = std::make_unique<help::HelpWindow>();
        window->show();
        help::logger().info(QStringLiteral("帮助系统启动成功"));
        return app.exec();
    } catch (const std::exception& e) {
        help::logger().error(QStringLiteral("应用程序启动失败: ") + QString::fromUtf8(e.what()));
        return 1;
    }
}
