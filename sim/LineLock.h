#pragma once
// The serial port layer of the host keeps a lock file per line name
// ("LCK..pts_3" in /var/lock), which it removes only after it has closed the
// line, and which a program that ended with the line open leaves behind
// until its parent has reaped it. The kernel hands out a pseudo-terminal's
// number again as soon as its last descriptor is closed: a new line can
// carry the name of a lock whose holder is still ending, and the host's
// first open of it would fail.
#include <QString>

class LineLock
{
public:
    // The process that holds the lock of that device name, or 0 when no
    // living process holds it (no lock, or one left by a process that is gone).
    static qint64 holder(const QString& devicePath);

    // Waits until no living process holds that name's lock, at most
    // timeoutMs; true when it is free.
    static bool waitUntilFree(const QString& devicePath, int timeoutMs);
};
