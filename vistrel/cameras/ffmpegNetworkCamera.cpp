/*
 * Opens an RTSP stream with FFmpeg and turns its packets into RGB24 pictures. openStream builds
 * the FFmpeg state anew, beginning with release; captureFrame reads, decodes, converts with what
 * preparePicture set up and hands a copy to publish, and after a read error it pauses and calls
 * openStream again. Blocking FFmpeg calls poll interruptCallback, which ends them on an abort
 * request or when the current phase has run out of time, so phaseStartMs and phase have to be set
 * before such a call.
 */
#include "ffmpegNetworkCamera.h"
#include "ffmpegQuiet.h"
#include "steadyClock.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr qint64 kOpenLimitMs = 4000;
constexpr qint64 kStreamInfoLimitMs = 8000;  // counted from the start of the opening
constexpr qint64 kReadLimitMs = 10000;
constexpr int kStreamInfoPauseMs = 500;
constexpr int kReconnectPauseMs = 4000;
constexpr int kMaxPacketsPerCapture = 20;
constexpr int kRgbAlignment = 32;

// The stream address with its credentials never goes to the debug stream.
void say(const char* text)
{
    qDebug().noquote().nospace() << text << "\n";
}

}  // namespace

ffmpegNetworkCamera::ffmpegNetworkCamera()
{
    silenceFfmpegLog();
    avformat_network_init();
}

ffmpegNetworkCamera::~ffmpegNetworkCamera()
{
    // The abort makes a running capture return early. The loop gives it up to 500 waits of 10 ms,
    // about 5 s, because release frees the objects that capture works with.
    requestAbort();
    for (int i = 0; i < 500 && captureRunning; ++i)
        QThread::msleep(10);
    say("Close Input");
    release();
    say("Input closed!");
    avformat_network_deinit();
}

// FFmpeg calls this during blocking operations, and a non-zero result makes the operation give up.
// The abort request comes first and so works in every phase; the time limits depend on the phase
// set before the call.
int ffmpegNetworkCamera::interruptCallback(void* opaque)
{
    auto* self = static_cast<ffmpegNetworkCamera*>(opaque);
    if (self->abortRequest)
        return 1;
    const qint64 elapsed = steadyMs() - self->phaseStartMs;
    switch (self->phase) {
    case Reading:
        if (elapsed > kReadLimitMs) {
            // Idle has no limit, so an expired read or open is interrupted once; further calls get
            // 0 unless an abort is requested.
            self->phase = Idle;
            return 1;
        }
        return 0;
    case Opening:
        if (elapsed > kOpenLimitMs) {
            self->phase = Idle;
            return 1;
        }
        return 0;
    // The phase stays as it is here, so once the time is over each further call in this phase
    // answers 1 again.
    case StreamInfo:
        return elapsed > kStreamInfoLimitMs ? 1 : 0;
    default:
        return 0;
    }
}

// Brings the object back to its unopened state, also from a half-built one, since openStream may
// have failed at any step. sws_freeContext does not null the pointer as the other free functions
// here do, hence the reset by hand. The url stays, as a reconnect needs it.
void ffmpegNetworkCamera::release()
{
    opened = false;
    if (formatContext)
        avformat_close_input(&formatContext);
    avcodec_free_context(&codecContext);
    sws_freeContext(swsContext);
    swsContext = nullptr;
    swsWidth = swsHeight = 0;
    swsFormat = -1;
    av_frame_free(&decodedFrame);
    av_frame_free(&rgbFrame);
    av_freep(&rgbBuffer);
    codec = nullptr;
    videoStreamIndex = -1;
}

// Returns false so that callers can return its result directly. lastFailure stays as the caller
// set it unless an abort was requested, which turns it into Cancelled. The FFmpeg objects are kept
// until the next release.
bool ffmpegNetworkCamera::fail(const char* text)
{
    say(text);
    if (abortRequest)
        lastFailure = Cancelled;
    opened = false;
    return false;
}

bool ffmpegNetworkCamera::pauseUnlessAborted(int ms)
{
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < ms) {
        if (abortRequest)
            return false;
        // Short steps instead of one long sleep: the abort request is looked at between them.
        QThread::msleep(qMin<qint64>(20, ms - pause.elapsed() + 1));
    }
    return !abortRequest;
}

