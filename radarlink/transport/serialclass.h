#ifndef SERIALCLASS_H
#define SERIALCLASS_H

#include "KSR_telegram.h"
#include "VRD5300.h"

#include <QObject>
#include <QString>

class qserialportclass;

// The calling threads' side of a port: each operation runs the worker's slot
// in the worker thread and returns when it has finished.
class serialclass : public QObject {
    Q_OBJECT
public:
    serialclass();
    ~serialclass() override;

    VRD5300_Result_t InitSerialPort(const QString& Port, quint32 Baudrate);
    VRD5300_Result_t CloseSerialPort();
    // `systemAnswer` receives the answer telegram that the worker found
    // complete (empty when none came before the time-out)
    VRD5300_Result_t SendAndRead(const KSR_Bytes& command, KSR_Bytes* systemAnswer, quint32 timeoutMs);


signals:
    // Blocking connections: the arguments are used in place, never copied.
    void signalInitSerialPort(const QString& Port, quint32 Baudrate, VRD5300_Result_t* result);
    void signalCloseSerialPort(VRD5300_Result_t* result);
    void signalSendAndRead(const KSR_Bytes& command, KSR_Bytes* systemAnswer, quint32 timeoutMs, VRD5300_Result_t* result);

private:
    template <class Emit>
    VRD5300_Result_t callWorker(VRD5300_Result_t failure, Emit emitSignal);

    qserialportclass* m_worker;
};

#endif
