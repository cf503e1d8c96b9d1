#include "serialread.h"

#include "ComPortNumber.h"

#include <QDebug>
#include <QThread>
#include <QTimer>

namespace {

constexpr uint32_t InitTimeoutMs = 2000;
constexpr uint32_t RawDataTimeoutMs = 2000;
constexpr int PollIntervalMs = 100;

} // namespace

serialread::serialread(QObject* parent)
    : QObject(parent)
    , workerThread(new QThread)
    , handle(nullptr)
    , pollTimer(nullptr)
    , busy(false)
    , closing(false)
    , requestPending(false)
{
    moveToThread(workerThread);
    workerThread->start();
}

serialread::~serialread()
{
    slotCloseSerialPort();
    // Ended only after the close sequence, so that no queued request can
    // reach a deleted worker.
    workerThread->quit();
    workerThread->wait();
    delete workerThread;
}

int serialread::comPortNumber(QString name)
{
    return examples::comPortNumber(name.remove(QStringLiteral("COM")));
}

bool serialread::slotCreateSerialPort(QString ComPortName)
{
    VRD5300Handle* opened = nullptr;
#if defined(_WIN32)
    // A name outside COM1 to COM255 is refused rather than opening another port.
    const int number = comPortNumber(ComPortName);
    if (number < 0)
        return false;
    if (VRD5300_initComPort(&opened, uint8_t(number), VRD5300_BAUDRATE_256000) != VRD5300_OK)
        return false;
#else
    const QByteArray name = ComPortName.toUtf8();
    if (VRD5300_initComPort(&opened, name.constData(), name.size(), VRD5300_BAUDRATE_256000) != VRD5300_OK)
        return false;
#endif
    if (VRD5300_initSystem(opened, VRD5300_DEVICE_ADDRESS, InitTimeoutMs) != VRD5300_OK) {
        VRD5300_exitComPort(opened);
        return false;
    }
    // Published only now, so that a request left over from an earlier
    // connection never runs on a port that is being closed again.
    handle.store(opened);

    if (pollTimer)
        return true;
    pollTimer = new QTimer;
    pollTimer->setInterval(PollIntervalMs);
    pollTimer->setSingleShot(false);
    connect(pollTimer, &QTimer::timeout, pollTimer, [this] { queueRequest(); });
    pollTimer->start();
    return true;
}

void serialread::queueRequest()
{
    bool idle = false;
    if (requestPending.compare_exchange_strong(idle, true))
        QMetaObject::invokeMethod(this, &serialread::slotRequestRawData, Qt::QueuedConnection);
}

void serialread::slotRequestRawData()
{
    // busy is set before closing is looked at: either the close sequence sees
    // this request running and waits for it, or this request sees closing.
    busy.store(true);
    if (!closing.load()) {
        if (VRD5300Handle* port = handle.load()) {
            VRD5300_RawData_t record;
            if (VRD5300_getRawData(port, &record, VRD5300_DEVICE_ADDRESS, RawDataTimeoutMs) != VRD5300_OK)
                qDebug() << "ERROR: VRD5300_getRawData";
            else if (!closing.load())
                emit signalSendDataToPlot(record);
        }
    }
    busy.store(false);
    requestPending.store(false);
}

bool serialread::slotCloseSerialPort()
{
    closing.store(true);
    if (pollTimer)
        pollTimer->stop();
    while (busy.load())
        QThread::msleep(10);
    delete pollTimer;
    pollTimer = nullptr;

    if (VRD5300Handle* port = handle.exchange(nullptr)) {
        VRD5300_exitSystem(port, VRD5300_DEVICE_ADDRESS);
        VRD5300_exitComPort(port);
    }
    closing.store(false);
    return true;
}
