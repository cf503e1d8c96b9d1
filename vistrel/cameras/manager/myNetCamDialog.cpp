/*
 * Keeps the user's cameras in step between cameraList, one settings line per camera, and the
 * credential store, which files passwords under the camera's name. Loading reads the lines, asks
 * the store for passwords the lines lack and, once the answers are in, moves passwords found in
 * lines to the store. Add, Edit and Remove each save the whole list, store first and settings
 * second. Connect builds the address with its credentials and closes the dialog. Tables keyed by
 * camera name record what the store holds, what a line still carries and what could not be read;
 * saving relies on them.
 */
#include "myNetCamDialog.h"

#include "CameraCredentials.h"
#include "ManagerMessage.h"
#include "vistrelresources.h"
#include "StreamAddress.h"
#include "editcam.h"
#include "ui_myNetCamDialog.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QtDebug>

namespace {
const QString countKey = QStringLiteral("NrOfCams");

// The camera list has settings of its own, whatever the program calls itself.
const QString settingsOrganisation = QStringLiteral("Korvalis GmbH");
const QString settingsApplication = QStringLiteral("Network Camera Manager");

// Keys count from zero, so a list of three cameras uses "Cam0", "Cam1" and "Cam2".
QString lineKey(int index)
{
    return QStringLiteral("Cam") + QString::number(index);
}
} // namespace

myNetCamDialog::myNetCamDialog(QWidget* parent)
    : myNetCamDialog(parent, CameraCredentials::desktop())
{
}

myNetCamDialog::myNetCamDialog(QWidget* parent, CameraCredentials& credentials)
    : QDialog(parent)
    , ui(new Ui::myNetCamDialog)
    , credentials(credentials)
{
    vistrelInitResources();
    ui->setupUi(this);
    setWindowTitle(managerTitle());
    loadCameraList();
    // The widget shows names alone, so it can be filled whether or not the passwords have arrived.
    updateDeviceList();
}

myNetCamDialog::~myNetCamDialog()
{
    delete ui;
}

void myNetCamDialog::loadCameraList()
{
    QSettings settings(settingsOrganisation, settingsApplication);
    // The stored count is forced into range: -5 becomes 0, 1000 becomes 256, and text that is no
    // number counts as 0.
    const int count = qBound(0, settings.value(countKey, 0).toInt(), maxCameras);
    cameraList.clear();
    storedPasswords.clear();
    passwordsInLine.clear();
    unreadPasswords.clear();
    linesInClear.clear();
    QStringList fromStore;
    for (int i = 0; i < count; ++i) {
        const QString line = settings.value(lineKey(i), QString()).toString();
        if (line.isEmpty())
            continue;
        std::optional<NetworkCameraRecord> entry = NetworkCameraRecord::fromStoredLine(line);
        if (!entry)
            continue;
        // Credentials in the address belong in the entry's own fields.
        const StreamAddressParts address = splitUserInfo(entry->address);
        // What the address says wins over the line's own fields. The user name is replaced even by
        // an empty one, the password just when the address had a ":".
        if (address.hasUserInfo) {
            entry->address = address.address;
            entry->username = address.username;
            if (address.hasPassword)
                entry->password = address.password;
        }
        if (!entry->password.isEmpty())
            passwordsInLine.insert(entry->name, entry->password);
        else
            fromStore << entry->name;
        if (address.hasUserInfo || !entry->password.isEmpty())
            linesInClear.append({i, int(cameraList.size())});
        cameraList.append(*entry);
    }
    // Stored lines may repeat a name. The store is asked once, and takePassword() gives the answer
    // to each entry of that name that has no password.
    fromStore.removeDuplicates();
    readPasswords(fromStore, [this] {
        // Walks the list, not the set, so the names appear in the order the user sees them, each
        // once.
        QStringList unread;
        for (const NetworkCameraRecord& entry : qAsConst(cameraList)) {
            if (unreadPasswords.contains(entry.name) && !unread.contains(entry.name))
                unread << entry.name;
        }
        reportUnreadPasswords(unread);
        moveClearTextLines();
        reportUnreachableStore();
    });
}

