// Costs of recording and playback on the files a day of use gives.
//
//   bench_recording [--folder DIR] [--repeat N]
//
// 1. Opening and indexing a 24-hour recording (881,633 frames at 98 ms) of
//    target lists and one of raw data, warm (the file in the page cache):
//    the reader's checks and its pass over every time stamp. Goal: 0.5 s each.
// 2. The recorder's cost per frame, write through to the system included,
//    for a target list and a raw-data record. Goal: 0.1 ms.
// 3. Stopping a 1-hour recording (36,735 frames) under a name in the same
//    file system: a rename, not a copy. Goal: 1 s. For scale, the same into
//    another file system (/dev/shm) when there is one, which is a copy.
// The files go to DIR (default: the temporary folder) and are removed after.
#include "recording/StreamFileHeader.h"
#include "recording/qPlaybackData.h"
#include "recording/qRecordData.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStorageInfo>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int dayFrames = 881633;
constexpr int hourFrames = 36735;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool writeSynthetic(const QString& path, uint32_t frameSize, int frames)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(StreamFileHeader::forRecording(PlaybackSystemInfo::forViewerRecording(frameSize)).toBytes());
    const int stride = int(frameSize) + 8;
    const int perBlock = std::max(1, (4 << 20) / stride);
    QByteArray block(perBlock * stride, '\0');
    qint64 t = QDateTime::currentMSecsSinceEpoch();
    for (int k = 0; k < frames; k += perBlock) {
        const int n = std::min(perBlock, frames - k);
        for (int i = 0; i < n; ++i) {
            t += 97 + (i % 3);
            qToLittleEndian<qint64>(t, block.data() + qint64(i) * stride);
        }
        if (file.write(block.constData(), qint64(n) * stride) != qint64(n) * stride)
            return false;
    }
    return file.flush();
}

void benchOpening(const QString& folder, const char* what, uint32_t frameSize, int repeat)
{
    const QString path = folder + QStringLiteral("/bench-day-%1.bin").arg(frameSize);
    if (!writeSynthetic(path, frameSize, dayFrames)) {
        std::printf("%-44s cannot write %s\n", what, qPrintable(path));
        return;
    }
    qPlaybackData reader(nullptr);
    reader.chooseFile(path); // brings the file into the page cache
    std::vector<double> ms;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QString loaded = reader.chooseFile(path);
        ms.push_back(clock.nsecsElapsed() / 1e6);
        if (loaded != path || reader.getFrameCount() != dayFrames)
            std::printf("  load failed: %s\n", qPrintable(reader.getLoadProblem()));
    }
    std::printf("%-44s %8.1f ms (median of %d, %.0f MB, cycle %d ms)\n", what, median(ms), repeat,
                QFileInfo(path).size() / 1048576.0, reader.getCycleTime());
    QFile::remove(path);
}

void benchRecorder(const char* what, uint32_t frameSize, int frames)
{
    qRecordData recorder(PlaybackSystemInfo::forViewerRecording(frameSize), nullptr);
    const QByteArray record(int(frameSize), '\x5a');
    std::vector<double> us;
    us.reserve(size_t(frames));
    for (int i = 0; i < frames; ++i) {
        QElapsedTimer clock;
        clock.start();
        recorder.saveFrame(record.constData(), frameSize);
        us.push_back(clock.nsecsElapsed() / 1e3);
    }
    std::sort(us.begin(), us.end());
    std::printf("%-44s p50 %6.1f us  p99 %6.1f us  max %7.1f us\n", what, us[us.size() / 2], us[us.size() * 99 / 100],
                us.back());
    QFile::remove(recorder.finishRecording(QDir::tempPath() + QStringLiteral("/bench-recorder.bin")));
}

void benchStop(const QString& targetFolder, const char* what)
{
    auto* recorder = new qRecordData(PlaybackSystemInfo::forViewerRecording(328), nullptr);
    const QByteArray record(328, '\x5a');
    for (int i = 0; i < hourFrames; ++i)
        recorder->saveFrame(record.constData(), 328);
    const QString target = targetFolder + QStringLiteral("/bench-hour.bin");
    QElapsedTimer clock;
    clock.start();
    const QString saved = recorder->finishRecording(target);
    const double ms = clock.nsecsElapsed() / 1e6;
    std::printf("%-44s %8.1f ms (%.1f MB)%s\n", what, ms, QFileInfo(saved).size() / 1048576.0,
                saved == target ? "" : "  NOT SAVED");
    delete recorder;
    QFile::remove(saved);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"folder", "Where the test files go.", "dir", QDir::tempPath()});
    parser.addOption({"repeat", "Warm openings to time.", "n", "5"});
    parser.process(app);
    const QString folder = QDir(parser.value("folder")).absolutePath();
    const int repeat = std::max(1, parser.value("repeat").toInt());
    // Recordings grow in the folder of unsaved recordings: below DIR, not in
    // the user's application data.
    const QString data = folder + QStringLiteral("/bench-recording-data");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));

    std::printf("Opening and indexing a 24-hour recording, warm (goal 500 ms)\n");
    benchOpening(folder, "  target lists (328 bytes a frame)", 328, repeat);
    benchOpening(folder, "  raw data (2056 bytes a frame)", 2056, repeat);

    std::printf("Recorder, one frame written through (goal 100 us)\n");
    benchRecorder("  target list", 328, 20000);
    benchRecorder("  raw data", 2056, 20000);

    std::printf("Stopping a 1-hour recording under a name (goal 1000 ms)\n");
    benchStop(folder, "  same file system (rename)");
    const QString shm = QStringLiteral("/dev/shm/bench-recording-%1").arg(QCoreApplication::applicationPid());
    if (QDir().mkpath(shm) && QStorageInfo(shm).device() != QStorageInfo(folder).device())
        benchStop(shm, "  to /dev/shm (copy, for scale)");
    QDir(shm).removeRecursively();
    QDir(data).removeRecursively();
    return 0;
}
