#pragma once
// What the benchmarks measure with: a memory figure of a process from /proc, and the median and the
// worst of a series of times.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>

namespace bench {

// A line of /proc/<pid>/status in MiB (pid 0: this process), e.g. "VmRSS:" (all resident memory),
// "RssAnon:" (the program's own memory), "RssFile:" (pages of mapped files), "RssShmem:".
// A line of /proc/<pid>/status as its number (pid 0: this process), e.g. "Threads:".
inline double statusNumber(const char *key, qint64 pid = 0) {
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name(key);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toDouble();
    return 0;
}

inline double statusMiB(const char *key, qint64 pid = 0) { return statusNumber(key, pid) / 1024.0; }

struct Spread {
    double median = 0;
    double worst = 0;
};

inline Spread spreadOf(QList<double> ms) {
    if (ms.isEmpty())
        return {};
    std::sort(ms.begin(), ms.end());
    const qsizetype n = ms.size();
    return {n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2, ms.last()};
}

} // namespace bench
