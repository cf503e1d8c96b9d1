/*
 * Keeps the secrets in a hash that goes with the object. Each call checks m_reachable first, so
 * the class can also play a store that does not answer; items written earlier stay and can be read
 * once it is reachable again.
 */
#include "MemoryCredentialStore.h"

CredentialStore::Status MemoryCredentialStore::read(const QString& key, QString& secret)
{
    if (!m_reachable)
        return Status::Unreachable;
    const auto it = m_items.constFind(key);
    if (it == m_items.constEnd())
        return Status::NotFound;
    secret = it.value();
    return Status::Ok;
}

CredentialStore::Status MemoryCredentialStore::write(const QString& key, const QString& secret)
{
    if (!m_reachable)
        return Status::Unreachable;
    m_items.insert(key, secret);
    return Status::Ok;
}

CredentialStore::Status MemoryCredentialStore::remove(const QString& key)
{
    if (!m_reachable)
        return Status::Unreachable;
    // remove() returns the number of items taken out; 0 means the key was not there.
    return m_items.remove(key) ? Status::Ok : Status::NotFound;
}
