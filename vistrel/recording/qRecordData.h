// Records one stream file. The acquisition worker hands it every record it
// reads; each becomes a time-stamped frame, written through to the system at
// once, and one picture of the recording video. The file grows under a
// temporary name; at the end the user names it, and the file and its video
// are moved there.
#pragma once

#include "CameraSink.h"
#include "StreamFileHeader.h"
#include "live/FrameRecorder.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>

class qRecordData : public QObject, public FrameRecorder
{
    Q_OBJECT

public:
    // `camera` may be null (a recording without video); it is not owned and
    // is used only while it exists.
    qRecordData(PlaybackSystemInfo info, CameraSink* camera);
    // A recording still running is finished with the save dialog.
    ~qRecordData() override;

    // Acquisition thread. True only when the whole frame is in the file.
    bool saveFrame(const char* pStartData, uint nrOfBytes) override;
    QString getFileName();
    // Ends the recording under fileName, or under the name the user chooses
    // when it is empty. Returns where the stream file is now: the chosen
    // name, or its temporary name when it could not be moved (the user is
    // told); empty when nothing was kept.
    QString finishRecording(QString fileName);
    // The same without a dialog, under folder/fileName or, when that is
    // taken, the first free name of run_1.bin, run_1_2.bin and so on.
    QString finishRecordingInFolder(QString folder, QString fileName);
    bool isRecording() const { return recording; }
    void setRecording(bool on) { recording = on; }

    static const QString messageTitle;

public slots:
    void slotSaveFrame(char* pStartData, uint nrOfBytes);

private:
    struct Closed {
        bool wasRecording = false;
        quint64 frames = 0;
        QString tempFile;
    };
    // Takes the file out of the acquisition's hands and closes it.
    Closed closeRecording();
    CameraSink* liveCamera() const;
    void stopVideo(const QString& videoName);
    QString discardEmpty(const QString& tempFile);
    // Creates an empty file under a free name, to be replaced by the recording.
    static bool claimFreeName(const QString& folder, const QString& stem, QString* claimed);
    QString placeRecording(const QString& tempFile, const QString& target, bool remember, bool claimed);
    static void tell(int icon, const QString& text);

    CameraSink* camera;
    QPointer<QObject> cameraGuard;
    QString tempFileName;
    // Taken by the acquisition thread for every frame and by the GUI thread
    // to finish. A standard mutex: the thread checker follows it whether or
    // not it was contended, which it cannot do for the framework's.
    std::mutex mutex;
    QFile file;
    std::atomic<bool> recording {false};
    StreamFileHeader header;
    QThread thread;
    // Bytes of the header and the whole frames: where a failed write is cut back to.
    qint64 wholeBytes = 0;
    quint64 frameCount = 0;
    QByteArray frame;
};