void myNetCamDialog::readPasswords(const QStringList& names, const std::function<void()>& then)
{
    // Set before the request goes out, so that Add, Edit, Remove and Connect are blocked by the
    // time the store is waited for.
    reading = true;
    updateButtons();
    credentials.readAll(
        names, this,
        [this](const QString& name, const QString& password, CameraCredentials::Source source) {
            takePassword(name, password, source);
        },
        [this, then] {
            // Cleared before `then` runs, since `then` may go on to close the dialog through
            // connectTo().
            reading = false;
            updateButtons();
            then();
        });
}

void myNetCamDialog::takePassword(const QString& name, const QString& password, CameraCredentials::Source source)
{
    // An entry of that name whose password came from its line keeps it.
    for (NetworkCameraRecord& entry : cameraList) {
        if (entry.name == name && entry.password.isEmpty())
            entry.password = password;
    }
    // The mark is taken off first and put back just for NotRead, so a second attempt that succeeds
    // clears what the first one left.
    unreadPasswords.remove(name);
    switch (source) {
    case CameraCredentials::Source::Store:
        storedPasswords.insert(name, password);
        break;
    // The password is usable in the list but not noted as stored, so the next save offers it to
    // the store again.
    case CameraCredentials::Source::ThisRunOnly:
        break;
    case CameraCredentials::Source::NotRead:
        unreadPasswords.insert(name);
        break;
    }
}

void myNetCamDialog::moveClearTextLines()
{
    // A store that stayed locked would ask its user again for each; the
    // lines wait for a later run.
    if (linesInClear.isEmpty() || !unreadPasswords.isEmpty())
        return;
    QList<LineInClear> rewritten;
    for (const LineInClear& line : qAsConst(linesInClear)) {
        const NetworkCameraRecord& entry = cameraList.at(line.entry);
        // Nothing is found when the line held a user name in its address but no password. Such a
        // line needs no store call and is simply rewritten.
        const auto inLine = passwordsInLine.constFind(entry.name);
        if (inLine != passwordsInLine.constEnd()) {
            // The clear text leaves the line only once the store holds it.
            if (!credentials.keep(entry.name, inLine.value()))
                continue;
            storedPasswords.insert(entry.name, inLine.value());
            // Erased last, because the iterator still supplies the password to the lines above.
            passwordsInLine.erase(inLine);
        }
        rewritten << line;
    }
    // Lines the store refused leave this list as well. Their text in the settings is untouched and
    // passwordsInLine still has the password, so the next save tries again through
    // storePassword().
    linesInClear.clear();
    if (rewritten.isEmpty())
        return;
    QSettings settings(settingsOrganisation, settingsApplication);
    for (const LineInClear& line : qAsConst(rewritten))
        settings.setValue(lineKey(line.line), cameraList.at(line.entry).storedLine());
    settings.sync();
}

QString myNetCamDialog::storePassword(const NetworkCameraRecord& entry)
{
    // Nothing known to replace what the store holds.
    if (unreadPasswords.contains(entry.name) && entry.password.isEmpty())
        return QString();
    // Spares the store needless calls: after one password is edited in a list of ten, the nine
    // that are known and unchanged are skipped.
    const auto known = storedPasswords.constFind(entry.name);
    if (known != storedPasswords.constEnd() && known.value() == entry.password)
        return QString();
    // If the store refuses, the line may keep just the password it already had. With "a" in the
    // line and "a" in the entry, "a" is returned and written back. If the user has typed "b", the
    // result is empty and "b" lives in cameraList for this run.
    if (credentials.keep(entry.name, entry.password)) {
        storedPasswords.insert(entry.name, entry.password);
        passwordsInLine.remove(entry.name);
        unreadPasswords.remove(entry.name);
        return QString();
    }
    // Not moved yet: the line keeps what it had, so nothing is lost.
    return passwordsInLine.value(entry.name) == entry.password ? entry.password : QString();
}

