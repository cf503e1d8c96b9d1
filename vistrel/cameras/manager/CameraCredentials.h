// The passwords of the network cameras, one credential item per camera name.
// When the credential store cannot be reached, a password is kept in memory
// for the rest of the program run instead, and nowhere else.
#pragma once

#include "CredentialStore.h"
#include "MemoryCredentialStore.h"

class CameraCredentials
{
public:
    explicit CameraCredentials(CredentialStore& store);

    // The desktop's credential store, shared by every manager of this run.
    static CameraCredentials& desktop();

    // The camera's password; empty when none is kept. `inStore` tells whether
    // the credential store answered for it (false: kept for this run only,
    // or the store is unreachable).
    QString password(const QString& cameraName, bool* inStore = nullptr);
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
