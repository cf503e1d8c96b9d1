// The desktop's credential store for real. Runs in a private D-Bus session
// with gnome-keyring (peers/onvif/with-keyring.sh), in two processes one after
// the other, so that the list is seen to survive a restart; and once more with
// no session bus at all. KEYRING_TEST tells which of the three it is.
#include "CameraCredentials.h"
#include "CameraTestSupport.h"
#include "KeychainCredentialStore.h"
#include "ModalBoxWatcher.h"
#include "editcam.h"
#include "myNetCamDialog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

#include <cstdio>

#include <signal.h>

namespace {
using Status = CredentialStore::Status;
const QString service = QStringLiteral("Korvalis GmbH/Network Camera Manager");
const QString doorPassword = QStringLiteral("d00r p@ss:w/rd#?% ünï");
const QString legacyPassword = QStringLiteral("legacy-clear-text");

bool mode(const char* wanted)
{
    return qgetenv("KEYRING_TEST") == wanted;
}

QByteArray settingsFileText()
{
    const auto settings = cameraSettings();
    QFile file(settings->fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void addDoorCamera(myNetCamDialog& manager, ModalBoxWatcher& watcher)
{
    QTRY_VERIFY_WITH_TIMEOUT(passwordsRead(&manager), 30000);
    watcher.setDialogHandler([](QDialog* dialog) {
        if (!qobject_cast<editcam*>(dialog))
            return;
        child<QLineEdit>(dialog, "lineEditName")->setText(QStringLiteral("Door"));
        child<QLineEdit>(dialog, "lineEditAddress")->setText(QStringLiteral("rtsp://10.0.0.5/12"));
        child<QLineEdit>(dialog, "lineEditUsername")->setText(QStringLiteral("admin"));
        child<QLineEdit>(dialog, "lineEditPassword")->setText(doorPassword);
        child<QPushButton>(dialog, "pushButtonOk")->click();
    });
    manager.show();
    child<QPushButton>(&manager, "pushButtonAdd")->click();
}

QString connectTo(myNetCamDialog& manager, const QString& name)
{
    if (!QTest::qWaitFor([&manager] { return passwordsRead(&manager); }, 30000))
        return QStringLiteral("<passwords not read>");
    auto* list = child<QListWidget>(&manager, "listWidgetDeviceList");
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return QStringLiteral("<no row %1>").arg(name);
    list->setCurrentItem(found.constFirst());
    manager.show();
    child<QPushButton>(&manager, "pushButtonConnect")->click();
    return manager.streamUrl;
}

// The keyring daemon's process, found through the session bus.
pid_t keyringPid()
{
    return pid_t(QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("org.freedesktop.secrets")));
}

// Lets a paused keyring go on, whatever happens to the test.
struct Resume {
    pid_t pid;
    ~Resume() { kill(pid, SIGCONT); }
};

// Cameras named A, B, ... in the list, their passwords in the keyring (an
// empty one: none).
void storeCameras(const QStringList& passwords)
{
    auto settings = cameraSettings();
    settings->clear();
    settings->setValue(QStringLiteral("NrOfCams"), passwords.size());
    KeychainCredentialStore store(service);
    for (int i = 0; i < passwords.size(); ++i) {
        const QString name(QChar(u'A' + i));
        settings->setValue(QStringLiteral("Cam%1").arg(i), QStringLiteral("%1;rtsp://10.0.0.%2/1;admin;;;;;;;0").arg(name).arg(i + 1));
        if (passwords.at(i).isEmpty())
            store.remove(name);
        else
            store.write(name, passwords.at(i));
    }
    settings->sync();
}

QString passwordOf(const QString& name)
{
    QString secret;
    return KeychainCredentialStore(service).read(name, secret) == Status::Ok ? secret : QStringLiteral("<none>");
}

// Locks the keyring's default collection, as a screen lock or a timer of
// the desktop does.
bool lockKeyring()
{
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    QDBusInterface secrets(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"));
    const QDBusReply<QDBusObjectPath> collection = secrets.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    if (!collection.isValid())
        return false;
    return secrets.call(QStringLiteral("Lock"), QVariant::fromValue(QList<QDBusObjectPath>{collection.value()})).type()
        == QDBusMessage::ReplyMessage;
}

// The person at the desktop, as far as the keyring asks them anything: each
// unlock question waits until the test answers it.
class Prompter
{
public:
    Prompter()
        : m_process(QStringLiteral("keyring_prompter.py"),
                    {QStringLiteral("--answer"), QStringLiteral("hold"), QStringLiteral("--log"), log()},
                    environment())
    {
    }
    bool ready() { return m_process.waitReady(); }
    // Questions asked so far.
    int asked() { return m_process.linesSeen(QStringLiteral("PROMPT")); }
    void answer(const QByteArray& how) { m_process.send(how); }
    QList<QJsonObject> answered() const { return readJsonLines(log()); }

private:
    QString log() const { return m_logs.filePath(QStringLiteral("prompts.jsonl")); }
    static QProcessEnvironment environment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PROMPTER_PASSWORD"), qEnvironmentVariable("KEYRING_SESSION_PASSWORD"));
        return environment;
    }

    QTemporaryDir m_logs;
    PeerProcess m_process;
};

// The camera names of the list in a settings file as it is on disk;
// "<missing>" for a line the count names but the file lacks.
QStringList listOnDisk()
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.conf"));
    if (!QFile::copy(cameraSettings()->fileName(), copy))
        return {QStringLiteral("<no file>")};
    QSettings settings(copy, QSettings::IniFormat);
    QStringList names;
    for (int i = 0; i < settings.value(QStringLiteral("NrOfCams")).toInt(); ++i) {
        const QString line = settings.value(QStringLiteral("Cam%1").arg(i)).toString();
        names << (line.isEmpty() ? QStringLiteral("<missing>") : line.section(QLatin1Char(';'), 0, 0));
    }
    return names;
}

bool waitForLine(QProcess& process, const QByteArray& wanted, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        while (process.canReadLine()) {
            if (process.readLine().trimmed() == wanted)
                return true;
        }
        if (process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return false;
}
} // namespace

class TestKeyringStore : public QObject
{
    Q_OBJECT

private slots:
    void storeKeepsReadsAndRemovesItems()
    {
        if (!mode("session"))
            QSKIP("needs the private keyring session");
        KeychainCredentialStore store(QStringLiteral("vistrel keyring test"));
        QString secret = QStringLiteral("untouched");
        QCOMPARE(store.read(QStringLiteral("absent"), secret), Status::NotFound);
        QCOMPARE(secret, QStringLiteral("untouched"));
        QCOMPARE(store.write(QStringLiteral("cam"), doorPassword), Status::Ok);
        QCOMPARE(store.read(QStringLiteral("cam"), secret), Status::Ok);
        QCOMPARE(secret, doorPassword);
        QCOMPARE(store.write(QStringLiteral("cam"), QStringLiteral("second")), Status::Ok);
        QCOMPARE(store.read(QStringLiteral("cam"), secret), Status::Ok);
        QCOMPARE(secret, QStringLiteral("second"));
        QCOMPARE(store.remove(QStringLiteral("cam")), Status::Ok);
        QCOMPARE(store.read(QStringLiteral("cam"), secret), Status::NotFound);
    }