void myNetCamDialog::saveCameraList()
{
    // Set before the store is asked: the loop below walks cameraList, which must not change while
    // storePassword() waits.
    saving = true;
    updateButtons();
    // The store first, the settings after: the store may make us wait (it
    // asks its user to unlock it), and meanwhile Qt would write what had been
    // set so far to disk. Written after the store's answers, in one go, the
    // file holds the whole old list until it holds the whole new one.
    QStringList inLine;
    QSet<QString> names;
    for (const NetworkCameraRecord& entry : qAsConst(cameraList)) {
        names.insert(entry.name);
        inLine << storePassword(entry);
    }
    {
        QSettings settings(settingsOrganisation, settingsApplication);
        // loadCameraList() reads as many lines as this count says, so it has to match the lines
        // written below.
        settings.setValue(countKey, cameraList.size());
        for (int i = 0; i < cameraList.size(); ++i)
            settings.setValue(lineKey(i), cameraList.at(i).storedLine(inLine.at(i)));
        // Writes the settings out now, so that the new list is saved before forget() drops any
        // item.
        settings.sync();
    }
    // Items of removed or renamed entries go only after the new ones are written.
    for (auto it = storedPasswords.begin(); it != storedPasswords.end();) {
        // Renaming "Door" to "Gate" has stored the password under "Gate" above; "Door" is then no
        // longer among the names and its item goes.
        if (names.contains(it.key())) {
            ++it;
            continue;
        }
        credentials.forget(it.key());
        // erase() gives the next position, so the loop steps on by itself just for items it keeps.
        it = storedPasswords.erase(it);
    }
    for (auto it = unreadPasswords.begin(); it != unreadPasswords.end();) {
        if (names.contains(*it)) {
            ++it;
            continue;
        }
        // A removed camera whose password could not be read still has an item in the store, though
        // storedPasswords does not list it.
        credentials.forget(*it);
        it = unreadPasswords.erase(it);
    }
    // A password left behind here would be matched with a later camera given the same name.
    for (auto it = passwordsInLine.begin(); it != passwordsInLine.end();)
        it = names.contains(it.key()) ? std::next(it) : passwordsInLine.erase(it);
    saving = false;
    updateButtons();
    reportUnreachableStore();
}

void myNetCamDialog::reportUnreachableStore()
{
    if (credentials.takeUnreachableNotice())
        tellManagerUser(QMessageBox::Warning,
                        QStringLiteral("The credential store cannot be reached. Camera passwords are kept until "
                                       "the program ends and are not saved."));
}

void myNetCamDialog::reportUnreadPasswords(const QStringList& names)
{
    // Gathers the cameras into one box, a line for each; with no names no box appears.
    QStringList lines;
    for (const QString& name : names)
        lines << QStringLiteral("The password of %1 could not be read from the key ring.").arg(name);
    if (!lines.isEmpty())
        tellManagerUser(QMessageBox::Warning, lines.join(QLatin1Char('\n')));
}

void myNetCamDialog::updateButtons()
{
    // Cancel is not among them and stays usable. A double click in the list reaches Connect
    // without its button, so the slots need their own busy() test.
    for (QPushButton* button : {ui->pushButtonAdd, ui->pushButtonEdit, ui->pushButtonRemove, ui->pushButtonConnect})
        button->setEnabled(!busy());
}

void myNetCamDialog::updateDeviceList()
{
    // Rows follow the order of cameraList, which lets Edit pass a row number on as an entry index.
    ui->listWidgetDeviceList->clear();
    for (const NetworkCameraRecord& entry : qAsConst(cameraList))
        ui->listWidgetDeviceList->addItem(entry.name);
}

int myNetCamDialog::selectedRow() const
{
    const QList<QListWidgetItem*> selected = ui->listWidgetDeviceList->selectedItems();
    return selected.isEmpty() ? -1 : ui->listWidgetDeviceList->row(selected.constFirst());
}

QString myNetCamDialog::selectedName() const
{
    const int row = selectedRow();
    return row < 0 ? QString() : ui->listWidgetDeviceList->item(row)->text();
}

