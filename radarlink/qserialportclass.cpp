#include "qserialportclass.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QSerialPort>

#include <algorithm>
#include <cstring>

namespace {
constexpr int DRAIN_WAIT_MS = 10;
constexpr int WRITE_WAIT_MS = 10;
constexpr int POLL_STEP_MS = 5;
// a rest for fewer bytes than this saves no wake-up over waiting for them
constexpr quint64 MIN_REST_US = 200;
// allowance for the line driver to hand over the last chunk of an answer
constexpr quint64 REST_SETTLE_US = 300;

bool isLineFailure(QSerialPort::SerialPortError e)
{
    switch (e) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:  // every wait that saw nothing sets it
        return false;
    default:
        return true;
    }
}
}  // namespace

qserialportclass::qserialportclass()
    : m_buffer(RECEIVE_BUFFER)
{
    moveToThread(&m_thread);
    m_thread.start(QThread::InheritPriority);
}

qserialportclass::~qserialportclass()
{
    // normally stopped by the proxy already; this is the safety net
    stopThread(THREAD_STOP_WAIT_MS);
    // a thread that ended on its own left its port behind; it is joined, so
    // nothing else can touch the port any more
    releasePort();
}

void qserialportclass::stopThread(unsigned long waitMs)
{
    if (m_thread.isRunning()) {
        QMetaObject::invokeMethod(this, &qserialportclass::slotReleasePort, Qt::BlockingQueuedConnection);
        m_thread.quit();
        if (!m_thread.wait(waitMs)) {
            m_thread.terminate();
            m_thread.wait();
        }
    }
}

void qserialportclass::slotReleasePort()
{
    releasePort();
}

void qserialportclass::releasePort()
{
    if (m_port) {
        if (m_port->isOpen())
            m_port->close();
        delete m_port;
        m_port = nullptr;
    }
}

bool qserialportclass::lineLost()
{
    if (!m_port || !m_port->isOpen())
        return true;
    if (!isLineFailure(m_port->error())) {
        m_port->clearError();
        return false;
    }
    m_port->close();
    return true;
}

void qserialportclass::slotPortError()
{
    // Reported from inside the port's own read handling, which a closed port
    // would pull away from under it: the port closes on the next turn of the
    // event loop. Until then a lost line keeps reporting, so this must not wait
    // for the next request.
    if (m_port && m_port->isOpen() && isLineFailure(m_port->error()))
        QMetaObject::invokeMethod(
            this, [this] { lineLost(); }, Qt::QueuedConnection);
}

void qserialportclass::slotInitSerialPort(const QString& Port, quint32 Baudrate, VRD5300_Result_t* result)
{
    releasePort();
    m_port = new QSerialPort;
    connect(m_port, &QSerialPort::errorOccurred, this, &qserialportclass::slotPortError);
    m_port->setPortName(Port);
    m_port->setBaudRate(qint32(Baudrate), QSerialPort::AllDirections);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port->open(QIODevice::ReadWrite))
        *result = VRD5300_ERR_PORT_OPEN_FAILED;
    else if (!m_port->isOpen())
        *result = VRD5300_ERR_PORT_NOT_OPEN_AFTER_OPEN;
    else
        *result = VRD5300_OK;
    m_bitsPerSecond = *result == VRD5300_OK ? Baudrate : 0;
}

void qserialportclass::slotCloseSerialPort(VRD5300_Result_t* result)
{
    if (m_port && m_port->isOpen())
        m_port->close();
    *result = VRD5300_OK;
}

bool qserialportclass::drainInput(qint64 deadlineMs, const QElapsedTimer& clock)
{
    size_t drained = 0;
    m_port->waitForReadyRead(DRAIN_WAIT_MS);
    while (m_port->bytesAvailable() > 0 && drained < MAX_COLLECT_BYTES && clock.elapsed() < deadlineMs) {
        const qint64 n = m_port->read(m_buffer.data(), qint64(m_buffer.size()));
        if (n <= 0)
            break;
        drained += size_t(n);
        m_port->waitForReadyRead(DRAIN_WAIT_MS);
    }
    return !lineLost();
}

