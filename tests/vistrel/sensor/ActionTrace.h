// What a sensor action did, in one list and in the order it happened: the
// library calls it made (from the fake's log), its acquisition pause and
// switches, and the messages it told the user.
#pragma once

#include "FakeRadarlink.h"
#include "SensorActionHooks.h"

#include <QStringList>

struct ActionTrace {
    QStringList events;

    SensorActionHooks hooks()
    {
        return {
            [this] { note(QStringLiteral("pause")); },
            [this](bool enable) { note(enable ? QStringLiteral("acquisition on") : QStringLiteral("acquisition off")); },
            [this](QMessageBox::Icon icon, const QString& text) {
                note(QStringLiteral("%1: %2").arg(icon == QMessageBox::Information ? "info" : "critical", text));
            },
        };
    }

    // Everything so far, the calls since the last event included; starts over.
    QStringList take()
    {
        note(QString());
        QStringList all = events;
        events.clear();
        return all;
    }

private:
    void note(const QString& event)
    {
        events << FakeRadarlink::instance().takeCalls();
        if (!event.isEmpty())
            events << event;
    }
};
