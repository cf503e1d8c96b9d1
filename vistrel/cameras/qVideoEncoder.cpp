#include "qVideoEncoder.h"
#include "ffmpegQuiet.h"
#include "CompanionFile.h"
#include "MoveFileReplacing.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryFile>

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kMaxWidth = 640;
constexpr int kMaxHeight = 360;
constexpr int kFramesPerSecond = 25;
// A failed open (no codec, no space in the temp folder) is not tried again
// for every picture of the acquisition cycle.
constexpr qint64 kReopenPauseMs = 1000;

QString ffmpegError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

std::mutex recordingMutex;
QString recordingStreamFile;  // guarded by recordingMutex

// A new, unique file for the video to grow in; empty when its folder takes
// none.
QString createTemporaryVideo()
{
    QString stream;
    {
        const std::lock_guard<std::mutex> lock(recordingMutex);
        stream = recordingStreamFile;
    }
    const QString pattern = stream.isEmpty()
                                ? QDir::tempPath() + QLatin1Char('/')
                                      + QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy-hh-mm-ss"))
                                      + QStringLiteral("-XXXXXX.avi")
                                : growingVideoTemplate(stream);
    QTemporaryFile file(pattern);
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

// The input and output of a rewrite, freed however it ends.
struct RewriteContexts {
    AVFormatContext* input = nullptr;
    AVFormatContext* output = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    ~RewriteContexts()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&input);
        if (output && output->pb)
            avio_closep(&output->pb);
        avformat_free_context(output);
    }
};

// Opens `path` for reading packets; the index of its video stream, or a
// negative FFmpeg error.
int openInput(RewriteContexts& rewrite, const QString& path)
{
    int result = avformat_open_input(&rewrite.input, QFile::encodeName(path).constData(), nullptr, nullptr);
    if (result < 0)
        return result;
    result = avformat_find_stream_info(rewrite.input, nullptr);
    if (result < 0)
        return result;
    return av_find_best_stream(rewrite.input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
}

// The packets (by their time stamp) that hold a key picture. Without its
// index a cut AVI calls every packet one; the decoder tells, and decodes
// nothing but the key pictures to do so.
int findKeyPictures(const QString& path, QSet<qint64>* keys)
{
    RewriteContexts rewrite;
    const int index = openInput(rewrite, path);
    if (index < 0)
        return index;
    const AVCodecParameters* parameters = rewrite.input->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return AVERROR_DECODER_NOT_FOUND;
    rewrite.decoder = avcodec_alloc_context3(codec);
    rewrite.packet = av_packet_alloc();
    rewrite.frame = av_frame_alloc();
    if (!rewrite.decoder || !rewrite.packet || !rewrite.frame)
        return AVERROR(ENOMEM);
    int result = avcodec_parameters_to_context(rewrite.decoder, parameters);
    if (result < 0)
        return result;
    rewrite.decoder->skip_frame = AVDISCARD_NONKEY;
    if ((result = avcodec_open2(rewrite.decoder, codec, nullptr)) < 0)
        return result;
    auto take = [&] {
        while (avcodec_receive_frame(rewrite.decoder, rewrite.frame) >= 0) {
            if (rewrite.frame->key_frame)
                keys->insert(rewrite.frame->best_effort_timestamp);
            av_frame_unref(rewrite.frame);
        }
    };
    // A read error is where the file was cut off.
    while (av_read_frame(rewrite.input, rewrite.packet) >= 0) {
        if (rewrite.packet->stream_index == index && !(rewrite.packet->flags & AV_PKT_FLAG_CORRUPT)
            && avcodec_send_packet(rewrite.decoder, rewrite.packet) >= 0)
            take();
        av_packet_unref(rewrite.packet);
    }
    if (avcodec_send_packet(rewrite.decoder, nullptr) >= 0)
        take();
    return 0;
}

}  // namespace

