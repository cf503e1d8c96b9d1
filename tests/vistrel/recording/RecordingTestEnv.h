// Every recording test runs in a folder of its own: temporary files, the home
// folder (where fallback names go), the application data (where recordings
// grow) and the settings store all live below it, so nothing of the user's
// is read or touched and no two tests meet.
#pragma once

#include "RecordingFiles.h"
#include "TempFolder.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class RecordingTestEnv
{
public:
    RecordingTestEnv()
    {
        for (const char* sub : {"tmp", "home", "config", "runtime", "data"})
            QDir(m_root.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(m_root.path() + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_root.path() + QStringLiteral("/runtime")));
        qputenv("HOME", QFile::encodeName(m_root.path() + QStringLiteral("/home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.path() + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_root.path() + QStringLiteral("/data")));
        // Qt's own dialogs, whatever the desktop would offer.
        qputenv("QT_QPA_PLATFORMTHEME", "");
        // Nothing is drawn with OpenGL: on a real display, keep the GL
        // driver (and its threads) out of the process.
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
    static QString path(const char* sub) { return instance().m_root.path() + QLatin1Char('/') + QLatin1String(sub); }
    // Where recordings grow and unsaved ones stay, without its last "/".
    static QString unsaved()
    {
        QString folder = RecordingFiles::unsavedFolder();
        folder.chop(1);
        return folder;
    }
    // Waits until the file has grown to `bytes`; false after `timeoutMs`.
    static bool waitForSize(const QString& path, qint64 bytes, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (QFileInfo(path).size() < bytes) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QTest::qWait(20);
        }
        return true;
    }
    static RecordingTestEnv& instance()
    {
        static RecordingTestEnv env;
        return env;
    }

private:
    QTemporaryDir m_root;
    TempFolder m_temp {m_root.path() + QStringLiteral("/tmp")};
};

#define RECORDING_TEST_MAIN(TestClass)                                                                                 \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        RecordingTestEnv::instance();                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
