// The reads of one KeychainCredentialStore::readAll(): first the locked items
// among them are unlocked together (one question to the user), then one
// QtKeychain job after the other. Lives as a child of the caller's context
// and goes once the last key is answered, or with the context.
#pragma once

#include "CredentialStore.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

class KeychainBatchRead : public QObject
{
    Q_OBJECT

public:
    KeychainBatchRead(QString service, QStringList keys, CredentialStore::ReadAnswer answer, QObject* context);

    void start();

private:
    using Status = CredentialStore::Status;

    void readNext();
    // Answers the key whose job is running, and goes on with the next.
    void answerRunning(Status status, const QString& secret);

    QString m_service;
    QStringList m_keys;
    CredentialStore::ReadAnswer m_answer;
    int m_next = 0;
    QSet<QString> m_stillLocked;
    // Once one read got no answer in time, the store is not asked again.
    bool m_unreachable = false;
    QTimer m_jobTimer;
    QObject* m_job = nullptr;
};
