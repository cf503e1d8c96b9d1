/*
 * Writes frames, each with a wall clock stamp before it, to a new file in the folder for unsaved
 * recordings, and at the end moves that file to its final name, keeps it there or deletes it. The
 * constructor writes the header and starts the video; saveFrame appends. Every way to end goes
 * through closeRecording first, which hands out the result once, and then stops the video, settles
 * the file and releases the in-use mark. The mutex guards the file and the counters, while dialogs
 * and calls to the camera run without it.
 */
#include "qRecordData.h"

#include "CompanionFile.h"
#include "CountedText.h"
#include "RecordingFiles.h"
#include "UnsavedRecordings.h"
#include "playbackControl.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QtEndian>

#include <cstring>

namespace {

const QString& folderKey()
{
    static const QString key = QLatin1String(RecordingFiles::recordingFolderKey);
    return key;
}

} // namespace

const QString qRecordData::messageTitle = QStringLiteral("Vistrel - VRD-5300");

qRecordData::qRecordData(PlaybackSystemInfo info, CameraSink* camera)
    : QObject(nullptr)
    , camera(camera)
    , cameraGuard(dynamic_cast<QObject*>(camera))
    , startedAtMs(QDateTime::currentMSecsSinceEpoch())
{
    const QString stem = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QLatin1Char('_')
                         + QString::number(info.productCode);
    const QString folder = RecordingFiles::unsavedFolder();
    QDir().mkpath(folder);
    // Each frame goes to the system in one write, so a crash leaves whole
    // frames behind and nothing waits in a buffer of ours.
    if (RecordingFiles::openNewFile(&file, folder, stem, QStringLiteral("_dataStream.bin"),
                                    QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        tempFileName = file.fileName();
        // The mark is held from before the header is written until the file has been moved, kept
        // or removed; the endings below reset it only after that step.
        inUse = UnsavedRecordings::markInUse(tempFileName);
        header = StreamFileHeader::forRecording(info);
        const QByteArray bytes = header.toBytes();
        if (RecordingFiles::writeAll(&file, bytes.constData(), bytes.size()) && file.flush()) {
            // The count of whole bytes starts behind the header, so cutting back after a failed
            // frame never removes the header.
            wholeBytes = bytes.size();
            recording = true;
        } else {
            startProblem = QStringLiteral("The header of %1 cannot be written: %2")
                               .arg(QDir::toNativeSeparators(tempFileName), file.errorString());
            file.close();
            QFile::remove(tempFileName);
            inUse.reset();
        }
    } else {
        tempFileName = QDir::toNativeSeparators(folder + stem + QStringLiteral("_dataStream.bin"));
        startProblem = QStringLiteral("%1 cannot be created: %2")
                           .arg(tempFileName, QFileInfo(folder).isDir() ? file.errorString()
                                                                        : QStringLiteral("its folder cannot be created"));
    }
    if (!startProblem.isEmpty())
        qWarning().noquote() << "Recording:" << startProblem;
    else if (CameraSink* sink = liveCamera())
        sink->slotStartVideo(tempFileName);

    // The work above ran in the creating thread. From here on, queued calls to the slots run in
    // the new thread, while a direct call to saveFrame still runs in its caller's thread. An
    // object with a parent could not be moved.
    moveToThread(&thread);
    thread.start(QThread::InheritPriority);
}

qRecordData::~qRecordData()
{
    // If the recording still runs, this asks the user for a name; if it has ended already, it does
    // nothing.
    finishRecording(QString());
    thread.quit();
    // A QThread must not be destroyed while it runs. After 60 seconds the thread is terminated,
    // and the second wait is needed because termination need not take effect at once.
    if (!thread.wait(60000)) {
        thread.terminate();
        thread.wait();
    }
}

CameraSink* qRecordData::liveCamera() const
{
    return cameraGuard ? camera : nullptr;
}

// True means that the whole frame, stamp and payload, was written and flushed. A false result
// leaves the recording open for the next frame, unless there was none running.
bool qRecordData::saveFrame(const char* pStartData, uint nrOfBytes)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!recording || !file.isOpen())
            return false;
        // Every frame of a file has the header's size, or the file cannot be
        // played at all.
        if (nrOfBytes != header.info.frameSize) {
            ++losses.refused;
            losses.refusedSize = nrOfBytes;
            lastFailure = QStringLiteral("a frame of %1 not stored, the recording holds frames of %2")
                              .arg(counted(nrOfBytes, "byte", "bytes"),
                                   counted(header.info.frameSize, "byte", "bytes"));
            return false;
        }
        const int total = StreamFileHeader::timeStampSize + int(nrOfBytes);
        // The buffer only grows. Since accepted frames all have the header's size, the first one
        // settles it.
        if (frame.size() < total)
            frame.resize(total);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Stamp and payload are joined in one buffer so that a single write call takes both.
        qToLittleEndian<qint64>(now, frame.data());
        // A frame of 0 bytes may come with a null pointer, which memcpy must not be given even for
        // length 0.
        if (nrOfBytes)
            std::memcpy(frame.data() + StreamFileHeader::timeStampSize, pStartData, nrOfBytes);
        if (!RecordingFiles::writeAll(&file, frame.constData(), total) || !file.flush()) {
            // A disk that ran full: keep the file at its last whole frame, so
            // that it still plays, and try again with the next frame.
            lastFailure = file.errorString();
            qWarning().noquote() << "Recording: frame not stored in" << tempFileName << ":" << lastFailure;
            // Example: frame 1 is stored, 2 and 3 fail, 4 is stored, 5 fails. The first failure is
            // the time of frame 2. The last run is first set at frame 2, left alone at 3, and set
            // again at 5 because 4 was stored in between.
            if (losses.failed++ == 0) {
                losses.firstFailureAt = now - startedAtMs;
                losses.firstReason = lastFailure;
            }
            if (losses.failed == 1 || losses.storedSinceFailure) {
                losses.lastRunAt = now - startedAtMs;
                losses.lastReason = lastFailure;
            }
            losses.storedSinceFailure = false;
            // Cleared before the cut so that a message below belongs to the cut itself, and again
            // after it so that the next frame starts without an old error.
            file.unsetError();
            // With 1000 whole bytes and 50 of a broken frame behind them, the file goes back to
            // 1000. The seek is needed too: resizing does not move the write position, and the
            // next frame would otherwise leave a gap.
            if (!file.resize(wholeBytes) || !file.seek(wholeBytes))
                qWarning().noquote() << "Recording: cannot cut" << tempFileName << "back to its last whole frame:"
                                     << file.errorString();
            file.unsetError();
            return false;
        }
        wholeBytes += total;
        ++frameCount;
        // Stays false as long as nothing has failed; after a failure it says whether storing has
        // recovered.
        losses.storedSinceFailure = losses.failed > 0;
    }
    // One encode call goes with each stored frame and none with a lost one. It runs after the lock
    // is released, so a slow camera holds up nobody who waits for the mutex.
    if (CameraSink* sink = liveCamera())
        sink->slotEncode();
    return true;
}

