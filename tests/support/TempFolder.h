// Points the temporary folder (QDir::tempPath(), which follows TMPDIR) at
// another folder for as long as it lives, and back after: a test's files kept
// in a folder of its own, or a temporary folder that is missing, unwritable or
// on another file system.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

class TempFolder
{
public:
    explicit TempFolder(const QString& folder)
        : m_wasSet(qEnvironmentVariableIsSet("TMPDIR")), m_old(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TempFolder()
    {
        if (m_wasSet)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

private:
    bool m_wasSet;
    QByteArray m_old;
};
