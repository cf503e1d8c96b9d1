#pragma once
// The simulated module: its state, firmware, line and the control commands
// that a test (or a user) gives it.
#include "FaultPlan.h"
#include "Firmware.h"
#include "KeyTable.h"
#include "ModuleState.h"
#include "RawSignal.h"
#include "RequestAssembler.h"
#include "TargetScene.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

class PtyLine;

class Simulator : public QObject
{
    Q_OBJECT
public:
    Simulator(quint32 seed, QObject* parent = nullptr);

    // Opens the line; returns an error text or "".
    QString open();
    QString portName() const;
    ModuleState& state() { return m_state; }
    PtyLine* line() const { return m_line; }

    // One control command; returns its reply line ("OK ...", "ERR ...").
    // Sets *quit when the command ends the program.
    QString command(const QString& line, bool* quit);

private slots:
    void slotReceived(const QByteArray& bytes);

private:
    QString setKey(const QStringList& words);
    QString fault(const QStringList& args);
    QString alter(const QStringList& args);
    QString raw(const QStringList& args);
    QString queueReply(const QStringList& args);
    QString sendNow(const QStringList& args);
    static bool parseHex(const QStringList& words, QByteArray* out);

    ModuleState m_state;
    RawSignal m_raw;
    TargetScene m_scene;
    Firmware m_firmware;
    KeyTable m_keys;
    FaultPlan m_faults;
    RequestAssembler m_assembler;
    PtyLine* m_line;
    QStringList m_requests;
    QList<QByteArray> m_replies;
    QElapsedTimer m_sinceLastByte;
    static constexpr int receiveGapMs = 200;
    static constexpr int babblePiece = 256;
};
