/*
 * Finds recordings that an ended viewer left in the unsaved folder and lets the user save, discard
 * or keep each of them. For each stream file, offer takes the lock, has inspect gather the frames,
 * time stamps and videos into a Left, and then asks. The answer leads to save or discard, which
 * work from that Left and do not look at the folder again. The lock stays held from before the
 * inspection until the answer is carried out, so two viewers cannot handle one recording at once.
 * The stream file is always moved or removed before its videos.
 */
#include "UnsavedRecordings.h"

#include "CompanionFile.h"
#include "CountedText.h"
#include "RecordingFiles.h"
#include "VRD5300.h"
#include "StreamFileReader.h"
#include "playbackControl.h"
#include "qRecordData.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QtEndian>

#include <vector>

namespace {

// The marker's name ends in ".lock" after the full file name, so the "*.bin" filter in offer does
// not list it as a recording.
QString inUseMarker(const QString& streamFile)
{
    return streamFile + QStringLiteral(".lock");
}

// Gives back a lock that is already held, or null when another holder has it; tryLock(0) does not
// wait. Destroying the result releases the mark, so the caller must keep it for as long as the
// file is in use.
std::unique_ptr<QLockFile> lockFor(const QString& streamFile)
{
    auto lock = std::make_unique<QLockFile>(inUseMarker(streamFile));
    // Only a viewer that is no longer running gives up its mark; a recording
    // may run for days.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

// The time stamp is the first 8 bytes of a frame, little-endian on every host. The buffer must
// hold at least that much; inspect passes one of stride() bytes.
qint64 timeStampOf(const std::vector<char>& frame)
{
    return qFromLittleEndian<qint64>(frame.data());
}

void tell(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, qRecordData::messageTitle, text, QMessageBox::Ok);
    box.exec();
}

// Its video beside the saved recording as `videoName`. One that was cut off
// with the recording is written again whole, so that it plays in step; where
// that cannot be, it goes as it was left, and the user is told.
void placeVideo(const UnsavedRecordings::Left& left, const QString& videoName, const VideoRewrite& rewrite)
{
    // Stays empty unless a rewrite was tried and failed, and so decides at the end whether the
    // user hears that the video may be out of step.
    QString rewriteWhy;
    if (left.videoCut && rewrite) {
        if (rewrite(left.video, videoName, &rewriteWhy)) {
            // The rewritten video already stands under videoName, so the cut one is removed
            // instead of moved; moving it would replace the whole one.
            QFile::remove(left.video);
            return;
        }
        qWarning().noquote() << "Recording: the video" << QDir::toNativeSeparators(left.video)
                             << "could not be written again whole:" << rewriteWhy;
    }
    QString why;
    // Reached by a whole video, by a cut one without a rewrite function, and by one whose rewrite
    // failed. If the move fails too, the message names left.video, where the video still lies.
    if (!RecordingFiles::moveFileReplacing(left.video, videoName, &why)) {
        tell(RecordingFiles::notSavedText(QStringLiteral("The video of the recording"), videoName, why, left.video));
        return;
    }
    if (!rewriteWhy.isEmpty())
        tell(QStringLiteral("The video of the recording was cut off with it and could not be made whole again (%1). "
                            "It was saved as it was left, as %2, and may not play in step with the recording.")
                 .arg(rewriteWhy, QDir::toNativeSeparators(videoName)));
}

} // namespace

std::unique_ptr<QLockFile> UnsavedRecordings::markInUse(const QString& streamFile)
{
    return lockFor(streamFile);
}

