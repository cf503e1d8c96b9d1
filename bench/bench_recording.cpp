// Costs of recording and playback on the files a day of use gives.
//
//   bench_recording [--folder DIR] [--runs N]
//
// 1. Opening and indexing a 24-hour recording (881,633 frames at 98 ms) of
//    target lists and one of raw data: chooseFile on a reader made for the
//    run (the header's checks and one pass over every time stamp, in reads
//    of about 4 MB), set beside a plain fread of the same file in reads of
//    the same size. Warm: the whole file in the page cache, as after it was
//    just written or opened; cold (the target lists only): none of it, as
//    after a restart, so both read the disk. Goal: 0.5 s each.
// 2. The recorder's cost per frame, write through to the system included,
//    for a target list and a raw-data record. Goal: 0.1 ms.
// 3. Stopping a 1-hour recording (36,735 frames) under a name in the same
//    file system: a rename, not a copy. Goal: 1 s. For scale, the same into
//    another file system (/dev/shm) when there is one, which is a copy.
//    The recordings grow in a folder of unsaved recordings below DIR.
// Each measurement is made N times (default and at least 3). The files go to
// DIR (default: the temporary folder) and are removed after; the settings a
// playback writes go to a temporary folder, not the user's.
#include "BenchFigure.h"
#include "StreamFileHeader.h"
#include "qPlaybackData.h"
#include "qRecordData.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int dayFrames = 881633;
constexpr int hourFrames = 36735;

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

// The share of the file's pages in the page cache, 0 to 1; -1 when unknown.
double residentShare(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return -1;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    double share = -1;
    void* map = size > 0 ? ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (map != MAP_FAILED) {
        const long page = ::sysconf(_SC_PAGESIZE);
        std::vector<unsigned char> in((size_t(size) + size_t(page) - 1) / size_t(page));
        if (::mincore(map, size_t(size), in.data()) == 0)
            share = double(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; })) / double(in.size());
        ::munmap(map, size_t(size));
    }
    ::close(fd);
    return share;
}

// The file's pages written to the disk and, when `drop`, dropped from the
// page cache, leaving the file on the disk only.
void writeOut(const QString& path, bool drop)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    if (drop)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The floor of an opening: the whole file read by fread in reads of 4 MB.
double freadMs(const QString& path)
{
    std::vector<char> buffer(4 << 20);
    QElapsedTimer clock;
    clock.start();
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        return -1;
    while (std::fread(buffer.data(), 1, buffer.size(), f) == buffer.size()) {
    }
    std::fclose(f);
    return clock.nsecsElapsed() / 1e6;
}

// chooseFile on a reader of its own, as the playback window opens a file.
double openMs(const QString& path)
{
    qPlaybackData reader(nullptr);
    QElapsedTimer clock;
    clock.start();
    const QString loaded = reader.chooseFile(path);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (loaded != path || reader.getFrameCount() != dayFrames) {
        std::printf("  load failed: %s\n", qPrintable(reader.getLoadProblem()));
        return -1;
    }
    return ms;
}

std::string megabytes(const QString& path)
{
    return std::to_string(int(QFileInfo(path).size() / 1000000.0 + 0.5)) + " MB";
}

void benchOpening(const QString& folder, const char* what, uint32_t frameSize, int runs, bool cold)
{
    const QString path = folder + QStringLiteral("/bench-day-%1.bin").arg(frameSize);
    if (!writeSynthetic(path, frameSize, dayFrames)) {
        std::printf("%s: cannot write %s\n", what, qPrintable(path));
        return;
    }
    // on the disk before anything is timed, so that no write-out runs
    // meanwhile; and read from it once, since the first read of a file just
    // written took twice as long as the next ones here (the disk of a
    // virtual machine), which an opening after a restart does not see
    writeOut(path, cold);
    if (cold)
        freadMs(path);
    const std::string file = std::string(what) + " (881,633 frames, " + megabytes(path) + ")";
    std::vector<double> warmOpen, warmRead, coldOpen, coldRead;
    for (int run = 1; run <= runs; ++run) {
        freadMs(path);  // whatever an earlier run or other programs left out is read back first
        const double resident = residentShare(path);
        warmOpen.push_back(openMs(path));
        warmRead.push_back(freadMs(path));
        std::printf("  run %d, warm (%.0f %% of the file in the page cache): open %.1f ms, fread %.1f ms\n", run,
                    100 * resident, warmOpen.back(), warmRead.back());
        if (!cold)
            continue;
        writeOut(path, true);
        const double residentOpen = residentShare(path);
        coldOpen.push_back(openMs(path));
        writeOut(path, true);
        const double residentRead = residentShare(path);
        coldRead.push_back(freadMs(path));
        std::printf("  run %d, cold (%.0f %% and %.0f %% of the file in the page cache): open %.1f ms, fread %.1f ms\n",
                    run, 100 * residentOpen, 100 * residentRead, coldOpen.back(), coldRead.back());
    }
    if (std::count(warmOpen.begin(), warmOpen.end(), -1.0) || std::count(coldOpen.begin(), coldOpen.end(), -1.0))
        return;
    BenchFigure{"open and index a 24-hour recording of " + file + ", warm (in the page cache)", "ms", warmOpen,
                {{"a plain fread of the file", warmOpen, warmRead}}}
        .report();
    if (cold)
        BenchFigure{"the same, cold (read from the disk)", "ms", coldOpen,
                    {{"a plain fread of the file, cold", coldOpen, coldRead}}}
            .report();
    QFile::remove(path);
}

