/*
 * Turns clicks in the playback window into signals for the worker and shows what the worker
 * reports back. For a new file the worker's note must arrive before slotFileValid, which reads it,
 * and the file info before the first frame, which is checked against the slider's maximum. Widgets
 * changed from code are mostly wrapped in a QSignalBlocker, so that a report does not come back as
 * a user action. The last accepted file and its note are kept to restore the display when a later
 * choice is refused.
 */
#include "playbackControl.h"
#include "ui_playbackControl.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QSettings>
#include <QSignalBlocker>

#include <cmath>

namespace {

// The settings key of the stored list; under another key the files remembered so far would no
// longer be found.
const char* const recentKey = "playbackfiles";
const char* const boxTitle = "Playback";

} // namespace

playbackControl::playbackControl(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::playbackControl)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Playback Control"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/icon-record-stop.png")));
    ui->lNote->hide();
    fillRecentFiles();
}

playbackControl::~playbackControl()
{
    delete ui;
}

// Part seconds are dropped: 3725900 ms gives 3725 s and so 01:02:05. Zero and negative times give
// 00:00:00.
QString playbackControl::durationText(double ms)
{
    const qint64 seconds = ms > 0 ? qint64(std::trunc(ms * 0.001)) : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// QSettings without arguments picks its storage by these names, so they must be set before each
// such object is made. They apply to the whole process.
void playbackControl::useApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvalis GmbH"));
    QCoreApplication::setApplicationName(QStringLiteral("Vistrel - VRD-5300"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("korvalis.com"));
}

QStringList playbackControl::recentFiles()
{
    useApplicationNames();
    return QSettings().value(QLatin1String(recentKey)).toStringList();
}

void playbackControl::rememberRecentFile(const QString& fileName)
{
    QStringList files = recentFiles();
    // Removing before prepending keeps each path once: A, B, C becomes B, A, C when B is played.
    // Paths are compared as plain text.
    files.removeAll(fileName);
    files.prepend(fileName);
    useApplicationNames();
    QSettings().setValue(QLatin1String(recentKey), files);
}

void playbackControl::fillRecentFiles()
{
    const QStringList files = recentFiles();
    const QSignalBlocker block(ui->cbFile);
    // Files that vanished are not offered, but stay stored: they may be on
    // a drive that is not there today.
    for (const QString& file : files) {
        if (QFileInfo(file).isFile())
            ui->cbFile->addItem(QFileInfo(file).completeBaseName(), file);
    }
    // The blank first entry stands for no file; its empty path makes on_cbFile_currentIndexChanged
    // return without loading.
    ui->cbFile->insertItem(0, QString(), QString());
    ui->cbFile->setCurrentIndex(0);
}

void playbackControl::slotFileValid(QString fileName, bool valid)
{
    if (!valid) {
        // The file that plays stays loaded: the chooser shows it again.
        {
            // Without the blocker, selecting the item would run on_cbFile_currentIndexChanged and
            // load the file again.
            const QSignalBlocker block(ui->cbFile);
            const int loadedItem = loadedFile.isEmpty() ? 0 : ui->cbFile->findData(loadedFile);
            ui->cbFile->setCurrentIndex(qMax(0, loadedItem));
        }
        QMessageBox box(QMessageBox::Warning, QLatin1String(boxTitle), QStringLiteral("File is not a valid playback file."),
                        QMessageBox::Ok, this);
        // At this point note still holds the reason for the refusal. The loaded file's own note is
        // put back once the box is closed.
        box.setInformativeText(note);
        box.exec();
        slotSetFileNote(loadedNote, loadedNoteIsWarning);
        return;
    }
    {
        const QSignalBlocker block(ui->cbFile);
        ui->cbFile->insertItem(0, QFileInfo(fileName).completeBaseName(), fileName);
        ui->cbFile->setCurrentIndex(0);
    }
    loadedFile = fileName;
    loadedNote = note;
    loadedNoteIsWarning = noteIsWarning;
    rememberRecentFile(fileName);
    if (noteIsWarning && !note.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QLatin1String(boxTitle), note, QMessageBox::Ok, this);
        box.exec();
    }
}

