/*
 * Puts the credential store first and keeps in memory what could not be written to it. Reading
 * goes the other way round: a password in memory wins, because it is newer than what the store may
 * hold. Each outcome from the store goes through note(), which feeds the one-time notice.
 */
#include "CameraCredentials.h"

#include "KeychainCredentialStore.h"

#include <memory>

using Status = CredentialStore::Status;

CameraCredentials::CameraCredentials(CredentialStore& store)
    : m_store(store)
{
}

CameraCredentials& CameraCredentials::desktop()
{
    // The items are named after the organisation and the application that
    // own the camera list; the key is the camera's name.
    static KeychainCredentialStore store(QStringLiteral("Korvalis GmbH/Network Camera Manager"));
    // Holds a reference to `store`, so it must be constructed after it; statics are destroyed in
    // reverse order.
    static CameraCredentials credentials(store);
    return credentials;
}

// Only ever sets the flag: a later success does not take the finding back.
void CameraCredentials::note(Status status)
{
    if (status == Status::Unreachable)
        m_unreachable = true;
}

void CameraCredentials::readAll(const QStringList& cameraNames, QObject* context, const PasswordAnswer& answer,
                                const std::function<void()>& done)
{
    QStringList fromStore;
    for (const QString& name : cameraNames) {
        QString secret;
        if (m_thisRun.read(name, secret) == Status::Ok)
            answer(name, secret, Source::ThisRunOnly);
        else
            fromStore << name;
    }
    // With nothing to ask the store, no answer would count down to `done`, so it is called here,
    // before readAll() returns.
    if (fromStore.isEmpty()) {
        done();
        return;
    }
    // Shared by the copies of the callback, which outlive this call. Of three names with one in
    // memory it starts at 2, and the second store answer calls `done`.
    auto left = std::make_shared<int>(fromStore.size());
    m_store.readAll(fromStore, context, [this, answer, done, left](const QString& name, Status status,
                                                                    const QString& secret) {
        note(status);
        switch (status) {
        case Status::Ok:
        case Status::NotFound:
            answer(name, secret, Source::Store);
            break;
        case Status::Unreachable:
            answer(name, QString(), Source::ThisRunOnly);
            break;
        case Status::Locked:
            answer(name, QString(), Source::NotRead);
            break;
        }
        if (--*left == 0)
            done();
    });
}

bool CameraCredentials::keep(const QString& cameraName, const QString& password)
{
    const Status status = password.isEmpty() ? m_store.remove(cameraName) : m_store.write(cameraName, password);
    note(status);
    // NotFound from removing a missing item counts as success too. The copy in memory must go, or
    // it would hide the store's newer state.
    if (status != Status::Unreachable) {
        m_thisRun.remove(cameraName);
        return true;
    }
    // An empty password is kept as well, so that it hides the one still in the store.
    m_thisRun.write(cameraName, password);
    return false;
}

void CameraCredentials::forget(const QString& cameraName)
{
    m_thisRun.remove(cameraName);
    note(m_store.remove(cameraName));
}

bool CameraCredentials::takeUnreachableNotice()
{
    if (!m_unreachable || m_told)
        return false;
    m_told = true;
    return true;
}
