// Keeps every message of the framework's debug stream that the code under
// test writes, and passes it on to the handler that was there before.
// QtTest installs its own handler when the test starts: install() in
// initTestCase, after it.
#pragma once

#include <QStringList>
#include <QtGlobal>

class MessageLog
{
public:
    void install()
    {
        previous = qInstallMessageHandler(&MessageLog::collect);
        installed = true;
    }
    ~MessageLog()
    {
        if (installed)
            qInstallMessageHandler(previous);
    }

    static QStringList& messages()
    {
        static QStringList all;
        return all;
    }
    static QString joined() { return messages().join(QLatin1Char('\n')); }
    static void clear() { messages().clear(); }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        messages() << text;
        if (previous)
            previous(type, context, text);
    }
    static inline QtMessageHandler previous = nullptr;
    bool installed = false;
};
