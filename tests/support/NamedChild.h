// The named child of a window or dialog; a test without it cannot go on, so a
// missing one ends the test program with its name rather than a null pointer.
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

template <typename T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    if (!found)
        qFatal("no child %s", qPrintable(name));
    return found;
}