    // First process: a legacy line moves into the keyring, a new camera goes there.
    void passwordsGoToTheKeyring()
    {
        if (!mode("session"))
            QSKIP("needs the private keyring session");
        {
            auto settings = cameraSettings();
            settings->clear();
            settings->setValue(QStringLiteral("NrOfCams"), 1);
            settings->setValue(QStringLiteral("Cam0"),
                               QStringLiteral("Old;rtsp://10.0.0.9/1;admin;%1;;;;;;0").arg(legacyPassword));
        }
        ModalBoxWatcher watcher;
        myNetCamDialog manager;
        addDoorCamera(manager, watcher);
        QCOMPARE(watcher.count(), 0);
        QCOMPARE(watcher.dialogsSeen(), 1);

        const QByteArray text = settingsFileText();
        QVERIFY(text.contains("Door;rtsp://10.0.0.5/12;admin;;;;;;;0"));
        QVERIFY(text.contains("Old;rtsp://10.0.0.9/1;admin;;;;;;;0"));
        QVERIFY(!text.contains(legacyPassword.toUtf8()));
        QVERIFY(!text.contains("d00r"));

        KeychainCredentialStore store(service);
        QString secret;
        QCOMPARE(store.read(QStringLiteral("Door"), secret), Status::Ok);
        QCOMPARE(secret, doorPassword);
        QCOMPARE(store.read(QStringLiteral("Old"), secret), Status::Ok);
        QCOMPARE(secret, legacyPassword);
    }

