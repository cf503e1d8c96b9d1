/*
 * Answers the keys strictly in their order, without blocking. After the unlocking, readNext()
 * answers at once what need not be asked and starts a job for the next other key. The job's end or
 * the time-out leads through answerRunning() back to readNext(), until m_next has passed the last
 * key and the object deletes itself.
 */
#include "KeychainBatchRead.h"

#include "KeychainCredentialStore.h"
#include "SecretServiceUnlock.h"

#include <QtDebug>

#include <qt5keychain/keychain.h>

KeychainBatchRead::KeychainBatchRead(QString service, QStringList keys, CredentialStore::ReadAnswer answer,
                                     QObject* context)
    : QObject(context)
    , m_service(std::move(service))
    , m_keys(std::move(keys))
    , m_answer(std::move(answer))
{
    m_jobTimer.setSingleShot(true);
    connect(&m_jobTimer, &QTimer::timeout, this, [this] {
        qDebug() << "credential store: no answer within" << KeychainCredentialStore::jobTimeoutMs << "ms";
        // The job may still answer; it cleans up after itself then.
        disconnect(m_job, nullptr, this, nullptr);
        // Spares the remaining keys the same wait: if the second of five gets no answer, the last
        // three are answered at once instead of after up to 120 s each.
        m_unreachable = true;
        answerRunning(Status::Unreachable, QString());
    });
}

void KeychainBatchRead::start()
{
    SecretServiceUnlock::unlock(m_service, m_keys, KeychainCredentialStore::jobTimeoutMs, this,
                                [this](const QSet<QString>& stillLocked) {
                                    m_stillLocked = stillLocked;
                                    readNext();
                                });
}

void KeychainBatchRead::readNext()
{
    while (m_next < m_keys.size()) {
        const QString& key = m_keys.at(m_next);
        // Asking for these again would ask the user again.
        if (m_stillLocked.contains(key) || m_unreachable) {
            ++m_next;
            // Unreachable goes before Locked, since after a time-out it holds for the remaining
            // keys, locked or not.
            m_answer(key, m_unreachable ? Status::Unreachable : Status::Locked, QString());
            continue;
        }
        auto* job = new QKeychain::ReadPasswordJob(m_service);
        job->setInsecureFallback(false);
        job->setKey(key);
        m_job = job;
        // The job has no parent and deletes itself after this signal, so its text must be fetched
        // here. If this object goes first, the connection goes with it.
        connect(job, &QKeychain::Job::finished, this, [this, job] {
            const Status status = KeychainCredentialStore::statusOf(*job);
            answerRunning(status, status == Status::Ok ? job->textData() : QString());
        });
        m_jobTimer.start(KeychainCredentialStore::jobTimeoutMs);
        job->start();
        // One job at a time: answerRunning() resumes the loop.
        return;
    }
    deleteLater();
}

void KeychainBatchRead::answerRunning(Status status, const QString& secret)
{
    m_jobTimer.stop();
    m_job = nullptr;
    // Moves m_next on before readNext() looks at it, or the same key would be read again.
    m_answer(m_keys.at(m_next++), status, secret);
    readNext();
}