// Gives the latest refusal or write error. A frame stored later does not clear it.
QString qRecordData::failureText() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return lastFailure;
}

// The result is dropped here; a loss still shows in failureText and in the counts handed out at
// the end.
void qRecordData::slotSaveFrame(char* pStartData, uint nrOfBytes)
{
    saveFrame(pStartData, nrOfBytes);
}

QString qRecordData::getFileName()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return tempFileName;
}

// Only the first call gets wasRecording set; later ones get an empty result, so two endings cannot
// both handle the file. Clearing the flag under the mutex also makes saveFrame turn away frames
// that arrive afterwards.
qRecordData::Closed qRecordData::closeRecording()
{
    const std::lock_guard<std::mutex> lock(mutex);
    Closed closed;
    if (!recording)
        return closed;
    recording = false;
    closed.wasRecording = true;
    closed.frames = frameCount;
    closed.tempFile = tempFileName;
    closed.losses = losses;
    if (file.isOpen()) {
        // An old error is cleared first, so that the check below sees only what closing reports.
        file.unsetError();
        file.close();
        if (file.error() != QFileDevice::NoError) {
            qWarning().noquote() << "Recording: closing" << tempFileName << "failed:" << file.errorString();
            // Every whole frame was written through before; cut off whatever
            // the failed close may have left behind them.
            QFile::resize(tempFileName, wholeBytes);
        }
    }
    return closed;
}

