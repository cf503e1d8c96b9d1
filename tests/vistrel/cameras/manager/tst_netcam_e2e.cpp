// A user's whole road, with every peer real: the manager, Add, Search (a
// discovery responder answering multicast probes in a private network
// namespace), login to a fake camera, the camera's stream address and device
// information, Add, Connect, and a restart; the stream address opened in the
// stream client against the loopback RTSP camera; passwords in gnome-keyring
// in a private D-Bus session. Afterwards the camera's password, raw or
// percent-encoded, must be nowhere but in the keyring: not in any message,
// not on stderr, not in the settings, the temp folder or anywhere under HOME
// and the XDG folders.
#include "CameraTestSupport.h"
#include "KeychainCredentialStore.h"
#include "ModalBoxWatcher.h"
#include "editcam.h"
#include "ffmpegNetworkCamera.h"
#include "logindialog.h"
#include "myNetCamDialog.h"
#include "searchdialog.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {
const QString marker = QStringLiteral("Mk@r:k/er#7?%");
const QString user = QStringLiteral("operator");

QList<QByteArray> markerForms()
{
    return {marker.toUtf8(), QUrl::toPercentEncoding(marker), marker.toUtf8().toBase64()};
}

QProcessEnvironment cameraEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FAKE_CAMERA_PASSWORD"), marker);
    return environment;
}

// What the editor showed after its Search, and what else came up.
struct SearchedEditor {
    QStringList fields; // name, address, user name, manufacturer
    bool noteShown = false;
    int dialogs = 0; // editor, search and login dialogs
    int boxes = 0;
};

// Add in the manager: the editor's Search, the first device found, the login
// as `user` with the camera's password, then the editor's OK (twice when it
// stays open to show what it moved out of the address).
SearchedEditor addBySearch(myNetCamDialog& manager)
{
    SearchedEditor result;
    if (!QTest::qWaitFor([&manager] { return passwordsRead(&manager); }, 30000))
        return result;
    ModalBoxWatcher watcher;
    QSet<QDialog*> seen;
    watcher.setDialogHandler([&](QDialog* dialog) {
        if (seen.contains(dialog))
            return;
        seen.insert(dialog);
        if (qobject_cast<editcam*>(dialog)) {
            later([dialog, &result] {
                child<QPushButton>(dialog, "pushButtonSearch")->click();
                for (const char* name : {"lineEditName", "lineEditAddress", "lineEditUsername", "lineEditManufacturer"})
                    result.fields << child<QLineEdit>(dialog, name)->text();
                result.noteShown = !child<QLabel>(dialog, "labelAddressNote")->isHidden();
                child<QPushButton>(dialog, "pushButtonOk")->click();
            });
        } else if (auto* search = qobject_cast<searchdialog*>(dialog)) {
            selectFirstDevice(search);
        } else {
            answerLogin(user, marker)(dialog);
        }
    });
    manager.show();
    child<QPushButton>(&manager, "pushButtonAdd")->click();
    result.dialogs = seen.size();
    result.boxes = watcher.count();
    return result;
}

QStringList filesContainingMarker(const QString& root)
{
    QStringList found;
    if (root.isEmpty())
        return found;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        for (const QByteArray& form : markerForms()) {
            if (content.contains(form))
                found << path;
        }
    }
    return found;
}
} // namespace

class TestNetcamEndToEnd : public QObject
{
    Q_OBJECT

