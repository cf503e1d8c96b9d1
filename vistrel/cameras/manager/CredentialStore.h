// Where secrets are kept: one text per key. Calls return when the store has
// answered; a store that cannot be reached says so instead of failing quietly.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

class CredentialStore
{
public:
    enum class Status {
        Ok,
        NotFound,    // read or remove of a key the store does not hold
        Unreachable, // no store, or it refused: nothing was kept
        Locked,      // the store holds the key but stayed locked: its user did not unlock it
    };

    using ReadAnswer = std::function<void(const QString& key, Status status, const QString& secret)>;

    virtual ~CredentialStore() = default;

    virtual Status read(const QString& key, QString& secret) = 0;
    virtual Status write(const QString& key, const QString& secret) = 0;
    virtual Status remove(const QString& key) = 0;

    // Reads the keys without holding up the caller: `answer` is called once
    // for each key, in their order, as its answer comes, and never once
    // `context` is gone. A store that must be unlocked for them asks its user
    // once for all. This one answers them all before it returns.
    virtual void readAll(const QStringList& keys, QObject* context, const ReadAnswer& answer)
    {
        Q_UNUSED(context)
        for (const QString& key : keys) {
            QString secret;
            const Status status = read(key, secret);
            answer(key, status, status == Status::Ok ? secret : QString());
        }
    }
};
