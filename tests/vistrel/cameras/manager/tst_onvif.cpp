/*
 * Exercises the ONVIF client's request signing, clock correction and answer parsing, and the
 * building of service addresses from a host name. The digest, nonce and address tests run without
 * a network; the others start a fake camera process on a loopback port and send it real requests.
 * Each such test checks both ends: what the client returned and stored, and what the camera wrote
 * to its request log. The client carries state between calls: getSystemDateAndTime sets
 * clockOffset, which shifts the creation time of later signed requests, and getProfiles sets
 * profileToken, which getStreamUri needs. The order of calls inside a test therefore matters.
 */
#include "CameraTestSupport.h"
#include "onvif.h"
#include "searchdialog.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

namespace {
// A fake camera on a free loopback port, with its request log.
class FakeCamera
{
public:
    // Returns false if the process never becomes ready or reports no address. service() is of use
    // only after a successful start.
    bool start(const QString& scenario, const QString& user = QStringLiteral("admin"),
               const QString& password = QStringLiteral("s3cret"), const QStringList& more = {})
    {
        // The system environment is copied and extended, not replaced, so the child process still
        // gets PATH and the like. The password travels in it, while the user name goes on the
        // command line.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FAKE_CAMERA_PASSWORD"), password);
        m_log = m_dir.filePath(QStringLiteral("requests.jsonl"));
        // Port 0 lets the system pick a free port, so tests running side by side do not collide.
        // The real port is known only from listening().
        m_process = std::make_unique<PeerProcess>(
            QStringLiteral("fake_camera.py"),
            QStringList{"--listen", "127.0.0.1:0", "--scenario", scenario, "--user", user, "--log", m_log} + more,
            environment);
        // The check for an empty list protects constFirst() below, which must not be called on
        // one.
        if (!m_process->waitReady() || m_process->listening().isEmpty())
            return false;
        m_service = QStringLiteral("http://%1/onvif/services").arg(m_process->listening().constFirst());
        return true;
    }
    const QString& service() const { return m_service; }
    // Reads the log afresh at each call, so take it after the client calls it is meant to cover.
    QList<QJsonObject> requests() const { return readJsonLines(m_log); }

private:
    QTemporaryDir m_dir;
    QString m_log;
    QString m_service;
    // Declared last and so destroyed first: the process object is gone before m_dir removes the
    // directory that holds its log.
    std::unique_ptr<PeerProcess> m_process;
};

// Stands in for the random source so that digests can be compared with fixed strings: bytes 0, 1,
// 2 and so on up to 21. The char counter works only while nonceSize stays below 128.
QByteArray countingNonce()
{
    QByteArray bytes;
    for (char i = 0; i < onvif::nonceSize; ++i)
        bytes.append(i);
    return bytes;
}

const QDateTime digestClock(QDate(2024, 5, 3), QTime(12, 5, 9), Qt::UTC);
const QString streamUri = QStringLiteral("rtsp://127.0.0.1:554/Streaming/Channels/101");
} // namespace

