// The worker that reads raw-data records from the module in a thread of its
// own. Opening and closing are called directly from the GUI thread.
#pragma once

#include "VRD5300.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <atomic>

QT_BEGIN_NAMESPACE
class QThread;
class QTimer;
QT_END_NAMESPACE

Q_DECLARE_TYPEINFO(VRD5300_RawData_t, Q_PRIMITIVE_TYPE);
Q_DECLARE_METATYPE(VRD5300_RawData_t)

class serialread : public QObject
{
    Q_OBJECT
public:
    explicit serialread(QObject* parent = nullptr);
    ~serialread() override;

    // Number n of a Windows port name "COMn": 1 to 255, or -1 when the name
    // does not denote such a port.
    static int comPortNumber(QString name);

signals:
    void signalSendDataToPlot(VRD5300_RawData_t data);

public slots:
    bool slotCreateSerialPort(QString ComPortName);
    void slotRequestRawData();
    bool slotCloseSerialPort();

private:
    void queueRequest();

    QThread* workerThread;
    std::atomic<VRD5300Handle*> handle;
    QTimer* pollTimer;
    std::atomic<bool> busy;
    std::atomic<bool> closing;
    // A request is queued or running; further timer ticks are dropped until
    // it has finished, so a slow module does not build up a backlog.
    std::atomic<bool> requestPending;
};
