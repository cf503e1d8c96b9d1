// The desktop's credential store (the Secret Service on Linux) through
// QtKeychain. Its jobs are asynchronous; each call here waits for its job in a
// local event loop, so the caller's window stays alive meanwhile. QtKeychain's
// fallback to a clear-text file is never enabled.
#pragma once

#include "CredentialStore.h"

#include <functional>

namespace QKeychain {
class Job;
}

class KeychainCredentialStore : public CredentialStore
{
public:
    // `service` names the application the items belong to.
    explicit KeychainCredentialStore(QString service);

    Status read(const QString& key, QString& secret) override;
    Status write(const QString& key, const QString& secret) override;
    Status remove(const QString& key) override;
    // One job after the other; before the first, the items to be read that
    // lie locked are unlocked together, so that their user is asked once.
    void readAll(const QStringList& keys, QObject* context, const ReadAnswer& answer) override;

    // What a finished job's outcome means here.
    static Status statusOf(const QKeychain::Job& job);

    // A store that asks the user to unlock it may take a while; one that
    // does not answer within this time counts as unreachable.
    static constexpr int jobTimeoutMs = 120000;

private:
    // Runs the job to its end (or the time-out), calls `onSuccess` while the
    // job still exists when it succeeded, and maps its outcome.
    static Status run(QKeychain::Job* job, const std::function<void()>& onSuccess = {});

    QString m_service;
};
