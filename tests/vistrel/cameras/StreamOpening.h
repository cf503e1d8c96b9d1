// Waits for the end of a network camera's opening, which runs in the camera
// thread: started by `start` (the worker's own call, or the panel's), told
// by signalStreamOpened. True when the stream opened; `reason` gets what the
// user would be told otherwise.
#pragma once

#include "networkCamera.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

inline bool opensStream(networkCamera& camera, const std::function<bool()>& start, QString* reason = nullptr,
                        int withinMs = 60000)
{
    QSignalSpy opened(&camera, &networkCamera::signalStreamOpened);
    if (!start())
        return false;
    if (opened.isEmpty() && !opened.wait(withinMs)) {
        qWarning("the opening did not end");
        return false;
    }
    if (reason)
        *reason = opened.first().at(1).toString();
    return opened.first().at(0).toBool();
}

inline bool opensStream(networkCamera& camera, const QString& url, QString* reason = nullptr)
{
    return opensStream(camera, [&camera, url] { return camera.slotInitNetworkStream(url); }, reason);
}
