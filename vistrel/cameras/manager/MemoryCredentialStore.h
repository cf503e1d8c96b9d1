// A credential store that lives in memory only, for one program run.
#pragma once

#include "CredentialStore.h"

#include <QHash>

class MemoryCredentialStore : public CredentialStore
{
public:
    Status read(const QString& key, QString& secret) override;
    Status write(const QString& key, const QString& secret) override;
    Status remove(const QString& key) override;

    // An unreachable store answers every call with Unreachable and keeps nothing.
    void setReachable(bool reachable) { m_reachable = reachable; }
    const QHash<QString, QString>& items() const { return m_items; }

private:
    QHash<QString, QString> m_items;
    bool m_reachable = true;
};