void benchRecorder(const char* what, uint32_t frameSize, int frames, int runs)
{
    std::vector<double> p50, p99;
    for (int run = 1; run <= runs; ++run) {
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
        p50.push_back(us[us.size() / 2]);
        p99.push_back(us[us.size() * 99 / 100]);
        std::printf("  run %d, %s: p50 %6.1f us  p99 %6.1f us  max %7.1f us\n", run, what, p50.back(), p99.back(),
                    us.back());
        QFile::remove(recorder.finishRecording(QDir::tempPath() + QStringLiteral("/bench-recorder.bin")));
    }
    const std::string frame = std::string("recorder, one ") + what + " (" + std::to_string(frameSize)
                              + " bytes) written through to the system, " + std::to_string(frames) + " frames: ";
    BenchFigure{frame + "median (goal: 100 µs)", "µs", p50}.report();
    BenchFigure{"the same: 99th percentile", "µs", p99}.report();
}

// ms to stop a 1-hour recording under a name in targetFolder
double stopMs(const QString& targetFolder)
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
    delete recorder;
    QFile::remove(saved);
    if (saved != target) {
        std::printf("  the recording was NOT SAVED under its name\n");
        return -1;
    }
    return ms;
}

void benchStop(const QString& targetFolder, const std::string& what, int runs)
{
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        ms.push_back(stopMs(targetFolder));
        if (ms.back() < 0)
            return;
    }
    BenchFigure{what, "ms", ms}.report();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"folder", "Where the test files go.", "dir", QDir::tempPath()});
    parser.addOption({"runs", "Runs of each measurement (at least 3).", "n", "3"});
    parser.process(app);
    const QString folder = QDir(parser.value("folder")).absolutePath();
    const int runs = std::max(3, parser.value("runs").toInt());
    // Recordings grow in the folder of unsaved recordings: below DIR, not in
    // the user's application data. A playback notes its folder in the
    // settings: not in the user's either.
    const QString data = folder + QStringLiteral("/bench-recording-data");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());

    std::printf("Opening and indexing a 24-hour recording beside a plain fread of it (goal 500 ms), %d runs\n", runs);
    benchOpening(folder, "target lists, 328 bytes a frame", 328, runs, true);
    benchOpening(folder, "raw data, 2056 bytes a frame", 2056, runs, false);

    std::printf("Recorder, one frame written through (goal 100 us)\n");
    benchRecorder("target list", 328, 20000, runs);
    benchRecorder("raw-data record", 2056, 20000, runs);

    std::printf("Stopping a 1-hour recording (36,735 target lists, 12 MB) under a name (goal 1000 ms)\n");
    benchStop(folder,
              "stop a 1-hour recording (36,735 target lists) under a name in the same file system, a rename "
              "(goal: 1000 ms)",
              runs);
    const QString shm = QStringLiteral("/dev/shm/bench-recording-%1").arg(QCoreApplication::applicationPid());
    if (QDir().mkpath(shm) && QStorageInfo(shm).device() != QStorageInfo(folder).device())
        benchStop(shm, "the same to a name on another file system (/dev/shm), a copy (for scale)", runs);
    QDir(shm).removeRecursively();
    QDir(data).removeRecursively();
    return 0;
}
