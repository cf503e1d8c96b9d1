// Where secrets are kept: one text per key. Calls return when the store has
// answered; a store that cannot be reached says so instead of failing quietly.
#pragma once

#include <QString>

class CredentialStore
{
public:
    enum class Status {
        Ok,
        NotFound,    // read or remove of a key the store does not hold
        Unreachable, // no store, or it refused: nothing was kept
    };

    virtual ~CredentialStore() = default;

    virtual Status read(const QString& key, QString& secret) = 0;
    virtual Status write(const QString& key, const QString& secret) = 0;
    virtual Status remove(const QString& key) = 0;
};