void qserialportclass::restUntilMoreCanArrive(const KSR_Bytes& collected, const KSR_Bytes& command, quint32 timeoutMs)
{
    // A wake-up of this thread costs far more CPU than the copying: rather
    // than waking for every few bytes of a long answer, sleep until all of
    // its announced rest should be in, so that one read normally collects it.
    // Never so long that a stalled line would be noticed much later than by
    // the inactivity rule.
    if (m_bitsPerSecond == 0)
        return;
    const size_t missing = KSR_processSerialFrame::missingBytes(collected, command);
    const quint64 lineUs = quint64(missing) * 10u * 1000000u / m_bitsPerSecond;
    const quint64 limitUs = std::max<quint64>(POLL_STEP_MS, timeoutMs / 2) * 1000u;
    if (lineUs > MIN_REST_US)
        QThread::usleep(std::min(lineUs + REST_SETTLE_US, limitUs));
}

void qserialportclass::slotSendAndRead(const KSR_Bytes& command, KSR_Bytes* systemAnswer, quint32 timeoutMs,
                                       VRD5300_Result_t* result)
{
    if (!m_port) {
        *result = VRD5300_ERR_NO_SERIAL_PORT;
        return;
    }
    if (!m_port->isOpen()) {
        *result = VRD5300_ERR_PORT_NOT_OPEN;
        return;
    }
    if (command.empty()) {
        *result = VRD5300_ERR_INVALID_TELEGRAM;
        return;
    }
    // what went wrong since the last request (the port may have closed itself)
    if (lineLost()) {
        *result = VRD5300_ERR_PORT_NOT_OPEN;
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const qint64 deadlineMs = totalTimeLimitMs(timeoutMs);

    systemAnswer->clear();
    if (!drainInput(deadlineMs, clock)) {
        *result = VRD5300_ERR_PORT_NOT_OPEN;
        return;
    }
    // The write only queues; a line that has gone away shows in the wait for it.
    const qint64 written = m_port->write(reinterpret_cast<const char*>(command.data()), qint64(command.size()));
    if (written == qint64(command.size()))
        m_port->waitForBytesWritten(WRITE_WAIT_MS);
    else
        m_port->close();
    if (lineLost()) {
        *result = VRD5300_ERR_PORT_NOT_OPEN;
        return;
    }

    // timeoutMs is an inactivity time in 5 ms steps, restarted by every chunk
    quint64 silence = 0;
    while (systemAnswer->size() < MAX_COLLECT_BYTES && clock.elapsed() < deadlineMs) {
        m_port->waitForReadyRead(POLL_STEP_MS);
        if (m_port->bytesAvailable() <= 0 && lineLost()) {
            *result = VRD5300_ERR_PORT_NOT_OPEN;
            return;
        }
        if (m_port->bytesAvailable() <= 0) {
            ++silence;
            if (timeoutMs <= POLL_STEP_MS * silence)
                break;
            continue;
        }
        const qint64 room = qint64(std::min(m_buffer.size(), MAX_COLLECT_BYTES - systemAnswer->size()));
        const qint64 n = m_port->read(m_buffer.data(), room);
        silence = 1;
        if (n > 0) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(m_buffer.data());
            systemAnswer->insert(systemAnswer->end(), bytes, bytes + n);
            // Stop as soon as a whole answer to this request is in; a telegram
            // can only have completed in a chunk that holds an end delimiter,
            // and only once the first candidate has all the bytes it announced.
            const bool mayComplete = std::memchr(bytes, KSR_telegram::ED, size_t(n)) != nullptr
                && KSR_processSerialFrame::missingBytes(*systemAnswer, command) == 0;
            if (mayComplete && !m_endCheck.processFrame(*systemAnswer, systemAnswer->size(), command).empty())
                break;
            restUntilMoreCanArrive(*systemAnswer, command, timeoutMs);
        }
        if (timeoutMs <= POLL_STEP_MS)
            break;
    }
    *result = VRD5300_OK;
}
