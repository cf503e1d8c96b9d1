#include "myNetCamDialog.h"

#include "CameraCredentials.h"
#include "ManagerMessage.h"
#include "resources/vistrelresources.h"
#include "StreamAddress.h"
#include "editcam.h"
#include "ui_myNetCamDialog.h"

#include <QMessageBox>
#include <QSet>
#include <QSettings>
#include <QtDebug>

namespace {
const QString countKey = QStringLiteral("NrOfCams");

// The camera list has settings of its own, whatever the program calls itself.
const QString settingsOrganisation = QStringLiteral("Korvalis GmbH");
const QString settingsApplication = QStringLiteral("Network Camera Manager");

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
    updateDeviceList();
}

myNetCamDialog::~myNetCamDialog()
{
    delete ui;
}

void myNetCamDialog::loadCameraList()
{
    QSettings settings(settingsOrganisation, settingsApplication);
    const int count = qBound(0, settings.value(countKey, 0).toInt(), maxCameras);
    cameraList.clear();
    storedPasswords.clear();
    passwordsInLine.clear();
    bool rewritten = false;
    for (int i = 0; i < count; ++i) {
        const QString line = settings.value(lineKey(i), QString()).toString();
        if (line.isEmpty())
            continue;
        std::optional<NetworkCameraRecord> entry = NetworkCameraRecord::fromStoredLine(line);
        if (!entry)
            continue;
        // Credentials in the address belong in the entry's own fields.
        const StreamAddressParts address = splitUserInfo(entry->address);
        if (address.hasUserInfo) {
            entry->address = address.address;
            entry->username = address.username;
            if (address.hasPassword)
                entry->password = address.password;
        }
        if (entry->password.isEmpty()) {
            bool inStore = false;
            entry->password = credentials.password(entry->name, &inStore);
            if (inStore)
                storedPasswords.insert(entry->name, entry->password);
            if (address.hasUserInfo) {
                settings.setValue(lineKey(i), entry->storedLine());
                rewritten = true;
            }
        } else if (credentials.keep(entry->name, entry->password)) {
            // The clear text leaves the line only once the store holds it.
            storedPasswords.insert(entry->name, entry->password);
            settings.setValue(lineKey(i), entry->storedLine());
            rewritten = true;
        } else {
            passwordsInLine.insert(entry->name, entry->password);
        }
        cameraList.append(*entry);
    }
    if (rewritten)
        settings.sync();
    reportUnreachableStore();
}

void myNetCamDialog::saveCameraList()
{
    saving = true;
    QSettings settings(settingsOrganisation, settingsApplication);
    settings.setValue(countKey, cameraList.size());
    QSet<QString> names;
    for (int i = 0; i < cameraList.size(); ++i) {
        const NetworkCameraRecord& entry = cameraList.at(i);
        names.insert(entry.name);
        const auto known = storedPasswords.constFind(entry.name);
        const bool stored = (known != storedPasswords.constEnd() && known.value() == entry.password)
            || credentials.keep(entry.name, entry.password);
        QString inLine;
        if (stored) {
            storedPasswords.insert(entry.name, entry.password);
            passwordsInLine.remove(entry.name);
        } else if (passwordsInLine.value(entry.name) == entry.password) {
            // Not moved yet: the line keeps what it had, so nothing is lost.
            inLine = entry.password;
        }
        settings.setValue(lineKey(i), entry.storedLine(inLine));
    }
    // Items of removed or renamed entries go only after the new ones are written.
    for (auto it = storedPasswords.begin(); it != storedPasswords.end();) {
        if (names.contains(it.key())) {
            ++it;
            continue;
        }
        credentials.forget(it.key());
        it = storedPasswords.erase(it);
    }
    for (auto it = passwordsInLine.begin(); it != passwordsInLine.end();)
        it = names.contains(it.key()) ? std::next(it) : passwordsInLine.erase(it);
    settings.sync();
    saving = false;
    reportUnreachableStore();
}

void myNetCamDialog::reportUnreachableStore()
{
    if (credentials.takeUnreachableNotice())
        tellManagerUser(QMessageBox::Warning,
                        QStringLiteral("The credential store cannot be reached. Camera passwords are kept until "
                                       "the program ends and are not saved."));
}

void myNetCamDialog::updateDeviceList()
{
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
    if (saving)
        return;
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
    if (saving || row < 0)
        return;
    if (!runEditor(row, QStringLiteral("Edit Camera"), QStringLiteral("Save")))
        return;
    saveCameraList();
    updateDeviceList();
}

void myNetCamDialog::on_pushButtonRemove_clicked()
{
    if (saving || selectedRow() < 0)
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
    saveCameraList();
    updateDeviceList();
}

void myNetCamDialog::on_pushButtonConnect_clicked()
{
    if (selectedRow() < 0)
        return;
    const QString url = buildStreamUrl();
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

QString myNetCamDialog::buildStreamUrl() const
{
    if (selectedRow() < 0)
        return QString();
    const QString name = selectedName();
    for (const NetworkCameraRecord& entry : cameraList) {
        if (entry.name != name)
            continue;
        const QString address = withLowerCaseScheme(entry.address);
        if (entry.username.isEmpty() && entry.password.isEmpty())
            return address;
        const QStringList parts = address.split(QStringLiteral("://"), Qt::KeepEmptyParts);
        if (parts.size() == 2)
            return parts.at(0) + QStringLiteral("://") + streamUserInfo(entry.username, entry.password)
                + QLatin1Char('@') + parts.at(1);
        if (parts.size() > 2)
            qDebug() << "Strange";
        return QString();
    }
    return QString();
}
