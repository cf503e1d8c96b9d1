#include "CameraCredentials.h"
#include "CameraTestSupport.h"
#include "MemoryCredentialStore.h"
#include "ModalBoxWatcher.h"
#include "NetworkCameraRecord.h"
#include "editcam.h"
#include "myNetCamDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

namespace {
const QString title = QStringLiteral("Network Camera Manager");

void click(QObject* dialog, const char* button)
{
    child<QPushButton>(dialog, button)->click();
}

void setField(QObject* dialog, const char* field, const QString& text)
{
    child<QLineEdit>(dialog, field)->setText(text);
}

QString field(QObject* dialog, const char* name)
{
    return child<QLineEdit>(dialog, name)->text();
}

// Rewrites the camera settings: "NrOfCams" (none when negative) and the lines
// given, a null string leaving its key out.
void storeLines(int count, const QStringList& lines)
{
    auto settings = cameraSettings();
    settings->clear();
    if (count >= 0)
        settings->setValue(QStringLiteral("NrOfCams"), count);
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).isNull())
            settings->setValue(QStringLiteral("Cam%1").arg(i), lines.at(i));
    }
    settings->sync();
}

QVariant storedValue(const QString& key)
{
    return cameraSettings()->value(key);
}

QString cameraLine(const QString& name, const QString& address, const QString& username = QString(),
                   const QString& password = QString(), const QString& flag = QStringLiteral("0"))
{
    return QStringList{name, address, username, password, QStringLiteral("Fakecam"), QStringLiteral("FC-2100"),
                       QStringLiteral("V5"), QStringLiteral("SN1"), QStringLiteral("88"), flag}
        .join(QLatin1Char(';'));
}

void selectRow(QDialog& manager, int row)
{
    auto* list = child<QListWidget>(&manager, "listWidgetDeviceList");
    list->setCurrentRow(row);
    QVERIFY(list->item(row)->isSelected());
}

QStringList rows(QDialog& manager)
{
    QStringList names;
    auto* list = child<QListWidget>(&manager, "listWidgetDeviceList");
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Answers the camera editor: fills the fields given and presses OK.
std::function<void(QDialog*)> fillEditor(QMap<QString, QString> fields)
{
    return [fields](QDialog* dialog) {
        if (!qobject_cast<editcam*>(dialog))
            return;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            child<QLineEdit>(dialog, it.key().toLatin1().constData())->setText(it.value());
        click(dialog, "pushButtonOk");
    };
}
} // namespace

class TestCameraList : public QObject
{
    Q_OBJECT

    SettingsSandbox sandbox;

private slots:
    void init() { storeLines(-1, {}); }

    void managerAndEditorLookAndTitles()
    {
        MemoryCredentialStore store;
        CameraCredentials credentials(store);
        myNetCamDialog manager(nullptr, credentials);
        QCOMPARE(manager.windowTitle(), title);
        QVERIFY(!manager.windowIcon().isNull());
        QVERIFY(manager.streamUrl.isEmpty());
        QCOMPARE(child<QListWidget>(&manager, "listWidgetDeviceList")->selectionMode(),
                 QAbstractItemView::SingleSelection);

        QStringList seen;
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([&seen](QDialog* dialog) {
            seen << dialog->windowTitle() << child<QPushButton>(dialog, "pushButtonOk")->text();
            QVERIFY(!dialog->windowIcon().isNull());
            QCOMPARE(child<QLineEdit>(dialog, "lineEditPassword")->echoMode(), QLineEdit::Password);
            click(dialog, "pushButtonCancel");
        });
        manager.show();
        click(&manager, "pushButtonAdd");
        QCOMPARE(seen, (QStringList{QStringLiteral("Add Camera"), QStringLiteral("Add")}));
        QCOMPARE(manager.cameraList.size(), 0);
    }

    void editorChecks_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<int>("entryIndex");
        QTest::addColumn<QStringList>("typed"); // name, address, username, password, model
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("icon");

