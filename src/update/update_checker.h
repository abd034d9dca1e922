#pragma once

#include <QJsonObject>
#include <QString>
#include <QThread>

namespace update {

// 更新检查线程: one GET request to the update service, then exactly one of update_found,
// no_update and error_occurred; none when the program ends meanwhile (the request is then
// abandoned and run returns at once, without a log record).
class UpdateChecker : public QThread {
    Q_OBJECT
public:
    // Takes the service address and the time-outs from the settings in force.
    UpdateChecker(const QString& app_id, const QString& current_version);

    // Asks the thread to quit and waits up to THREAD_TIMEOUT ms for it; never ends it by
    // force. The exchange runs on to its own end (bounded by its time-out) either way.
    void stop();

    const QString app_id;
    const QString current_version;

signals:
    void update_found(const QJsonObject& update_info);
    void no_update();
    void error_occurred(const QString& error_msg);

protected:
    void run() override;

private:
    QString url_;
    int timeout_ms_;
    int thread_timeout_ms_;
};

} // namespace update