// Returns messages for the user, and none if all went well or there is no camera. The callers pass
// an empty name when the recording itself is thrown away; problems of the video are not asked for
// then.
QStringList qRecordData::stopVideo(const QString& videoName)
{
    QStringList news;
    CameraSink* sink = liveCamera();
    if (!sink)
        return news;
    const QString kept = sink->slotStopEncoder(videoName);
    const QString problem = videoName.isEmpty() ? QString() : sink->videoProblem();
    if (!problem.isEmpty())
        news << QStringLiteral("The video of the recording may be incomplete: %1.").arg(problem);
    if (!kept.isEmpty())
        news << QStringLiteral("The video of the recording could not be saved as %1.\n\nIt is kept as %2.")
                    .arg(QDir::toNativeSeparators(videoName), QDir::toNativeSeparators(kept));
    return news;
}

QString qRecordData::discardEmpty(const QString& tempFile, bool quiet)
{
    stopVideo(QString());
    QFile::remove(tempFile);
    inUse.reset();
    if (!quiet)
        tell(QMessageBox::Information,
             QStringLiteral("The recording holds no frames, so there is nothing to play and it was not saved."));
    return QString();
}

// Returns where the recording lies now: the target, or the temporary file if the move failed. The
// video is stopped only after the move, because its name follows the place where the recording
// ended up.
QString qRecordData::placeRecording(const QString& tempFile, const QString& target, bool remember, bool claimed)
{
    QString why;
    QStringList news;
    QString where = target;
    if (!RecordingFiles::moveFileReplacing(tempFile, target, &why)) {
        // A claimed target is an empty placeholder made to hold the name, which must not stay
        // behind. Without a claim the target may be a file of the user's, so it is left alone.
        if (claimed)
            QFile::remove(target);
        // The recording stays where it is, with its video beside it, so
        // that it can still be played, and is offered at the next start.
        news << stopVideo(companionFile(tempFile, QStringLiteral("avi")));
        news.prepend(RecordingFiles::notSavedText(QStringLiteral("The recording"), target, why, tempFile));
        where = tempFile;
    } else {
        news << stopVideo(companionFile(QFileInfo(target).absoluteFilePath(), QStringLiteral("avi")));
        if (remember)
            RecordingFiles::rememberFolderOf(folderKey(), target);
    }
    inUse.reset();
    if (!news.isEmpty())
        tell(QMessageBox::Warning, news.join(QStringLiteral("\n\n")));
    return where;
}

// Opens no dialog: what the video reports goes to the log only.
QString qRecordData::keepClosed(const Closed& closed)
{
    for (const QString& news : stopVideo(companionFile(closed.tempFile, QStringLiteral("avi"))))
        qWarning().noquote() << "Recording:" << news;
    inUse.reset();
    qInfo().noquote() << "Recording kept unsaved as" << QDir::toNativeSeparators(closed.tempFile);
    return closed.tempFile;
}

QString qRecordData::lossText(const Closed& closed)
{
    const Losses& l = closed.losses;
    QStringList parts;
    // With 3 failures and a frame stored since, the text gives the count and the time of the
    // first. If the last attempt failed, it gives the time at which that final run of failures
    // began.
    if (l.failed > 0) {
        // Storing that failed to the end is what the user must know first.
        parts << (l.storedSinceFailure
                      ? QStringLiteral("%1 could not be stored, the first at %2 of the recording: %3.")
                            .arg(counted(qint64(l.failed), "frame", "frames"),
                                 playbackControl::durationText(double(l.firstFailureAt)), l.firstReason)
                      : QStringLiteral("Storing frames ended at %1 of the recording: %2.")
                            .arg(playbackControl::durationText(double(l.lastRunAt)), l.lastReason));
    }
    if (l.refused > 0)
        parts << QStringLiteral("%1 not stored: their size (%2) is not the recording's.")
                     .arg(counted(qint64(l.refused), "frame was", "frames were"),
                          counted(l.refusedSize, "byte", "bytes"));
    if (parts.isEmpty())
        return QString();
    parts << QStringLiteral("The file holds %1.").arg(counted(qint64(closed.frames), "whole frame",
                                                                              "whole frames"));
    return parts.join(QStringLiteral("\n\n"));
}

