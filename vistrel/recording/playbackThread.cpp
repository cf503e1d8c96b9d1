/*
 * Reads frames of a loaded recording through qPlaybackData, on a timer or on request, and emits
 * them as target lists and positions. The read slots fill the shared frameBuffer and pass the
 * result to deliver, which lets only a complete frame of the expected size through to emitFrame.
 * Loading a file sets systemInfo, frameSize and the buffer, which all later reads depend on, and
 * then announces the file in a fixed order. A refused file leaves these three as they were.
 */
#include "playbackThread.h"

#include "CountedText.h"
#include "PlaybackFrame.h"
#include "qPlaybackData.h"

#include <QDebug>
#include <QMutexLocker>
#include <QStringList>

playbackThread::playbackThread(VideoPosition* video)
    : QObject(nullptr)
    , playbackData(new qPlaybackData(video))
{
    registerAcquisitionMetaTypes();
    timer.setInterval(startIntervalMs);
    // A coarse timer may fire early, and the recording then plays fast.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &playbackThread::slotGetFrame);
}

playbackThread::~playbackThread()
{
    // The timer goes first, because its timeout reads through playbackData.
    timer.stop();
    delete playbackData;
}

// Shows the frame now in frameBuffer. The target list goes out before the position, and the
// position is sent even when the payload yields no list, so the slider keeps moving through such
// frames. The mutex stays held while the signals are emitted.
void playbackThread::emitFrame()
{
    QMutexLocker lock(&frameMutex);
    VRD5300_TargetList_t list;
    if (framesAreTargetLists(systemInfo)) {
        if (targetListFromPayload(frameBuffer.data(), frameSize, &list))
            emit signalPlotTargetData(list);
    } else if (systemInfo.productCode != StreamFileHeader::vrd5300ProductCode) {
        qDebug() << "Playback File not supported. Unkown product code: " << systemInfo.productCode
                 << " and/or reserved[0] Flag: " << systemInfo.reserved[0];
    }
    // Frames of the module that are not target lists (raw data) only move
    // the position; the note at loading said so once.
    emit signalCurrentFrame(playbackData->getCurrentFrame());
}

// Drops a failed read or a frame of the wrong length without emitting anything, so the display
// keeps the last good frame. With log unset it does so silently: a failed read does not stop the
// timer, and a message would come again at every tick.
void playbackThread::deliver(int rc, uint32_t size, bool log)
{
    if (rc != qPlaybackData::FrameDelivered) {
        if (log)
            qDebug() << "playback error";
        return;
    }
    if (size != frameSize) {
        if (log)
            qDebug() << "playback error 1";
        return;
    }
    emitFrame();
}

void playbackThread::slotGetFrame()
{
    uint32_t size = frameSize;
    const int rc = playbackData->readNextFrame(frameBuffer.data(), &size);
    deliver(rc, size, false);
}

void playbackThread::slotSetFrameNr(int number)
{
    uint32_t size = frameSize;
    // Numbers below 1 are caught before the cast, which would turn -1 into 4294967295.
    const int rc = number < 1 ? int(qPlaybackData::InvalidFrame)
                              : playbackData->readFrameNr(uint32_t(number), frameBuffer.data(), &size, true);
    deliver(rc, size, true);
}

void playbackThread::slotPreviousFrame()
{
    uint32_t size = frameSize;
    const int rc = playbackData->readPreviousFrame(frameBuffer.data(), &size);
    deliver(rc, size, true);
}

void playbackThread::slotSameFrame()
{
    uint32_t size = frameSize;
    const int rc = playbackData->readSameFrame(frameBuffer.data(), &size);
    deliver(rc, size, true);
}

void playbackThread::slotNextFrame()
{
    // A single step is the same read as a timer tick, so it too fails without a message.
    slotGetFrame();
}

void playbackThread::slotRewind()
{
    playbackData->restartFile();
    // Going back to the start emits nothing here by itself; this read puts the frame on display.
    slotGetFrame();
}

void playbackThread::slotPlaybackStart()
{
    // The first frame comes after one full interval, not at once. The interval is the one last set
    // by slotChangeCycleTime.
    timer.start();
}

void playbackThread::slotPlaybackPause()
{
    timer.stop();
}

void playbackThread::slotResetAllTracks()
{
    emit playbackData->signalResetAllTracks();
}

void playbackThread::slotSetAutoRewind(bool enable)
{
    playbackData->slotSetAutoRewindEnable(enable);
}

void playbackThread::slotSetReadyForNextFrameFlag(bool state)
{
    readyForNextFrame = state;
}

void playbackThread::slotChangeCycleTime(int ms)
{
    // Values from 181 to 219 become 200, so 190 plays at 200 ms while 180 and 220 stay as they
    // are.
    if (ms > 180 && ms < 220) {
        ms = 200;
        qDebug() << "set cycle time to 200";
    }
    // 0 plays as fast as the frames can be shown.
    ms = qMax(0, ms);
    timer.setInterval(ms);
    // Reports the value in use, which may differ from the one asked for, so that the window can
    // show it.
    emit signalSetCycleTime(ms);
}

