#pragma once

#include <QString>
#include <QThread>

#include <functional>

namespace cad {

// Opens a drawing saved before: reaches the CAD application (the running one, else a new one),
// makes it visible, opens the drawing in it and then hands the file to the program the desktop
// associates with it, success only once that program has it. The path is given when the worker is
// made, so a later save dialog can never change it under the running thread. Each tab has its own
// named worker derived from this one.
class OpenResultWorker : public QThread {
    Q_OBJECT
public:
    // What counts as "no file" before the application is contacted: a path that names nothing,
    // or (NoRegularFile) also one that names a folder.
    enum class Missing { NothingThere, NoRegularFile };

    OpenResultWorker(QString path, Missing missing);

    // After open_drawpic_failed: why the desktop did not open the drawing it read (no program
    // set for DXF files, naming the file); empty for every other failure.
    QString failure_cause() const { return failure_cause_; }

signals:
    void open_drawpic_start();
    void open_drawpic_nofile();
    void open_drawpic_failed();
    void open_drawpic_sucessed();

protected:
    void run() override;

private:
    const QString path_;
    const Missing missing_;
    QString failure_cause_; // written by run() before the failure signal, read after it
};

// What a tab does on each of the worker's four reports; each runs on the thread of the context
// object given to start_open_result. failed gets the worker's failure_cause().
struct OpenResultHandlers {
    std::function<void()> start;
    std::function<void()> nofile;
    std::function<void()> succeeded;
    std::function<void(const QString& cause)> failed;
};

// Connects the worker's reports to the handlers, lets the worker delete itself once its thread
// has finished (after the handlers have run) and starts it.
void start_open_result(OpenResultWorker* worker, QObject* context, OpenResultHandlers handlers);

} // namespace cad