void qRecordData::tell(int icon, const QString& text)
{
    // Blocks until the user answers while events go on being handled, so it must not be called
    // with the mutex held.
    QMessageBox box(QMessageBox::Icon(icon), messageTitle, text, QMessageBox::Ok);
    box.exec();
}

QString qRecordData::finishRecording(QString fileName)
{
    const Closed closed = closeRecording();
    if (!closed.wasRecording)
        return QString();
    if (closed.frames == 0)
        return discardEmpty(closed.tempFile, false);
    // What was lost is said before the user names what is left.
    const QString losses = lossText(closed);
    if (!losses.isEmpty())
        tell(QMessageBox::Warning, losses);

    QString target = fileName;
    bool claimed = false;
    if (target.isEmpty()) {
        const bool chosen = RecordingFiles::askStreamFileName(QFileInfo(closed.tempFile).fileName(),
                                                              header.info.productCode, &target, &claimed);
        // keepUnsaved can run while the dialog is open. It finds the recording closed already and
        // returns an empty name, but leaves this flag set, so the file is kept here whatever the
        // dialog returned.
        if (keepWhenUnanswered)
            return keepClosed(closed);
        // No name chosen means that the recording is given up, and its video with it.
        if (!chosen) {
            stopVideo(QString());
            QFile::remove(closed.tempFile);
            inUse.reset();
            return QString();
        }
    }
    return placeRecording(closed.tempFile, streamFileName(target), true, claimed);
}

QString qRecordData::keepUnsaved()
{
    // Set before closing, so that a finishRecording still waiting in its dialog sees it.
    keepWhenUnanswered = true;
    const Closed closed = closeRecording();
    if (!closed.wasRecording)
        return QString();
    if (closed.frames == 0)
        return discardEmpty(closed.tempFile, true);
    return keepClosed(closed);
}

QString qRecordData::finishRecordingInFolder(QString folder, QString fileName)
{
    const Closed closed = closeRecording();
    if (!closed.wasRecording)
        return QString();
    if (closed.frames == 0)
        return discardEmpty(closed.tempFile, false);

    // An empty folder needs its own test: QDir takes it for the current directory, which exists,
    // and the path built below would then begin at the root.
    const QString dir = QDir(folder).exists() && !folder.isEmpty() ? folder : QDir::currentPath();
    if (fileName.isEmpty())
        fileName = RecordingFiles::fileNameTime() + QLatin1Char('_') + QString::number(header.info.productCode)
                   + QStringLiteral(".bin");
    QString candidate = dir + QLatin1Char('/') + streamFileName(fileName);
    QString target;
    for (int check = 1; check <= 10 && target.isEmpty(); ++check) {
        QFile placeholder(candidate);
        // NewOnly fails if the name has appeared since the check, so two programs cannot both take
        // it. The empty file holds the name until the recording replaces it.
        if (!QFileInfo::exists(candidate) && placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            placeholder.close();
            target = candidate;
            break;
        }
        const QFileInfo info(candidate);
        // Each number is added to the name tried last: a.bin, then a_1.bin, then a_1_2.bin.
        candidate = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('_')
                    + QString::number(check) + QStringLiteral(".bin");
    }
    // Ten names taken: the next free one of that line, rather than nothing.
    if (target.isEmpty()) {
        const QFileInfo info(candidate);
        if (!RecordingFiles::claimFreeName(info.absolutePath(), info.completeBaseName(), &target)) {
            QStringList news = stopVideo(companionFile(closed.tempFile, QStringLiteral("avi")));
            news.prepend(QStringLiteral("The recording could not be saved in %1: no free name could be created "
                                        "there.\n\nIt is kept as %2.")
                             .arg(QDir::toNativeSeparators(dir), QDir::toNativeSeparators(closed.tempFile)));
            inUse.reset();
            tell(QMessageBox::Warning, news.join(QStringLiteral("\n\n")));
            return closed.tempFile;
        }
    }
    // The claim lets a failed move remove the placeholder, and the folder is not remembered
    // because the caller named it, not a dialog.
    return placeRecording(closed.tempFile, target, false, true);
}
