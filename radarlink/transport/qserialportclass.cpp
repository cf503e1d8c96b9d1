#include "qserialportclass.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QSerialPort>

#include <algorithm>
#include <cstring>

namespace {
constexpr int WRITE_WAIT_MS = 10;
constexpr int POLL_STEP_MS = 5;
// A rest ends this much before the announced bytes should all be in: the
// last of them are then waited for and taken the moment they come, instead of
// being left lying until the rest is over.
constexpr quint64 REST_EARLY_US = 500;
// A line that keeps sending is read in bulk, once per this, not for every
// few bytes: each wake-up of the thread costs more than the bytes.
constexpr unsigned long BULK_REST_US = 5000;

// a slot's turn: it takes the caller's hand-over and hands back when it ends
class SlotTurn {
public:
    explicit SlotTurn(qserialportclass* worker)
        : m_worker(worker)
    {
        m_worker->takeOver();
    }
    ~SlotTurn() { m_worker->handOver(); }
    SlotTurn(const SlotTurn&) = delete;
    SlotTurn& operator=(const SlotTurn&) = delete;

    // The caller is blocked until the slot returns, and nothing may escape
    // into this thread's event loop: what throws inside (memory, a port
    // object that cannot be had) answers with `onFailure`.
    template <class Work>
    static void answer(VRD5300_Result_t* result, VRD5300_Result_t onFailure, Work work) noexcept
    {
        try {
            *result = work();
        } catch (...) {
            *result = onFailure;
        }
    }

private:
    qserialportclass* m_worker;
};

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
    // the last thing the thread does with this object; the joiner takes over
    connect(&m_thread, &QThread::finished, &m_thread, [this] { handOver(); }, Qt::DirectConnection);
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
        try {
            handOver();
            QMetaObject::invokeMethod(this, &qserialportclass::slotReleasePort, Qt::BlockingQueuedConnection);
            takeOver();
        } catch (...) {
            // not delivered: the port goes after the join, from this thread
        }
        m_thread.quit();
        if (!m_thread.wait(waitMs)) {
            m_thread.terminate();
            m_thread.wait();
        }
        takeOver();
    }
}

void qserialportclass::slotReleasePort()
{
    const SlotTurn turn(this);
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
    const SlotTurn turn(this);
    SlotTurn::answer(result, VRD5300_ERR_PORT_OPEN_FAILED, [&] { return openPort(Port, Baudrate); });
}

VRD5300_Result_t qserialportclass::openPort(const QString& Port, quint32 Baudrate)
{
    m_bitsPerSecond = 0;
    releasePort();
    m_port = new QSerialPort;
    connect(m_port, &QSerialPort::errorOccurred, this, &qserialportclass::slotPortError);
    connect(m_port, &QSerialPort::readyRead, this, [this] { m_sinceLastByte.start(); });
    m_port->setPortName(Port);
    m_port->setBaudRate(qint32(Baudrate), QSerialPort::AllDirections);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    // between requests the port's own buffer takes what arrives; a line that
    // babbles while nobody asks must not fill the memory
    m_port->setReadBufferSize(qint64(MAX_COLLECT_BYTES));
    if (!m_port->open(QIODevice::ReadWrite))
        return VRD5300_ERR_PORT_OPEN_FAILED;
    if (!m_port->isOpen())
        return VRD5300_ERR_PORT_NOT_OPEN_AFTER_OPEN;
    m_bitsPerSecond = Baudrate;
    return VRD5300_OK;
}

void qserialportclass::slotCloseSerialPort(VRD5300_Result_t* result)
{
    const SlotTurn turn(this);
    if (m_port && m_port->isOpen())
        m_port->close();
    *result = VRD5300_OK;
}

void qserialportclass::discardInput()
{
    while (m_port->bytesAvailable() > 0 && m_port->read(m_buffer.data(), qint64(m_buffer.size())) > 0) {
    }
}

bool qserialportclass::drainInput(qint64 limitMs, const QElapsedTimer& clock)
{
    // Stale bytes (the tail of a late answer) are discarded until the line
    // has been quiet for a while. Quiet time that passed before this request
    // counts: a poller's line has long been quiet and waits for nothing.
    const qint64 quietNs = qint64(QUIET_BEFORE_REQUEST_MS) * 1000000;
    for (;;) {
        discardInput();
        const qint64 quiet = m_sinceLastByte.isValid() ? m_sinceLastByte.nsecsElapsed() : quietNs;
        if (quiet >= quietNs) {
            // what the system holds for the port but it has not read yet
            if (!m_port->waitForReadyRead(0))
                break;
            continue;
        }
        if (clock.elapsed() >= limitMs)
            break;  // a line that never falls quiet: give up on it
        if (m_port->waitForReadyRead(int((quietNs - quiet + 999999) / 1000000)))
            QThread::usleep(BULK_REST_US);  // more is coming: take it in bulk
        if (lineLost())
            return false;
    }
    return !lineLost();
}

