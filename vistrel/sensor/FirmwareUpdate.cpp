/*
 * Lets the user pick a firmware file, runs the external flasher in a worker thread and shows its
 * progress and result. The worker answers through signals, and slotFirmwareUpdateSuccess() ends a
 * run: it disposes of the thread, shows the result and closes the window. The flashing flag makes
 * closeEvent() refuse to close and keeps resetWindow() from deleting the worker during a run.
 * Closing or hiding the window forgets the port and the file, so setComPort() has to be called
 * again before the next run.
 */
#include "FirmwareUpdate.h"
#include "ui_FirmwareUpdate.h"

#include "firmwareUpdateThread.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHideEvent>
#include <QIcon>
#include <QMessageBox>
#include <QSettings>
#include <QShowEvent>

#include <exception>

namespace {

const char* const organisation = "Korvalis GmbH";
const char* const firmwarePathKey = "FirmwarePath";

QSettings firmwareSettings()
{
    // QSettings cannot be copied; returning it by value works because C++17 constructs it directly
    // in the caller's variable.
    return QSettings(QString::fromLatin1(organisation), QCoreApplication::applicationName());
}

} // namespace

FirmwareUpdate::FirmwareUpdate(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::FirmwareUpdate)
    , updateThread(nullptr)
    , flashing(false)
    , silenceLimitMs(firmwareUpdateThread::defaultSilenceLimitMs)
    , silenceNoticeMs(firmwareUpdateThread::defaultSilenceNoticeMs)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/icons/Orvi.ico")));
    ui->lineEditFirmware->setReadOnly(true);
    ui->labelStatusFlashing->clear();
    ui->progressBarFlashSensor->setValue(0);
    comPort = QString();
    // With CustomizeWindowHint the window asks only for the decorations named here, so it gets a
    // close button but no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
}

FirmwareUpdate::~FirmwareUpdate()
{
    // The worker first: a run still going reports into nothing once it is gone.
    if (updateThread)
        disconnect(updateThread, nullptr, this, nullptr);
    deleteUpdateThread();
    delete ui;
}

void FirmwareUpdate::setComPort(const QString& port)
{
    comPort = port;
}

QString FirmwareUpdate::flasherFileName()
{
#ifdef _WIN32
    return QStringLiteral("vrd5300_firmwareUpd.exe");
#else
    return QStringLiteral("vrd5300_firmwareUpd");
#endif
}

QString FirmwareUpdate::defaultFlasherPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/bin/") + flasherFileName();
}

// A stored folder is used only while it still exists and the application directory has no
// Firmware_Updates folder. With nothing stored and no such folder, the dialog starts in the home
// directory.
QString FirmwareUpdate::firmwareDirectory()
{
    const QString defaultFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/Firmware_Updates");
    const bool defaultExists = QDir(defaultFolder).exists();
    QSettings settings = firmwareSettings();
    if (!settings.contains(QLatin1String(firmwarePathKey)))
        return defaultExists ? defaultFolder : QDir::homePath();
    const QString stored = settings.value(QLatin1String(firmwarePathKey)).toString();
    // The empty case needs its own test, because QDir takes an empty path as the current
    // directory, which would count as existing.
    if (stored.isEmpty() || !QDir(stored).exists())
        return QDir::homePath();
    return defaultExists ? defaultFolder : stored;
}

void FirmwareUpdate::saveFirmwarePath(const QString& folder)
{
    QSettings settings = firmwareSettings();
    settings.setValue(QLatin1String(firmwarePathKey), folder);
    settings.sync();
}

QString FirmwareUpdate::askFirmwareFile(const QString& startFolder)
{
    return QFileDialog::getOpenFileName(nullptr, QStringLiteral("choose firmware file"), startFolder,
                                        QStringLiteral("Firmware (*.bin)"));
}

QString FirmwareUpdate::askFlasherProgram()
{
#ifdef _WIN32
    const QString filter = QStringLiteral("executable (*.exe)");
#else
    // Programs on Linux carry no extension; the start fails if the file is not executable.
    const QString filter = QStringLiteral("executable (*)");
#endif
    return QFileDialog::getOpenFileName(nullptr,
                                        QStringLiteral("choose upload program (%1)").arg(flasherFileName()),
                                        QDir::homePath(), filter);
}

QString FirmwareUpdate::flasherCandidate() const
{
    return defaultFlasherPath();
}

void FirmwareUpdate::on_pushbuttonFirmware_clicked()
{
    firmwareFile = askFirmwareFile(firmwareDirectory());
    const QFileInfo info(firmwareFile);
    if (firmwareFile.isEmpty() || !info.exists())
        return;
    saveFirmwarePath(info.absolutePath());
    ui->lineEditFirmware->setText(info.fileName());
    ui->pushButtonFlashFirmware->setEnabled(true);
}

