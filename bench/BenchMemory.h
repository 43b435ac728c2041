#pragma once

// The process's peak resident memory, for benchmarks that report how much a
// step holds at its height.

#include <QByteArray>
#include <QFile>

#include <malloc.h>

// Peak resident memory of the process in bytes (VmHWM).
inline qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// Resets the peak to the current resident size, so that each measurement
// sees only its own peak. Memory that earlier runs freed is handed back to
// the system first, so that a step cannot hide its growth in it.
inline void resetPeakResident()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