bool qVideoEncoder::rewriteWithIndex(const QString& from, const QString& to, QString* why)
{
    silenceFfmpegLog();
    QString ignored;
    if (!why)
        why = &ignored;
    QSet<qint64> keys;
    int result = findKeyPictures(from, &keys);
    if (result < 0) {
        *why = QStringLiteral("it cannot be read as a video: ") + ffmpegError(result);
        return false;
    }
    if (keys.isEmpty()) {
        *why = QStringLiteral("it holds no picture that can be shown");
        return false;
    }

    // Written beside its name, which it takes in one step once whole.
    QString partial;
    {
        QTemporaryFile file(to + QStringLiteral(".XXXXXX"));
        file.setAutoRemove(false);
        if (!file.open()) {
            *why = file.errorString();
            return false;
        }
        partial = file.fileName();
    }
    auto fail = [&](const QString& text, int code) {
        *why = code < 0 ? text + ffmpegError(code) : text;
        QFile::remove(partial);
        return false;
    };
    RewriteContexts rewrite;
    const int index = openInput(rewrite, from);
    if (index < 0)
        return fail(QStringLiteral("it cannot be read as a video: "), index);
    const AVStream* input = rewrite.input->streams[index];
    const QByteArray path = QFile::encodeName(partial);
    if ((result = avformat_alloc_output_context2(&rewrite.output, nullptr, "avi", path.constData())) < 0)
        return fail(QStringLiteral("cannot write a video: "), result);
    AVStream* output = avformat_new_stream(rewrite.output, nullptr);
    if (!output)
        return fail(QStringLiteral("cannot write a video: "), AVERROR(ENOMEM));
    if ((result = avcodec_parameters_copy(output->codecpar, input->codecpar)) < 0)
        return fail(QStringLiteral("cannot write a video: "), result);
    output->codecpar->codec_tag = 0;
    output->time_base = input->time_base;
    output->avg_frame_rate = input->avg_frame_rate;
    if ((result = avio_open(&rewrite.output->pb, path.constData(), AVIO_FLAG_WRITE)) < 0
        || (result = avformat_write_header(rewrite.output, nullptr)) < 0)
        return fail(QString(), result);
    rewrite.packet = av_packet_alloc();
    if (!rewrite.packet)
        return fail(QString(), AVERROR(ENOMEM));
    while (av_read_frame(rewrite.input, rewrite.packet) >= 0) {
        if (rewrite.packet->stream_index == index && !(rewrite.packet->flags & AV_PKT_FLAG_CORRUPT)) {
            if (keys.contains(rewrite.packet->pts != AV_NOPTS_VALUE ? rewrite.packet->pts : rewrite.packet->dts))
                rewrite.packet->flags |= AV_PKT_FLAG_KEY;
            else
                rewrite.packet->flags &= ~AV_PKT_FLAG_KEY;
            av_packet_rescale_ts(rewrite.packet, input->time_base, output->time_base);
            rewrite.packet->stream_index = output->index;
            rewrite.packet->pos = -1;
            if ((result = av_interleaved_write_frame(rewrite.output, rewrite.packet)) < 0)
                return fail(QString(), result);
        }
        av_packet_unref(rewrite.packet);
    }
    if ((result = av_write_trailer(rewrite.output)) < 0 || (result = avio_closep(&rewrite.output->pb)) < 0)
        return fail(QString(), result);
    if (!RecordingFiles::moveFileReplacing(partial, to, why)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

void qVideoEncoder::setRecordingStreamFile(const QString& streamFile)
{
    const std::lock_guard<std::mutex> lock(recordingMutex);
    recordingStreamFile = streamFile;
}

qVideoEncoder::qVideoEncoder(QObject* parent, int width, int height)
    : QObject(parent), imageWidth(width), imageHeight(height)
{
    silenceFfmpegLog();
}

qVideoEncoder::~qVideoEncoder()
{
    const std::lock_guard<std::mutex> lock(mutex);
    closeVideo();
    if (!tempVideoName.isEmpty())
        QFile::remove(tempVideoName);
}

qint64 qVideoEncoder::bitRateForWidth(int width)
{
    const double rate = 16.666666666666668 * width * width;
    if (rate > 1073741823.5)
        return qint64(1) << 30;
    return qint64(rate + 0.5);
}

bool qVideoEncoder::isOpened() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return opened;
}

QSize qVideoEncoder::encodedSize() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return codecContext ? QSize(codecContext->width, codecContext->height) : QSize();
}

QString qVideoEncoder::temporaryVideo() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return tempVideoName;
}

void qVideoEncoder::slotSetImageSize(int width, int height)
{
    const std::lock_guard<std::mutex> lock(mutex);
    imageWidth = width;
    imageHeight = height;
}

void qVideoEncoder::noteError(const QString& text)
{
    // Once per video: a full disk fails every later picture the same way.
    if (!firstError.isEmpty())
        return;
    qDebug().noquote() << text;
    firstError = text;
}

