#pragma once
// The module's end of the serial line: a pseudo-terminal master. The host
// opens the slave by name, as it would open a USB-to-UART bridge.
#include "FaultPlan.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;
class QTimer;

class PtyLine : public QObject
{
    Q_OBJECT
public:
    explicit PtyLine(QObject* parent = nullptr);
    ~PtyLine() override;

    // Opens the pseudo-terminal; returns an error text or "".
    QString open();
    QString slaveName() const { return m_slaveName; }
    bool isOpen() const { return m_master >= 0; }

    // Queues pieces for the line, each after its pause, in order.
    void send(const QList<FaultPlan::Piece>& pieces);
    // Pace writes at this many bit/s (10 bits per byte); 0 writes at once.
    void setLineRate(quint32 bitsPerSecond) { m_lineRate = bitsPerSecond; }
    quint32 lineRate() const { return m_lineRate; }
    // The line goes away, as when the cable is pulled.
    void hangUp();
    // While a source is set the line never falls silent: whenever nothing
    // else is queued, the source's bytes go out, paced at the line rate (or
    // at babbleRate when none is set). An empty source stops it.
    using Babble = std::function<QByteArray()>;
    void setBabble(Babble source);
    bool babbling() const { return bool(m_babble); }
    static constexpr quint32 babbleRate = 256000;

signals:
    void signalReceived(const QByteArray& bytes);

private slots:
    void slotReadable();
    void slotWritable();

private:
    void pump();
    void scheduleWrite(int ms);

    int m_master = -1;
    int m_slave = -1;  // held open so the line survives the host closing and reopening it
    QString m_slaveName;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer* m_timer = nullptr;
    QList<FaultPlan::Piece> m_queue;
    QByteArray m_current;         // bytes of the piece being written
    bool m_pauseDone = false;
    quint32 m_lineRate = 0;
    QElapsedTimer m_paceClock;
    qint64 m_pacedBytes = 0;
    Babble m_babble;
};