class TestOnvif : public QObject
{
    Q_OBJECT

private slots:
    // The expected digests are 28 Base64 characters with one padding sign, which is 20 bytes, the
    // length of a SHA-1 hash.
    void digestOfKnownNonceAndTime_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("digest");
        QTest::newRow("secret") << "secret" << "ig+lUTl9zRx3hEfkLYFxOGw2rmR=";
        QTest::newRow("empty") << "" << "LBVWkCa8kHfzmRtIsQJzm9B13B8=";
    }

    void digestOfKnownNonceAndTime()
    {
        QFETCH(QString, password);
        QFETCH(QString, digest);
        onvif client;
        client.nonceSource = countingNonce;
        client.hostClock = [] { return digestClock; };
        // This call comes first because it draws the nonce and the creation time; the next checks
        // read what it left in the client.
        QCOMPARE(client.getPasswordDigest(password), digest);
        QCOMPARE(client.nonce, countingNonce());
        // 22 bytes make seven full groups of three and one byte over, hence 8 * 4 = 32 characters
        // ending in two padding signs.
        QCOMPARE(client.getNonceBase64(), QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFQ=="));
        QCOMPARE(client.created, digestClock);
        // The static function gets the same inputs spelled out, which pins the text form of the
        // time that is hashed: UTC, whole seconds, a trailing Z.
        QCOMPARE(onvif::passwordDigest(countingNonce(), QStringLiteral("2024-05-03T12:05:09Z"), password), digest);
    }

    void creationTimeFollowsTheCameraClock()
    {
        onvif client;
        client.hostClock = [] { return digestClock.addMSecs(250); };
        // The offset is in milliseconds. 12:05:09.250 plus 90 s is 12:06:39.250, and the text
        // drops the fraction to give 12:06:39.
        client.clockOffset = 90000;
        QCOMPARE(client.getCreated(), QStringLiteral("2024-05-03T12:06:39Z"));
        // Equal QDateTime values may differ in time spec, so UTC is checked on its own.
        QCOMPARE(client.created.timeSpec(), Qt::UTC);
    }

    void noncesAreFreshAndSized()
    {
        onvif client;
        const QByteArray first = client.getNonce();
        const QByteArray second = client.getNonce();
        // The literal 22 is deliberate here: comparing with nonceSize would not notice a change of
        // that constant.
        QCOMPARE(first.size(), 22);
        QCOMPARE(second.size(), 22);
        QVERIFY(first != second);
        QCOMPARE(client.getNonceBase64().size(), 32);
    }

    void serviceAddresses_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("addresses");
        // The order counts: the address with port 8080 comes first, the one with the default port
        // second.
        QTest::newRow("IPv4") << "192.168.1.20"
                              << QStringList{"http://192.168.1.20:8080/onvif/services",
                                             "http://192.168.1.20/onvif/services"};
        QTest::newRow("host name") << "cam.local"
                                   << QStringList{"http://cam.local:8080/onvif/services",
                                                  "http://cam.local/onvif/services"};
        // The host is given without brackets and they are added, since a URL could not otherwise
        // tell the address's colons from the one before the port.
        QTest::newRow("IPv6 bracketed") << "fd00::20"
                                        << QStringList{"http://[fd00::20]:8080/onvif/services",
                                                       "http://[fd00::20]/onvif/services"};
        QTest::newRow("IPv6 loopback") << "::1"
                                       << QStringList{"http://[::1]:8080/onvif/services",
                                                      "http://[::1]/onvif/services"};
        // A refused host still gives two entries, both empty, so callers can index the list. A
        // slash, a question mark or an at sign would shift where the host ends in the URL, and a
        // port of its own would clash with the added one.
        QTest::newRow("path in the host") << "10.0.0.1/x?" << QStringList{QString(), QString()};
        QTest::newRow("user info in the host") << "evil@10.0.0.1" << QStringList{QString(), QString()};
        QTest::newRow("port in the host") << "10.0.0.1:80" << QStringList{QString(), QString()};
    }

    void serviceAddresses()
    {
        QFETCH(QString, host);
        QFETCH(QStringList, addresses);
        QCOMPARE(searchdialog::serviceAddresses(host), addresses);
    }

    void answersOfCameras_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("offsetZero");
        QTest::addColumn<bool>("profilesOk");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("firmware");

        // The same text the test puts into profileToken beforehand. A row that expects it says
        // that a failed getProfiles must leave the token alone.
        const QString keep = QStringLiteral("keep");
        const QString firmware = QStringLiteral("V5.7.3 build 240115");
        QTest::newRow("normal") << "normal" << false << true << "profile_main" << streamUri << "Fakecam" << "FC-2100"
                                << firmware;
        QTest::newRow("several profiles") << "several-profiles" << false << true << "profile_main" << streamUri
                                          << "Fakecam" << "FC-2100" << firmware;
        // The date request succeeds here although no date is recognised in the answer; the offset
        // then becomes 0.
        QTest::newRow("date with another prefix") << "other-prefix" << true << true << "profile_main" << streamUri
                                                  << "Fakecam" << "FC-2100" << firmware;
        QTest::newRow("no Uri") << "no-uri" << false << true << "profile_main" << "" << "Fakecam" << "FC-2100"
                                << firmware;
        QTest::newRow("fault sent with 200") << "fault-200" << false << false << keep << "" << "" << "" << "";
        // What stood before the cut is still delivered: manufacturer and model arrive, firmware
        // and the fields after it do not.
        QTest::newRow("truncated XML") << "truncated" << true << false << keep << "" << "Fakecam" << "FC-2100" << "";
        // Only the profile request is refused, so the stream address and the device information
        // must still come through.
        QTest::newRow("profiles refused") << "profiles-refused" << false << false << keep << streamUri << "Fakecam"
                                          << "FC-2100" << firmware;
    }

    void answersOfCameras()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, offsetZero);
        QFETCH(bool, profilesOk);
        QFETCH(QString, token);
        QFETCH(QString, uri);
        QFETCH(QString, manufacturer);
        QFETCH(QString, model);
        QFETCH(QString, firmware);

        FakeCamera camera;
        QVERIFY(camera.start(scenario));
        MessageCapture messages;
        onvif client;
        // Neither 0 nor within 5 s of it, so both checks below fail unless the call really writes
        // the offset.
        client.clockOffset = 123456;
        client.profileToken = QStringLiteral("keep");
        QVERIFY(client.getSystemDateAndTime(camera.service()));
        if (offsetZero)
            QCOMPARE(client.clockOffset, qint64(0));
        else
            QVERIFY2(qAbs(client.clockOffset) < 5000, qPrintable(QString::number(client.clockOffset)));

        QCOMPARE(client.getProfiles(camera.service(), "admin", "s3cret"), profilesOk);
        QCOMPARE(client.profileToken, token);
        // The camera wants its first profile's token back.
        client.profileToken = QStringLiteral("profile_main");
        QCOMPARE(client.getStreamUri(camera.service(), "admin", "s3cret"), uri);

        // Prefilled so that a field absent from the answer must be cleared, not left with its old
        // value.
        QString outputs[5] = {"stale", "stale", "stale", "stale", "stale"};
        // True is expected in each row, even for the fault and the truncated answer: the result
        // tells that a reply came, not that the fields were found.
        QVERIFY(client.getDeviceInformation(camera.service(), "admin", "s3cret", outputs[0], outputs[1], outputs[2],
                                            outputs[3], outputs[4]));
        QCOMPARE(outputs[0], manufacturer);
        QCOMPARE(outputs[1], model);
        QCOMPARE(outputs[2], firmware);
        // An expected firmware doubles as the sign that the last two fields were in the answer
        // too.
        if (!firmware.isEmpty()) {
            QCOMPARE(outputs[3], QStringLiteral("FC2100-20240501-0042"));
            QCOMPARE(outputs[4], QStringLiteral("88"));
        } else {
            QVERIFY(outputs[3].isEmpty() && outputs[4].isEmpty());
        }

        // The camera took every request as well-formed and authentic.
        const QList<QJsonObject> requests = camera.requests();
        // Exactly four means no repeated or extra request, and it keeps operations.at(i) in range
        // below.
        QCOMPARE(requests.size(), 4);
        const QStringList operations{"GetSystemDateAndTime", "GetProfiles", "GetStreamUri", "GetDeviceInformation"};
        for (int i = 0; i < requests.size(); ++i) {
            QCOMPARE(requests.at(i).value("op").toString(), operations.at(i));
            // 400 is the status this camera gives a wrong digest. The refused profile request must
            // carry a different one, so success is not demanded here.
            QVERIFY2(requests.at(i).value("status").toInt() != 400,
                     qPrintable(requests.at(i).value("reason").toString()));
            QVERIFY(!requests.at(i).value("password_in_clear").toBool());
        }
        if (scenario == QLatin1String("profiles-refused")) {
            QVERIFY(messages.contains(QStringLiteral("errorReplyGetProfiles:")));
            // Qt reports HTTP status 401 under this name.
            QVERIFY(messages.contains(QStringLiteral("error:  AuthenticationRequiredError")));
        }
    }

    // The camera runs 90 s ahead, three times the difference it tolerates, so getProfiles can
    // succeed only if the offset measured first went into the creation time.
    void cameraClockAheadMovesCreationTime()
    {
        FakeCamera camera;
        QVERIFY(camera.start(QStringLiteral("clock-skew")));
        onvif client;
        QVERIFY(client.getSystemDateAndTime(camera.service()));
        QVERIFY2(qAbs(client.clockOffset - 90000) < 5000, qPrintable(QString::number(client.clockOffset)));
        // The camera refuses creation times more than 30 s off its own clock.
        QVERIFY(client.getProfiles(camera.service(), "admin", "s3cret"));
        // created dates from the getProfiles call just made, so the lead comes out slightly under
        // 90000 ms; the 5 s margin covers that.
        const qint64 ahead = QDateTime::currentDateTimeUtc().msecsTo(client.created);
        QVERIFY2(qAbs(ahead - 90000) < 5000, qPrintable(QString::number(ahead)));
        QCOMPARE(camera.requests().constLast().value("status").toInt(), 200);
    }

    void authenticationFailures_data()
    {
        QTest::addColumn<QString>("cameraUser");
        QTest::addColumn<QString>("cameraPassword");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong password") << "admin" << "s3cret" << "admin" << "guess" << false << "wrong digest";
        QTest::newRow("empty credentials") << "" << "" << "" << "" << true << "";
        // The name holds characters that XML reserves. It must be escaped in the request for the
        // camera to log it unchanged.
        QTest::newRow("markup in the user name") << "a<b&c>\"" << "pw" << "a<b&c>\"" << "pw" << true << "";
        // The digests agree only if client and camera turn the password into the same bytes.
        QTest::newRow("non-ASCII password") << "admin" << "pässwörd€" << "admin" << "pässwörd€" << true << "";
    }

    void authenticationFailures()
    {
        QFETCH(QString, cameraUser);
        QFETCH(QString, cameraPassword);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QFETCH(QString, reason);
        FakeCamera camera;
        QVERIFY(camera.start(QStringLiteral("normal"), cameraUser, cameraPassword));
        MessageCapture messages;
        onvif client;
        QVERIFY(client.getSystemDateAndTime(camera.service()));
        QCOMPARE(client.getProfiles(camera.service(), user, password), accepted);
        const QJsonObject request = camera.requests().constLast();
        QCOMPARE(request.value("username").toString(), user);
        QCOMPARE(request.value("reason").toString(), reason);
        if (!accepted) {
            QCOMPARE(request.value("status").toInt(), 400);
            QVERIFY(messages.contains(QStringLiteral("errorReplyGetProfiles:")));
        }
    }

    // Uses the client's own nonce source with the same credentials twice, so a nonce cached
    // between calls would show up as equal log entries.
    void everyRequestHasItsOwnNonce()
    {
        FakeCamera camera;
        QVERIFY(camera.start(QStringLiteral("normal")));
        onvif client;
        QVERIFY(client.getProfiles(camera.service(), "admin", "s3cret"));
        QVERIFY(client.getProfiles(camera.service(), "admin", "s3cret"));
        const QList<QJsonObject> requests = camera.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).value("status").toInt(), 200);
        QCOMPARE(requests.at(1).value("status").toInt(), 200);
        QVERIFY(requests.at(0).value("nonce").toString() != requests.at(1).value("nonce").toString());
    }

    void nothingListening()
    {
        // Listening and closing again yields a port number that was free a moment ago, so the
        // connection is refused at once instead of timing out.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        MessageCapture messages;
        onvif client;
        client.clockOffset = 77;
        QVERIFY(!client.getSystemDateAndTime(QStringLiteral("http://127.0.0.1:%1/onvif/services").arg(port)));
        // Without any reply the old offset stays, unlike the reply without a readable date, which
        // sets it to 0.
        QCOMPARE(client.clockOffset, qint64(77));
        QVERIFY(messages.contains(QStringLiteral("errorReplyGetSystemDateTime:")));
        QVERIFY(messages.contains(QStringLiteral("ConnectionRefusedError")));
        QVERIFY(!client.getSystemDateAndTime(QString()));
    }

    void slowAnswerRunsOutOfTime()
    {
        FakeCamera camera;
        QVERIFY(camera.start(QStringLiteral("slow")));
        onvif client;
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!client.getSystemDateAndTime(camera.service()));
        // The camera had the request; the client gave up before the answer came.
        QCOMPARE(camera.requests().size(), 1);
        // The lower bound shows that the timeout ended the call and not an earlier error; 500 ms
        // are allowed for timer inaccuracy.
        QVERIFY(elapsed.elapsed() >= onvif::replyTimeoutMs - 500);
    }

    void hugeAnswersAreRefused_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("announced") << "huge";
        QTest::newRow("unannounced") << "huge-unannounced";
    }

    void hugeAnswersAreRefused()
    {
        QFETCH(QString, scenario);
        FakeCamera camera;
        QVERIFY(camera.start(scenario));
        MessageCapture messages;
        onvif client;
        QString m, mo, f, s, h;
        QVERIFY(!client.getDeviceInformation(camera.service(), "admin", "s3cret", m, mo, f, s, h));
        // The message ties the failure to the size limit, since a lost connection could make the
        // call return false as well.
        QVERIFY(messages.contains(QStringLiteral("answer larger than")));
    }
};

// An application without GUI is enough, because searchdialog is used only through a static
// function and no dialog is created.
QTEST_GUILESS_MAIN(TestOnvif)
#include "tst_onvif.moc"
