#pragma once

#include <QString>
#include <QThread>

namespace update {

// The reachability probe: one HEAD request to the product website's root; true exactly when
// the answer's status is 200. Redirects are not followed; every error gives false. Blocks
// its caller; writes no log record.
bool check_network();
bool check_network(const QString& probe_address, int timeout_ms);

// 网络检查线程: up to three probes, 1 s apart after a failure, then one network_result;
// when the program ends meanwhile, no record and no report.
class NetworkChecker : public QThread {
    Q_OBJECT
public:
    // Takes the probe address and the time-outs from the settings in force.
    NetworkChecker();

signals:
    void network_result(bool network_ok);

protected:
    void run() override;

private:
    QString probe_address_;
    int timeout_ms_;
    int pause_ms_;
};

} // namespace update
