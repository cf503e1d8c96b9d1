/*
 * Unlocks a set of items through a chain of asynchronous D-Bus calls, each started by the answer
 * to the one before. searchItems() finds the locked items, readKeysOf() notes in m_keyOfItem those
 * that were asked for, unlockItems() requests the unlocking, and prompt() has the user asked if
 * the store wants that. One timer runs over the whole chain. Every way out leads to finish(),
 * which works out from m_keyOfItem what stays locked, reports it and schedules the object's
 * deletion.
 */
#include "SecretServiceUnlock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QtDebug>

#include <memory>

namespace {
const QString secretsService = QStringLiteral("org.freedesktop.secrets");
const QString secretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString itemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
// What QtKeychain names an item by: the service in "server", the key in "user".
const QString serviceAttribute = QStringLiteral("server");
const QString keyAttribute = QStringLiteral("user");

using Attributes = QMap<QString, QString>;

QDBusConnection bus()
{
    return QDBusConnection::sessionBus();
}

// Runs `then` with the finished call, while `owner` lives.
template <typename Then>
void whenAnswered(const QDBusMessage& call, QObject* owner, Then then)
{
    // Watcher and connection both hang on `owner`: when it is deleted, the answer is dropped and
    // `then` does not run on a dead object.
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner, [watcher, then] {
        // Deleted later, because this runs inside the watcher's own signal and `then` still reads
        // the reply from it.
        watcher->deleteLater();
        then(*watcher);
    });
}
} // namespace

void SecretServiceUnlock::unlock(const QString& service, const QStringList& keys, int timeoutMs, QObject* context,
                                 Done done)
{
    if (keys.isEmpty() || !bus().isConnected()) {
        // Here `done` runs before unlock() returns; on the other paths it comes from the event
        // loop.
        done({});
        return;
    }
    (new SecretServiceUnlock(keys, timeoutMs, context, std::move(done)))->searchItems(service);
}

// Becomes a child of `context` and so goes with it. The timer starts here, so its limit covers the
// search, the lookups and the user's answer together.
SecretServiceUnlock::SecretServiceUnlock(QStringList keys, int timeoutMs, QObject* context, Done done)
    : QObject(context)
    , m_keys(std::move(keys))
    , m_done(std::move(done))
{
    // The types must be known to Qt's D-Bus layer before they can be put into a call or read from
    // an answer. Registering them again for each object does no harm.
    qDBusRegisterMetaType<Attributes>();
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    m_timer.setSingleShot(true);
    // What is reported depends on how far the chain came: before any key is noted the set is empty
    // and the reads go ahead; later, the keys noted so far count as locked.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        qDebug() << "credential store: not unlocked within" << m_timer.interval() << "ms";
        dismissPrompt();
        finish({});
    });
    m_timer.start(timeoutMs);
}

// An unfinished object gets here when `context` is deleted and takes its child with it.
SecretServiceUnlock::~SecretServiceUnlock()
{
    // Nobody waits for the answer any more.
    if (!m_finished)
        dismissPrompt();
}

void SecretServiceUnlock::searchItems(const QString& service)
{
    QDBusMessage call = QDBusMessage::createMethodCall(secretsService, secretsPath, serviceInterface,
                                                       QStringLiteral("SearchItems"));
    // Searches by service alone, so items with other keys come back too; readKeysOf() sorts them
    // out.
    call << QVariant::fromValue(Attributes{{serviceAttribute, service}});
    whenAnswered(call, this, [this](QDBusPendingCallWatcher& answer) {
        // SearchItems answers with two lists, the unlocked items and the locked ones; only the
        // second is needed.
        const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = answer;
        // No Secret Service: QtKeychain's own reads say what there is.
        if (reply.isError())
            finish({});
        else
            readKeysOf(reply.argumentAt<1>());
    });
}

