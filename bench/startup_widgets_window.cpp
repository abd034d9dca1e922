// The peer of the start-up bench: a program built on Qt Widgets alone that shows a main
// window with five empty tabs. It prints the monotonic clock (nanoseconds) on entering main
// and once its window has been shown and the event loop has turned, then ends.
#include <QApplication>
#include <QMainWindow>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>

namespace {
long long now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

int main() {
    const long long entered = now_ns();
    int argc = 0;
    char* argv[] = {nullptr};
    QApplication app(argc, argv);
    QMainWindow window;
    auto* tabs = new QTabWidget;
    for (int i = 0; i < 5; ++i) {
        tabs->addTab(new QWidget, QString::number(i));
    }
    window.setCentralWidget(tabs);
    window.resize(766, 720);
    window.show();
    QTimer::singleShot(0, [entered]() {
        std::printf("main %lld\nshown %lld\n", entered, now_ns());
        std::fflush(stdout);
        QApplication::exit(0);
    });
    return app.exec();
}
