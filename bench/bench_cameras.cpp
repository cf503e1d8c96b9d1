// Costs of the cameras room that the user feels:
//  - encoder: time per recorded picture at 640 x 480 input (it runs inside
//    the acquisition cycle of 98 ms; goal 3 ms at the 99th percentile)
//  - playback: from the position asked for a frame to its picture on screen
//    (goal 20 ms at the 99th percentile)
//  - network camera: from the start of the opening to the first picture,
//    against the loopback RTSP camera
//  - the network camera in time: against the loopback camera at 25 pictures
//    a second whose pictures carry the time they were made, how many
//    distinct pictures a second the dock shows and the video records, how
//    old they are then, and the CPU the camera costs while it shows and
//    while it records; on an X display (the program starts itself under
//    xvfb-run when there is none)
// Each is measured in three runs or more and reported as the least, median
// and largest of them.
#include "BenchFigure.h"
#include "ffmpegNetworkCamera.h"
#include "ffmpegPicture.h"
#include "networkCamera.h"
#include "qVideoDecoder.h"
#include "qVideoEncoder.h"
#include "videolabelclass.h"

#include "PeerProcess.h"
#include "PictureCode.h"
#include "StreamOpening.h"
#include "TestThread.h"
#include "VideoFileProbe.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <sys/resource.h>
#include <vector>

namespace {

void print(const char* what, const BenchSamples& f, size_t n)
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

constexpr int runs = 3;

void benchEncoder(const QString& folder)
{
    std::vector<QImage> pictures;
    for (int i = 0; i < 50; ++i)
        pictures.push_back(cameraPicture(i));
    std::vector<BenchSamples> each;
    for (int run = 0; run < runs; ++run) {
        qVideoEncoder encoder(nullptr, 640, 480);
        std::vector<double> ms;
        QElapsedTimer clock;
        for (int i = 0; i < 1000; ++i) {
            clock.start();
            encoder.encodeFrame(pictures[size_t(i) % pictures.size()]);
            if (i > 0)  // the first one opens the file
                ms.push_back(clock.nsecsElapsed() / 1e6);
        }
        each.push_back(BenchSamples::of(ms));
        print("encoder, per picture (640x480 in, 480x360 out)", each.back(), ms.size());
        clock.start();
        encoder.stopEncoding(folder + QStringLiteral("/bench.avi"));
        std::printf("%-44s %7.2f ms\n", "encoder, end of a 1000-picture video", clock.nsecsElapsed() / 1e6);
    }
    BenchSamples::report("recording video: one picture, 640 × 480 in, WMV2 480 × 360 out, inside the acquisition "
                         "cycle (goal: p99 3 ms), 999 pictures",
                         "ms", each);
}

// One run: a decoder of its own, every frame in turn and then at random.
bool playbackRun(const QString& folder, int pictures, BenchSamples* next, BenchSamples* any)
{
    qVideoDecoder decoder(120);
    decoder.slotSetNumberOfSensorFrames(pictures);
    decoder.slotOpenFile(folder + QStringLiteral("/play.bin"));
    QElapsedTimer wait;
    wait.start();
    while (decoder.msPerPicture() != 40.0 || wait.elapsed() < 500) {
        if (wait.elapsed() > 20000) {
            std::printf("playback: the player did not tell the video's length within 20 s\n");
            return false;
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
    *next = BenchSamples::of(forward);
    *any = BenchSamples::of(random);
    print("playback, next frame to its picture", *next, forward.size());
    print("playback, any frame to its picture", *any, random.size());
    if (lost(forward) || lost(random)) {
        std::printf("playback: %ld pictures did not arrive within 5 s\n", long(lost(forward) + lost(random)));
        return false;
    }
    return true;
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
    std::vector<BenchSamples> next(runs), any(runs);
    for (int run = 0; run < runs; ++run) {
        if (!playbackRun(folder, pictures, &next[size_t(run)], &any[size_t(run)]))
            return;
    }
    BenchSamples::report("playback through the GStreamer player: from a frame's position to its picture, frame "
                         "after frame (goal: p99 20 ms)",
                         "ms", next);
    BenchSamples::report("the same, frames at random", "ms", any);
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
    print("network camera, opening to first picture", BenchSamples::of(ms), ms.size());
    BenchFigure{"network camera: from openStream to the first converted picture, loopback RTSP camera with a key "
                "picture every 10",
                "ms", ms}
        .report();
}

// --- the network camera in time ---------------------------------------------

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(v.size() * p))];
}