    // Second process: the list and its passwords are back.
    void listSurvivesARestart()
    {
        if (!mode("session"))
            QSKIP("needs the private keyring session");
        myNetCamDialog manager;
        QCOMPARE(manager.cameraList.size(), 2);
        const QUrl url(connectTo(manager, QStringLiteral("Door")));
        QCOMPARE(url.host(), QStringLiteral("10.0.0.5"));
        QCOMPARE(url.userName(), QStringLiteral("admin"));
        QCOMPARE(url.password(), doorPassword);

        myNetCamDialog again;
        QCOMPARE(QUrl(connectTo(again, QStringLiteral("Old"))).password(), legacyPassword);

        // Removing the camera removes its item.
        myNetCamDialog remover;
        QTRY_VERIFY_WITH_TIMEOUT(passwordsRead(&remover), 30000);
        child<QListWidget>(&remover, "listWidgetDeviceList")->setCurrentRow(1);
        ModalBoxWatcher yes([](QMessageBox* box) { box->setDefaultButton(QMessageBox::Yes); });
        remover.show();
        child<QPushButton>(&remover, "pushButtonRemove")->click();
        QString secret;
        QCOMPARE(KeychainCredentialStore(service).read(QStringLiteral("Door"), secret), Status::NotFound);
    }

    // A list change pressed while the manager waits for the store (a locked
    // keyring asks its user first) would pull the list and the store's items
    // from under the save that is waiting. The keyring daemon is held still
    // while the removal of one camera forgets that camera's item.
    void listChangesWaitForTheStore()
    {
        if (!mode("session"))
            QSKIP("needs the private keyring session");
        {
            auto settings = cameraSettings();
            settings->clear();
            settings->setValue(QStringLiteral("NrOfCams"), 3);
            for (int i = 0; i < 3; ++i)
                settings->setValue(QStringLiteral("Cam%1").arg(i),
                                   QStringLiteral("%1;rtsp://10.0.0.%2/1;;;;;;;;0").arg(QChar(u'A' + i)).arg(i + 1));
        }
        const pid_t keyring = keyringPid();
        QVERIFY(keyring > 0);
        const Resume resume{keyring};

        myNetCamDialog manager;
        QCOMPARE(manager.cameraList.size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(passwordsRead(&manager), 30000);
        auto* list = child<QListWidget>(&manager, "listWidgetDeviceList");
        auto* remove = child<QPushButton>(&manager, "pushButtonRemove");
        // The count is written before the removed camera's item is forgotten;
        // from then on only the store's wait runs events.
        whenReady([] { return cameraSettings()->value(QStringLiteral("NrOfCams")).toInt() == 2; },
                  [list, remove, keyring] {
                      later([keyring] { kill(keyring, SIGCONT); });
                      list->setCurrentRow(1);
                      remove->click();
                  });
        ModalBoxWatcher yes([](QMessageBox* box) { box->setDefaultButton(QMessageBox::Yes); });
        manager.show();
        list->setCurrentRow(2);
        QCOMPARE(kill(keyring, SIGSTOP), 0);
        remove->click();

        QCOMPARE(yes.count(), 1);
        QCOMPARE(manager.cameraList.size(), 2);
        QCOMPARE(manager.cameraList.at(1).name, QStringLiteral("B"));
        QCOMPARE(cameraSettings()->value(QStringLiteral("NrOfCams")).toInt(), 2);
        QVERIFY(cameraSettings()->value(QStringLiteral("Cam1")).toString().startsWith(QLatin1String("B;")));
    }

    // A locked keyring asks its user once for all the cameras' passwords,
    // and the manager is there meanwhile, filled in once the answer comes.
    // Cancelled, the passwords stay unread, the user is told which, and what
    // the keyring holds of them stays; Connect asks once more.
    void lockedKeyringAsksOnce_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("unlocked") << QByteArray("password");
        QTest::newRow("cancelled") << QByteArray("cancel");
    }

