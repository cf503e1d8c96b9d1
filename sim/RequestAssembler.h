#pragma once
// Cuts request telegrams (SD2) out of the byte stream coming from the host.
#include <QByteArray>
#include <QList>

class RequestAssembler
{
public:
    struct Request {
        QByteArray bytes;
        bool checksumOk = false;
    };

    // Feeds received bytes; returns every telegram completed by them, in order.
    QList<Request> feed(const QByteArray& bytes);
    void clear() { m_pending.clear(); }

private:
    QByteArray m_pending;
};
