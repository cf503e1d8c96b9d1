// The passwords of the network cameras, one credential item per camera name.
// When the credential store cannot be reached, a password is kept in memory
// for the rest of the program run instead, and nowhere else.
#pragma once

#include "CredentialStore.h"
#include "MemoryCredentialStore.h"

#include <functional>

class QObject;

class CameraCredentials
{
public:
    explicit CameraCredentials(CredentialStore& store);

    // The desktop's credential store, shared by every manager of this run.
    static CameraCredentials& desktop();

    enum class Source {
        Store,       // the credential store answered (an empty password: it holds none)
        ThisRunOnly, // kept for this run only, or the store is unreachable
        NotRead,     // the store stayed locked: the password is not known
    };
    using PasswordAnswer = std::function<void(const QString& cameraName, const QString& password, Source source)>;

    // The cameras' passwords, without holding up the caller: `answer` once
    // per name as it comes, then `done`; nothing once `context` is gone. A
    // locked store asks its user once for all of them.
    void readAll(const QStringList& cameraNames, QObject* context, const PasswordAnswer& answer,
                 const std::function<void()>& done);
    // Keeps the password (an empty one removes the item). True when the
    // credential store holds it; false when it is kept for this run only.
    bool keep(const QString& cameraName, const QString& password);
    void forget(const QString& cameraName);

    // True exactly once, the first time after the store was found unreachable.
    bool takeUnreachableNotice();

private:
    void note(CredentialStore::Status status);

    CredentialStore& m_store;
    MemoryCredentialStore m_thisRun;
    bool m_unreachable = false;
    bool m_told = false;
};