// The RGB buffer and the converter for pictures of this size and format.
bool ffmpegNetworkCamera::preparePicture(int pictureWidth, int pictureHeight, int pixelFormat)
{
    // The buffer is tested as well as the converter: a failure further down can free the buffer
    // while the old converter and its size still match a later picture.
    if (swsContext && rgbBuffer && pictureWidth == swsWidth && pictureHeight == swsHeight
        && pixelFormat == swsFormat)
        return true;
    if (pixelFormat == AV_PIX_FMT_NONE)
        return fail("FFMPEG: Unknown pixel format");
    // Rows are padded to a multiple of 32 bytes: at a width of 638 the pixels take 1914 bytes and
    // the row 1920.
    const int size = av_image_get_buffer_size(AV_PIX_FMT_RGB24, pictureWidth, pictureHeight, kRgbAlignment);
    if (size < 0)
        return fail("FFMPEG: av_image_get_buffer_size error");
    av_freep(&rgbBuffer);
    rgbBuffer = static_cast<unsigned char*>(av_malloc(size));
    if (!rgbBuffer)
        return fail("FFMPEG: NULL Buffer");
    if (av_image_fill_arrays(rgbFrame->data, rgbFrame->linesize, rgbBuffer, AV_PIX_FMT_RGB24, pictureWidth,
                             pictureHeight, kRgbAlignment) < 0) {
        av_freep(&rgbBuffer);
        return fail("FFMPEG: av_image_fill_arrays error");
    }
    sws_freeContext(swsContext);
    swsContext = sws_getContext(pictureWidth, pictureHeight, AVPixelFormat(pixelFormat), pictureWidth,
                                pictureHeight, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!swsContext) {
        av_freep(&rgbBuffer);
        return fail("FFMPEG: Unable to create the picture converter");
    }
    // Noted only once buffer and converter both exist, so the early return above cannot take a
    // failed set-up for a finished one.
    swsWidth = pictureWidth;
    swsHeight = pictureHeight;
    swsFormat = pixelFormat;
    width = pictureWidth;
    height = pictureHeight;
    return true;
}

bool ffmpegNetworkCamera::openStream(QString streamUrl)
{
    release();
    url = streamUrl;
    lastFailure = NoAnswer;

    AVDictionary* options = nullptr;
    // The media travels over TCP, only video is asked for, and nobuffer keeps down the delay from
    // buffering at the start.
    av_dict_set(&options, "fflags", "nobuffer", 0);
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    av_dict_set(&options, "allowed_media_types", "video", 0);

    formatContext = avformat_alloc_context();
    decodedFrame = av_frame_alloc();
    rgbFrame = av_frame_alloc();
    if (!formatContext || !decodedFrame || !rgbFrame) {
        av_dict_free(&options);
        return fail("FFMPEG: Out of memory");
    }
    // The context is allocated beforehand so that the callback is already in place while
    // avformat_open_input connects.
    formatContext->interrupt_callback.callback = &ffmpegNetworkCamera::interruptCallback;
    formatContext->interrupt_callback.opaque = this;
    formatContext->flags |= AVFMT_FLAG_NONBLOCK | AVFMT_FLAG_IGNDTS;

    const qint64 openStart = steadyMs();
    phaseStartMs = openStart;
    phase = Opening;
    int result = avformat_open_input(&formatContext, url.toUtf8().constData(), nullptr, &options);
    phase = Idle;
    // The dictionary now holds the options that were not used, and has to be freed after success
    // and failure alike.
    av_dict_free(&options);
    qDebug().noquote() << "Open network camera " + QString::number(result);
    if (result < 0) {
        lastFailure = openFailure(result);
        return fail("FFMPEG: Can not open this file");  // the input freed the context
    }
    // From here on the camera has answered: what fails is its picture.
    lastFailure = NoPicture;

    say("Find stream...");
    // 0 lets libavformat choose the length of the analysis itself.
    formatContext->max_analyze_duration = 0;
    // Only an abort makes this false, and fail then turns NoPicture into Cancelled.
    if (!pauseUnlessAborted(kStreamInfoPauseMs))
        return fail("FFMPEG: Unable to get stream info");
    // The clock goes back to the start of the opening: if that took 3000 ms and the pause 500, the
    // stream info has 4500 of its 8000 ms left.
    phaseStartMs = openStart;
    phase = StreamInfo;
    result = avformat_find_stream_info(formatContext, nullptr);
    phase = Idle;
    if (result < 0)
        return fail("FFMPEG: Unable to get stream info");

    for (unsigned i = 0; i < formatContext->nb_streams; ++i) {
        if (formatContext->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            videoStreamIndex = int(i);
            break;
        }
    }
    if (videoStreamIndex < 0)
        return fail("FFMPEG: Unable to find video stream");
    const AVCodecParameters* parameters = formatContext->streams[videoStreamIndex]->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0)
        return fail("FFMPEG: Wrong Picture size");
    if (!preparePicture(parameters->width, parameters->height, parameters->format))
        return false;

    codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return fail("FFMPEG: Unsupported codec");
    codecContext = avcodec_alloc_context3(codec);
    if (!codecContext)
        return fail("FFMPEG: Null pCodecCtx");
    if (avcodec_parameters_to_context(codecContext, parameters) < 0 || avcodec_open2(codecContext, codec, nullptr) < 0)
        return fail("FFMPEG: Unable to open codec");

    say("FFMPEG: initial successful");
    lastFailure = NoFailure;
    // Set last, because captureFrame takes it as the sign that the stream index, decoder and
    // frames are all there.
    opened = true;
    return true;
}

