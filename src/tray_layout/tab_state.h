#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

namespace tray_layout {

class Ui_MainWindow;
class tbCADThread;

// What the tray tab keeps between its steps: the output path of the last save dialog, the
// verdict of the last input check and its two workers. One instance per form, owned by the
// form's page widget, so it lives exactly as long as the tab.
class TabState : public QObject {
    Q_OBJECT
public:
    explicit TabState(QObject* parent) : QObject(parent) {}
    // Waits for a worker that still runs: a running thread is never destroyed.
    ~TabState() override;

    QString taban_path;
    bool tb_is_data_right = false;
    // The current workers; each deletes itself once its thread has finished, after its end
    // handler has run.
    QPointer<tbCADThread> tb_cad_thread;
    QPointer<QThread> opendrawpic;

    // True while either worker's thread runs.
    bool busy() const;
};

// The tab state of this form, created on first use.
TabState& state_of(Ui_MainWindow* ui);

} // namespace tray_layout
