// Records one stream file. The acquisition worker hands it every record it
// reads; each becomes a time-stamped frame, written through to the system at
// once, and one picture of the recording video. The file grows in the folder
// of unsaved recordings, where a crash or a power loss leaves it to be
// offered at the next start; at the end the user names it, and the file and
// its video are moved there.
#pragma once

#include "CameraSink.h"
#include "StreamFileHeader.h"
#include "FrameRecorder.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

class QLockFile;

class qRecordData : public QObject, public FrameRecorder
{
    Q_OBJECT

public:
    // `camera` may be null (a recording without video); it is not owned and
    // is used only while it exists.
    qRecordData(PlaybackSystemInfo info, CameraSink* camera);
    // A recording still running is finished with the save dialog.
    ~qRecordData() override;

    // Acquisition thread. True only when the whole frame is in the file; a
    // frame of another size than the header's is not written.
    bool saveFrame(const char* pStartData, uint nrOfBytes) override;
    // Why the last frame was not stored (acquisition thread).
    QString failureText() const override;
    QString getFileName();
    // Why nothing can be recorded; empty while the recording runs.
    QString problem() const { return startProblem; }
    // Ends the recording under fileName, or under the name the user chooses
    // when it is empty. Returns where the stream file is now: the chosen
    // name, or its temporary name when it could not be moved (the user is
    // told); empty when nothing was kept.
    QString finishRecording(QString fileName);
    // The same without a dialog, under folder/fileName or, when that is
    // taken, the first free name of run_1.bin, run_1_2.bin and so on.
    QString finishRecordingInFolder(QString folder, QString fileName);
    // Ends the recording where no dialog can be answered (the program ends on
    // a signal): the stream file and its video are closed whole and stay in
    // the folder of unsaved recordings, to be offered at the next start. A
    // save dialog of this recorder that is open meanwhile is not waited for:
    // it keeps the recording in the same way. Returns the stream file kept;
    // empty when there was nothing to keep. Shows nothing.
    QString keepUnsaved();
    bool isRecording() const { return recording; }
    void setRecording(bool on) { recording = on; }

    static const QString messageTitle;

public slots:
    void slotSaveFrame(char* pStartData, uint nrOfBytes);

private:
    // What became of the frames offered, for the user at the end.
    struct Losses {
        quint64 failed = 0;         // could not be written
        quint64 refused = 0;        // of another size than the header's
        uint32_t refusedSize = 0;   // the last refused size
        // ms into the recording, and the system's reason: of the first
        // failure, and of the first of the failures since the last stored frame
        qint64 firstFailureAt = -1;
        QString firstReason;
        qint64 lastRunAt = -1;
        QString lastReason;
        bool storedSinceFailure = false;
    };
    struct Closed {
        bool wasRecording = false;
        quint64 frames = 0;
        QString tempFile;
        Losses losses;
    };
    // Takes the file out of the acquisition's hands and closes it.
    Closed closeRecording();
    CameraSink* liveCamera() const;
    // Finishes the video under videoName; what the user should know of it.
    QStringList stopVideo(const QString& videoName);
    QString discardEmpty(const QString& tempFile, bool quiet);
    QString placeRecording(const QString& tempFile, const QString& target, bool remember, bool claimed);
    QString keepClosed(const Closed& closed);
    static QString lossText(const Closed& closed);
    static void tell(int icon, const QString& text);

    CameraSink* camera;
    QPointer<QObject> cameraGuard;
    QString tempFileName;
    QString startProblem;
    // Tells a viewer that starts meanwhile that this file is being recorded.
    std::unique_ptr<QLockFile> inUse;
    // Taken by the acquisition thread for every frame and by the GUI thread
    // to finish. A standard mutex: the thread checker follows it whether or
    // not it was contended, which it cannot do for the framework's.
    mutable std::mutex mutex;
    QFile file;
    std::atomic<bool> recording {false};
    StreamFileHeader header;
    QThread thread;
    // Bytes of the header and the whole frames: where a failed write is cut back to.
    qint64 wholeBytes = 0;
    quint64 frameCount = 0;
    qint64 startedAtMs = 0;
    Losses losses;
    QString lastFailure;
    QByteArray frame;
    // GUI thread: the program is ending, and an open save dialog of this
    // recorder will not be answered.
    bool keepWhenUnanswered = false;
};