void FirmwareUpdate::on_pushButtonFlashFirmware_clicked()
{
    deleteUpdateThread();
    if (firmwareFile.isEmpty())
        return;
    if (comPort.isEmpty()) {
        // The flasher would take the next argument for the port.
        ui->labelStatusFlashing->setText(QStringLiteral("Error: no serial port chosen"));
        return;
    }

    // Both buttons go off for the run: another click on the flash button would enter this slot
    // again and delete the running worker in its first statement.
    ui->pushbuttonFirmware->setEnabled(false);
    ui->pushButtonFlashFirmware->setEnabled(false);
    ui->labelStatusFlashing->clear();

    QString program = flasherCandidate();
    if (!QFileInfo::exists(program))
        program = askFlasherProgram();
    // An empty name means the choice was cancelled. Only the file button comes back, and picking a
    // file then enables flashing again.
    if (program.isEmpty()) {
        ui->pushbuttonFirmware->setEnabled(true);
        return;
    }

    const QStringList arguments {QStringLiteral("-c"), comPort, QStringLiteral("-f"), firmwareFile,
                                 QStringLiteral("-b"), QStringLiteral("True")};
    updateThread = new firmwareUpdateThread(program, arguments);
    // The limits and the connections must be in place before start(), because run() reads the
    // limits in its own thread and a signal emitted before its connection is lost.
    updateThread->setSilenceLimitMs(silenceLimitMs);
    updateThread->setSilenceNoticeMs(silenceNoticeMs);
    // The worker emits from its own thread, so these slots are queued and run in the GUI thread,
    // where widgets may be touched.
    connect(updateThread, &firmwareUpdateThread::signalFirmwareUpdateSuccess, this,
            &FirmwareUpdate::slotFirmwareUpdateSuccess);
    connect(updateThread, &firmwareUpdateThread::signalSetProgessBar, this, &FirmwareUpdate::slotSetProgessBar);
    connect(updateThread, &firmwareUpdateThread::signalFlasherSilent, this, &FirmwareUpdate::slotFlasherSilent);
    flashing = true;
    updateThread->start(QThread::currentThread()->priority());
}

// The argument is added to the bar, not set as its value; the worker sends 1 for each step. A step
// that would reach the maximum is dropped: with a maximum of 100, a bar at 99 stays there until
// success fills it. The 64-bit sum cannot overflow, and the narrowing to int happens only once the
// sum is known to be below the maximum.
void FirmwareUpdate::slotSetProgessBar(quint32 percent)
{
    QProgressBar* bar = ui->progressBarFlashSensor;
    if (qint64(bar->value()) + qint64(percent) < qint64(bar->maximum()))
        bar->setValue(bar->value() + int(percent));
}

void FirmwareUpdate::slotFlasherSilent(int silentMs, int limitMs)
{
    // Only a run in progress may change the status text, so a notice cannot replace the final
    // message. The seconds are cut, not rounded: 12900 ms shows as 12 s.
    if (!flashing)
        return;
    ui->labelStatusFlashing->setText(QStringLiteral("no output from the flasher for %1 s, waiting up to %2 s")
                                         .arg(silentMs / 1000)
                                         .arg(limitMs / 1000));
}

void FirmwareUpdate::slotFirmwareUpdateSuccess(bool success, QString message)
{
    ui->labelStatusFlashing->setText(message);
    // Cleared before close() below, which closeEvent() would otherwise ignore.
    flashing = false;
    if (updateThread) {
        disconnect(updateThread, nullptr, this, nullptr);
        updateThread->quit();
        // The result is emitted near the end of run(), so the thread may still be finishing. A
        // QThread must not be deleted while it runs, hence the waits, with terminate() as the last
        // step before the delete.
        if (!updateThread->wait(1000))
            updateThread->wait(100);
        if (updateThread->isRunning()) {
            updateThread->terminate();
            updateThread->wait(100);
        }
        delete updateThread;
        updateThread = nullptr;
    }
    if (success)
        ui->progressBarFlashSensor->setValue(ui->progressBarFlashSensor->maximum());

    // Returns only after the user has dismissed the box, so the window stays open behind it until
    // then.
    showResultBox(success, message);

    ui->pushbuttonFirmware->setEnabled(true);
    qDebug() << "close pFirmware";
    close();
}

void FirmwareUpdate::showResultBox(bool success, const QString& message)
{
    QMessageBox box;
    box.setWindowIcon(QIcon(QStringLiteral(":/icons/Orvi.ico")));
    if (success) {
        box.setText(QStringLiteral("<b>Firmware Update successful !!!<b>"));
        box.setInformativeText(QString());
    } else {
        box.setText(QStringLiteral("<b>Flashing Sensor Failed  !!!<b>"));
        box.setInformativeText(message);
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

// The worker's destructor asks a running thread to stop and waits up to 2000 ms (1000 + 200 * 5)
// before terminating it, so this call can block the GUI. Without a worker it does nothing, and
// clearing the pointer allows repeated calls.
void FirmwareUpdate::deleteUpdateThread()
{
    delete updateThread;
    updateThread = nullptr;
}

// One close can bring this here twice, from closeEvent() and then from hideEvent(), so each step
// must bear repeating.
void FirmwareUpdate::resetWindow()
{
    ui->lineEditFirmware->clear();
    ui->pushButtonFlashFirmware->setEnabled(false);
    ui->labelStatusFlashing->clear();
    ui->progressBarFlashSensor->setValue(0);
    firmwareFile.clear();
    comPort.clear();
    // A running flash is never torn down by a reset; its result ends it.
    if (!flashing)
        deleteUpdateThread();
}

void FirmwareUpdate::closeEvent(QCloseEvent* event)
{
    if (flashing) {
        event->ignore();
        return;
    }
    event->accept();
    resetWindow();
}

void FirmwareUpdate::showEvent(QShowEvent* event)
{
    qDebug() << "ShowEvent";
    try {
        QWidget::showEvent(event);
    } catch (const std::exception&) {
        qDebug() << "showEvent Error catched";
    }
}

void FirmwareUpdate::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window still counts as visible here; only a real hide resets.
    if (!isVisible())
        resetWindow();
}