struct Usage {
    double cpu = 0;  // s
    long switches = 0;
};

Usage usage(int who)
{
    rusage u {};
    getrusage(who, &u);
    return {double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6,
            u.ru_nvcsw};
}

// The event loop as the viewer runs it, waiting for its events.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One run's figures, in the order they are measured.
struct Measure {
    QString what, unit;
    double value;
};
using Run = QVector<Measure>;

void set(Run& run, const QString& what, const QString& unit, double value)
{
    run.push_back({what, unit, value});
}

// Pictures a second and their ages, of pictures seen at the given times.
void pictureFigures(Run& run, const QString& what, const QVector<QImage>& pictures, const QVector<qint64>& atMs,
                    double seconds)
{
    QSet<int> distinct;
    std::vector<double> ages;
    int repeats = 0;
    int previous = -1;
    for (int i = 0; i < pictures.size(); ++i) {
        const int number = picturecode::readNumber(pictures[i]);
        distinct.insert(number);
        if (number == previous)
            ++repeats;
        previous = number;
        ages.push_back(double(picturecode::ageMs(pictures[i], atMs[i])));
    }
    set(run, what + QStringLiteral(": distinct pictures a second"), QStringLiteral("per s"), distinct.size() / seconds);
    set(run, what + QStringLiteral(": repeated pictures"), QStringLiteral("%"),
        pictures.isEmpty() ? 0 : 100.0 * repeats / pictures.size());
    set(run, what + QStringLiteral(": picture age, median"), QStringLiteral("ms"), percentile(ages, 0.5));
    set(run, what + QStringLiteral(": picture age, 99th percentile"), QStringLiteral("ms"), percentile(ages, 0.99));
}

// The recording video made by calling slotEncode every periodMs, as the
// acquisition thread does for every recorded frame.
void recordFor(networkCamera& camera, Run& run, const QString& what, int periodMs, int seconds, const QString& video)
{
    QVector<qint64> calls;
    const Usage start = usage(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    {
        TestThread acquisition([&] {
            auto due = std::chrono::steady_clock::now();
            const int frames = seconds * 1000 / periodMs;
            for (int i = 0; i < frames; ++i) {
                std::this_thread::sleep_until(due);
                calls << QDateTime::currentMSecsSinceEpoch();
                camera.slotEncode();
                due += std::chrono::milliseconds(periodMs);
            }
        });
        runFor(seconds * 1000);
        acquisition.wait(30000);
    }
    const double elapsed = wall.elapsed() / 1000.0;
    set(run, what + QStringLiteral(": CPU of the whole process"), QStringLiteral("% of one core"),
        100.0 * (usage(RUSAGE_SELF).cpu - start.cpu) / elapsed);
    camera.slotStopEncoding(video);
    const VideoFileProbe probe(video);
    if (probe.pictures.size() != calls.size())
        std::printf("  %s: %d pictures for %d frames\n", qPrintable(what), int(probe.pictures.size()),
                    int(calls.size()));
    const int n = std::min(int(probe.pictures.size()), int(calls.size()));
    pictureFigures(run, what, probe.pictures.mid(0, n), calls.mid(0, n), double(n) * periodMs / 1000.0);
}

bool liveRun(const QString& folder, Run& run)
{
    PeerProcess server;
    if (!server.start(QStringLiteral("rtsp_server.py"), {QStringLiteral("--time-code")})) {
        std::printf("network camera in time: the loopback camera did not start\n");
        return false;
    }
    // The dock's picture in the default window, about 480 x 270; the camera,
    // which deletes its picture, goes first.
    QWidget window;
    networkCamera camera;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(camera.pictureWidget());
    window.resize(480, 290);
    window.show();
    if (!opensStream(camera, server.url())) {
        std::printf("network camera in time: the stream did not open\n");
        return false;
    }
    runFor(2000);  // first pictures, key picture, caches

    const int seconds = 8;
    // Shown: every new picture in the dock, as it is put on screen.
    {
        QVector<QImage> shown;
        QVector<qint64> at;
        qint64 lastKey = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            const QPixmap pixmap = camera.pictureWidget()->pictureLabel()->pixmap(Qt::ReturnByValue);
            if (!pixmap.isNull() && pixmap.cacheKey() != lastKey) {
                lastKey = pixmap.cacheKey();
                at << QDateTime::currentMSecsSinceEpoch();
                shown << pixmap.toImage();
            }
        }
        pictureFigures(run, QStringLiteral("shown in the dock"), shown, at, seconds);
    }
    // The cost of showing alone, nothing measuring meanwhile.
    {
        const Usage all = usage(RUSAGE_SELF);
        const Usage gui = usage(RUSAGE_THREAD);
        QElapsedTimer wall;
        wall.start();
        runFor(seconds * 1000);
        const double elapsed = wall.elapsed() / 1000.0;
        const QString core = QStringLiteral("% of one core");
        set(run, QStringLiteral("showing in the dock: CPU of the whole process"), core,
            100.0 * (usage(RUSAGE_SELF).cpu - all.cpu) / elapsed);
        set(run, QStringLiteral("showing in the dock: CPU of the GUI thread"), core,
            100.0 * (usage(RUSAGE_THREAD).cpu - gui.cpu) / elapsed);
        set(run, QStringLiteral("showing in the dock: voluntary switches of the GUI thread"), QStringLiteral("per s"),
            (usage(RUSAGE_THREAD).switches - gui.switches) / elapsed);
    }
    // Recorded: at the viewer's cycle of 98 ms, and at the camera's own rate.
    recordFor(camera, run, QStringLiteral("recorded, a frame every 98 ms as the viewer records"), 98, seconds,
              folder + QStringLiteral("/live98.avi"));
    recordFor(camera, run, QStringLiteral("recorded, a frame every 40 ms, the camera's own rate"), 40, seconds,
              folder + QStringLiteral("/live40.avi"));
    return true;
}