ffmpegNetworkCamera::Failure ffmpegNetworkCamera::openFailure(int result) const
{
    // Checked first: an interrupted open is just another negative result and would otherwise count
    // as NoAnswer.
    if (abortRequest)
        return Cancelled;
    switch (result) {
    case AVERROR_HTTP_UNAUTHORIZED:
    case AVERROR_HTTP_FORBIDDEN:
        return RefusedLogin;
    case AVERROR_HTTP_NOT_FOUND:
        return NoStreamThere;
    default:
        // Refused, unreachable, timed out, or an answer that is no RTSP.
        return NoAnswer;
    }
}

bool ffmpegNetworkCamera::captureFrame()
{
    // True without a picture, because the result tells whether the stream is usable and an abort
    // is no fault of the stream.
    if (abortRequest)
        return true;
    if (!opened)
        return false;

    // Clears the flag on every return. It is declared before the packet guard and so destroyed
    // after it: the packet is freed before captureRunning falls.
    struct Running {
        std::atomic<bool>& flag;
        explicit Running(std::atomic<bool>& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(captureRunning);
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return true;
    struct PacketGuard {
        AVPacket*& p;
        ~PacketGuard() { av_packet_free(&p); }
    } packetGuard {packet};

    // Ends at the first video packet or at the twentieth packet of other streams, so that those
    // cannot keep one call going without end.
    for (int count = 1;; ++count) {
        phaseStartMs = steadyMs();
        phase = Reading;
        const int result = av_read_frame(formatContext, packet);
        phase = Idle;
        if (result == AVERROR(EAGAIN))
            return true;  // nothing there yet; the stream is fine
        if (result < 0) {
            if (abortRequest)
                return true;
            // The guard clears the flag after openStream has returned, so it covers the pause and
            // the reopening.
            reconnecting = true;
            struct Reconnected {
                std::atomic<bool>& flag;
                ~Reconnected() { flag = false; }
            } reconnected {reconnecting};
            if (!pauseUnlessAborted(kReconnectPauseMs))
                return true;
            say("Trying to Reconnect...");
            // One attempt for each break: if it fails, opened is false and later captures return
            // false until an openStream succeeds.
            return openStream(url);
        }
        if (packet->stream_index != videoStreamIndex) {
            av_packet_unref(packet);
            if (abortRequest || count >= kMaxPacketsPerCapture)
                return true;
            continue;
        }
        // A decoder may need several packets before it gives a picture, so having none yet does
        // not count against the stream.
        if (avcodec_send_packet(codecContext, packet) < 0 || avcodec_receive_frame(codecContext, decodedFrame) < 0)
            return true;
        // The camera may change its size or format at any picture.
        if (!preparePicture(decodedFrame->width, decodedFrame->height, decodedFrame->format)) {
            // preparePicture reports through fail, which clears opened; left that way, the next
            // capture would give up the stream.
            opened = true;  // only this picture is lost
            return true;
        }
        // The size stays the same and only the pixel format changes. The copy made below is needed
        // because the next picture overwrites rgbBuffer.
        sws_scale(swsContext, decodedFrame->data, decodedFrame->linesize, 0, decodedFrame->height, rgbFrame->data,
                  rgbFrame->linesize);
        // Rows are read with the buffer's own stride, which is padded.
        publish(QImage(rgbBuffer, swsWidth, swsHeight, rgbFrame->linesize[0], QImage::Format_RGB888).copy());
        return true;
    }
}

void ffmpegNetworkCamera::publish(const QImage& picture)
{
    if (picture.isNull())
        return;
    const qint64 now = steadyMs();
    QImage previous;  // freed after the lock is given back
    // previous stands above the lock and is therefore destroyed after it; in the other order the
    // old image could be freed while readers wait.
    const std::lock_guard<std::mutex> lock(mutex);
    previous.swap(latest.image);
    latest.image = picture;
    ++latest.number;
    latest.takenMs = now;
}

ffmpegNetworkCamera::Picture ffmpegNetworkCamera::newest() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    // The copy shares its pixels with latest. It stays intact, since publish puts a new image in
    // place and does not write into the old one.
    return latest;
}

QSize ffmpegNetworkCamera::getPictureSize() const
{
    if (!opened)
        return QSize(640, 480);
    return QSize(width, height);
}
