#include "qRecordData.h"

#include "CompanionFile.h"
#include "RecordingFiles.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <QtEndian>

#include <cstring>

namespace {

const char* const folderKey = "recording_data_dir";

} // namespace

const QString qRecordData::messageTitle = QStringLiteral("Vistrel - VRD-5300");

qRecordData::qRecordData(PlaybackSystemInfo info, CameraSink* camera)
    : QObject(nullptr)
    , camera(camera)
    , cameraGuard(dynamic_cast<QObject*>(camera))
{
    const QString stem = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QLatin1Char('_')
                         + QString::number(info.productCode);
    // Each frame goes to the system in one write, so a crash leaves whole
    // frames behind and nothing waits in a buffer of ours.
    if (RecordingFiles::openNewFile(&file, QDir::tempPath(), stem, QStringLiteral("_dataStream.bin"),
                                    QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        tempFileName = file.fileName();
        header = StreamFileHeader::forRecording(info);
        const QByteArray bytes = header.toBytes();
        if (file.write(bytes) == bytes.size() && file.flush()) {
            wholeBytes = bytes.size();
            recording = true;
        } else {
            qWarning().noquote() << "Recording: cannot write the header of" << tempFileName << ":" << file.errorString();
            file.close();
            QFile::remove(tempFileName);
        }
    } else {
        const QString folder = QDir::tempPath().isEmpty() ? qEnvironmentVariable("TMPDIR") : QDir::tempPath();
        tempFileName = QDir::toNativeSeparators(folder + QLatin1Char('/') + stem + QStringLiteral("_dataStream.bin"));
        qWarning().noquote() << "Recording: cannot create" << tempFileName << ":"
                             << (file.fileName().isEmpty() ? QStringLiteral("the temporary folder does not exist")
                                                           : file.errorString());
    }

    moveToThread(&thread);
    thread.start(QThread::InheritPriority);
}

qRecordData::~qRecordData()
{
    finishRecording(QString());
    thread.quit();
    if (!thread.wait(60000)) {
        thread.terminate();
        thread.wait();
    }
}

CameraSink* qRecordData::liveCamera() const
{
    return cameraGuard ? camera : nullptr;
}

bool qRecordData::saveFrame(const char* pStartData, uint nrOfBytes)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!recording || !file.isOpen())
            return false;
        const int total = StreamFileHeader::timeStampSize + int(nrOfBytes);
        if (frame.size() < total)
            frame.resize(total);
        qToLittleEndian<qint64>(QDateTime::currentMSecsSinceEpoch(), frame.data());
        if (nrOfBytes)
            std::memcpy(frame.data() + StreamFileHeader::timeStampSize, pStartData, nrOfBytes);
        const qint64 written = file.write(frame.constData(), total);
        if (written != total || !file.flush()) {
            // A disk that ran full: keep the file at its last whole frame, so
            // that it still plays, and try again with the next frame.
            qWarning().noquote() << "Recording: frame not stored in" << tempFileName << ":" << file.errorString();
            file.unsetError();
            if (!file.resize(wholeBytes) || !file.seek(wholeBytes))
                qWarning().noquote() << "Recording: cannot cut" << tempFileName << "back to its last whole frame:"
                                     << file.errorString();
            file.unsetError();
            return false;
        }
        wholeBytes += total;
        ++frameCount;
    }
    if (CameraSink* sink = liveCamera())
        sink->slotEncode();
    return true;
}

void qRecordData::slotSaveFrame(char* pStartData, uint nrOfBytes)
{
    saveFrame(pStartData, nrOfBytes);
}

