// A disk that is full, for one scope and one open file of this process: its
// descriptor is pointed at /dev/full, which refuses every write with "No
// space left on device" from the system itself. Afterwards the file is
// its own again, at the offset it had.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

class FullDevice
{
public:
    explicit FullDevice(const QString& openFile)
    {
        const QString target = QFileInfo(openFile).canonicalFilePath();
        for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files)) {
            if (QFileInfo(QStringLiteral("/proc/self/fd/") + entry).symLinkTarget() == target) {
                m_fd = entry.toInt();
                break;
            }
        }
        if (m_fd < 0)
            return;
        const int full = ::open("/dev/full", O_RDWR | O_CLOEXEC);
        if (full < 0)
            return;
        m_saved = ::dup(m_fd);
        ::dup2(full, m_fd);
        ::close(full);
    }
    ~FullDevice()
    {
        if (m_saved < 0)
            return;
        ::dup2(m_saved, m_fd);
        ::close(m_saved);
    }
    FullDevice(const FullDevice&) = delete;
    FullDevice& operator=(const FullDevice&) = delete;

    bool isActive() const { return m_saved >= 0; }

private:
    int m_fd = -1;
    int m_saved = -1;
};
