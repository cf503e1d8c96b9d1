// What the camera manager's tests share: the Python stand-ins (fake camera,
// discovery responder) as child processes, a settings store of the test's
// own, and a record of every message the code under test writes.
#pragma once

#include "NamedChild.h"
#include "logindialog.h"
#include "searchdialog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtGlobal>

#include <cstdio>
#include <functional>
#include <memory>

// One stand-in process; it runs until the object goes.
class PeerProcess
{
public:
    // `script`: a file name in peers/onvif, or a path relative to it.
    PeerProcess(const QString& script, const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(PEER_PYTHON),
                        QStringList{QStringLiteral(PEERS_DIR "/") + script} + arguments);
    }

    ~PeerProcess()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Waits for "READY"; the "LISTEN host:port" lines before it give listening().
    bool waitReady(int timeoutMs = 15000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                // Some stand-ins name the port they took: "READY <port>".
                if (line == QLatin1String("READY") || line.startsWith(QLatin1String("READY "))) {
                    m_readyPort = line.mid(6).toInt();
                    return true;
                }
                if (line.startsWith(QLatin1String("LISTEN ")))
                    m_listening << line.mid(7);
            }
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        return false;
    }

    const QStringList& listening() const { return m_listening; }
    int readyPort() const { return m_readyPort; }

    // A command line for the stand-in's stdin.
    void send(const QByteArray& line)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(5000);
    }

    // How often the stand-in has printed this line so far; reads only what
    // has come, so that the caller's event loop goes on (wait with QTRY).
    int linesSeen(const QString& text)
    {
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
        return int(m_lines.count(text));
    }

private:
    QProcess m_process;
    QStringList m_listening;
    QStringList m_lines;
    int m_readyPort = 0;
};

// The manager reads its passwords without holding up its window; its list
// buttons wait for them, and are enabled once they are in.
inline bool passwordsRead(QWidget* manager)
{
    return child<QPushButton>(manager, "pushButtonConnect")->isEnabled();
}

// Runs `act` in an event of its own once `ready` holds (looked at every
// 20 ms, for at most `timeoutMs`). A modal dialog that `act` opens is then
// still answered by a ModalBoxWatcher, whose own timer is not held up.
inline void whenReady(std::function<bool()> ready, std::function<void()> act, int timeoutMs = 20000)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, ready, act] {
        const bool now = ready();
        if (!now && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (now)
            act();
        else
            qWarning("whenReady: gave up waiting");
    });
    timer->start();
}

inline void later(std::function<void()> act)
{
    whenReady([] { return true; }, std::move(act));
}

// Answers the login dialog with these credentials (or cancels it); other
// dialogs are left alone.
inline std::function<void(QDialog*)> answerLogin(const QString& user, const QString& password, bool ok = true)
{
    return [=](QDialog* dialog) {
        if (!qobject_cast<logindialog*>(dialog))
            return;
        child<QLineEdit>(dialog, "lineEditUsername")->setText(user);
        child<QLineEdit>(dialog, "lineEditPassword")->setText(password);
        child<QPushButton>(dialog, ok ? "pushButtonOk" : "pushButtonCancel")->click();
    };
}

// Once the search dialog lists a device, selects the first row and presses Select.
inline void selectFirstDevice(searchdialog* search)
{
    auto* list = child<QListWidget>(search, "listWidgetDeviceList");
    whenReady([list] { return list->count() > 0; },
              [search, list] {
                  list->setCurrentRow(0);
                  child<QPushButton>(search, "pushButtonSelect")->click();
              });
}

// The JSON lines a stand-in logged.
inline QList<QJsonObject> readJsonLines(const QString& path)
{
    QList<QJsonObject> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            entries << QJsonDocument::fromJson(line).object();
    }
    return entries;
}

// The resident memory of this process in KiB: now, and at its peak since
// the last resetPeak().
struct ResidentMemory {
    static void resetPeak()
    {
        QFile file(QStringLiteral("/proc/self/clear_refs"));
        if (!file.open(QIODevice::WriteOnly) || file.write("5") != 1)
            qFatal("the peak of the resident memory cannot be reset");
    }
    static qint64 nowKiB() { return field("VmRSS:"); }
    static qint64 peakKiB() { return field("VmHWM:"); }

private:
    static qint64 field(const char* name)
    {
        QFile file(QStringLiteral("/proc/self/status"));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith(name))
                return line.mid(int(qstrlen(name))).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }
};

// The camera list's own settings, as the manager names them.
inline std::unique_ptr<QSettings> cameraSettings()
{
    return std::make_unique<QSettings>(QStringLiteral("Korvalis GmbH"), QStringLiteral("Network Camera Manager"));
}

// Points the user-scope settings at a folder of this test run.
class SettingsSandbox
{
public:
    SettingsSandbox()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Every message written through Qt's message handler, kept for the test.
class MessageCapture
{
public:
    MessageCapture()
    {
        instance() = this;
        m_previous = qInstallMessageHandler(&MessageCapture::handle);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }

    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }
    bool contains(const QString& text) const
    {
        for (const QString& line : lines()) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    static MessageCapture*& instance()
    {
        static MessageCapture* current = nullptr;
        return current;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        MessageCapture* self = instance();
        if (!self)
            return;
        {
            QMutexLocker lock(&self->m_mutex);
            self->m_lines << message;
        }
        if (self->m_previous)
            self->m_previous(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message));
    }

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
    int m_readyPort = 0;
};