void qVideoEncoder::encodeFrame(const QImage& image)
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (image.isNull())
        return;

    imageWidth = kMaxWidth;
    imageHeight = kMaxHeight;
    if (!opened) {
        if (lastFailedOpen.isValid() && lastFailedOpen.elapsed() < kReopenPauseMs)
            return;
        // Fitted into 640 x 360 with its aspect ratio; 4:2:0 needs even sides.
        const QSize fitted = image.size().scaled(imageWidth, imageHeight, Qt::KeepAspectRatio);
        if (!openVideo(qMax(2, fitted.width() & ~1), qMax(2, fitted.height() & ~1))) {
            lastFailedOpen.start();
            return;
        }
        lastFailedOpen.invalidate();
    }

    // Every picture of one video has the size of its first, whatever the
    // camera does meanwhile: one pass of the converter scales and converts.
    // It reads a little past the rows it is given, so the picture is copied
    // row by row into a frame of FFmpeg's own, which is padded for that.
    const QImage picture = image.format() == QImage::Format_RGB888 ? image
                                                                   : image.convertToFormat(QImage::Format_RGB888);
    if (!rgbFrame || rgbFrame->width != picture.width() || rgbFrame->height != picture.height()) {
        av_frame_free(&rgbFrame);
        rgbFrame = av_frame_alloc();
        if (!rgbFrame) {
            noteError(QStringLiteral("Error allocating a picture"));
            return;
        }
        rgbFrame->format = AV_PIX_FMT_RGB24;
        rgbFrame->width = picture.width();
        rgbFrame->height = picture.height();
        const int allocated = av_frame_get_buffer(rgbFrame, 0);
        if (allocated < 0) {
            av_frame_free(&rgbFrame);
            noteError(QStringLiteral("Error allocating a picture: ") + ffmpegError(allocated));
            return;
        }
    }
    int result = av_frame_make_writable(rgbFrame);
    if (result >= 0)
        result = av_frame_make_writable(yuvFrame);
    if (result < 0) {
        noteError(QStringLiteral("Error preparing a frame for encoding: ") + ffmpegError(result));
        return;
    }
    const size_t rowBytes = size_t(3) * picture.width();
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(rgbFrame->data[0] + y * rgbFrame->linesize[0], picture.constScanLine(y), rowBytes);
    scaler = sws_getCachedContext(scaler, picture.width(), picture.height(), AV_PIX_FMT_RGB24, codecContext->width,
                                  codecContext->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr,
                                  nullptr);
    if (!scaler) {
        noteError(QStringLiteral("Error creating the picture converter"));
        return;
    }
    if (sws_scale(scaler, rgbFrame->data, rgbFrame->linesize, 0, picture.height(), yuvFrame->data,
                  yuvFrame->linesize) <= 0) {
        noteError(QStringLiteral("Error converting a frame for encoding"));
        return;
    }
    yuvFrame->pts = pictureNumber++;

    av_packet_unref(packet);
    result = avcodec_send_frame(codecContext, yuvFrame);
    if (result < 0) {
        noteError(QStringLiteral("Error sending a frame for encoding: ") + ffmpegError(result));
        return;
    }
    drainPackets();
}

// Writes every packet the encoder has ready; false on an encoder error.
bool qVideoEncoder::drainPackets()
{
    for (;;) {
        const int result = avcodec_receive_packet(codecContext, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0) {
            noteError(QStringLiteral("Error during encoding: ") + ffmpegError(result));
            return false;
        }
        packet->stream_index = stream->index;
        av_packet_rescale_ts(packet, codecContext->time_base, stream->time_base);
        const int written = av_interleaved_write_frame(formatContext, packet);
        if (written < 0)
            noteError(QStringLiteral("Error writing the video: ") + ffmpegError(written));
        av_packet_unref(packet);
    }
}