    void lockedKeyringAsksOnce()
    {
        if (!mode("session"))
            QSKIP("needs the private keyring session");
        QFETCH(QByteArray, answer);
        storeCameras({QStringLiteral("pw-a"), QStringLiteral("pw-b"), QString()});
        Prompter prompter;
        QVERIFY(prompter.ready());
        QVERIFY(lockKeyring());
        ModalBoxWatcher watcher;
        myNetCamDialog manager;
        manager.show();
        QTRY_COMPARE_WITH_TIMEOUT(prompter.asked(), 1, 30000);
        QVERIFY(manager.isVisible());
        QCOMPARE(child<QListWidget>(&manager, "listWidgetDeviceList")->count(), 3);
        QVERIFY(!passwordsRead(&manager));

        prompter.answer(answer);
        QTRY_VERIFY_WITH_TIMEOUT(passwordsRead(&manager), 30000);
        QCOMPARE(prompter.answered().size(), 1);
        QCOMPARE(prompter.answered().at(0).value("type").toString(), QStringLiteral("password"));
        if (answer == "password") {
            QCOMPARE(manager.cameraList.at(0).password, QStringLiteral("pw-a"));
            QCOMPARE(manager.cameraList.at(1).password, QStringLiteral("pw-b"));
            QCOMPARE(manager.cameraList.at(2).password, QString());
            QCOMPARE(watcher.count(), 0);
            QCOMPARE(QUrl(connectTo(manager, QStringLiteral("B"))).password(), QStringLiteral("pw-b"));
            QCOMPARE(prompter.asked(), 1);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(watcher.count(), 1, 30000);
        QCOMPARE(watcher.last().text, QStringLiteral("The password of A could not be read from the key ring.\n"
                                                     "The password of B could not be read from the key ring."));
        QCOMPARE(watcher.last().icon, QMessageBox::Warning);
        QCOMPARE(watcher.last().title, QStringLiteral("Network Camera Manager"));
        QVERIFY(passwordsRead(&manager));
        QCOMPARE(prompter.asked(), 1);

        // Another camera's change asks nothing and leaves A and B alone.
        watcher.setDialogHandler([](QDialog* dialog) {
            child<QLineEdit>(dialog, "lineEditAddress")->setText(QStringLiteral("rtsp://10.0.0.33/1"));
            child<QPushButton>(dialog, "pushButtonOk")->click();
        });
        auto* list = child<QListWidget>(&manager, "listWidgetDeviceList");
        list->setCurrentRow(2);
        child<QPushButton>(&manager, "pushButtonEdit")->click();
        QCOMPARE(watcher.dialogsSeen(), 1);
        QVERIFY(cameraSettings()->value(QStringLiteral("Cam2")).toString().contains(QLatin1String("10.0.0.33")));
        QCOMPARE(prompter.asked(), 1);

        list->setCurrentRow(0);
        child<QPushButton>(&manager, "pushButtonConnect")->click();
        QTRY_COMPARE_WITH_TIMEOUT(prompter.asked(), 2, 30000);
        prompter.answer("password");
        QTRY_COMPARE_WITH_TIMEOUT(manager.result(), int(QDialog::Accepted), 30000);
        QCOMPARE(QUrl(manager.streamUrl).password(), QStringLiteral("pw-a"));
        QCOMPARE(watcher.count(), 1);
        QCOMPARE(passwordOf(QStringLiteral("A")), QStringLiteral("pw-a"));
        QCOMPARE(passwordOf(QStringLiteral("B")), QStringLiteral("pw-b"));
    }

    // The process is killed while the keyring is held still in the middle of
    // a save: the settings file holds a whole list, and the next run finds
    // it with its passwords.
    void crashWhileTheStoreWaitsLosesNoEntry_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("list");
        // The new camera's password is waited for before any line is written.
        QTest::newRow("a camera added") << "add" << QStringList{"A", "B", "C"};
        // The removed camera's item goes after the list is written.
        QTest::newRow("a camera removed") << "remove" << QStringList{"B", "C"};
    }

