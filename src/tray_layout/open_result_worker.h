#pragma once

#include <QString>
#include <QThread>

namespace tray_layout {

// Opens the tray drawing saved last: reads it back through the CAD engine and hands it to the
// program the desktop associates with it. It is given the path when it is made, so the save
// dialog can never change it under the running thread.
class tbOPENDRAWPIC : public QThread {
    Q_OBJECT
public:
    explicit tbOPENDRAWPIC(QString path);

signals:
    void open_drawpic_start();
    void open_drawpic_nofile();
    void open_drawpic_failed();
    void open_drawpic_sucessed();

protected:
    void run() override;

private:
    const QString path_;
};

} // namespace tray_layout
