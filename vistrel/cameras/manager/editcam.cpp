/*
 * Loads one camera entry into a form, or leaves the form blank for a new one, and writes the
 * result into the caller's list when OK is pressed. The form fields are the working copy: the
 * constructor fills them, a network search can overwrite them, and OK reads them back into a
 * record. OK first moves credentials out of the address, then checks the record, and touches the
 * list last, so a refused or cancelled edit leaves it unchanged. The list is held by reference and
 * the entry by index, so the list must outlive the dialog and keep its order meanwhile.
 */
#include "editcam.h"

#include "vistrelresources.h"
#include "ManagerMessage.h"
#include "StreamAddress.h"
#include "searchdialog.h"
#include "ui_editcam.h"

#include <QMessageBox>

namespace {
// What a camera reports must not break the stored line.
QString withoutSeparator(QString text)
{
    // A separator left in would make refusal() turn the found camera down until the user deleted
    // it by hand.
    return text.remove(NetworkCameraRecord::separator);
}
} // namespace

editcam::editcam(QWidget* parent, QList<NetworkCameraRecord>& cameraList, int entryIndex)
    : QDialog(parent)
    , ui(new Ui::editcam)
    , cameraList(cameraList)
    , entryIndex(entryIndex)
{
    vistrelInitResources();
    ui->setupUi(this);
    // The -1 of a new entry ends here, with the fields blank.
    if (entryIndex < 0 || entryIndex >= cameraList.size())
        return;
    const NetworkCameraRecord& entry = cameraList.at(entryIndex);
    ui->lineEditName->setText(entry.name);
    ui->lineEditAddress->setText(entry.address);
    ui->lineEditUsername->setText(entry.username);
    ui->lineEditPassword->setText(entry.password);
    ui->lineEditManufacturer->setText(entry.manufacturer);
    ui->lineEditModel->setText(entry.model);
    ui->lineEditFirmwareVersion->setText(entry.firmwareVersion);
    ui->lineEditSerialNumber->setText(entry.serialNumber);
    ui->lineEditHardwareID->setText(entry.hardwareId);
}

editcam::~editcam()
{
    delete ui;
}

void editcam::setOkButtonText(const QString& text)
{
    ui->pushButtonOk->setText(text);
}

NetworkCameraRecord editcam::fields() const
{
    NetworkCameraRecord record;
    record.name = ui->lineEditName->text();
    record.address = ui->lineEditAddress->text();
    record.username = ui->lineEditUsername->text();
    record.password = ui->lineEditPassword->text();
    record.manufacturer = ui->lineEditManufacturer->text();
    record.model = ui->lineEditModel->text();
    record.firmwareVersion = ui->lineEditFirmwareVersion->text();
    record.serialNumber = ui->lineEditSerialNumber->text();
    record.hardwareId = ui->lineEditHardwareID->text();
    return record;
}

// With several problems the user hears of the first one: a name in use, then a separator, an empty
// address, an address that is not RTSP, and last an empty name.
editcam::Refusal editcam::refusal(const NetworkCameraRecord& entry) const
{
    const auto hint = [](const char* text) { return Refusal{QString::fromLatin1(text), QMessageBox::Information}; };
    // Names key the credential items, so no two entries may share one.
    for (int i = 0; i < cameraList.size(); ++i) {
        // The edited entry is skipped, or saving it under its unchanged name would count as a
        // duplicate. A new entry has index -1, which matches no row, so it is compared with the
        // whole list.
        if (i != entryIndex && cameraList.at(i).name == entry.name)
            return hint("Device Name already exists!");
    }
    for (const QString* field : {&entry.name, &entry.address, &entry.username, &entry.password, &entry.manufacturer,
                                 &entry.model, &entry.firmwareVersion, &entry.serialNumber, &entry.hardwareId}) {
        if (field->contains(NetworkCameraRecord::separator))
            return hint("; is not allowed!");
    }
    if (entry.address.isEmpty())
        return hint("Please enter the rstp address!");
    if (!isRtspStreamAddress(entry.address))
        return {notRtspAddressText(), QMessageBox::Warning};
    if (entry.name.isEmpty())
        return hint("Please enter a name!");
    return {};
}

bool editcam::takeUserInfoFromAddress()
{
    const StreamAddressParts parts = splitUserInfo(ui->lineEditAddress->text());
    if (!parts.hasUserInfo)
        return false;
    ui->lineEditAddress->setText(parts.address);
    ui->lineEditUsername->setText(parts.username);
    // User information "joe" names no password, so one already typed stays. "joe:" names an empty
    // one, which clears the field.
    if (parts.hasPassword)
        ui->lineEditPassword->setText(parts.password);
    ui->labelAddressNote->setText(addressNoteText());
    ui->labelAddressNote->show();
    return true;
}

QString editcam::addressNoteText()
{
    return QStringLiteral("The user name and password in the address were moved to the Username and Password "
                          "fields; the address is kept without them.");
}

void editcam::on_pushButtonOk_clicked()
{
    // The user sees what was moved before the entry is taken.
    if (takeUserInfoFromAddress())
        return;
    // Reached once the address holds no user information: a click that moved some has returned
    // above, and the user presses OK again.
    NetworkCameraRecord entry = fields();
    const Refusal reason = refusal(entry);
    if (!reason.text.isEmpty()) {
        tellManagerUser(reason.icon, reason.text);
        return;
    }
    if (entryIndex < 0) {
        cameraList.append(entry);
    } else {
        // fields() does not fill the flag, as the form has no input for it. Without this line an
        // edit would reset it.
        entry.flag = cameraList.at(entryIndex).flag;
        cameraList[entryIndex] = entry;
    }
    accept();
}

void editcam::on_pushButtonCancel_clicked()
{
    reject();
}

void editcam::on_pushButtonSearch_clicked()
{
    searchdialog search;
    if (search.exec() != QDialog::Accepted)
        return;
    ui->lineEditAddress->setText(search.streamUri);
    ui->lineEditUsername->setText(search.username);
    ui->lineEditPassword->setText(search.password);
    // The model doubles as the proposed name. A second camera of the same model gets a name in
    // use, which refusal() reports on OK.
    ui->lineEditName->setText(withoutSeparator(search.model));
    ui->lineEditModel->setText(withoutSeparator(search.model));
    ui->lineEditManufacturer->setText(withoutSeparator(search.manufacturer));
    ui->lineEditFirmwareVersion->setText(withoutSeparator(search.firmwareVersion));
    ui->lineEditSerialNumber->setText(withoutSeparator(search.serialNumber));
    ui->lineEditHardwareID->setText(withoutSeparator(search.hardwareId));
    // Has to come last: credentials inside the found address replace those just taken from the
    // search.
    takeUserInfoFromAddress();
}
