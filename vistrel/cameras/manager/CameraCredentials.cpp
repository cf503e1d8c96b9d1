#include "CameraCredentials.h"

#include "KeychainCredentialStore.h"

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
    static CameraCredentials credentials(store);
    return credentials;
}

void CameraCredentials::note(Status status)
{
    if (status == Status::Unreachable)
        m_unreachable = true;
}

QString CameraCredentials::password(const QString& cameraName, bool* inStore)
{
    QString secret;
    const bool thisRunOnly = m_thisRun.read(cameraName, secret) == Status::Ok;
    const Status status = thisRunOnly ? Status::Unreachable : m_store.read(cameraName, secret);
    if (!thisRunOnly)
        note(status);
    if (inStore)
        *inStore = status != Status::Unreachable;
    return thisRunOnly || status == Status::Ok ? secret : QString();
}

bool CameraCredentials::keep(const QString& cameraName, const QString& password)
{
    const Status status = password.isEmpty() ? m_store.remove(cameraName) : m_store.write(cameraName, password);
    note(status);
    if (status != Status::Unreachable) {
        m_thisRun.remove(cameraName);
        return true;
    }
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
