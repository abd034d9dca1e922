#pragma once

// The peak resident memory of this process image, in KiB, for the benches.

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

namespace qv_bench {

// getrusage's maximum would carry over the parent's from before exec; the kernel's
// high-water mark of this address space does not.
inline long peak_kib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:")) {
                return line.mid(6).trimmed().split(' ').value(0).toLong();
            }
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace qv_bench
