/*
 * Joins the serial line, the telegram cutter, the firmware and the fault plan, and steers them by
 * text commands. Received bytes go through slotReceived: they are cut into telegrams, logged,
 * answered from the reply queue or by the firmware, and sent as the pieces the fault plan makes of
 * the answer. Commands enter through command, which picks a helper by the first word. Both paths
 * work on the same members, so a command affects the requests handled after it.
 */
#include "Simulator.h"

#include "PtyLine.h"
#include "Wire.h"

#include <cctype>

// The state, raw signal and scene are declared before the firmware, which is handed all three;
// members are initialised in declaration order, so moving the firmware up would hand it objects
// not yet constructed.
Simulator::Simulator(quint32 seed, QObject* parent)
    : QObject(parent),
      m_raw(seed),
      m_firmware(m_state, m_raw, m_scene),
      m_faults(seed),
      m_line(new PtyLine(this))
{
    m_state.registerKeys(m_keys);
    m_raw.registerKeys(m_keys);
    m_scene.registerKeys(m_keys);
    // A key that cannot be set still has a setter: its non-empty return text is what setKey
    // reports as the error.
    m_keys.add(QStringLiteral("fault"), [this] { return m_faults.describe(); },
               [](const QString&) { return QStringLiteral("read-only; use fault <kind>"); });
    m_keys.add(QStringLiteral("linerate"), [this] { return QString::number(m_line->lineRate()); },
               [this](const QString& text) {
                   qint64 v;
                   if (!KeyTable::parseInt(text, 0, 100000000, &v))
                       return QStringLiteral("expected bit/s 0..100000000");
                   m_line->setLineRate(quint32(v));
                   return QString();
               });
    m_keys.add(QStringLiteral("line"), [this] { return QString::number(m_line->isOpen() ? 1 : 0); },
               [](const QString&) { return QStringLiteral("read-only; use fault hangup"); });
    connect(m_line, &PtyLine::signalReceived, this, &Simulator::slotReceived);
}

QString Simulator::open()
{
    return m_line->open();
}

QString Simulator::portName() const
{
    return m_line->slaveName();
}

void Simulator::slotReceived(const QByteArray& bytes)
{
    // Like a module's receiver, a long pause drops a half-received telegram,
    // so a broken header cannot hold back the requests that follow it.
    if (m_sinceLastByte.isValid() && m_sinceLastByte.elapsed() > receiveGapMs)
        m_assembler.clear();
    // Restarted for each arrival, so the 200 ms are a gap between chunks, not a limit on a whole
    // telegram. Before the first arrival the clock is invalid, hence the isValid test above.
    m_sinceLastByte.start();
    for (const RequestAssembler::Request& r : m_assembler.feed(bytes)) {
        // Logged before the checksum is judged, so the log also shows damaged requests that get no
        // answer.
        m_requests.append(QString::fromLatin1(r.bytes.toHex().toUpper()));
        if (!r.checksumOk)
            continue;  // a damaged request gets no answer, as on a real bus
        std::optional<QByteArray> answer;
        // A queued reply is used instead of asking the firmware, one per request with a good
        // checksum. It is used up even if a babbling line then keeps it from being sent.
        if (!m_replies.isEmpty())
            answer = m_replies.takeFirst();
        else
            answer = m_firmware.answer(r.bytes);
        if (!answer || m_line->babbling())
            continue;  // a babbling line drowns every answer
        // Byte 5 of an SD2 telegram is the sender's address, after four header bytes and the
        // destination, so the refusal is made for whoever asked.
        m_line->send(m_faults.apply(*answer, m_firmware.refusal(Wire::u8(r.bytes, 5))));
    }
}

QString Simulator::command(const QString& line, bool* quit)
{
    *quit = false;
    // Runs of white space count as one separator, so no argument can contain a blank. Verbs are
    // compared with case.
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("ERR empty command");
    const QString& verb = words[0];
    const QStringList args = words.mid(1);
    if (verb == QLatin1String("quit")) {
        *quit = true;
        return QStringLiteral("OK");
    }
    // Reading the log empties it: the next call lists just what has arrived since.
    if (verb == QLatin1String("requests")) {
        const QString list = m_requests.join(QLatin1Char(' '));
        m_requests.clear();
        return list.isEmpty() ? QStringLiteral("OK") : QStringLiteral("OK ") + list;
    }
    if (verb == QLatin1String("get")) {
        if (args.size() != 1)
            return QStringLiteral("ERR usage: get <key>");
        bool ok;
        const QString v = m_keys.get(args[0], &ok);
        return ok ? QStringLiteral("OK ") + v : QStringLiteral("ERR unknown key %1").arg(args[0]);
    }
    if (verb == QLatin1String("set"))
        return setKey(args);
    if (verb == QLatin1String("fault"))
        return fault(args);
    if (verb == QLatin1String("alter"))
        return alter(args);
    if (verb == QLatin1String("raw"))
        return raw(args);
    if (verb == QLatin1String("reply"))
        return queueReply(args);
    if (verb == QLatin1String("send"))
        return sendNow(args);
    if (verb == QLatin1String("keys"))
        return QStringLiteral("OK ") + m_keys.keys().join(QLatin1Char(' '));
    return QStringLiteral("ERR unknown command %1").arg(verb);
}