QString qRecordData::getFileName()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return tempFileName;
}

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
    if (file.isOpen()) {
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

void qRecordData::stopVideo(const QString& videoName)
{
    CameraSink* sink = liveCamera();
    if (!sink)
        return;
    const QString kept = sink->slotStopEncoder(videoName);
    const QString problem = videoName.isEmpty() ? QString() : sink->videoProblem();
    QStringList told;
    if (!problem.isEmpty())
        told << QStringLiteral("The video of the recording may be incomplete: %1.").arg(problem);
    if (!kept.isEmpty())
        told << QStringLiteral("The video of the recording could not be saved as %1.\n\nIt is kept as %2.")
                    .arg(QDir::toNativeSeparators(videoName), QDir::toNativeSeparators(kept));
    if (!told.isEmpty())
        tell(QMessageBox::Warning, told.join(QStringLiteral("\n\n")));
}

QString qRecordData::discardEmpty(const QString& tempFile)
{
    stopVideo(QString());
    QFile::remove(tempFile);
    tell(QMessageBox::Information, QStringLiteral("The recording holds no frames, so there is nothing to play and it was not saved."));
    return QString();
}

bool qRecordData::claimFreeName(const QString& folder, const QString& stem, QString* claimed)
{
    QFile placeholder;
    if (!RecordingFiles::openNewFile(&placeholder, folder, stem, QStringLiteral(".bin"), QIODevice::WriteOnly))
        return false;
    placeholder.close();
    *claimed = placeholder.fileName();
    return true;
}

QString qRecordData::placeRecording(const QString& tempFile, const QString& target, bool remember, bool claimed)
{
    QString why;
    if (!RecordingFiles::moveFileReplacing(tempFile, target, &why)) {
        if (claimed)
            QFile::remove(target);
        // The recording stays where it is, with its video beside it, so
        // that it can still be played and moved by hand.
        stopVideo(companionFile(tempFile, QStringLiteral("avi")));
        tell(QMessageBox::Warning, QStringLiteral("The recording could not be saved as %1: %2\n\nIt is kept as %3.")
                                       .arg(QDir::toNativeSeparators(target), why, QDir::toNativeSeparators(tempFile)));
        return tempFile;
    }
    stopVideo(companionFile(QFileInfo(target).absoluteFilePath(), QStringLiteral("avi")));
    if (remember)
        RecordingFiles::rememberFolderOf(QLatin1String(folderKey), target);
    return target;
}

void qRecordData::tell(int icon, const QString& text)
{
    QMessageBox box(QMessageBox::Icon(icon), messageTitle, text, QMessageBox::Ok);
    box.exec();
}

QString qRecordData::finishRecording(QString fileName)
{
    const Closed closed = closeRecording();
    if (!closed.wasRecording)
        return QString();
    if (closed.frames == 0)
        return discardEmpty(closed.tempFile);

    QString target = fileName;
    bool claimed = false;
    if (target.isEmpty()) {
        if (!RecordingFiles::askSaveName(QStringLiteral("Choose file name for stream data..."), QStringLiteral("bin"),
                                         QLatin1String(folderKey), QFileInfo(closed.tempFile).fileName(), &target)) {
            stopVideo(QString());
            QFile::remove(closed.tempFile);
            return QString();
        }
        if (target.isEmpty()) {
            const QString stem = RecordingFiles::fileNameTime() + QLatin1Char('_') + QString::number(header.info.productCode);
            claimed = claimFreeName(QDir::homePath(), stem, &target);
            if (!claimed)
                target = QDir::homePath() + QLatin1Char('/') + stem + QStringLiteral(".bin");
        }
    }
    return placeRecording(closed.tempFile, streamFileName(target), true, claimed);
}

QString qRecordData::finishRecordingInFolder(QString folder, QString fileName)
{
    const Closed closed = closeRecording();
    if (!closed.wasRecording)
        return QString();
    if (closed.frames == 0)
        return discardEmpty(closed.tempFile);

    const QString dir = QDir(folder).exists() && !folder.isEmpty() ? folder : QDir::currentPath();
    if (fileName.isEmpty())
        fileName = RecordingFiles::fileNameTime() + QLatin1Char('_') + QString::number(header.info.productCode)
                   + QStringLiteral(".bin");
    QString candidate = dir + QLatin1Char('/') + streamFileName(fileName);
    QString target;
    for (int check = 1; check <= 10 && target.isEmpty(); ++check) {
        QFile placeholder(candidate);
        if (!QFileInfo::exists(candidate) && placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            placeholder.close();
            target = candidate;
            break;
        }
        const QFileInfo info(candidate);
        candidate = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('_')
                    + QString::number(check) + QStringLiteral(".bin");
    }
    // Ten names taken: the next free one of that line, rather than nothing.
    if (target.isEmpty()) {
        const QFileInfo info(candidate);
        if (!claimFreeName(info.absolutePath(), info.completeBaseName(), &target)) {
            stopVideo(companionFile(closed.tempFile, QStringLiteral("avi")));
            tell(QMessageBox::Warning, QStringLiteral("The recording could not be saved in %1: no free name could be "
                                                      "created there.\n\nIt is kept as %2.")
                                           .arg(QDir::toNativeSeparators(dir), QDir::toNativeSeparators(closed.tempFile)));
            return closed.tempFile;
        }
    }
    return placeRecording(closed.tempFile, target, false, true);
}
