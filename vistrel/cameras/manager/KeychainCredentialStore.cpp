/*
 * Makes QtKeychain's asynchronous jobs look like plain calls: read(), write() and remove() each
 * set up a job and give it to run(), which waits for it. readAll() does not wait but leaves the
 * work to a KeychainBatchRead, which uses the same statusOf() and time limit.
 */
#include "KeychainCredentialStore.h"

#include "KeychainBatchRead.h"

#include <QEventLoop>
#include <QTimer>
#include <QtDebug>

#include <qt5keychain/keychain.h>

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : m_service(std::move(service))
{
}

// Takes over the job, which must come from `new`. Other events are handled while it waits, so the
// caller's code can be entered again before this returns.
CredentialStore::Status KeychainCredentialStore::run(QKeychain::Job* job, const std::function<void()>& onSuccess)
{
    // Otherwise the job would delete itself after finished(), before its outcome is read below.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(jobTimeoutMs);
    job->start();
    // A job that finished within start() has already called quit(), which does nothing before
    // exec(); the loop would then run until the timer ends it.
    if (!finished)
        loop.exec();
    if (!finished) {
        // The job may still answer; it cleans up after itself then.
        qDebug() << "credential store: no answer within" << jobTimeoutMs << "ms";
        // Ownership goes back to the job. Its connection ends with `loop`, so a late answer does
        // not touch the locals captured above.
        job->setAutoDelete(true);
        return Status::Unreachable;
    }
    const Status status = statusOf(*job);
    if (status == Status::Ok && onSuccess)
        onSuccess();
    delete job;
    return status;
}

CredentialStore::Status KeychainCredentialStore::statusOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return Status::Ok;
    case QKeychain::EntryNotFound:
        return Status::NotFound;
    // Any error but a missing entry ends here, denied access included. Locked never comes from a
    // job, only from KeychainBatchRead.
    default:
        qDebug() << "credential store:" << job.errorString();
        return Status::Unreachable;
    }
}

void KeychainCredentialStore::readAll(const QStringList& keys, QObject* context, const ReadAnswer& answer)
{
    (new KeychainBatchRead(m_service, keys, answer, context))->start();
}

CredentialStore::Status KeychainCredentialStore::read(const QString& key, QString& secret)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    // `secret` is changed only on success.
    return run(job, [job, &secret] { secret = job->textData(); });
}

CredentialStore::Status KeychainCredentialStore::write(const QString& key, const QString& secret)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    return run(job);
}

CredentialStore::Status KeychainCredentialStore::remove(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    return run(job);
}