quint64 qserialportclass::lineTimeUs(size_t bytes) const
{
    // ten bits a byte: start, eight data bits, stop
    return m_bitsPerSecond == 0 ? 0 : quint64(bytes) * 10u * 1000000u / m_bitsPerSecond;
}

qint64 qserialportclass::lineTimeMs(size_t bytes) const
{
    return m_bitsPerSecond == 0 ? 0 : qint64(lineTimeUs(bytes) / 1000) + 1;
}

void qserialportclass::restUntilMoreCanArrive(quint32 timeoutMs)
{
    // A wake-up of this thread costs far more CPU than the copying: rather
    // than waking for every few bytes of a long answer, sleep until nearly all
    // of its announced rest should be in. Never so long that a stalled line
    // would be noticed much later than by the inactivity rule.
    //
    // Not for the last few bytes: a rest would have to last their whole line
    // time and end late, while the collection's wait for readable bytes takes
    // them the moment they come, with one wake-up all the same.
    const quint64 lineUs = lineTimeUs(m_frameProcessor.missingBytes());
    if (lineUs <= 2 * REST_EARLY_US)
        return;
    const quint64 limitUs = std::max<quint64>(POLL_STEP_MS, timeoutMs / 2) * 1000u;
    QThread::usleep(std::min(lineUs - REST_EARLY_US, limitUs));
}

void qserialportclass::slotSendAndRead(const KSR_Bytes& command, KSR_Bytes* systemAnswer, quint32 timeoutMs,
                                       VRD5300_Result_t* result)
{
    const SlotTurn turn(this);
    SlotTurn::answer(result, VRD5300_ERR_NO_VALID_ANSWER, [&] { return sendAndRead(command, systemAnswer, timeoutMs); });
}

VRD5300_Result_t qserialportclass::sendAndRead(const KSR_Bytes& command, KSR_Bytes* systemAnswer, quint32 timeoutMs)
{
    if (!m_port) {
        return VRD5300_ERR_NO_SERIAL_PORT;
    }
    if (!m_port->isOpen()) {
        return VRD5300_ERR_PORT_NOT_OPEN;
    }
    if (command.empty()) {
        return VRD5300_ERR_INVALID_TELEGRAM;
    }
    // what went wrong since the last request (the port may have closed itself)
    if (lineLost()) {
        return VRD5300_ERR_PORT_NOT_OPEN;
    }
    QElapsedTimer clock;
    clock.start();

    systemAnswer->clear();
    m_collected.clear();
    if (!drainInput(std::max<qint64>(timeoutMs, QUIET_BEFORE_REQUEST_MS), clock)) {
        return VRD5300_ERR_PORT_NOT_OPEN;
    }
    // The write only queues; a line that has gone away shows in the wait for it.
    const qint64 written = m_port->write(reinterpret_cast<const char*>(command.data()), qint64(command.size()));
    if (written == qint64(command.size()))
        m_port->waitForBytesWritten(WRITE_WAIT_MS);
    else
        m_port->close();
    if (lineLost()) {
        return VRD5300_ERR_PORT_NOT_OPEN;
    }

    // timeoutMs is an inactivity time in 5 ms steps, restarted by every chunk;
    // however busy the line, the collection ends once a whole answer could
    // have come after the time-out
    const size_t longest = KSR_processSerialFrame::longestAnswer(command);
    const qint64 limitMs = clock.elapsed() + qint64(timeoutMs) + lineTimeMs(longest) * 5 / 4 + 2 * POLL_STEP_MS;
    m_frameProcessor.begin(command);
    quint64 silence = 0;
    while (m_collected.size() < MAX_COLLECT_BYTES && clock.elapsed() < limitMs) {
        m_port->waitForReadyRead(POLL_STEP_MS);
        if (m_port->bytesAvailable() <= 0 && lineLost()) {
            return VRD5300_ERR_PORT_NOT_OPEN;
        }
        if (m_port->bytesAvailable() <= 0) {
            ++silence;
            if (timeoutMs <= POLL_STEP_MS * silence)
                break;
            continue;
        }
        const qint64 room = qint64(std::min(m_buffer.size(), MAX_COLLECT_BYTES - m_collected.size()));
        const qint64 n = m_port->read(m_buffer.data(), room);
        silence = 1;
        if (n > 0) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(m_buffer.data());
            m_collected.insert(m_collected.end(), bytes, bytes + n);
            // stop as soon as a whole answer to this request is in
            if (m_frameProcessor.feed(m_collected))
                break;
            if (m_collected.size() > longest)
                QThread::usleep(BULK_REST_US);  // junk in front of any answer: a babbling line
            else
                restUntilMoreCanArrive(timeoutMs);
        }
        if (timeoutMs <= POLL_STEP_MS)
            break;
    }
    // only the answer found goes back (nothing when there is none): the
    // caller decodes it without scanning the bytes again
    *systemAnswer = m_frameProcessor.takeAnswer();
    return VRD5300_OK;
}