void SecretServiceUnlock::readKeysOf(const QList<QDBusObjectPath>& lockedItems)
{
    if (lockedItems.isEmpty()) {
        finish({});
        return;
    }
    // Counts the lookups still open, shared by all their callbacks. With three locked items,
    // unlockItems() runs on the third answer, in whatever order they come. Failed lookups count
    // down too, or the chain would stand still until the time-out.
    auto left = std::make_shared<int>(lockedItems.size());
    for (const QDBusObjectPath& item : lockedItems) {
        QDBusMessage call = QDBusMessage::createMethodCall(secretsService, item.path(),
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
        call << itemInterface << QStringLiteral("Attributes");
        whenAnswered(call, this, [this, item, left](QDBusPendingCallWatcher& answer) {
            const QDBusPendingReply<QDBusVariant> reply = answer;
            if (!reply.isError()) {
                // The property comes as a variant within a variant, and the map inside is still in
                // its D-Bus form, which qdbus_cast unpacks.
                const QString key =
                    qdbus_cast<Attributes>(reply.value().variant().value<QDBusArgument>()).value(keyAttribute);
                // Leaves items nobody asked for out of the unlocking and out of the report.
                if (m_keys.contains(key))
                    m_keyOfItem.insert(item.path(), key);
            }
            if (--*left == 0)
                unlockItems();
        });
    }
}

void SecretServiceUnlock::unlockItems()
{
    // There are locked items, but none whose key was asked for and could be read: the user is not
    // bothered.
    if (m_keyOfItem.isEmpty()) {
        finish({});
        return;
    }
    QList<QDBusObjectPath> items;
    for (const QString& path : m_keyOfItem.keys())
        items << QDBusObjectPath(path);
    QDBusMessage call = QDBusMessage::createMethodCall(secretsService, secretsPath, serviceInterface,
                                                       QStringLiteral("Unlock"));
    call << QVariant::fromValue(items);
    whenAnswered(call, this, [this](QDBusPendingCallWatcher& answer) {
        const QDBusPendingReply<QList<QDBusObjectPath>, QDBusObjectPath> reply = answer;
        if (reply.isError()) {
            qDebug() << "credential store: unlock refused:" << reply.error().message();
            finish({});
            return;
        }
        // The path "/" means that no question is needed and the first list holds the outcome. With
        // any other path the outcome comes later, through slotPromptCompleted().
        const QDBusObjectPath promptPath = reply.argumentAt<1>();
        if (promptPath.path() == QLatin1String("/"))
            finish(reply.argumentAt<0>());
        else
            prompt(promptPath);
    });
}

void SecretServiceUnlock::prompt(const QDBusObjectPath& promptPath)
{
    // Noted before the question is put, so that the time-out and the destructor can withdraw it.
    m_promptPath = promptPath.path();
    // Must be connected before Prompt is called, or a quick Completed signal could be missed. The
    // slot is found by its name and parameter types at run time, so the compiler does not notice
    // when they stop matching.
    bus().connect(secretsService, m_promptPath, promptInterface, QStringLiteral("Completed"), this,
                  SLOT(slotPromptCompleted(bool, QDBusVariant)));
    QDBusMessage call =
        QDBusMessage::createMethodCall(secretsService, m_promptPath, promptInterface, QStringLiteral("Prompt"));
    call << QString(); // no window of ours to place the question over
    // A good answer only means that the question was put; the user's decision comes with
    // Completed. After an error no such signal can be expected, so the chain ends here.
    whenAnswered(call, this, [this](QDBusPendingCallWatcher& answer) {
        if (answer.isError()) {
            qDebug() << "credential store: no prompt:" << answer.error().message();
            finish({});
        }
    });
}

void SecretServiceUnlock::slotPromptCompleted(bool dismissed, const QDBusVariant& result)
{
    // The prompt is over, so there is nothing left for dismissPrompt() to withdraw.
    m_promptPath.clear();
    if (dismissed)
        finish({});
    else
        finish(qdbus_cast<QList<QDBusObjectPath>>(result.variant().value<QDBusArgument>()));
}

void SecretServiceUnlock::dismissPrompt()
{
    if (m_promptPath.isEmpty())
        return;
    // Sent without waiting for an answer, since this also runs from the destructor, when no
    // callback could use the object any more.
    bus().asyncCall(
        QDBusMessage::createMethodCall(secretsService, m_promptPath, promptInterface, QStringLiteral("Dismiss")));
    m_promptPath.clear();
}

void SecretServiceUnlock::finish(const QList<QDBusObjectPath>& unlocked)
{
    // Answers and signals can still arrive between the first call and the deferred deletion, such
    // as Completed after a dismissed prompt; they must not call `done` again.
    if (m_finished)
        return;
    m_finished = true;
    m_timer.stop();
    // With items /1 for "yard" and /2 for "gate" and only /1 unlocked, the set is {"gate"}. Where
    // two items share a key, one that stays locked is enough to report it.
    QSet<QString> stillLocked;
    for (auto it = m_keyOfItem.cbegin(); it != m_keyOfItem.cend(); ++it) {
        if (!unlocked.contains(QDBusObjectPath(it.key())))
            stillLocked.insert(it.value());
    }
    // Only scheduled here, so the object still exists during the callback. Nothing after m_done
    // may use its members.
    deleteLater();
    m_done(stillLocked);
}