QString Simulator::setKey(const QStringList& args)
{
    if (args.size() != 2)
        return QStringLiteral("ERR usage: set <key> <value>");
    const QString err = m_keys.set(args[0], args[1]);
    return err.isEmpty() ? QStringLiteral("OK") : QStringLiteral("ERR ") + err;
}

QString Simulator::fault(const QStringList& args)
{
    if (args.size() == 1 && args[0] == QLatin1String("clear")) {
        m_faults.clear();
        // The babble source is held by the line, so clearing the fault plan alone would leave it
        // running.
        m_line->setBabble(nullptr);
        return QStringLiteral("OK");
    }
    if (!args.isEmpty() && args[0] == QLatin1String("hangup")) {
        m_line->hangUp();
        return QStringLiteral("OK");
    }
    if (!args.isEmpty() && args[0] == QLatin1String("babble")) {
        // Switching off is tested before the line's state, so it is accepted after a hang-up too,
        // while switching on is not.
        if (args.size() == 2 && args[1] == QLatin1String("off"))
            m_line->setBabble(nullptr);
        else if (args.size() != 1)
            return QStringLiteral("ERR usage: fault babble [off]");
        else if (!m_line->isOpen())
            return QStringLiteral("ERR line is hung up");
        else
            m_line->setBabble([this] { return m_faults.babble(babblePiece); });
        return QStringLiteral("OK");
    }
    const QString err = m_faults.configure(args);
    return err.isEmpty() ? QStringLiteral("OK") : QStringLiteral("ERR ") + err;
}

QString Simulator::alter(const QStringList& args)
{
    if (args.size() == 1 && args[0] == QLatin1String("clear")) {
        m_state.params.clearAlter();
        return QStringLiteral("OK");
    }
    qint64 id;
    // mid(6) cuts off "param.", so param.17 gives id 17. The range check comes before the cast to
    // quint32 below.
    if (args.size() != 2 || !args[0].startsWith(QLatin1String("param.")) ||
        !KeyTable::parseInt(args[0].mid(6), 0, ParameterStore::count - 1, &id))
        return QStringLiteral("ERR usage: alter param.<id> <value> | alter clear");
    if (!m_state.params.setAlter(quint32(id), args[1]))
        return QStringLiteral("ERR bad value for param.%1").arg(id);
    return QStringLiteral("OK");
}

QString Simulator::raw(const QStringList& args)
{
    if (args.size() == 1 && args[0] == QLatin1String("push")) {
        m_raw.push();
        return QStringLiteral("OK %1").arg(m_raw.queued());
    }
    if (args.size() == 1 && args[0] == QLatin1String("clear")) {
        m_raw.clearQueue();
        return QStringLiteral("OK");
    }
    return QStringLiteral("ERR usage: raw push | raw clear");
}

// Joins the words before looking at them, so "68 05" and "6805" give the same two bytes. When it
// returns false, *out is left as it was.
bool Simulator::parseHex(const QStringList& words, QByteArray* out)
{
    const QString joined = words.join(QString());
    if (joined.isEmpty() || joined.size() % 2 != 0)
        return false;
    // Checked here because fromHex skips characters that are not hex digits and would return
    // shortened data without an error.
    for (QChar c : joined)
        if (!isxdigit(c.toLatin1()))
            return false;
    *out = QByteArray::fromHex(joined.toLatin1());
    return true;
}

QString Simulator::queueReply(const QStringList& args)
{
    QByteArray bytes;
    if (args.size() == 1 && args[0] == QLatin1String("clear")) {
        m_replies.clear();
        return QStringLiteral("OK");
    }
    if (!parseHex(args, &bytes))
        return QStringLiteral("ERR usage: reply <hex bytes> | reply clear");
    m_replies.append(bytes);
    return QStringLiteral("OK %1").arg(m_replies.size());
}

QString Simulator::sendNow(const QStringList& args)
{
    QByteArray bytes;
    if (!parseHex(args, &bytes))
        return QStringLiteral("ERR usage: send <hex bytes>");
    if (!m_line->isOpen())
        return QStringLiteral("ERR line is hung up");
    // Bypasses the fault plan, so a configured fault does not change these bytes.
    m_line->send({FaultPlan::Piece{0, bytes}});
    return QStringLiteral("OK");
}
