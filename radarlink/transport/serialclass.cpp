#include "serialclass.h"

#include "qserialportclass.h"

serialclass::serialclass()
    : m_worker(new qserialportclass)
{
    connect(this, &serialclass::signalInitSerialPort, m_worker, &qserialportclass::slotInitSerialPort,
            Qt::BlockingQueuedConnection);
    connect(this, &serialclass::signalCloseSerialPort, m_worker, &qserialportclass::slotCloseSerialPort,
            Qt::BlockingQueuedConnection);
    connect(this, &serialclass::signalSendAndRead, m_worker, &qserialportclass::slotSendAndRead,
            Qt::BlockingQueuedConnection);
}

serialclass::~serialclass()
{
    // the port object goes in its own thread, the thread is joined, then the worker goes
    m_worker->stopThread(qserialportclass::THREAD_STOP_WAIT_MS);
    delete m_worker;
}

// A worker whose thread never started would leave a blocking call waiting
// for ever: it is asked nothing, and the call fails with `failure`.
template <class Emit>
VRD5300_Result_t serialclass::callWorker(VRD5300_Result_t failure, Emit emitSignal)
{
    VRD5300_Result_t result = failure;
    if (m_worker->running()) {
        m_worker->handOver();
        emitSignal(&result);
        m_worker->takeOver();
    }
    return result;
}

VRD5300_Result_t serialclass::InitSerialPort(const QString& Port, quint32 Baudrate)
{
    return callWorker(VRD5300_ERR_PORT_OPEN_FAILED,
                      [&](VRD5300_Result_t* result) { emit signalInitSerialPort(Port, Baudrate, result); });
}

VRD5300_Result_t serialclass::CloseSerialPort()
{
    return callWorker(VRD5300_ERR_NO_VALID_ANSWER, [&](VRD5300_Result_t* result) { emit signalCloseSerialPort(result); });
}

VRD5300_Result_t serialclass::SendAndRead(const KSR_Bytes& command, KSR_Bytes* systemAnswer, quint32 timeoutMs)
{
    return callWorker(VRD5300_ERR_NO_VALID_ANSWER, [&](VRD5300_Result_t* result) {
        emit signalSendAndRead(command, systemAnswer, timeoutMs, result);
    });
}