    void crashWhileTheStoreWaitsLosesNoEntry()
    {
        if (!mode("session"))
            QSKIP("needs the private keyring session");
        QFETCH(QString, change);
        QFETCH(QStringList, list);
        storeCameras({QStringLiteral("pw-a"), QStringLiteral("pw-b"), QStringLiteral("pw-c")});
        const pid_t keyring = keyringPid();
        QVERIFY(keyring > 0);
        const Resume resume{keyring};

        QProcess saver;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KEYRING_TEST"), QStringLiteral("saver"));
        environment.insert(QStringLiteral("KEYRING_SAVER_CHANGE"), change);
        saver.setProcessEnvironment(environment);
        saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        saver.start(QCoreApplication::applicationFilePath(), {QStringLiteral("changeKilledWhileTheStoreWaits")});
        const bool waiting = waitForLine(saver, "WAITING", 60000);
        const QStringList onDisk = listOnDisk();
        saver.kill();
        saver.waitForFinished(10000);
        kill(keyring, SIGCONT);
        QVERIFY(waiting);
        QCOMPARE(onDisk, list);

        myNetCamDialog manager;
        QTRY_VERIFY_WITH_TIMEOUT(passwordsRead(&manager), 30000);
        QStringList names;
        for (const NetworkCameraRecord& entry : qAsConst(manager.cameraList)) {
            names << entry.name;
            QCOMPARE(entry.password, QStringLiteral("pw-") + entry.name.toLower());
        }
        QCOMPARE(names, list);
    }

    // Run by crashWhileTheStoreWaitsLosesNoEntry in a process of its own,
    // which it kills: holds the keyring still and changes the list.
    void changeKilledWhileTheStoreWaits()
    {
        if (!mode("saver"))
            QSKIP("run by crashWhileTheStoreWaitsLosesNoEntry");
        const bool add = qgetenv("KEYRING_SAVER_CHANGE") == "add";
        myNetCamDialog manager;
        manager.show();
        QTRY_VERIFY_WITH_TIMEOUT(passwordsRead(&manager), 30000);
        const pid_t keyring = keyringPid();
        QVERIFY(keyring > 0);
        // Said once the store's wait has turned a while: whatever would be
        // written to disk during it is there by then.
        QTimer turns;
        turns.setInterval(20);
        int turned = 0;
        connect(&turns, &QTimer::timeout, [&turned] {
            if (++turned == 10) {
                std::printf("WAITING\n");
                std::fflush(stdout);
            }
        });
        ModalBoxWatcher watcher([&turns](QMessageBox* box) {
            box->setDefaultButton(QMessageBox::Yes);
            turns.start();
        });
        watcher.setDialogHandler([&turns](QDialog* dialog) {
            child<QLineEdit>(dialog, "lineEditName")->setText(QStringLiteral("D"));
            child<QLineEdit>(dialog, "lineEditAddress")->setText(QStringLiteral("rtsp://10.0.0.4/1"));
            child<QLineEdit>(dialog, "lineEditPassword")->setText(QStringLiteral("pw-d"));
            turns.start();
            child<QPushButton>(dialog, "pushButtonOk")->click();
        });
        child<QListWidget>(&manager, "listWidgetDeviceList")->setCurrentRow(0);
        QCOMPARE(kill(keyring, SIGSTOP), 0);
        child<QPushButton>(&manager, add ? "pushButtonAdd" : "pushButtonRemove")->click();
        QFAIL("the store answered while it was held still");
    }

    void noStoreKeepsPasswordsForTheRun()
    {
        if (!mode("unreachable"))
            QSKIP("needs a session without a bus");
        SettingsSandbox sandbox;
        KeychainCredentialStore store(service);
        QCOMPARE(store.write(QStringLiteral("probe"), QStringLiteral("x")), Status::Unreachable);

        ModalBoxWatcher watcher;
        {
            myNetCamDialog manager;
            addDoorCamera(manager, watcher);
            QCOMPARE(watcher.count(), 1);
            QCOMPARE(watcher.last().title, QStringLiteral("Network Camera Manager"));
        }
        QVERIFY(!settingsFileText().isEmpty());
        QVERIFY(!settingsFileText().contains("d00r"));
        myNetCamDialog manager;
        QCOMPARE(QUrl(connectTo(manager, QStringLiteral("Door"))).password(), doorPassword);
        // Told once in the run.
        QCOMPARE(watcher.count(), 1);
    }
};

QTEST_MAIN(TestKeyringStore)
#include "tst_keyringstore.moc"