// A cycle time from a file is brought into the playable range first, while one set by the user
// goes straight to slotChangeCycleTime and may be 0.
void playbackThread::takeFileCycleTime(int ms)
{
    // Never a timer of 0 ms or less from what a file says.
    if (!qPlaybackData::cycleTimePlayable(ms))
        qDebug().noquote() << QStringLiteral("Cycle time of %1 ms is outside 1 to 5000 ms: playing at %2 ms")
                                  .arg(ms)
                                  .arg(qPlaybackData::defaultCycleTimeMs);
    slotChangeCycleTime(qPlaybackData::playableCycleTime(ms));
}

// Gives up to two lines: one for a cut end and one for frames without target display. Only the cut
// end sets the warning. The text is empty for a complete recording of target lists.
QString playbackThread::fileNote(bool* warning)
{
    QStringList notes;
    *warning = false;
    if (const qint64 cut = playbackData->getCutBytes()) {
        *warning = true;
        notes << QStringLiteral("The recording ends in a cut frame (%1, left by an interrupted recording): "
                                "its %2 played.")
                     .arg(counted(cut, "byte", "bytes"),
                          counted(playbackData->getFrameCount(), "whole frame is", "whole frames are"));
    }
    // The order matters: frame sizes are compared only once the product is known to match, since
    // another product's frames could have the same size by chance.
    if (systemInfo.productCode != StreamFileHeader::vrd5300ProductCode)
        notes << QStringLiteral("This recording is of product %1, not of the VRD5300 module: it plays without "
                                "target display.")
                     .arg(systemInfo.productCode);
    else if (systemInfo.frameSize == sizeof(VRD5300_RawData_t))
        notes << QStringLiteral("This recording holds raw data (%1 per frame): it plays without target display.")
                     .arg(counted(systemInfo.frameSize, "byte", "bytes"));
    else if (!framesAreTargetLists(systemInfo))
        notes << QStringLiteral("This recording holds frames of %1, not target lists: it plays without target "
                                "display.")
                     .arg(counted(systemInfo.frameSize, "byte", "bytes"));
    return notes.join(QLatin1Char('\n'));
}

// Must run after chooseFile has accepted a file. It takes over the file's properties, announces
// them, and ends by showing a frame.
void playbackThread::initLoadedFile(QString filename)
{
    systemInfo = playbackData->getSystemInformation();
    qDebug() << "Product Code " << systemInfo.productCode;
    qDebug() << "SerialNumber " << quint64(systemInfo.serialNumber);
    qDebug() << "FW Version Major " << systemInfo.fwVersionMajor;
    qDebug() << "FW Version Fixed " << systemInfo.fwVersionFixed;
    qDebug() << "FW Version Minor " << systemInfo.fwVersionMinor;
    qDebug() << "RFE Version Major " << systemInfo.rfeVersionMajor;
    qDebug() << "RFE Version Fixed " << systemInfo.rfeVersionFixed;
    qDebug() << "RFE Version Minor " << systemInfo.rfeVersionMinor;
    qDebug() << "DSP Version Major " << systemInfo.dspVersionMajor;
    qDebug() << "DSP Version Fixed " << systemInfo.dspVersionFixed;
    qDebug() << "DSP Version Minor " << systemInfo.dspVersionMinor;

    frameSize = systemInfo.frameSize;
    // The buffer is made to fit the new frame size before the first read, since the read slots
    // write into it and deliver expects exactly frameSize bytes.
    frameBuffer.assign(frameSize, 0);

    bool warning = false;
    const QString note = fileNote(&warning);
    // The note goes first because playbackControl::slotFileValid shows and stores the note it
    // already has.
    emit signalFileNote(note, warning);
    emit signalFileLoaded(filename, true);
    emit signalSystemInformation(systemInfo);
    const int cycle = playbackData->getCycleTime();
    // The frame count has to be out before the read at the end: playbackControl ignores a position
    // above the maximum it knows.
    emit signalSetFileInfo(playbackData->getFrameCount(), qPlaybackData::playableCycleTime(cycle));
    takeFileCycleTime(cycle);
    // What the plot and the table showed (live targets, the previous file's)
    // is not in this file, which gives them none.
    if (!framesAreTargetLists(systemInfo))
        emit signalPlotTargetData(VRD5300_TargetList_t {});
    // Puts a frame of the new file on display without starting the timer.
    slotGetFrame();
}

// The reason goes out as a plain note, not a warning, because playbackControl::slotFileValid shows
// it in its own box for a refused file.
void playbackThread::failedLoad(const QString& filename)
{
    emit signalFileNote(playbackData->getLoadProblem(), false);
    emit signalFileLoaded(filename, false);
}

void playbackThread::slotChooseFile()
{
    const QString name = playbackData->chooseFile(QString());
    // An empty name means that no file was taken, and getLoadProblem then supplies the reason.
    if (name.isEmpty())
        failedLoad(QString());
    else
        initLoadedFile(name);
}

void playbackThread::slotLoadFile(QString fileName)
{
    const QString name = playbackData->chooseFile(fileName);
    if (name.isEmpty())
        failedLoad(fileName);
    else
        initLoadedFile(name);
}
