// The recording video: one WMV2 picture per recorded sensor frame, in an AVI
// that grows under a temporary name and gets its final name beside the
// stream file when the recording ends.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <mutex>

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

// What became of a video at the end of a recording.
struct VideoStopResult {
    // The video could not be given its name and is still here; empty when it
    // is where it was asked to be, or was discarded.
    QString keptVideo;
    // Writing the video failed on the way (it may be short or damaged).
    QString error;
};

class qVideoEncoder : public QObject
{
    Q_OBJECT

public:
    qVideoEncoder(QObject* parent, int width, int height);
    ~qVideoEncoder() override;

    // Adds one picture (any format and size; a null image is ignored).
    // Called in the acquisition thread.
    void encodeFrame(const QImage& image);

    bool isOpened() const;
    // The size the open video was given by its first picture.
    QSize encodedSize() const;
    QString temporaryVideo() const;

    // The stream file of the recording now running: every video opened from
    // now on grows beside it (growingVideoTemplate); empty: in the temporary
    // folder. Any thread.
    static void setRecordingStreamFile(const QString& streamFile);

    // Bit rate for a video of this width: (50 / 3) x width², at most 2^30.
    static qint64 bitRateForWidth(int width);

    // Writes the video `from` again as `to`, its pictures as they are (no
    // new encoding), with the index by which a player finds each of them and
    // knows its key pictures: a video cut off by a kill, a crash or a power
    // loss has none, and plays out of step. A picture cut in two at the end
    // is left out. `to` is replaced only once the new file is whole; `from`
    // stays as it is. False, with why, when `from` holds no picture that can
    // be read or `to` cannot be written.
    static bool rewriteWithIndex(const QString& from, const QString& to, QString* why);

public slots:
    // Ends the video: under fileName (replacing a file of that name), or
    // discarded when fileName is empty. Called in the GUI thread.
    VideoStopResult stopEncoding(QString fileName);
    void slotSetImageSize(int width, int height);

private:
    bool openVideo(int width, int height);
    void closeVideo();
    bool drainPackets();
    void noteError(const QString& text);
    QString moveToFinalName(const QString& fileName);

    QString tempVideoName;
    int imageWidth;
    int imageHeight;
    mutable std::mutex mutex;  // std::mutex: visible to thread checkers
    SwsContext* scaler = nullptr;  // RGB24 at the picture's size to YUV420P at the video's, bilinear
    AVFrame* rgbFrame = nullptr;   // the picture, RGB24 at its own size
    AVFrame* yuvFrame = nullptr;
    AVStream* stream = nullptr;
    const AVCodec* codec = nullptr;
    AVCodecContext* codecContext = nullptr;
    AVFormatContext* formatContext = nullptr;
    AVPacket* packet = nullptr;
    bool opened = false;
    bool headerWritten = false;
    qint64 pictureNumber = 0;
    QString firstError;          // the first write error of the current video
    QElapsedTimer lastFailedOpen;
};