// Changes nothing on disk. The videos are looked up before the stream file is opened, so even a
// recording that is refused comes back with its videos and discard can remove them.
UnsavedRecordings::Left UnsavedRecordings::inspect(const QString& streamFile)
{
    Left left;
    left.streamFile = streamFile;
    const QFileInfo info(streamFile);
    const QString companion = companionFile(streamFile, QStringLiteral("avi"));
    QDateTime newest;
    for (const QFileInfo& video : QDir(info.absolutePath()).entryInfoList({QStringLiteral("*.avi")}, QDir::Files)) {
        const QString path = video.absoluteFilePath();
        if (path == companion) {
            left.video = path;
        } else if (isGrowingVideoOf(streamFile, path)) {
            // All growing videos are collected first and the newest time noted; which of them is
            // the recording's video is settled after the loop, once it is known whether a
            // companion exists.
            left.otherVideos << path;
            if (!newest.isValid() || video.lastModified() > newest)
                newest = video.lastModified();
        }
    }
    // A recording closed whole has its video under the companion name; one
    // cut off has the videos that grew, the last camera's the newest.
    if (left.video.isEmpty()) {
        for (const QString& path : qAsConst(left.otherVideos)) {
            // With videos last written at 10:00 and 10:05, the second becomes left.video and the
            // first stays in otherVideos, which save and discard delete. If two share the newest
            // time, the first listed is taken.
            if (QFileInfo(path).lastModified() == newest) {
                left.video = path;
                left.videoCut = true;
                left.otherVideos.removeOne(path);
                // The list being walked has just lost an entry, so the loop must end here.
                break;
            }
        }
    }

    QFile file(streamFile);
    if (!file.open(QIODevice::ReadOnly)) {
        left.problem = QStringLiteral("It cannot be opened: %1").arg(file.errorString());
        return left;
    }
    StreamFileReader reader;
    if (!reader.open(&file)) {
        left.problem = reader.problem();
        char bytes[StreamFileHeader::size];
        // The reader has moved the file position while checking, so the header is read again from
        // the start. A file shorter than a header leaves holdsNothing false and is offered to the
        // user with its problem.
        if (file.seek(0) && file.read(bytes, sizeof bytes) == qint64(sizeof bytes)) {
            const StreamFileHeader header = StreamFileHeader::fromBytes(bytes);
            // Not negative, since a full header was just read. Both limits below must hold: if the
            // header claims 500000 bytes per frame, a body of 100000 bytes is under the first
            // limit but over that of one raw-data record, so the file is offered and not silently
            // removed.
            const qint64 body = file.size() - StreamFileHeader::size;
            // A recording that ended before its first frame was whole: no
            // more than part of one frame, of a size this viewer records.
            left.holdsNothing = header.magicValid()
                                && body < qint64(header.info.frameSize) + StreamFileHeader::timeStampSize
                                && body < qint64(sizeof(VRD5300_RawData_t)) + StreamFileHeader::timeStampSize;
            // Kept for a refused file as well, because offer hands it to askStreamFileName when
            // the user saves.
            if (header.magicValid())
                left.productCode = header.info.productCode;
        }
        return left;
    }
    left.productCode = reader.header().info.productCode;
    left.wholeFrames = reader.frameCount();
    left.cutBytes = reader.cutBytes();
    // The length save cuts the file to. The multiplication is done in 64 bits: 2000000 frames of
    // 2064 bytes are 4128000000 bytes, more than an int holds.
    left.wholeBytes = StreamFileHeader::size + qint64(reader.frameCount()) * reader.stride();
    std::vector<char> frame(size_t(reader.stride()));
    // Frames count from 1, so the last one is frameCount(). A read that fails leaves its time
    // stamp at 0.
    if (reader.readFrame(1, frame.data()))
        left.firstTimeStamp = timeStampOf(frame);
    if (reader.readFrame(reader.frameCount(), frame.data()))
        left.lastTimeStamp = timeStampOf(frame);
    return left;
}

QString UnsavedRecordings::description(const Left& left)
{
    QString text = QStringLiteral("This recording was not saved when the viewer last ended (by a signal, a crash or a "
                                  "power loss):\n\n%1\n")
                       .arg(QDir::toNativeSeparators(left.streamFile));
    if (!left.problem.isEmpty()) {
        text += QStringLiteral("It cannot be played: %1\n").arg(left.problem);
    } else {
        // The length is the last time stamp minus the first, so a recording with a single frame
        // shows 00:00:00.
        text += QStringLiteral("Started %1, %2 long: %3, %4.\n")
                    .arg(QDateTime::fromMSecsSinceEpoch(left.firstTimeStamp).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                         playbackControl::durationText(double(left.lastTimeStamp - left.firstTimeStamp)),
                         counted(left.wholeFrames, "whole frame", "whole frames"),
                         left.video.isEmpty() ? QStringLiteral("without video") : QStringLiteral("with its video"));
        if (left.cutBytes > 0)
            text += QStringLiteral("Its last frame was cut off (%1): only the whole frames before it are kept.\n")
                        .arg(counted(left.cutBytes, "byte", "bytes"));
    }
    return text + QStringLiteral("\nSave it, discard it, or keep it for later?");
}

