// Unlocks, over D-Bus, the desktop's Secret Service items that QtKeychain
// keeps for one service, before they are read. Each read of a locked item
// would make the store ask its user again (and a cancelled question reads as
// "no such item"); unlocked together, the user is asked once, and a refusal
// is known as such.
#pragma once

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>

class QDBusPendingCallWatcher;

class SecretServiceUnlock : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const QSet<QString>& stillLocked)>;

    // Unlocks the locked items of `service` whose key is one of `keys`, and
    // calls `done` with the keys whose items stay locked (the user said no,
    // or did not answer within `timeoutMs`); not at all once `context` is
    // gone. Where there is no Secret Service, or nothing is locked, nothing
    // is asked and `done` gets an empty set.
    static void unlock(const QString& service, const QStringList& keys, int timeoutMs, QObject* context,
                       Done done);

    ~SecretServiceUnlock() override;

private slots:
    void slotPromptCompleted(bool dismissed, const QDBusVariant& result);

private:
    SecretServiceUnlock(QStringList keys, int timeoutMs, QObject* context, Done done);

    void searchItems(const QString& service);
    void readKeysOf(const QList<QDBusObjectPath>& lockedItems);
    void unlockItems();
    void prompt(const QDBusObjectPath& promptPath);
    // Calls `done` once, with the keys of the items not in `unlocked`.
    void finish(const QList<QDBusObjectPath>& unlocked);
    void dismissPrompt();

    QStringList m_keys;
    Done m_done;
    QTimer m_timer;
    QHash<QString, QString> m_keyOfItem; // locked item path -> its key, for the keys asked for
    QString m_promptPath;
    bool m_finished = false;
};