bool qVideoEncoder::openVideo(int width, int height)
{
    // A half-opened earlier attempt leaves nothing behind.
    closeVideo();
    if (!tempVideoName.isEmpty())
        QFile::remove(tempVideoName);
    tempVideoName = createTemporaryVideo();
    firstError.clear();
    pictureNumber = 0;

    auto fail = [this](const char* text, int code = 0) {
        if (code < 0)
            qDebug().noquote() << text << ffmpegError(code);
        else
            qDebug().noquote() << text;
        closeVideo();
        if (!tempVideoName.isEmpty())
            QFile::remove(tempVideoName);
        tempVideoName.clear();
        return false;
    };
    if (tempVideoName.isEmpty())
        return fail("cant open file");
    const QByteArray path = QFile::encodeName(tempVideoName);

    int result = avformat_alloc_output_context2(&formatContext, nullptr, nullptr, path.constData());
    if (result < 0 || !formatContext)
        return fail("cant allocate output", result);
    // Every packet goes to the file as it is made: a kill (or a crash)
    // leaves every picture encoded until then for the next start to save,
    // not FFmpeg's buffer of up to 32 KiB, which held all of a short
    // recording. One write a picture, at the acquisition's pace.
    formatContext->flush_packets = 1;
    stream = avformat_new_stream(formatContext, nullptr);
    if (!stream)
        return fail("cant add video stream");
    codec = avcodec_find_encoder_by_name("wmv2");
    if (!codec)
        return fail("cant find codec wmv2");
    codecContext = avcodec_alloc_context3(codec);
    if (!codecContext)
        return fail("cant allocate codec context");

    codecContext->bit_rate = bitRateForWidth(width);
    codecContext->width = width;
    codecContext->height = height;
    codecContext->time_base = AVRational{1, kFramesPerSecond};
    codecContext->framerate = AVRational{kFramesPerSecond, 1};
    codecContext->pix_fmt = AV_PIX_FMT_YUV420P;
    if (formatContext->oformat->flags & AVFMT_GLOBALHEADER)
        codecContext->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    result = avcodec_open2(codecContext, codec, nullptr);
    if (result < 0)
        return fail("cant open codec", result);
    stream->time_base = AVRational{1, kFramesPerSecond};
    result = avcodec_parameters_from_context(stream->codecpar, codecContext);
    if (result < 0)
        return fail("cant set stream parameters", result);
    av_dump_format(formatContext, 0, path.constData(), 1);

    result = avio_open(&formatContext->pb, path.constData(), AVIO_FLAG_WRITE);
    if (result < 0)
        return fail("cant open file", result);
    result = avformat_write_header(formatContext, nullptr);
    if (result < 0)
        return fail("cant write header to file", result);
    headerWritten = true;

    yuvFrame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!yuvFrame || !packet)
        return fail("cant allocate frames");
    yuvFrame->format = AV_PIX_FMT_YUV420P;
    yuvFrame->width = width;
    yuvFrame->height = height;
    if ((result = av_frame_get_buffer(yuvFrame, 0)) < 0)
        return fail("cant allocate frames", result);

    opened = true;
    return true;
}

// Ends the file (when its header went out) and frees everything FFmpeg holds.
void qVideoEncoder::closeVideo()
{
    if (formatContext && headerWritten) {
        if (codecContext && packet && avcodec_send_frame(codecContext, nullptr) >= 0)
            drainPackets();
        const int result = av_write_trailer(formatContext);
        if (result < 0)
            noteError(QStringLiteral("Error finishing the video: ") + ffmpegError(result));
    }
    if (formatContext && formatContext->pb) {
        const int result = avio_closep(&formatContext->pb);
        if (result < 0)
            noteError(QStringLiteral("Error closing the video: ") + ffmpegError(result));
    }
    avcodec_free_context(&codecContext);
    sws_freeContext(scaler);
    scaler = nullptr;
    av_frame_free(&yuvFrame);
    av_frame_free(&rgbFrame);
    av_packet_free(&packet);
    avformat_free_context(formatContext);
    formatContext = nullptr;
    stream = nullptr;
    codec = nullptr;
    headerWritten = false;
    opened = false;
}

VideoStopResult qVideoEncoder::stopEncoding(QString fileName)
{
    const std::lock_guard<std::mutex> lock(mutex);
    VideoStopResult result;
    closeVideo();
    result.error = firstError;
    firstError.clear();

    if (tempVideoName.isEmpty()) {
        // Nothing was recorded: an older video of that name belonged to the
        // stream file the recording replaces, and must not play beside it.
        if (!fileName.isEmpty())
            QFile::remove(fileName);
        return result;
    }
    if (fileName.isEmpty()) {
        QFile::remove(tempVideoName);
        tempVideoName.clear();
        return result;
    }
    result.keptVideo = moveToFinalName(fileName);
    // From here the file is the user's (moved, or kept for them): the next
    // video and the destructor never touch it.
    tempVideoName.clear();
    return result;
}

// Empty when the video now has its name, else the path where it was kept.
QString qVideoEncoder::moveToFinalName(const QString& fileName)
{
    QString why;
    if (RecordingFiles::moveFileReplacing(tempVideoName, fileName, &why))
        return QString();
    qDebug().noquote() << "The video could not be saved as" << fileName + QLatin1Char(':') << why
                       << "- it was kept as" << tempVideoName;
    // An older video of that name belonged to the stream file the recording
    // has just replaced; left there it would play beside the new data.
    QFile::remove(fileName);
    return tempVideoName;
}