// True means that the stream file has reached target. Trouble with the video does not change the
// result; placeVideo tells the user of it.
bool UnsavedRecordings::save(const Left& left, const QString& target, QString* why, const VideoRewrite& rewrite)
{
    // The cut frame is taken off before the move, so target receives whole frames only. A
    // recording that cannot be played has no known whole length and is moved as it is.
    if (left.problem.isEmpty() && left.cutBytes > 0) {
        QFile file(left.streamFile);
        if (!file.resize(left.wholeBytes)) {
            *why = file.errorString();
            return false;
        }
    }
    // No video has been touched up to here, so after a failed move the recording still has all of
    // them.
    if (!RecordingFiles::moveFileReplacing(left.streamFile, target, why))
        return false;
    RecordingFiles::rememberFolderOf(QLatin1String(RecordingFiles::recordingFolderKey), target);
    const QString videoName = companionFile(QFileInfo(target).absoluteFilePath(), QStringLiteral("avi"));
    if (left.video.isEmpty()) {
        // An older video of that name belonged to the recording just replaced.
        QFile::remove(videoName);
    } else {
        placeVideo(left, videoName, rewrite);
    }
    for (const QString& video : left.otherVideos)
        QFile::remove(video);
    return true;
}

void UnsavedRecordings::discard(const Left& left)
{
    QFile::remove(left.streamFile);
    if (!left.video.isEmpty())
        QFile::remove(left.video);
    for (const QString& video : left.otherVideos)
        QFile::remove(video);
}

void UnsavedRecordings::offer(const VideoRewrite& rewrite)
{
    const QString folder = RecordingFiles::unsavedFolder();
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.bin")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString streamFile = QDir(folder).absoluteFilePath(name);
        // Still being recorded, or offered by another viewer right now.
        const std::unique_ptr<QLockFile> mark = lockFor(streamFile);
        // The mark lives until the end of this pass of the loop, through the boxes and the move;
        // releasing it earlier would let another viewer offer the same recording.
        if (!mark)
            continue;
        const Left left = inspect(streamFile);
        if (left.holdsNothing) {
            discard(left);
            continue;
        }
        qInfo().noquote() << "Recording left unsaved by an earlier run:" << QDir::toNativeSeparators(streamFile);

        QMessageBox box(QMessageBox::Question, qRecordData::messageTitle, description(left), QMessageBox::NoButton);
        QPushButton* saveButton = box.addButton(QStringLiteral("Save As..."), QMessageBox::AcceptRole);
        QPushButton* discardButton = box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
        QPushButton* laterButton = box.addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        box.setDefaultButton(saveButton);
        // Escape and the window's close button count as "Later", so dismissing the box deletes
        // nothing.
        box.setEscapeButton(laterButton);
        box.exec();
        // A box closed without an answer (the program ends) keeps it.
        if (box.clickedButton() == discardButton) {
            discard(left);
        } else if (box.clickedButton() == saveButton) {
            QString target;
            bool claimed = false;
            // Backing out of the file choice leaves the recording where it is, to be offered at
            // the next start.
            if (!RecordingFiles::askStreamFileName(name, left.productCode, &target, &claimed))
                continue;
            QString why;
            if (!save(left, target, &why, rewrite)) {
                // After a failed save the target is removed only if askStreamFileName reported it
                // as claimed; otherwise whatever has that name is left alone.
                if (claimed)
                    QFile::remove(target);
                tell(RecordingFiles::notSavedText(QStringLiteral("The recording"), target, why, streamFile));
            }
        }
    }
}