        const QString ok = QStringLiteral("rtsp://10.0.0.5/12");
        const int info = QMessageBox::Information;
        const int warning = QMessageBox::Warning;
        const QString taken = QStringLiteral("Device Name already exists!");
        const QString semicolon = QStringLiteral("; is not allowed!");
        const QString rtsp = QStringLiteral("Only rtsp:// addresses can be used!");
        QTest::newRow("new entry with a taken name") << QStringList{"cam"} << -1 << QStringList{"cam", ok, "", "", ""}
                                                     << taken << info;
        QTest::newRow("edit to another entry's name")
            << QStringList{"a", "b"} << 1 << QStringList{"a", ok, "", "", ""} << taken << info;
        QTest::newRow("; in the name before an empty address")
            << QStringList{} << -1 << QStringList{"a;b", "", "", "", ""} << semicolon << info;
        QTest::newRow("; in the address") << QStringList{} << -1 << QStringList{"a", ok + ";x", "", "", ""} << semicolon
                                          << info;
        QTest::newRow("; in the user name") << QStringList{} << -1 << QStringList{"a", ok, "u;", "", ""} << semicolon
                                            << info;
        QTest::newRow("; in the password") << QStringList{} << -1 << QStringList{"a", ok, "", ";", ""} << semicolon
                                           << info;
        QTest::newRow("; in a device field") << QStringList{} << -1 << QStringList{"a", ok, "", "", "FC;1"}
                                             << semicolon << info;
        QTest::newRow("empty address before empty name")
            << QStringList{} << -1 << QStringList{"", "", "", "", ""} << QStringLiteral("Please enter the rstp address!")
            << info;
        QTest::newRow("another scheme") << QStringList{} << -1 << QStringList{"a", "http://10.0.0.5/12", "", "", ""}
                                        << rtsp << warning;
        QTest::newRow("scheme without host") << QStringList{} << -1 << QStringList{"a", "rtsp://", "", "", ""} << rtsp
                                             << warning;
        QTest::newRow("line break in address")
            << QStringList{} << -1 << QStringList{"a", ok + "\r\nCSeq: 1", "", "", ""} << rtsp << warning;
        QTest::newRow("empty name") << QStringList{} << -1 << QStringList{"", ok, "", "", ""}
                                    << QStringLiteral("Please enter a name!") << info;
        QTest::newRow("taken as typed") << QStringList{} << -1 << QStringList{" cam 1 ", ok, " u ", " p ", ""}
                                        << QString() << 0;
        QTest::newRow("scheme in capitals") << QStringList{} << -1
                                            << QStringList{"a", "RTSP://10.0.0.5/12", "", "", ""} << QString() << 0;
        QTest::newRow("edit keeps its own name")
            << QStringList{"a", "b"} << 1 << QStringList{"b", ok, "u", "p", ""} << QString() << 0;
    }

    void editorChecks()
    {
        QFETCH(QStringList, existing);
        QFETCH(int, entryIndex);
        QFETCH(QStringList, typed);
        QFETCH(QString, refusal);
        QFETCH(int, icon);

        QList<NetworkCameraRecord> list;
        for (const QString& name : existing) {
            NetworkCameraRecord entry;
            entry.name = name;
            entry.address = QStringLiteral("rtsp://old/1");
            entry.flag = true;
            list << entry;
        }
        const QList<NetworkCameraRecord> before = list;
        editcam editor(nullptr, list, entryIndex);
        editor.show();
        setField(&editor, "lineEditName", typed.at(0));
        setField(&editor, "lineEditAddress", typed.at(1));
        setField(&editor, "lineEditUsername", typed.at(2));
        setField(&editor, "lineEditPassword", typed.at(3));
        setField(&editor, "lineEditModel", typed.at(4));
        ModalBoxWatcher watcher;
        click(&editor, "pushButtonOk");

        if (!refusal.isEmpty()) {
            QCOMPARE(watcher.count(), 1);
            QCOMPARE(watcher.last().text, refusal);
            QCOMPARE(watcher.last().title, title);
            QCOMPARE(int(watcher.last().icon), icon);
            QVERIFY(editor.isVisible());
            QCOMPARE(list.size(), before.size());
            for (int i = 0; i < list.size(); ++i)
                QCOMPARE(list.at(i).storedLine(list.at(i).password), before.at(i).storedLine(before.at(i).password));
            QCOMPARE(field(&editor, "lineEditName"), typed.at(0));
            QCOMPARE(field(&editor, "lineEditAddress"), typed.at(1));
            return;
        }
        QCOMPARE(watcher.count(), 0);
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        const NetworkCameraRecord& entry = entryIndex < 0 ? list.constLast() : list.at(entryIndex);
        QCOMPARE(list.size(), existing.size() + (entryIndex < 0 ? 1 : 0));
        QCOMPARE(entry.name, typed.at(0));
        QCOMPARE(entry.address, typed.at(1));
        QCOMPARE(entry.username, typed.at(2));
        QCOMPARE(entry.password, typed.at(3));
        // A new entry starts unflagged; an edit keeps the flag.
        QCOMPARE(entry.flag, entryIndex >= 0);
    }

    void editorShowsTheEntry()
    {
        QList<NetworkCameraRecord> list{*NetworkCameraRecord::fromStoredLine(
            QStringLiteral("Door;rtsp://10.0.0.5/12;admin;pw;Fakecam;FC-2100;V5;SN1;88;0"))};
        editcam editor(nullptr, list, 0);
        QCOMPARE(field(&editor, "lineEditName"), QStringLiteral("Door"));
        QCOMPARE(field(&editor, "lineEditAddress"), QStringLiteral("rtsp://10.0.0.5/12"));
        QCOMPARE(field(&editor, "lineEditUsername"), QStringLiteral("admin"));
        QCOMPARE(field(&editor, "lineEditPassword"), QStringLiteral("pw"));
        QCOMPARE(field(&editor, "lineEditManufacturer"), QStringLiteral("Fakecam"));
        QCOMPARE(field(&editor, "lineEditModel"), QStringLiteral("FC-2100"));
        QCOMPARE(field(&editor, "lineEditFirmwareVersion"), QStringLiteral("V5"));
        QCOMPARE(field(&editor, "lineEditSerialNumber"), QStringLiteral("SN1"));
        QCOMPARE(field(&editor, "lineEditHardwareID"), QStringLiteral("88"));
        editcam blank(nullptr, list, -1);
        QVERIFY(field(&blank, "lineEditName").isEmpty());
    }

    void loadKeepsTenFieldLinesAndSaveLeavesStaleKeys()
    {
        storeLines(3, {cameraLine("A", "rtsp://a/1", "", "", "1"), "B;rtsp://b/1;;;;;;;", QString(),
                       cameraLine("D", "rtsp://d/1")});
        MemoryCredentialStore store;
        CameraCredentials credentials(store);
        myNetCamDialog manager(nullptr, credentials);
        // Nine fields are no entry, a missing key is skipped, and "NrOfCams" bounds what is read.
        QCOMPARE(rows(manager), QStringList{"A"});
        QVERIFY(manager.cameraList.at(0).flag);

        ModalBoxWatcher watcher;
        watcher.setDialogHandler(fillEditor({}));
        manager.show();
        selectRow(manager, 0);
        click(&manager, "pushButtonEdit");
        QCOMPARE(watcher.dialogsSeen(), 1);
        QCOMPARE(storedValue("NrOfCams").toInt(), 1);
        // The flag survives the edit and is written back.
        QCOMPARE(storedValue("Cam0").toString(), cameraLine("A", "rtsp://a/1", "", "", "1"));
        QCOMPARE(storedValue("Cam1").toString(), QStringLiteral("B;rtsp://b/1;;;;;;;"));
        QCOMPARE(storedValue("Cam3").toString(), cameraLine("D", "rtsp://d/1"));
    }

    void flagReadsAsNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("flag");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("7") << "7" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("not a number") << "yes" << false;
        QTest::newRow("empty") << "" << false;
    }

    void flagReadsAsNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, flag);
        const auto entry = NetworkCameraRecord::fromStoredLine(cameraLine("A", "rtsp://a/1", "", "", text));
        QVERIFY(entry);
        QCOMPARE(entry->flag, flag);
    }

    void numberOfCamerasIsBounded()
    {
        QStringList lines;
        for (int i = 0; i < myNetCamDialog::maxCameras + 10; ++i)
            lines << cameraLine(QStringLiteral("cam%1").arg(i), "rtsp://c/1");
        // A damaged count must neither hang the manager nor grow the list past the bound.
        storeLines(std::numeric_limits<int>::max(), lines);
        MemoryCredentialStore store;
        CameraCredentials credentials(store);
        myNetCamDialog manager(nullptr, credentials);
        QCOMPARE(manager.cameraList.size(), myNetCamDialog::maxCameras);

        ModalBoxWatcher watcher;
        watcher.setDialogHandler(fillEditor({{"lineEditName", "one more"}, {"lineEditAddress", "rtsp://c/2"}}));
        manager.show();
        click(&manager, "pushButtonAdd");
        QCOMPARE(watcher.dialogsSeen(), 0);
        QCOMPARE(watcher.count(), 1);
        QCOMPARE(watcher.last().title, title);
        QCOMPARE(manager.cameraList.size(), myNetCamDialog::maxCameras);
    }

    void passwordsLiveInTheCredentialStore()
    {
        MemoryCredentialStore store;
        CameraCredentials credentials(store);
        QMessageBox::StandardButton answer = QMessageBox::NoButton;
        ModalBoxWatcher watcher([&answer](QMessageBox* box) {
            QCOMPARE(box->text(), QStringLiteral("Do you really want to remove the selected Camera?"));
            QCOMPARE(box->windowTitle(), title);
            box->setDefaultButton(answer);
        });
        {
            myNetCamDialog manager(nullptr, credentials);
            manager.show();
            watcher.setDialogHandler(fillEditor({{"lineEditName", "Door"},
                                                 {"lineEditAddress", "rtsp://10.0.0.5/12"},
                                                 {"lineEditUsername", "admin"},
                                                 {"lineEditPassword", "door-pw"}}));
            click(&manager, "pushButtonAdd");
            QCOMPARE(rows(manager), QStringList{"Door"});
        }
        QCOMPARE(storedValue("NrOfCams").toInt(), 1);
        // The line keeps its ten fields; the password's is empty.
        QCOMPARE(storedValue("Cam0").toString(), QStringLiteral("Door;rtsp://10.0.0.5/12;admin;;;;;;;0"));
        QCOMPARE(store.items(), (QHash<QString, QString>{{"Door", "door-pw"}}));

        // A new manager finds the password again; renaming moves its item.
        myNetCamDialog manager(nullptr, credentials);
        QCOMPARE(manager.cameraList.at(0).password, QStringLiteral("door-pw"));
        manager.show();
        selectRow(manager, 0);
        watcher.setDialogHandler(fillEditor({{"lineEditName", "Gate"}, {"lineEditPassword", "gate-pw"}}));
        click(&manager, "pushButtonEdit");
        QCOMPARE(rows(manager), QStringList{"Gate"});
        QCOMPARE(store.items(), (QHash<QString, QString>{{"Gate", "gate-pw"}}));

        // No keeps everything; Yes removes the entry and its item.
        selectRow(manager, 0);
        answer = QMessageBox::No;
        click(&manager, "pushButtonRemove");
        QCOMPARE(watcher.count(), 1);
        QCOMPARE(rows(manager), QStringList{"Gate"});
        QCOMPARE(store.items().size(), 1);

        selectRow(manager, 0);
        answer = QMessageBox::Yes;
        click(&manager, "pushButtonRemove");
        QCOMPARE(watcher.count(), 2);
        QVERIFY(rows(manager).isEmpty());
        QVERIFY(store.items().isEmpty());
        QCOMPARE(storedValue("NrOfCams").toInt(), 0);
        // Keys past the count stay where they were.
        QVERIFY(storedValue("Cam0").toString().startsWith(QLatin1String("Gate;")));
    }

    void removeTakesTheFirstEntryOfThatName()
    {
        // Lists written by earlier versions may hold one name twice.
        storeLines(2, {cameraLine("Twin", "rtsp://first/1"), cameraLine("Twin", "rtsp://second/1")});
        MemoryCredentialStore store;
        CameraCredentials credentials(store);
        myNetCamDialog manager(nullptr, credentials);
        manager.show();
        selectRow(manager, 1);
        ModalBoxWatcher yes([](QMessageBox* box) { box->setDefaultButton(QMessageBox::Yes); });
        click(&manager, "pushButtonRemove");
        QCOMPARE(manager.cameraList.size(), 1);
        QCOMPARE(manager.cameraList.at(0).address, QStringLiteral("rtsp://second/1"));
    }

    void nothingSelectedNothingHappens()
    {
        storeLines(1, {cameraLine("A", "rtsp://a/1")});
        MemoryCredentialStore store;
        CameraCredentials credentials(store);
        myNetCamDialog manager(nullptr, credentials);
        manager.show();
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([](QDialog* dialog) { dialog->reject(); });
        for (const char* button : {"pushButtonEdit", "pushButtonRemove", "pushButtonConnect"})
            click(&manager, button);
        QCOMPARE(watcher.dialogsSeen(), 0);
        QCOMPARE(watcher.count(), 0);
        QVERIFY(manager.isVisible());
        QVERIFY(manager.streamUrl.isEmpty());
    }

    void connectBuildsTheStreamAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("streamUrl");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("strange");

        QTest::newRow("no credentials") << "rtsp://10.0.0.5/12" << "" << "" << "rtsp://10.0.0.5/12" << true << false;
        QTest::newRow("credentials after the scheme")
            << "rtsp://10.0.0.5:554/12" << "admin" << "secret" << "rtsp://admin:secret@10.0.0.5:554/12" << true
            << false;
        // The stream client knows the scheme in lower case only.
        QTest::newRow("scheme in capitals") << "RTSP://cam/12" << "admin" << "secret" << "rtsp://admin:secret@cam/12"
                                            << true << false;
        QTest::newRow("scheme in capitals, no credentials") << "Rtsp://cam/12" << "" << "" << "rtsp://cam/12" << true
                                                            << false;
        QTest::newRow("user name only") << "rtsp://cam/12" << "admin" << "" << "rtsp://admin:@cam/12" << true << false;
        QTest::newRow("password only") << "rtsp://cam/12" << "" << "secret" << "rtsp://:secret@cam/12" << true
                                       << false;
        QTest::newRow("reserved characters stay in the credentials")
            << "rtsp://10.0.0.5/12" << "us@er:x" << "p@ss:w/rd#?%"
            << "rtsp://us%40er%3Ax:p%40ss%3Aw%2Frd%23%3F%25@10.0.0.5/12" << true << false;
        QTest::newRow("a password that names another host")
            << "rtsp://10.0.0.5/12" << "admin" << "x@evil.example/" << "rtsp://admin:x%40evil.example%2F@10.0.0.5/12"
            << true << false;
        QTest::newRow("two scheme separators") << "rtsp://cam/a://b" << "admin" << "secret" << "" << true << true;
        QTest::newRow("no scheme, credentials") << "cam/12" << "admin" << "secret" << "" << true << false;
        QTest::newRow("no scheme, no credentials") << "cam/12" << "" << "" << "" << false << false;
        QTest::newRow("another scheme") << "http://cam/12" << "" << "" << "" << false << false;
        QTest::newRow("another scheme, credentials") << "http://cam/12" << "a" << "b" << "" << false << false;
    }

    void connectBuildsTheStreamAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, streamUrl);
        QFETCH(bool, accepted);
        QFETCH(bool, strange);

        // Such addresses reach the list only from settings written elsewhere.
        storeLines(2, {cameraLine("other", "rtsp://other/1"), cameraLine("cam", address, username)});
        MemoryCredentialStore store;
        store.write(QStringLiteral("cam"), password);
        CameraCredentials credentials(store);
        myNetCamDialog manager(nullptr, credentials);
        manager.show();
        selectRow(manager, 1);
        MessageCapture messages;
        ModalBoxWatcher watcher;
        click(&manager, "pushButtonConnect");

        QCOMPARE(messages.contains(QStringLiteral("Strange")), strange);
        if (!accepted) {
            QCOMPARE(watcher.count(), 1);
            QCOMPARE(watcher.last().title, title);
            QCOMPARE(watcher.last().icon, QMessageBox::Warning);
            QVERIFY(manager.isVisible());
            QVERIFY(manager.streamUrl.isEmpty());
            return;
        }
        QCOMPARE(watcher.count(), 0);
        QCOMPARE(manager.result(), int(QDialog::Accepted));
        QCOMPARE(manager.streamUrl, streamUrl);
        if (streamUrl.isEmpty())
            return;
        // The stream client sees the camera's host and the credentials unchanged.
        const QUrl url(streamUrl);
        QCOMPARE(url.host(), QUrl(address).host());
        QCOMPARE(url.userName(), username);
        QCOMPARE(url.password(), password);
        // Nothing of the address with its credentials went to the debug output.
        for (const QString& line : messages.lines())
            QVERIFY2(!line.contains(QLatin1String("@")), qPrintable(line));
    }

    void doubleClickConnects()
    {
        storeLines(1, {cameraLine("cam", "rtsp://10.0.0.5/12", "admin")});
        MemoryCredentialStore store;
        store.write(QStringLiteral("cam"), QStringLiteral("pw"));
        CameraCredentials credentials(store);
        myNetCamDialog manager(nullptr, credentials);
        manager.show();
        selectRow(manager, 0);
        auto* list = child<QListWidget>(&manager, "listWidgetDeviceList");
        emit list->itemDoubleClicked(list->item(0));
        QCOMPARE(manager.result(), int(QDialog::Accepted));
        QCOMPARE(manager.streamUrl, QStringLiteral("rtsp://admin:pw@10.0.0.5/12"));
    }

    void legacyPasswordMovesIntoTheStore_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::newRow("password in its own field") << cameraLine("Old", "rtsp://old/1", "admin", "legacy-pw")
                                                   << "rtsp://old/1" << "admin" << "legacy-pw";
        QTest::newRow("credentials in the address") << cameraLine("Old", "rtsp://admin:legacy%40pw@old:554/1")
                                                    << "rtsp://old:554/1" << "admin" << "legacy@pw";
        QTest::newRow("user in the address, password in its field")
            << cameraLine("Old", "rtsp://viewer@old/1", "", "legacy-pw") << "rtsp://old/1" << "viewer" << "legacy-pw";
    }

    void legacyPasswordMovesIntoTheStore()
    {
        QFETCH(QString, line);
        QFETCH(QString, address);
        QFETCH(QString, username);
        QFETCH(QString, password);
        storeLines(2, {line, cameraLine("New", "rtsp://new/1")});
        MemoryCredentialStore store;
        CameraCredentials credentials(store);
        ModalBoxWatcher watcher;
        myNetCamDialog manager(nullptr, credentials);
        QCOMPARE(watcher.count(), 0);
        QCOMPARE(store.items(), (QHash<QString, QString>{{"Old", password}}));
        QCOMPARE(storedValue("Cam0").toString(), cameraLine("Old", address, username));
        QCOMPARE(manager.cameraList.at(0).address, address);
        QCOMPARE(manager.cameraList.at(0).username, username);
        QCOMPARE(manager.cameraList.at(0).password, password);
    }

    // A user name and password typed into the address (or answered so by a
    // camera) go to their own fields, and the password to the store; the
    // editor says so before it takes the entry.
    void editorMovesCredentialsOutOfTheAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::newRow("user and password") << "rtsp://admin:s%40cr%3At@10.0.0.5/12" << "rtsp://10.0.0.5/12" << "admin"
                                           << "s@cr:t";
        QTest::newRow("user only, the password field stays") << "rtsp://viewer@10.0.0.5/12" << "rtsp://10.0.0.5/12"
                                                             << "viewer" << "typed-pw";
        QTest::newRow("unencoded @ in the password") << "RTSP://admin:p@ss@10.0.0.5:554/12?x=1"
                                                     << "RTSP://10.0.0.5:554/12?x=1" << "admin" << "p@ss";
        QTest::newRow("@ in the path is no user information") << "rtsp://10.0.0.5/a@b" << "rtsp://10.0.0.5/a@b"
                                                              << "typed-user" << "typed-pw";
    }

    void editorMovesCredentialsOutOfTheAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, address);
        QFETCH(QString, username);
        QFETCH(QString, password);
        const bool moved = typed != address;
        MemoryCredentialStore store;
        CameraCredentials credentials(store);
        myNetCamDialog manager(nullptr, credentials);
        manager.show();
        bool stayedOpen = false;
        bool noteShown = false;
        ModalBoxWatcher watcher;
        watcher.setDialogHandler([&](QDialog* dialog) {
            setField(dialog, "lineEditName", QStringLiteral("Door"));
            setField(dialog, "lineEditAddress", typed);
            setField(dialog, "lineEditUsername", QStringLiteral("typed-user"));
            setField(dialog, "lineEditPassword", QStringLiteral("typed-pw"));
            auto* note = child<QLabel>(dialog, "labelAddressNote");
            QVERIFY(note->isHidden());
            click(dialog, "pushButtonOk");
            stayedOpen = dialog->isVisible();
            noteShown = !note->isHidden() && note->text() == editcam::addressNoteText();
            if (stayedOpen)
                click(dialog, "pushButtonOk");
        });
        click(&manager, "pushButtonAdd");

        QCOMPARE(watcher.count(), 0);
        QCOMPARE(stayedOpen, moved);
        QCOMPARE(noteShown, moved);
        QCOMPARE(manager.cameraList.size(), 1);
        QCOMPARE(manager.cameraList.at(0).address, address);
        QCOMPARE(manager.cameraList.at(0).username, username);
        QCOMPARE(manager.cameraList.at(0).password, password);
        QCOMPARE(store.items(), (QHash<QString, QString>{{"Door", password}}));
        QCOMPARE(storedValue("Cam0").toString(), QStringLiteral("Door;%1;%2;;;;;;;0").arg(address, username));

        // Connect puts the credentials in once.
        selectRow(manager, 0);
        click(&manager, "pushButtonConnect");
        const QUrl url(manager.streamUrl);
        QCOMPARE(url.userName(), username);
        QCOMPARE(url.password(), password);
        QCOMPARE(url.host(), QStringLiteral("10.0.0.5"));
        QVERIFY(manager.streamUrl.startsWith(QLatin1String("rtsp://")));
        QCOMPARE(manager.streamUrl.count(QLatin1Char('@')), address.count(QLatin1Char('@')) + 1);
    }

    void unreachableStoreKeepsPasswordsForThisRunOnly()
    {
        const QString legacy = cameraLine("Old", "rtsp://old/1", "admin", "legacy-pw");
        storeLines(1, {legacy});
        MemoryCredentialStore store;
        store.setReachable(false);
        CameraCredentials credentials(store);
        ModalBoxWatcher watcher;
        {
            myNetCamDialog manager(nullptr, credentials);
            // The user is told, and the clear text stays where it was until a store takes it.
            QCOMPARE(watcher.count(), 1);
            QCOMPARE(watcher.last().title, title);
            QCOMPARE(storedValue("Cam0").toString(), legacy);
            QCOMPARE(manager.cameraList.at(0).password, QStringLiteral("legacy-pw"));

            manager.show();
            watcher.setDialogHandler(fillEditor({{"lineEditName", "Door"},
                                                 {"lineEditAddress", "rtsp://door/1"},
                                                 {"lineEditUsername", "admin"},
                                                 {"lineEditPassword", "door-pw"}}));
            click(&manager, "pushButtonAdd");
            QCOMPARE(watcher.count(), 1); // told once only
        }
        QCOMPARE(storedValue("NrOfCams").toInt(), 2);
        QCOMPARE(storedValue("Cam0").toString(), legacy);
        QVERIFY(!storedValue("Cam1").toString().contains(QLatin1String("door-pw")));
        QVERIFY(store.items().isEmpty());

        // For the rest of the run the password is still at hand.
        myNetCamDialog manager(nullptr, credentials);
        QCOMPARE(watcher.count(), 1);
        manager.show();
        selectRow(manager, 1);
        click(&manager, "pushButtonConnect");
        QCOMPARE(manager.streamUrl, QStringLiteral("rtsp://admin:door-pw@door/1"));

        // Once the store answers again, the next save moves both passwords in.
        store.setReachable(true);
        selectRow(manager, 0);
        watcher.setDialogHandler(fillEditor({}));
        manager.show();
        click(&manager, "pushButtonEdit");
        QCOMPARE(store.items(), (QHash<QString, QString>{{"Old", "legacy-pw"}, {"Door", "door-pw"}}));
        QCOMPARE(storedValue("Cam0").toString(), cameraLine("Old", "rtsp://old/1", "admin"));
    }
};

QTEST_MAIN(TestCameraList)
#include "tst_cameralist.moc"