    int m_savedStderr = -1;
    QString m_stderrPath;
    std::unique_ptr<MessageCapture> m_messages;

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run through with-keyring.sh");
        // Everything written to stderr, by Qt or by any library, is kept to be searched.
        m_stderrPath = QDir::temp().filePath(QStringLiteral("stderr.txt"));
        m_savedStderr = dup(STDERR_FILENO);
        const int fd = open(QFile::encodeName(m_stderrPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        dup2(fd, STDERR_FILENO);
        close(fd);
        m_messages = std::make_unique<MessageCapture>();
    }

    void addSearchLoginConnect()
    {
        QTemporaryDir logs;
        PeerProcess responder(QStringLiteral("discovery_responder.py"), {"--reply-from", "127.0.0.2"});
        const QString cameraLog = logs.filePath(QStringLiteral("requests.jsonl"));
        PeerProcess camera(QStringLiteral("fake_camera.py"),
                           {"--listen", "127.0.0.2:8080", "--user", user, "--log", cameraLog}, cameraEnvironment());
        QVERIFY(responder.waitReady());
        QVERIFY(camera.waitReady());

        const QString streamAddress = QStringLiteral("rtsp://127.0.0.2:554/Streaming/Channels/101");
        {
            myNetCamDialog manager;
            const SearchedEditor editor = addBySearch(manager);
            QCOMPARE(editor.dialogs, 3);
            QCOMPARE(editor.boxes, 0);
            QCOMPARE(editor.fields, (QStringList{"FC-2100", streamAddress, user, "Fakecam"}));
            QCOMPARE(manager.cameraList.size(), 1);

            child<QListWidget>(&manager, "listWidgetDeviceList")->setCurrentRow(0);
            child<QPushButton>(&manager, "pushButtonConnect")->click();
            QCOMPARE(manager.result(), int(QDialog::Accepted));
            const QUrl url(manager.streamUrl);
            QCOMPARE(url.host(), QStringLiteral("127.0.0.2"));
            QCOMPARE(url.port(), 554);
            QCOMPARE(url.userName(), user);
            QCOMPARE(url.password(), marker);
            QCOMPARE(url.path(), QStringLiteral("/Streaming/Channels/101"));
        }

        // A restart finds camera and password again.
        myNetCamDialog restarted;
        QCOMPARE(restarted.cameraList.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(passwordsRead(&restarted), 30000);
        QCOMPARE(restarted.cameraList.at(0).password, marker);
        QString secret;
        QCOMPARE(KeychainCredentialStore(QStringLiteral("Korvalis GmbH/Network Camera Manager"))
                     .read(QStringLiteral("FC-2100"), secret),
                 CredentialStore::Status::Ok);
        QCOMPARE(secret, marker);

        // The camera saw digests only, and every request passed its checks.
        const QList<QJsonObject> requests = readJsonLines(cameraLog);
        QCOMPARE(requests.size(), 4);
        for (const QJsonObject& request : requests) {
            QCOMPARE(request.value("status").toInt(), 200);
            QVERIFY(!request.value("password_in_clear").toBool());
        }
    }

    // The stream address a camera answers may carry its credentials, or its
    // scheme in capitals: the credentials go to their fields and the
    // keyring, and the address handed on opens in the stream client.
    void answeredAddressesOpen_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("moved");
        QTest::newRow("credentials in the address") << "uri-with-credentials" << "rtsp" << true;
        QTest::newRow("scheme in capitals") << "normal" << "RTSP" << false;
        QTest::newRow("both") << "uri-with-credentials" << "Rtsp" << true;
    }

    void answeredAddressesOpen()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, scheme);
        QFETCH(bool, moved);
        PeerProcess stream(QStringLiteral("../rtsp/rtsp_server.py"), {});
        QVERIFY(stream.waitReady());
        const QString address = QStringLiteral("%1://127.0.0.1:%2/test").arg(scheme).arg(stream.readyPort());
        const QString model = QStringLiteral("FC-") + QString::fromLatin1(QTest::currentDataTag()).section(' ', 0, 0);
        PeerProcess responder(QStringLiteral("discovery_responder.py"), {"--reply-from", "127.0.0.2"});
        PeerProcess camera(QStringLiteral("fake_camera.py"),
                           {"--listen", "127.0.0.2:8080", "--user", user, "--scenario", scenario, "--stream-uri",
                            address, "--model", model},
                           cameraEnvironment());
        QVERIFY(responder.waitReady());
        QVERIFY(camera.waitReady());

        myNetCamDialog manager;
        const SearchedEditor editor = addBySearch(manager);
        QCOMPARE(editor.boxes, 0);
        QCOMPARE(editor.fields, (QStringList{model, address, user, "Fakecam"}));
        QCOMPARE(editor.noteShown, moved);
        auto* list = child<QListWidget>(&manager, "listWidgetDeviceList");
        const QList<QListWidgetItem*> rows = list->findItems(model, Qt::MatchExactly);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(cameraSettings()->value(QStringLiteral("Cam%1").arg(list->row(rows.constFirst()))).toString(),
                 QStringLiteral("%1;%2;%3;;Fakecam;%1;V5.7.3 build 240115;FC2100-20240501-0042;88;0")
                     .arg(model, address, user));

        list->setCurrentItem(rows.constFirst());
        child<QPushButton>(&manager, "pushButtonConnect")->click();
        QCOMPARE(manager.result(), int(QDialog::Accepted));
        QVERIFY2(manager.streamUrl.startsWith(QLatin1String("rtsp://")), "the scheme is lower-case");
        QCOMPARE(manager.streamUrl.count(QLatin1Char('@')), 1);
        QCOMPARE(QUrl(manager.streamUrl).password(), marker);
        ffmpegNetworkCamera client;
        QVERIFY(client.openStream(manager.streamUrl));
    }

    void passwordIsNowhereElse()
    {
        for (const QString& line : m_messages->lines()) {
            for (const QByteArray& form : markerForms())
                QVERIFY2(!line.toUtf8().contains(form), qPrintable(line));
        }
        fflush(stderr);
        QStringList found = filesContainingMarker(QDir::tempPath());
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
            found += filesContainingMarker(qEnvironmentVariable(variable));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char(' '))));
        // The settings file is among those searched.
        QVERIFY(cameraSettings()->fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
        QVERIFY(QFile::exists(cameraSettings()->fileName()));
    }

    void cleanupTestCase()
    {
        m_messages.reset();
        if (m_savedStderr < 0)
            return;
        fflush(stderr);
        dup2(m_savedStderr, STDERR_FILENO);
        close(m_savedStderr);
        QFile captured(m_stderrPath);
        if (captured.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "%s", captured.readAll().constData());
    }
};

QTEST_MAIN(TestNetcamEndToEnd)
#include "tst_netcam_e2e.moc"
