// Reads a recording video back with FFmpeg, independently of the viewer's
// decoder: its codec, size, rate and bit rate, and every picture.
#pragma once

#include <QImage>
#include <QString>
#include <QVector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

// Opens a video file, fills the fields from its headers and then runs it through a decoder to the
// end, all in the constructor, so `ok` is what to look at first. Data goes from the container to
// its single stream, to a decoder for that stream, and from each frame to an entry of `pictures`.
// The FFmpeg objects live no longer than the constructor.
struct VideoFileProbe {
    bool ok = false;
    QString codec;
    QString container;
    int width = 0;
    int height = 0;
    AVRational timeBase {0, 1};
    AVRational frameRate {0, 1};
    qint64 bitRate = 0;
    QVector<QImage> pictures;

    explicit VideoFileProbe(const QString& path, bool decode = true)
    {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
            return;
        // A second stream, such as sound, fails the probe, so index 0 below is the whole content.
        if (avformat_find_stream_info(format, nullptr) < 0 || format->nb_streams != 1) {
            avformat_close_input(&format);
            return;
        }
        AVStream* stream = format->streams[0];
        container = QString::fromLatin1(format->iformat->name);
        codec = QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id));
        width = stream->codecpar->width;
        height = stream->codecpar->height;
        timeBase = stream->time_base;
        // A zero numerator means the average rate is unknown; the guessed base rate stands in.
        frameRate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
        bitRate = stream->codecpar->bit_rate;
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        AVCodecContext* context = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(context, stream->codecpar);
        if (avcodec_open2(context, decoder, nullptr) < 0) {
            avcodec_free_context(&context);
            avformat_close_input(&format);
            return;
        }
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        SwsContext* sws = nullptr;
        auto take = [&] {
            while (avcodec_receive_frame(context, frame) >= 0) {
                // An empty image still counts the frame, so `pictures.size()` holds without the
                // cost of converting.
                if (!decode) {
                    pictures.append(QImage());
                    continue;
                }
                QImage image(frame->width, frame->height, QImage::Format_RGB888);
                sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format),
                                           frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr,
                                           nullptr, nullptr);
                uint8_t* data[4] = {image.bits(), nullptr, nullptr, nullptr};
                // QImage pads its rows to 4 bytes: 10 pixels take 30 bytes but a line of 32.
                int lines[4] = {int(image.bytesPerLine()), 0, 0, 0};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, data, lines);
                pictures.append(image);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (avcodec_send_packet(context, packet) >= 0)
                take();
            av_packet_unref(packet);
        }
        // A null packet puts the decoder into draining; frames it held back for reordering come
        // out in the last take().
        avcodec_send_packet(context, nullptr);
        take();
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        avformat_close_input(&format);
        // Stays false when the decoder does not open, although codec and size are filled by then.
        ok = true;
    }
};