void benchLiveCamera(const QString& folder)
{
    QVector<Run> all;
    for (int i = 0; i < runs; ++i) {
        Run run;
        if (liveRun(folder, run))
            all << run;
    }
    if (all.isEmpty())
        return;
    std::printf("network camera in time, 25 pictures/s loopback source, %d runs:\n", int(all.size()));
    std::string prefix = "network camera, 25 pictures/s loopback source with time-coded pictures, on an X display, ";
    for (const Measure& first : all.first()) {
        std::vector<double> v;
        for (const Run& run : all) {
            for (const Measure& m : run) {
                if (m.what == first.what)
                    v.push_back(m.value);
            }
        }
        BenchFigure{prefix + first.what.toStdString(), first.unit.toStdString(), v}.report();
        prefix = "the network camera ";
    }
}

// The live part wants a real X display: without one, the program runs
// itself again under xvfb-run.
void onAnXDisplay(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("VISTREL_BENCH_UNDER_XVFB")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return;
    }
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty()) {
        std::printf("(no X display and no xvfb-run: the live part runs offscreen)\n");
        return;
    }
    qputenv("VISTREL_BENCH_UNDER_XVFB", "1");
    qputenv("QT_QPA_PLATFORM", "xcb");
    std::vector<char*> arguments;
    const QByteArray program = xvfb.toLocal8Bit();
    static char auto_[] = "-a";
    arguments.push_back(const_cast<char*>(program.constData()));
    arguments.push_back(auto_);
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    std::fflush(stdout);
    execv(program.constData(), arguments.data());
    std::printf("(xvfb-run could not be started: the live part runs offscreen)\n");
}

}  // namespace

// bench_cameras [live]: all parts, or the network camera in time only.
int main(int argc, char** argv)
{
    onAnXDisplay(argc, argv);
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir folder;
    const bool liveOnly = argc > 1 && QByteArray(argv[1]) == "live";
    if (!liveOnly) {
        benchEncoder(folder.path());
        benchPlayback(folder.path());
        benchNetworkCamera();
    }
    benchLiveCamera(folder.path());
    return 0;
}
