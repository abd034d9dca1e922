#pragma once

#include <QMainWindow>

namespace shortcut {

// The shortcut-method tab window; central_widget is the page of tab 4.
class IntegratedMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit IntegratedMainWindow(QWidget* parent);
    QWidget* central_widget;
};

} // namespace shortcut
