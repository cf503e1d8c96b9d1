#ifndef QSERIALPORTCLASS_H
#define QSERIALPORTCLASS_H

#include "KSR_processSerialFrame.h"
#include "VRD5300.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <vector>

class QSerialPort;

// Does all I/O of one serial port in a thread of its own. Each slot writes
// its result through `result`; a caller presets it to a failure, so a call
// that was never delivered does not read as success.
class qserialportclass : public QObject {
    Q_OBJECT
public:
    qserialportclass();
    ~qserialportclass() override;

    // Called from the owner's thread: releases the port in the worker thread,
    // then quits and joins the thread (terminating it only after waitMs).
    void stopThread(unsigned long waitMs);
    // false when its thread could not be started: nothing may be asked of it
    bool running() const { return m_thread.isRunning(); }

    // The framework hands a blocking call's arguments to this thread, and
    // its end back, under locks that thread checkers cannot see. The caller
    // hands over before the call and takes over after it; each slot does the
    // reverse, and so does the thread's end. One atomic operation each.
    void handOver() { m_handOver.fetch_add(1, std::memory_order_release); }
    void takeOver() const { (void)m_handOver.load(std::memory_order_acquire); }

    static constexpr size_t RECEIVE_BUFFER = 1048576;
    // how long closing a port waits for its worker thread before terminating it
    static constexpr unsigned long THREAD_STOP_WAIT_MS = 60000;
    // Bounds of one exchange, so that a babbling line cannot hold a caller:
    // the wait for a quiet line before the request gives up after the
    // time-out, and the collection after the time-out plus the line time of
    // the longest answer the request can get.
    static constexpr size_t MAX_COLLECT_BYTES = 65536;
    // no request goes out sooner than this after the last byte received
    static constexpr int QUIET_BEFORE_REQUEST_MS = 10;

public slots:
    void slotInitSerialPort(const QString& Port, quint32 Baudrate, VRD5300_Result_t* result);
    void slotCloseSerialPort(VRD5300_Result_t* result);
    // `systemAnswer` receives the answer telegram to `command` that came
    // complete, or stays empty
    void slotSendAndRead(const KSR_Bytes& command, KSR_Bytes* systemAnswer, quint32 timeoutMs, VRD5300_Result_t* result);
    void slotReleasePort();

private slots:
    void slotPortError();

private:
    VRD5300_Result_t openPort(const QString& Port, quint32 Baudrate);
    VRD5300_Result_t sendAndRead(const KSR_Bytes& command, KSR_Bytes* systemAnswer, quint32 timeoutMs);
    void releasePort();
    // True when the line has gone away (unplugged, hung up, an I/O error):
    // the port is then closed, so that this and every later request fails at
    // once and nothing piles up in its write buffer. A time-out is no error.
    bool lineLost();
    void restUntilMoreCanArrive(quint32 timeoutMs);
    bool drainInput(qint64 limitMs, const class QElapsedTimer& clock);
    void discardInput();
    // how long `bytes` take on the line (0 while no rate is known)
    quint64 lineTimeUs(size_t bytes) const;
    qint64 lineTimeMs(size_t bytes) const;

    std::atomic<unsigned> m_handOver{0};
    QThread m_thread;
    QSerialPort* m_port = nullptr;
    quint32 m_bitsPerSecond = 0;
    std::vector<char> m_buffer;
    // sees when the answer is complete and cuts it out of what came
    KSR_processSerialFrame m_frameProcessor;
    KSR_Bytes m_collected;  // the bytes of the exchange in progress
    QElapsedTimer m_sinceLastByte;  // restarted by every arrival, also between requests
};

#endif