void playbackControl::slotSetFileNote(QString text, bool warning)
{
    note = text;
    noteIsWarning = warning;
    ui->lNote->setText(text);
    ui->lNote->setVisible(!text.isEmpty());
}

void playbackControl::slotSetFileInfo(int frames, int cycleTime)
{
    {
        const QSignalBlocker block(ui->sPosition);
        ui->sPosition->setMaximum(frames);
        // Kept for slotSetCurrentFrame, which works out the elapsed time from it. 500 frames at
        // 200 ms give an end time of 00:01:40, and frame 50 then shows 00:00:10.
        msPerFrame = cycleTime;
        ui->lEndTime->setText(durationText(double(frames) * cycleTime));
    }
    ui->lMaxFrames->setText(QString::number(frames));
    ui->sbGoTo->setMaximum(frames);
}

void playbackControl::slotSetCurrentFrame(int frame)
{
    const QSignalBlocker block(ui->sPosition);
    // Nothing on display changes for a frame past the maximum, so slotSetFileInfo has to run
    // before frames of a longer file arrive.
    if (frame > ui->sPosition->maximum()) {
        qDebug() << "that shouldnt happen";
        return;
    }
    ui->lActTime->setText(durationText(frame * msPerFrame));
    ui->sPosition->setValue(frame);
    ui->lActFrame->setText(QString::number(frame));
}

void playbackControl::slotSetCycleTime(int ms)
{
    // Setting the value from code does not raise editingFinished, so the worker's report is not
    // sent back to it as a new request.
    ui->cycleTime->setValue(ms);
}

void playbackControl::closeEvent(QCloseEvent* event)
{
    // The receiver may delete this window: nothing of it is touched after.
    emit signalPlaybackClose();
    event->accept();
}

void playbackControl::on_bStart_clicked()
{
    emit signalSetReadyForNextFrameFlag(true);
    if (playing) {
        ui->bStart->setToolTip(QStringLiteral("Start playback"));
        emit signalPlaybackPause();
    } else {
        ui->bStart->setToolTip(QStringLiteral("Pause playback"));
        emit signalPlaybackStart();
    }
    playing = !playing;
}

void playbackControl::on_sPosition_sliderMoved(int position)
{
    // Frames count from 1; 0 is never requested from the worker.
    if (position < 1 || position > ui->sPosition->maximum())
        return;
    emit signalSetFrameNr(position);
    ui->lActFrame->setText(QString::number(position));
}

void playbackControl::on_pbGoToFrame_clicked()
{
    const int frame = ui->sbGoTo->value();
    ui->sPosition->setValue(frame);
    // setValue does not raise sliderMoved, so the handler is called directly to request the frame.
    on_sPosition_sliderMoved(frame);
}

void playbackControl::on_bStepBack_clicked()
{
    emit signalSetReadyForNextFrameFlag(true);
    emit signalPreviousFrame();
}

void playbackControl::on_bStepForward_clicked()
{
    emit signalSetReadyForNextFrameFlag(true);
    emit signalNextFrame();
}

void playbackControl::on_bRewind_clicked()
{
    emit signalSetReadyForNextFrameFlag(true);
    emit signalRewind();
}

void playbackControl::on_cycleTime_editingFinished()
{
    emit signalChangeCycleTime(ui->cycleTime->value());
}

void playbackControl::on_bFile_clicked()
{
    // Clicking the start button while playing pauses, and keeps the button's tool tip and the
    // playing flag in step with the worker.
    if (playing)
        ui->bStart->click();
    emit signalChooseFile();
}

void playbackControl::on_pushButton_clicked()
{
    close();
}

void playbackControl::on_cbFile_currentIndexChanged(QString)
{
    const QString path = ui->cbFile->currentData().toString();
    if (path.isEmpty())
        return;
    // Playback is paused and rewound before the new file is requested, so both still act on the
    // old one.
    if (playing)
        ui->bStart->click();
    ui->bRewind->click();
    emit signalLoadFile(path);
}

void playbackControl::on_cbAutoRewind_clicked(bool checked)
{
    emit signalSetAutoRewind(checked);
}
