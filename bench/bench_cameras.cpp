// Costs of the cameras room that the user feels:
//  - encoder: time per recorded picture at 640 x 480 input (it runs inside
//    the acquisition cycle of 98 ms; goal 3 ms at the 99th percentile)
//  - playback: from the position asked for a frame to its picture on screen
//    (goal 20 ms at the 99th percentile)
//  - network camera: from the start of the opening to the first picture,
//    against the loopback RTSP camera
#include "ffmpegNetworkCamera.h"
#include "qVideoDecoder.h"
#include "qVideoEncoder.h"
#include "videolabelclass.h"

#include "PeerProcess.h"
#include "PictureCode.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Figures {
    double mean = 0, p50 = 0, p99 = 0, max = 0;
};

Figures figures(std::vector<double> ms)
{
    Figures f;
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    for (double v : ms)
        f.mean += v;
    f.mean /= ms.size();
    f.p50 = ms[ms.size() / 2];
    f.p99 = ms[std::min(ms.size() - 1, size_t(ms.size() * 0.99))];
    f.max = ms.back();
    return f;
}

void print(const char* what, const Figures& f, size_t n)
{
    std::printf("%-44s n=%-4zu mean %7.2f ms  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", what, n, f.mean, f.p50,
                f.p99, f.max);
}

// A camera-like picture: the code bands with a moving texture over them,
// so that the encoder has detail to spend its bits on.
QImage cameraPicture(int number)
{
    QImage image = picturecode::make(number, 640, 480);
    for (int y = 0; y < image.height(); y += 2) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; x += 5)
            row[x] = uchar(row[x] ^ ((x + y + number * 7) & 0x3f));
    }
    return image;
}

void benchEncoder(const QString& folder)
{
    qVideoEncoder encoder(nullptr, 640, 480);
    std::vector<QImage> pictures;
    for (int i = 0; i < 50; ++i)
        pictures.push_back(cameraPicture(i));
    std::vector<double> ms;
    QElapsedTimer clock;
    for (int i = 0; i < 1000; ++i) {
        clock.start();
        encoder.encodeFrame(pictures[size_t(i) % pictures.size()]);
        if (i > 0)  // the first one opens the file
            ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    print("encoder, per picture (640x480 in, 480x360 out)", figures(ms), ms.size());
    clock.start();
    encoder.stopEncoding(folder + QStringLiteral("/bench.avi"));
    std::printf("%-44s %7.2f ms\n", "encoder, end of a 1000-picture video", clock.nsecsElapsed() / 1e6);
}

void benchPlayback(const QString& folder)
{
    const int pictures = 250;
    {
        qVideoEncoder encoder(nullptr, 640, 480);
        for (int i = 0; i < pictures; ++i)
            encoder.encodeFrame(cameraPicture(i));
        encoder.stopEncoding(folder + QStringLiteral("/play.avi"));
    }
    qVideoDecoder decoder(120);
    decoder.slotSetNumberOfSensorFrames(pictures);
    decoder.slotOpenFile(folder + QStringLiteral("/play.bin"));
    QElapsedTimer wait;
    wait.start();
    while (decoder.msPerPicture() != 40.0 || wait.elapsed() < 500) {
        if (wait.elapsed() > 20000) {
            std::printf("playback: the player did not tell the video's length within 20 s\n");
            return;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    auto latency = [&](int frame) {
        QElapsedTimer clock;
        clock.start();
        decoder.setPositionForFrame(frame);
        while (picturecode::read(decoder.getVideoLabel()->image) != frame - 1) {
            if (clock.elapsed() > 5000)
                return -1.0;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        return clock.nsecsElapsed() / 1e6;
    };
    std::vector<double> forward, random;
    for (int frame = 1; frame <= pictures; ++frame)
        forward.push_back(latency(frame));
    QRandomGenerator generator(5300);
    for (int i = 0; i < 200; ++i)
        random.push_back(latency(1 + generator.bounded(pictures)));
    auto lost = [](const std::vector<double>& v) { return std::count(v.begin(), v.end(), -1.0); };
    print("playback, next frame to its picture", figures(forward), forward.size());
    print("playback, any frame to its picture", figures(random), random.size());
    if (lost(forward) || lost(random))
        std::printf("playback: %ld pictures did not arrive within 5 s\n", long(lost(forward) + lost(random)));
}

void benchNetworkCamera()
{
    PeerProcess server;
    if (!server.start(QStringLiteral("rtsp_server.py"))) {
        std::printf("network camera: the loopback camera did not start\n");
        return;
    }
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        ffmpegNetworkCamera client;
        if (!client.openStream(server.url()))
            continue;
        while (client.copyPicture().isNull() && clock.elapsed() < 10000)
            client.captureFrame();
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    print("network camera, opening to first picture", figures(ms), ms.size());
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir folder;
    benchEncoder(folder.path());
    benchPlayback(folder.path());
    benchNetworkCamera();
    return 0;
}
