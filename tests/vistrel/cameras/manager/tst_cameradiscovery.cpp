// Runs inside a private network namespace (peers/onvif/in-netns.sh): the
// search dialog probes by multicast on loopback, a discovery responder
// answers from 127.0.0.2, and fake cameras listen on ports 8080 and 80.
#include "CameraTestSupport.h"
#include "ModalBoxWatcher.h"
#include "editcam.h"
#include "logindialog.h"
#include "onvif.h"
#include "searchdialog.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {
const QString dateMessage =
    QStringLiteral("Unable to receive Camera DateTime Information! No connection or connection refused.");
const QString profileMessage =
    QStringLiteral("Unable to receive Camera Profile Information! No connection or connection refused.");

QListWidget* deviceList(QDialog& dialog)
{
    return child<QListWidget>(&dialog, "listWidgetDeviceList");
}

// Stand-ins of one test: a responder, cameras given as "scenario@host:port",
// all logging into one folder.
class Network
{
public:
    // Returns once the responder has printed READY, so a dialog built afterwards cannot probe too
    // early. `more` goes behind the fixed arguments, as the flood test does with its count.
    bool startResponder(const QStringList& more = {})
    {
        m_responder = std::make_unique<PeerProcess>(
            QStringLiteral("discovery_responder.py"),
            QStringList{"--reply-from", "127.0.0.2", "--log", probeLog()} + more);
        return m_responder->waitReady();
    }

    bool startCamera(const QString& scenarioAtAddress, const QStringList& more = {})
    {
        // Cuts at the first '@': "normal@[::1]:8080" gives the scenario "normal" and the listen
        // address "[::1]:8080", brackets included.
        const QString scenario = scenarioAtAddress.section(QLatin1Char('@'), 0, 0);
        const QString listen = scenarioAtAddress.section(QLatin1Char('@'), 1);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The same password that the tests type into the login dialog; change both together.
        environment.insert(QStringLiteral("FAKE_CAMERA_PASSWORD"), QStringLiteral("s3cret"));
        // Stored before the wait, so that a camera that never gets ready is still ended along with
        // this object.
        m_cameras.push_back(std::make_unique<PeerProcess>(
            QStringLiteral("fake_camera.py"),
            QStringList{"--listen", listen, "--scenario", scenario, "--log", cameraLog()} + more, environment));
        return m_cameras.back()->waitReady();
    }

    QString probeLog() const { return m_dir.filePath(QStringLiteral("probes.jsonl")); }
    QString cameraLog() const { return m_dir.filePath(QStringLiteral("requests.jsonl")); }
    QList<QJsonObject> probes() const { return readJsonLines(probeLog()); }
    // "port:operation" of every request the cameras had, in order.
    QStringList requests() const
    {
        QStringList list;
        // The cameras share one log, so the list shows the order across ports as well. With no log
        // file yet it is empty, which is what the tests expecting no request compare with.
        for (const QJsonObject& entry : readJsonLines(cameraLog()))
            list << QStringLiteral("%1:%2").arg(entry.value("port").toInt()).arg(entry.value("op").toString());
        return list;
    }

private:
    // Declared first and so destroyed last: the processes that log into the folder have ended
    // before it is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<PeerProcess> m_responder;
    // Held by pointer because a PeerProcess contains a QProcess, which can be neither copied nor
    // moved when the vector grows.
    std::vector<std::unique_ptr<PeerProcess>> m_cameras;
};

// The order matters: the tests compare it with the log entry by entry, as the full chain of a
// successful query.
const QStringList chainOps{"GetSystemDateAndTime", "GetProfiles", "GetStreamUri", "GetDeviceInformation"};

// The log of one complete chain at a port: chainAt(80) starts with "80:GetSystemDateAndTime" and
// ends with "80:GetDeviceInformation".
QStringList chainAt(int port)
{
    QStringList list;
    for (const QString& op : chainOps)
        list << QStringLiteral("%1:%2").arg(port).arg(op);
    return list;
}
} // namespace

class TestCameraDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void devicesAnswerAndAreListedOnce()
    {
        Network network;
        QVERIFY(network.startResponder());
        // Installed before the dialog exists, so the messages of its very first burst are kept
        // too.
        MessageCapture messages;
        searchdialog dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Search OnVif Cameras"));
        QVERIFY(!dialog.windowIcon().isNull());
        QCOMPARE(child<QLineEdit>(&dialog, "lineEditIpAddress")->text(), QStringLiteral("0.0.0.0"));
        // The QTRY macros run the event loop while they wait; without that the dialog could not
        // take in the answer.
        QTRY_COMPARE_WITH_TIMEOUT(deviceList(dialog)->count(), 1, 10000);
        QCOMPARE(deviceList(dialog)->item(0)->text(), QStringLiteral("127.0.0.2"));

        // Each burst is three valid probes, each with its own message id.
        QTRY_COMPARE_WITH_TIMEOUT(network.probes().size(), 3, 10000);
        const QList<QJsonObject> burst = network.probes();
        const QStringList types{"NetworkVideoTransmitter", "NetworkVideoDisplay", "Device"};
        const QStringList namespaces{"http://www.onvif.org/ver10/network/wsdl",
                                     "http://www.onvif.org/ver10/network/wsdl",
                                     "http://www.onvif.org/ver10/device/wsdl"};
        // A repeated id would be swallowed by the set and leave fewer than three entries.
        QSet<QString> ids;
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(burst.at(i).value("valid").toBool(), qPrintable(burst.at(i).value("reason").toString()));
            QCOMPARE(burst.at(i).value("type").toString(), types.at(i));
            QCOMPARE(burst.at(i).value("types_ns").toString(), namespaces.at(i));
            ids << burst.at(i).value("message_id").toString();
        }
        QCOMPARE(ids.size(), 3);
        QVERIFY(messages.contains(QStringLiteral("Discovery Message sent!")));
        QVERIFY(messages.contains(QStringLiteral("Received Datagrams!")));

        // The device answers the next burst again, and stays one row.
        dialog.slotSendDiscoveryMessage();
        QTRY_COMPARE_WITH_TIMEOUT(network.probes().size(), 6, 10000);
        // One row is there already, so comparing at once would prove nothing. The count is taken
        // after the second burst was logged, and the test goes on only when the dialog has read
        // something more since.
        const int reads = messages.lines().count(QStringLiteral("Received Datagrams!"));
        QTRY_VERIFY_WITH_TIMEOUT(messages.lines().count(QStringLiteral("Received Datagrams!")) > reads, 10000);
        QTest::qWait(200);
        QCOMPARE(deviceList(dialog)->count(), 1);
    }

    void probingGoesOnEveryFiveSeconds()
    {
        Network network;
        QVERIFY(network.startResponder());
        searchdialog dialog;
        // Nothing here calls slotSendDiscoveryMessage: both bursts, three probes each, must come
        // from the dialog itself. The second may take up to three intervals.
        QTRY_COMPARE_WITH_TIMEOUT(network.probes().size(), 3, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(network.probes().size(), 6, 3 * searchdialog::probeIntervalMs);
    }

    void aFloodOfAnswersIsBounded()
    {
        Network network;
        // Asks for 150 more than the list may hold, so that the limit is really reached: a limit
        // of 100 would mean a flood of 250.
        QVERIFY(network.startResponder({"--flood", QString::number(searchdialog::maxDevices + 150)}));
        searchdialog dialog;
        dialog.show();
        // Datagrams the socket had no room for are lost; the flood comes again
        // with every probe, here sent more often than the dialog's own timer does.
        // The socket must keep listening through all of them.
        QTimer probes;
        // The timer is declared after the dialog and goes first, so it cannot fire into a
        // destroyed one.
        connect(&probes, &QTimer::timeout, &dialog, &searchdialog::slotSendDiscoveryMessage);
        probes.start(300);
        QTRY_COMPARE_WITH_TIMEOUT(deviceList(dialog)->count(), searchdialog::maxDevices, 60000);
        // Leaves time for another probe and its flood after the list is full; the count must not
        // move, and the first row must still be the first device.
        QTest::qWait(300);
        QCOMPARE(deviceList(dialog)->count(), searchdialog::maxDevices);
        QCOMPARE(deviceList(dialog)->item(0)->text(), QStringLiteral("127.0.0.2"));
    }

    void selectQueriesTheCamera_data()
    {
        QTest::addColumn<QStringList>("cameras");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("selectRow");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("streamUri");
        QTest::addColumn<QStringList>("requests");

        const QString uri = QStringLiteral("rtsp://127.0.0.2:554/Streaming/Channels/101");
        QTest::newRow("camera at port 8080") << QStringList{"normal@127.0.0.2:8080"} << "0.0.0.0" << true << ""
                                             << "127.0.0.2" << uri << chainAt(8080);
        QTest::newRow("service only on port 80") << QStringList{"normal@127.0.0.2:80"} << "0.0.0.0" << true << ""
                                                 << "127.0.0.2" << uri << chainAt(80);
        QTest::newRow("camera clock 90 s ahead") << QStringList{"clock-skew@127.0.0.2:8080"} << "0.0.0.0" << true
                                                 << "" << "127.0.0.2" << uri << chainAt(8080);
        // The camera on port 80 would answer properly. That it logs nothing shows that the retry
        // without a port belongs to the clock request and not to a later step of the chain.
        QTest::newRow("profiles refused at 8080, no try without port")
            << QStringList{"profiles-refused@127.0.0.2:8080", "normal@127.0.0.2:80"} << "0.0.0.0" << true
            << profileMessage << "127.0.0.2" << ""
            << QStringList{"8080:GetSystemDateAndTime", "8080:GetProfiles"};
        QTest::newRow("no camera at the address") << QStringList{"normal@127.0.0.3:8080"} << "0.0.0.0" << true
                                                  << dateMessage << "127.0.0.2" << "" << QStringList{};
        QTest::newRow("typed address wins over the row")
            << QStringList{"normal@127.0.0.3:8080"} << "127.0.0.3" << true << "" << "127.0.0.3"
            << "rtsp://127.0.0.3:554/Streaming/Channels/101" << chainAt(8080);
        // The clock's time is that of the answer's last byte, not of the stall after it.
        QTest::newRow("clock answer stalls after its last byte")
            << QStringList{"stalled-clock@127.0.0.2:8080"} << "0.0.0.0" << true << "" << "127.0.0.2" << uri
            << chainAt(8080);
        // Typed without brackets and kept that way in `address`; the stream address needs them to
        // tell the host from the port. No row is selected here.
        QTest::newRow("typed IPv6 address") << QStringList{"normal@[::1]:8080"} << "::1" << false << "" << "::1"
                                            << "rtsp://[::1]:554/Streaming/Channels/101" << chainAt(8080);
    }

    void selectQueriesTheCamera()
    {
        QFETCH(QStringList, cameras);
        QFETCH(QString, typed);
        QFETCH(bool, selectRow);
        QFETCH(QString, message);
        QFETCH(QString, address);
        QFETCH(QString, streamUri);
        QFETCH(QStringList, requests);

        Network network;
        QVERIFY(network.startResponder());
        for (const QString& camera : cameras)
            QVERIFY(network.startCamera(camera));
        searchdialog dialog;
        dialog.show();
        if (selectRow) {
            QTRY_COMPARE_WITH_TIMEOUT(deviceList(dialog)->count(), 1, 10000);
            deviceList(dialog)->setCurrentRow(0);
        }
        // Set after the row was chosen, so the field holds the typed text whatever the selection
        // did.
        child<QLineEdit>(&dialog, "lineEditIpAddress")->setText(typed);
        ModalBoxWatcher watcher;
        // Must be in place before the click, which does not return while the login dialog is open.
        watcher.setDialogHandler(answerLogin("admin", "s3cret"));
        child<QPushButton>(&dialog, "pushButtonSelect")->click();

        // One login serves the whole chain, including a second attempt without the port.
        QCOMPARE(watcher.dialogsSeen(), 1);
        QCOMPARE(network.requests(), requests);
        // Checked before the outcomes part: address and credentials are taken over even when the
        // query then fails.
        QCOMPARE(dialog.address, address);
        QCOMPARE(dialog.username, QStringLiteral("admin"));
        QCOMPARE(dialog.password, QStringLiteral("s3cret"));
        QVERIFY(child<QPushButton>(&dialog, "pushButtonSelect")->isEnabled());
        QVERIFY(child<QPushButton>(&dialog, "pushButtonCancel")->isEnabled());
        if (!message.isEmpty()) {
            QCOMPARE(watcher.count(), 1);
            QCOMPARE(watcher.last().text, message);
            QCOMPARE(watcher.last().title, QStringLiteral("Network Camera Manager"));
            QCOMPARE(watcher.last().icon, QMessageBox::Warning);
            // After a failure the dialog stays open, so that the user can try another address.
            QVERIFY(dialog.isVisible());
            return;
        }
        QCOMPARE(watcher.count(), 0);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.streamUri, streamUri);
        QCOMPARE(dialog.manufacturer, QStringLiteral("Fakecam"));
        QCOMPARE(dialog.model, QStringLiteral("FC-2100"));
        QCOMPARE(dialog.firmwareVersion, QStringLiteral("V5.7.3 build 240115"));
        QCOMPARE(dialog.serialNumber, QStringLiteral("FC2100-20240501-0042"));
        QCOMPARE(dialog.hardwareId, QStringLiteral("88"));
    }

    // Any device on the network can answer the first request of a chain,
    // which carries no password: a compressed answer, or one far too large,
    // is dropped unread, in bounded memory and within the request's time-out.
    void hostileClockAnswersAreDropped_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("diagnostic");
        QTest::newRow("gzip bomb, 1 GiB inflated") << "gzip-bomb" << "answer refused: encoded as \"gzip\"";
        QTest::newRow("deflate bomb, 1 GiB inflated") << "deflate-bomb" << "answer refused: encoded as \"deflate\"";
        // Only the beginning of the message is compared, so the row does not depend on the size
        // limit it goes on to name.
        QTest::newRow("plain answer of 5 MiB") << "huge-clock" << "answer larger than";
    }

    void hostileClockAnswersAreDropped()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, diagnostic);
        Network network;
        // No responder is needed, as the address is typed; nor does anything listen on port 80.
        QVERIFY(network.startCamera(scenario + QStringLiteral("@127.0.0.2:8080")));
        searchdialog dialog;
        dialog.show();
        child<QLineEdit>(&dialog, "lineEditIpAddress")->setText(QStringLiteral("127.0.0.2"));
        ModalBoxWatcher watcher;
        watcher.setDialogHandler(answerLogin("admin", "s3cret"));
        MessageCapture messages;

        // The peak is reset right before the baseline is read, so memory used by earlier tests
        // does not hide growth in this one.
        ResidentMemory::resetPeak();
        const qint64 before = ResidentMemory::nowKiB();
        QElapsedTimer chain;
        chain.start();
        child<QPushButton>(&dialog, "pushButtonSelect")->click();
        // Read before the extra second of waiting, which must not count against the time-outs.
        const qint64 took = chain.elapsed();
        // Nothing of the dropped answer is taken in after the call either.
        QTest::qWait(1000);
        const qint64 grown = ResidentMemory::peakKiB() - before;

        // 64 * 1024 KiB are 64 MiB, a sixteenth of the 1 GiB a bomb would inflate to. The 5 MiB
        // answer would fit under this bound; for that row the diagnostic below is what counts.
        QVERIFY2(grown < 64 * 1024, qPrintable(QStringLiteral("%1 KiB more at the peak").arg(grown)));
        // Two clock requests, with port 8080 and without: each within its time-out.
        QVERIFY2(took < 2 * onvif::replyTimeoutMs, qPrintable(QStringLiteral("%1 ms").arg(took)));
        QCOMPARE(watcher.texts(), QStringList{dateMessage});
        QVERIFY(messages.contains(QStringLiteral("errorReplyGetSystemDateTime:")));
        QVERIFY(messages.contains(diagnostic));
        // The second clock request finds no listener and leaves no entry, and the chain must not
        // have gone on to the profiles.
        QCOMPARE(network.requests(), QStringList{"8080:GetSystemDateAndTime"});
        // The request has to ask for an unencoded answer, which is why a compressed one can be
        // refused outright.
        for (const QJsonObject& request : readJsonLines(network.cameraLog()))
            QCOMPARE(request.value("accept_encoding").toString(), QStringLiteral("identity"));
    }

    void selectNeedsAnAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty field") << "";
        QTest::newRow("0.0.0.0") << "0.0.0.0";
    }

    void selectNeedsAnAddress()
    {
        QFETCH(QString, typed);
        searchdialog dialog;
        dialog.show();
        child<QLineEdit>(&dialog, "lineEditIpAddress")->setText(typed);
        ModalBoxWatcher watcher;
        // Rejects whatever opens, so a login shown by mistake fails the count below instead of
        // blocking the click for good.
        watcher.setDialogHandler([](QDialog* d) { d->reject(); });
        child<QPushButton>(&dialog, "pushButtonSelect")->click();
        QCOMPARE(watcher.dialogsSeen(), 0);
        QVERIFY(dialog.isVisible());
    }

    void cancelledLoginChangesNothing()
    {
        Network network;
        // The camera is up and would log a request, which gives the empty log at the end its
        // meaning: the login comes before the first request.
        QVERIFY(network.startCamera(QStringLiteral("normal@127.0.0.2:8080")));
        searchdialog dialog;
        dialog.show();
        child<QLineEdit>(&dialog, "lineEditIpAddress")->setText(QStringLiteral("127.0.0.2"));
        ModalBoxWatcher watcher;
        watcher.setDialogHandler(answerLogin("admin", "s3cret", false));
        child<QPushButton>(&dialog, "pushButtonSelect")->click();
        QCOMPARE(watcher.dialogsSeen(), 1);
        QVERIFY(dialog.isVisible());
        QVERIFY(child<QPushButton>(&dialog, "pushButtonSelect")->isEnabled());
        // The address is taken over only after the login was accepted.
        QVERIFY(dialog.address.isEmpty());
        QVERIFY(network.requests().isEmpty());
    }

    void escapeAndCloseWaitForTheChain()
    {
        // Every answer takes 6 s: the chain waits out its time-out at port 8080.
        Network network;
        QVERIFY(network.startCamera(QStringLiteral("slow@127.0.0.2:8080")));
        searchdialog dialog;
        dialog.show();
        child<QLineEdit>(&dialog, "lineEditIpAddress")->setText(QStringLiteral("127.0.0.2"));
        ModalBoxWatcher watcher;
        watcher.setDialogHandler(answerLogin("admin", "s3cret"));
        // The three flags start with the values that fail, so the test cannot pass if the action
        // below never runs.
        bool visibleAfterEscape = false;
        bool visibleAfterClose = false;
        bool cancelEnabled = true;
        // Runs inside the click further down, from the event loop that the waiting chain keeps
        // going. A logged request is the sign that the chain is under way; acting earlier could
        // hit the login dialog's time instead.
        whenReady([&network] { return !network.requests().isEmpty(); },
                  [&] {
                      cancelEnabled = child<QPushButton>(&dialog, "pushButtonCancel")->isEnabled();
                      QTest::keyClick(&dialog, Qt::Key_Escape);
                      visibleAfterEscape = dialog.isVisible();
                      dialog.close();
                      visibleAfterClose = dialog.isVisible();
                  });
        child<QPushButton>(&dialog, "pushButtonSelect")->click();

        QVERIFY(!cancelEnabled);
        QVERIFY(visibleAfterEscape);
        QVERIFY(visibleAfterClose);
        // Escape and close neither cut the chain short nor added a message: it ran into its
        // time-out and reported that once.
        QCOMPARE(watcher.texts(), QStringList{dateMessage});
        QVERIFY(dialog.isVisible());
        // Once the chain is over, Cancel and Escape close the dialog again.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void searchFillsTheEditor_data()
    {
        // `taken` tells whether OK in the editor accepts the address that the search filled in.
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QStringList>("cameraOptions");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("moved"); // credentials moved out of the answered address
        QTest::addColumn<bool>("taken");

        const QString uri = QStringLiteral("rtsp://127.0.0.2:554/Streaming/Channels/101");
        QTest::newRow("RTSP camera") << "normal" << QStringList{} << "FC-2100" << uri << false << true;
        // The semicolon is dropped from the text, so "FC;2100" arrives as "FC2100" in both the
        // name and the model field.
        QTest::newRow("; in the device information") << "normal" << QStringList{"--model", "FC;2100"} << "FC2100"
                                                     << uri << false << true;
        // The address is still filled in as answered; the refusal comes with OK, as a warning, and
        // the list stays empty.
        QTest::newRow("camera hands out another scheme")
            << "normal" << QStringList{"--stream-uri", "http://127.0.0.2/video.mjpg"} << "FC-2100"
            << "http://127.0.0.2/video.mjpg" << false << false;
        // The expected address is the plain one: the user and password are cut out of it and a
        // note in the editor says so.
        QTest::newRow("credentials in the answered address") << "uri-with-credentials" << QStringList{} << "FC-2100"
                                                             << uri << true << true;
        // The scheme is recognised in either case, but the text is kept as the camera wrote it.
        QTest::newRow("scheme in capitals")
            << "normal" << QStringList{"--stream-uri", "RTSP://127.0.0.2:554/Streaming/Channels/101"} << "FC-2100"
            << "RTSP://127.0.0.2:554/Streaming/Channels/101" << false << true;
    }

    void searchFillsTheEditor()
    {
        QFETCH(QString, scenario);
        QFETCH(QStringList, cameraOptions);
        QFETCH(QString, model);
        QFETCH(QString, address);
        QFETCH(bool, moved);
        QFETCH(bool, taken);

        Network network;
        QVERIFY(network.startResponder());
        QVERIFY(network.startCamera(scenario + QStringLiteral("@127.0.0.2:8080"),
                                    QStringList{"--user", "viewer"} + cameraOptions));
        QList<NetworkCameraRecord> list;
        // The editor works on this very list; with index -1 an accepted OK adds an entry.
        editcam editor(nullptr, list, -1);
        editor.show();
        ModalBoxWatcher watcher;
        // The search dialog comes back on top when the login closes; answer it once.
        QSet<QDialog*> seen;
        watcher.setDialogHandler([&seen](QDialog* dialog) {
            if (seen.contains(dialog))
                return;
            seen.insert(dialog);
            if (auto* search = qobject_cast<searchdialog*>(dialog)) {
                // Only starts a timer and returns. Waiting for the device here would hold up the
                // handler, while the row appears later through the dialog's own event loop.
                selectFirstDevice(search);
                return;
            }
            answerLogin("viewer", "s3cret")(dialog);
        });
        child<QPushButton>(&editor, "pushButtonSearch")->click();
        // The search dialog and the login opened from it, each counted once however often it came
        // to the top.
        QCOMPARE(seen.size(), 2);
        const auto text = [&editor](const char* name) { return child<QLineEdit>(&editor, name)->text(); };
        QCOMPARE(text("lineEditAddress"), address);
        QCOMPARE(text("lineEditUsername"), QStringLiteral("viewer"));
        QCOMPARE(text("lineEditPassword"), QStringLiteral("s3cret"));
        QCOMPARE(text("lineEditName"), model);
        QCOMPARE(text("lineEditModel"), model);
        QCOMPARE(text("lineEditManufacturer"), QStringLiteral("Fakecam"));
        QCOMPARE(text("lineEditFirmwareVersion"), QStringLiteral("V5.7.3 build 240115"));
        QCOMPARE(text("lineEditSerialNumber"), QStringLiteral("FC2100-20240501-0042"));
        QCOMPARE(text("lineEditHardwareID"), QStringLiteral("88"));
        auto* note = child<QLabel>(&editor, "labelAddressNote");
        // isHidden() tells whether the label itself was hidden, whereas isVisible() would also
        // depend on the windows above it.
        QCOMPARE(!note->isHidden(), moved);
        if (moved)
            QCOMPARE(note->text(), editcam::addressNoteText());
        // The search has filled fields and nothing more; the list changes with OK at the earliest.
        QVERIFY(list.isEmpty());

        child<QPushButton>(&editor, "pushButtonOk")->click();
        QCOMPARE(list.size(), taken ? 1 : 0);
        QCOMPARE(watcher.count(), taken ? 0 : 1);
        if (!taken) {
            QCOMPARE(watcher.last().icon, QMessageBox::Warning);
            QCOMPARE(watcher.last().title, QStringLiteral("Network Camera Manager"));
        }
    }
};

// Creates the QApplication that the widgets need. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestCameraDiscovery)
#include "tst_cameradiscovery.moc"
