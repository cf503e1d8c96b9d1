/*
 * Holds received bytes in m_pending until a telegram is whole, so feed copes with a stream cut at
 * any point.
 */
#include "RequestAssembler.h"

#include "Wire.h"

QList<RequestAssembler::Request> RequestAssembler::feed(const QByteArray& bytes)
{
    QList<Request> done;
    m_pending.append(bytes);
    for (;;) {
        const int start = m_pending.indexOf(char(Wire::SD2));
        if (start < 0) {
            m_pending.clear();
            break;
        }
        m_pending.remove(0, start);
        if (m_pending.size() < 4)
            break;
        const quint8 le = quint8(m_pending[1]);
        const bool headerOk = le == quint8(m_pending[2]) && quint8(m_pending[3]) == Wire::SD2 && le >= 2;
        if (!headerOk) {
            m_pending.remove(0, 1);  // resynchronise on the next start byte
            continue;
        }
        // The length byte covers address to payload; header, checksum and end byte add six, so 5
        // means 11 bytes.
        const int total = le + 6;
        if (m_pending.size() < total)
            break;
        if (quint8(m_pending[total - 1]) != Wire::ED) {
            // Drops one byte, not the whole stretch, since a genuine telegram may begin inside it.
            m_pending.remove(0, 1);
            continue;
        }
        Request r;
        r.bytes = m_pending.left(total);
        r.checksumOk = Wire::sum(r.bytes, 4, total - 3) == quint8(r.bytes[total - 2]);
        done.append(r);
        m_pending.remove(0, total);
    }
    return done;
}
