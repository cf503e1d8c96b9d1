#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class FirmwareUpdate;
}
class firmwareUpdateThread;

// The window that runs the external flasher on a chosen port with a chosen
// firmware file, shows its progress and reports the result.
class FirmwareUpdate : public QWidget
{
    Q_OBJECT

public:
    explicit FirmwareUpdate(QWidget* parent = nullptr);
    ~FirmwareUpdate() override;

    void setComPort(const QString& port);
    QString comPortName() const { return comPort; }

    // Folder in which the firmware file dialog starts.
    static QString firmwareDirectory();
    // Where the flasher is expected: "bin" under the application directory.
    static QString defaultFlasherPath();
    static QString flasherFileName();

    bool isFlashing() const { return flashing; }
    // Longest silence of the flasher before it is ended (see firmwareUpdateThread).
    void setSilenceLimitMs(int ms) { silenceLimitMs = ms; }
    void setSilenceNoticeMs(int ms) { silenceNoticeMs = ms; }

public slots:
    void slotSetProgessBar(quint32 percent);
    void slotFirmwareUpdateSuccess(bool success, QString message);
    void slotFlasherSilent(int silentMs, int limitMs);

private slots:
    void on_pushbuttonFirmware_clicked();
    void on_pushButtonFlashFirmware_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // The user's choices; separate so that tests can answer them.
    virtual QString askFirmwareFile(const QString& startFolder);
    virtual QString askFlasherProgram();
    // The flasher looked for before the user is asked.
    virtual QString flasherCandidate() const;
private:
    void showResultBox(bool success, const QString& message);
    static void saveFirmwarePath(const QString& folder);
    void resetWindow();
    void deleteUpdateThread();

    Ui::FirmwareUpdate* ui;
    QString firmwareFile;
    QString comPort;
    firmwareUpdateThread* updateThread;
    bool flashing;
    int silenceLimitMs;
    int silenceNoticeMs;
};