bool myNetCamDialog::runEditor(int entryIndex, const QString& title, const QString& okText)
{
    // The editor changes cameraList itself, so after true the caller has to save the list and
    // refill the widget.
    editcam editor(nullptr, cameraList, entryIndex);
    editor.setWindowTitle(title);
    editor.setOkButtonText(okText);
    return editor.exec() == QDialog::Accepted;
}

void myNetCamDialog::on_pushButtonCancel_clicked()
{
    reject();
}

void myNetCamDialog::on_pushButtonAdd_clicked()
{
    if (busy())
        return;
    // loadCameraList() reads at most maxCameras lines, so a camera beyond that would be saved but
    // not read back.
    if (cameraList.size() >= maxCameras) {
        tellManagerUser(QMessageBox::Information,
                        QStringLiteral("The list holds %1 cameras already; please remove one first.")
                            .arg(maxCameras));
        return;
    }
    if (!runEditor(-1, QStringLiteral("Add Camera"), QStringLiteral("Add")))
        return;
    saveCameraList();
    updateDeviceList();
}

void myNetCamDialog::on_pushButtonEdit_clicked()
{
    const int row = selectedRow();
    if (busy() || row < 0)
        return;
    if (!runEditor(row, QStringLiteral("Edit Camera"), QStringLiteral("Save")))
        return;
    saveCameraList();
    updateDeviceList();
}

void myNetCamDialog::on_pushButtonRemove_clicked()
{
    if (busy() || selectedRow() < 0)
        return;
    const QString name = selectedName();
    if (QMessageBox::question(this, managerTitle(), QStringLiteral("Do you really want to remove the selected Camera?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    for (int i = 0; i < cameraList.size(); ++i) {
        if (cameraList.at(i).name == name) {
            cameraList.removeAt(i);
            break;
        }
    }
    // Saving also drops the removed camera's password from the store, once its name is gone from
    // the list.
    saveCameraList();
    updateDeviceList();
}

void myNetCamDialog::on_pushButtonConnect_clicked()
{
    if (busy() || selectedRow() < 0)
        return;
    const QString name = selectedName();
    // A password that was read, or that came from a line, needs no further wait, so the dialog can
    // close at once.
    if (!unreadPasswords.contains(name)) {
        connectTo(name);
        return;
    }
    // The key ring stayed locked when the list was read; its user may
    // unlock it now.
    readPasswords({name}, [this, name] {
        if (unreadPasswords.contains(name))
            reportUnreadPasswords({name});
        else
            connectTo(name);
    });
}

void myNetCamDialog::connectTo(const QString& name)
{
    const QString url = buildStreamUrl(name);
    // The finished address is checked, credentials included. An empty one skips the check and
    // closes the dialog with an empty streamUrl.
    if (!url.isEmpty() && !isRtspStreamAddress(url)) {
        tellManagerUser(QMessageBox::Warning, notRtspAddressText());
        return;
    }
    streamUrl = url;
    accept();
}

void myNetCamDialog::on_listWidgetDeviceList_itemDoubleClicked(QListWidgetItem*)
{
    on_pushButtonConnect_clicked();
}

QString myNetCamDialog::buildStreamUrl(const QString& name) const
{
    for (const NetworkCameraRecord& entry : cameraList) {
        if (entry.name != name)
            continue;
        const QString address = withLowerCaseScheme(entry.address);
        if (entry.username.isEmpty() && entry.password.isEmpty())
            return address;
        // User "joe" with password "a@b" becomes "joe:a%40b@" in front of the host, so the encoded
        // "@" cannot be taken for the end of the credentials.
        const QStringList parts = address.split(QStringLiteral("://"), Qt::KeepEmptyParts);
        // Exactly one "://" is accepted. With none or several there is no clear place for the
        // credentials, and the result is empty.
        if (parts.size() == 2)
            return parts.at(0) + QStringLiteral("://") + streamUserInfo(entry.username, entry.password)
                + QLatin1Char('@') + parts.at(1);
        if (parts.size() > 2)
            qDebug() << "Strange";
        return QString();
    }
    return QString();
}
