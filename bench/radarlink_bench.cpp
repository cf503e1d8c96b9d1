// Round trips of the two data reads against the simulated module pacing its
// answers at the line rate: overhead over the pure line time (median, p99)
// and the CPU time the library spends per exchange, back to back and at the
// 10 lists/s of a poller. Then how the library fares when the line or its
// callers misbehave: a close and a single call while other threads loop on
// the same handle, calls on an unplugged line (time and memory per call), a
// babbling line (wall and CPU time of a call) and the frame processor alone,
// on one clean answer and on 64 KiB of junk.
//
// The exchanges are set beside their floor: the same request and answer on
// the same pseudo-terminal through a minimal loop of system calls, once
// waiting for every chunk (the least time an exchange can take) and once
// sleeping the line time before it reads (about the least CPU it can cost).
// Each measurement is made in several runs, the library and its floor side by
// side in each, and reported as the least, median and largest of the runs.
//
// The CPU figure is that of this whole process (every thread, the calling
// one and the port's worker alike); the simulated module runs in a process of
// its own and is not counted. Each thread's share and its context switches
// are shown too, and, for scale, what one bare 10 ms sleep of a thread costs
// on this machine: nearly all the CPU of an exchange goes to putting threads
// to sleep and waking them, and the exchange must sleep a few times.
#include "BenchFigure.h"
#include "KSR_processSerialFrame.h"
#include "SimModule.h"
#include "VRD5300.h"
#include "commandAuxiliaryKSR.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int LINE_RATE = 256000;
constexpr int BITS_PER_BYTE = 10;  // start, 8 data, stop

struct Cpu {
    double user = 0, system = 0;  // seconds; the split between the two is sampled by the kernel, the sum is exact
    long switches = 0;            // voluntary and forced context switches
};

// all threads of this process, also those that ended in between
Cpu processCpu()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) * 1e-6,
            double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) * 1e-6, u.ru_nvcsw + u.ru_nivcsw};
}

struct ThreadCpu {
    QString name;
    double seconds = 0;
    long switches = 0;
};

// per thread, from the kernel's scheduler statistics
std::map<QString, ThreadCpu> threadCpu()
{
    std::map<QString, ThreadCpu> threads;
    const QString self = QString::number(getpid());
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = QStringLiteral("/proc/self/task/") + tid + QLatin1Char('/');
        auto read = [&](const char* file) {
            QFile f(dir + QLatin1String(file));
            return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
        };
        ThreadCpu t;
        t.name = tid == self ? QStringLiteral("caller") : read("comm").trimmed();
        t.seconds = read("schedstat").section(QLatin1Char(' '), 0, 0).toDouble() * 1e-9;
        for (const QString& line : read("status").split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("ctxt_switches:")))
                t.switches += line.section(QLatin1Char(':'), 1).trimmed().toLong();
        }
        threads[tid] = t;
    }
    return threads;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

double lineMs(int bytes) { return 1000.0 * bytes * BITS_PER_BYTE / LINE_RATE; }

struct Trips {
    double medianMs = 0;  // of the whole exchange
    double p99Ms = 0;
    double cpuUs = 0;     // per exchange
};

// `periodMs` > 0: one exchange every periodMs, as a poller makes them;
// 0: back to back.
Trips run(const char* name, int requestBytes, int answerBytes, int rounds, const std::function<int()>& exchange,
          int periodMs = 0)
{
    const double line = lineMs(requestBytes + answerBytes);
    std::vector<double> overhead;
    int failures = 0;
    const auto threads0 = threadCpu();
    const Cpu cpu0 = processCpu();
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < rounds; ++i) {
        if (periodMs > 0)
            QThread::usleep(std::max<qint64>(0, qint64(i + 1) * periodMs * 1000 - total.nsecsElapsed() / 1000));
        QElapsedTimer t;
        t.start();
        if (exchange() != 0)
            ++failures;
        overhead.push_back(double(t.nsecsElapsed()) * 1e-6 - line);
    }
    const Cpu cpu1 = processCpu();
    const auto threads1 = threadCpu();
    const double userUs = (cpu1.user - cpu0.user) * 1e6 / rounds;
    const double systemUs = (cpu1.system - cpu0.system) * 1e6 / rounds;
    const double switches = double(cpu1.switches - cpu0.switches) / rounds;
    std::printf("%-14s %4d round trips, %5.1f/s  line %6.2f ms  overhead median %6.2f ms  p99 %6.2f ms  "
                "CPU %6.1f us/exchange (user %.1f, system %.1f), %.1f context switches  failures %d\n",
                name, rounds, rounds * 1000.0 / double(total.elapsed()), line, percentile(overhead, 0.5),
                percentile(overhead, 0.99), userUs + systemUs, userUs, systemUs, switches, failures);
    std::printf("%-14s per thread:", "");
    for (const auto& [tid, t1] : threads1) {
        const auto t0 = threads0.find(tid);
        const double s0 = t0 == threads0.end() ? 0 : t0->second.seconds;
        const long c0 = t0 == threads0.end() ? 0 : t0->second.switches;
        const double us = (t1.seconds - s0) * 1e6 / rounds;
        if (us >= 0.05)
            std::printf("  %s %.1f us, %.1f switches", qPrintable(t1.name), us, double(t1.switches - c0) / rounds);
    }
    std::printf("\n");
    return {line + percentile(overhead, 0.5), line + percentile(overhead, 0.99), userUs + systemUs};
}

// The floor of an exchange: its request and answer on the pseudo-terminal by
// plain system calls in the calling thread, nothing else.
class MinimalLoop {
public:
    enum class Wait {
        EveryChunk,  // poll and read each chunk as it comes
        LineTime,    // sleep the line time of request and answer first, then read what is left
    };

    MinimalLoop(const QString& port, KSR_Bytes request, size_t answerBytes)
        : m_fd(::open(port.toLocal8Bit().constData(), O_RDWR | O_NOCTTY))
        , m_request(std::move(request))
        , m_answer(answerBytes)
    {
        termios t{};
        if (m_fd >= 0 && tcgetattr(m_fd, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(m_fd, TCSANOW, &t);
        }
    }
    ~MinimalLoop()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MinimalLoop(const MinimalLoop&) = delete;
    MinimalLoop& operator=(const MinimalLoop&) = delete;

    // 0 when the whole answer came; `quiet`: first the library's rest of a
    // line that has just answered, so that back-to-back rounds compare
    int exchange(Wait wait, bool quiet)
    {
        if (quiet)
            QThread::usleep(QUIET_MS * 1000);
        if (m_fd < 0 || ::write(m_fd, m_request.data(), m_request.size()) != ssize_t(m_request.size()))
            return 1;
        if (wait == Wait::LineTime)
            QThread::usleep((unsigned long)(lineMs(int(m_request.size() + m_answer)) * 1000));
        size_t got = 0;
        while (got < m_answer) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 300) <= 0)
                return 1;
            const ssize_t n = ::read(m_fd, m_buffer, sizeof m_buffer);
            if (n <= 0)
                return 1;
            got += size_t(n);
        }
        return got == m_answer ? 0 : 1;
    }

    static constexpr int QUIET_MS = 10;

private:
    int m_fd;
    const KSR_Bytes m_request;
    const size_t m_answer;
    char m_buffer[4096];
};

// What the machine charges a thread for one timed sleep and its wake-up.
double sleepCostUs(unsigned long ms, int rounds)
{
    double us = 0;
    QThread* t = QThread::create([&] {
        auto self = [] {
            rusage u{};
            getrusage(RUSAGE_THREAD, &u);
            return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
        };
        const double before = self();
        for (int i = 0; i < rounds; ++i)
            QThread::msleep(ms);
        us = (self() - before) / rounds;
    });
    t->start();
    t->wait();
    delete t;
    return us;
}

VRD5300Handle* openPort(const SimModule& sim)
{
    const QByteArray name = sim.portName().toUtf8();
    VRD5300Handle* h = nullptr;
    if (VRD5300_initComPort(&h, name.constData(), name.size(), VRD5300_BAUDRATE_256000) != VRD5300_OK)
        return nullptr;
    return h;
}

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) * 1e-6; }

constexpr int RUNS = 3;

std::string format(const char* f, double a)
{
    char text[256];
    std::snprintf(text, sizeof text, f, a);
    return text;
}

// What one run of a kind of exchange gave.
struct Exchanges {
    std::vector<double> time, p99, cpu;
    void add(const Trips& t)
    {
        time.push_back(t.medianMs);
        p99.push_back(t.p99Ms);
        cpu.push_back(t.cpuUs);
    }
};

// The two data reads, back to back and at 10 lists/s, and in the same run
// their floor on the same line.
bool trips(SimModule& sim, int rounds)
{
    const int polls = std::max(10, rounds / 4);
    const int raws = std::max(10, rounds / 4);
    const KSR_Bytes targetRequest = commandAuxiliaryKSR::buildRequest({0xDA}, 100, 1);
    const KSR_Bytes rawRequest = commandAuxiliaryKSR::buildRequest({0xE0, 0x00, 0x02}, 100, 1);
    const int targetBytes = int(targetRequest.size()), rawBytes = int(rawRequest.size());
    constexpr int targetAnswer = 334, rawAnswer = 2064;
    using Wait = MinimalLoop::Wait;
    Exchanges library, library10, libraryRaw, chunks, sleeps, chunks10, sleeps10, chunksRaw;
    std::printf("radarlink round trips against the simulated module at %d bit/s, %d runs\n", LINE_RATE, RUNS);
    for (int r = 1; r <= RUNS; ++r) {
        std::printf("run %d\n", r);
        VRD5300Handle* h = openPort(sim);
        if (!h)
            return false;
        VRD5300_TargetList_t list;
        VRD5300_RawData_t raw;
        const auto targetList = [&] { return VRD5300_getTargetList(h, &list, 100, 300); };
        library.add(run("getTargetList", targetBytes, targetAnswer, rounds, targetList));
        library10.add(run("getTargetList@10Hz", targetBytes, targetAnswer, polls, targetList, 100));
        libraryRaw.add(run("getRawData", rawBytes, rawAnswer, raws, [&] { return VRD5300_getRawData(h, &raw, 100, 300); }));
        VRD5300_exitComPort(h);

        // the floor, on the same line once the library has let go of it
        const auto loopRun = [&](const char* name, MinimalLoop& loop, int request, int answer, Wait wait, int n,
                                 int periodMs) {
            return run(name, request, answer, n, [&] { return loop.exchange(wait, periodMs == 0); }, periodMs);
        };
        {
            MinimalLoop loop(sim.portName(), targetRequest, targetAnswer);
            chunks.add(loopRun("loop, chunks", loop, targetBytes, targetAnswer, Wait::EveryChunk, rounds, 0));
            sleeps.add(loopRun("loop, sleeps", loop, targetBytes, targetAnswer, Wait::LineTime, rounds, 0));
            chunks10.add(loopRun("loop, chunks@10Hz", loop, targetBytes, targetAnswer, Wait::EveryChunk, polls, 100));
            sleeps10.add(loopRun("loop, sleeps@10Hz", loop, targetBytes, targetAnswer, Wait::LineTime, polls, 100));
        }
        {
            MinimalLoop loop(sim.portName(), rawRequest, rawAnswer);
            chunksRaw.add(loopRun("loop, raw data", loop, rawBytes, rawAnswer, Wait::EveryChunk, raws, 0));
        }
    }
    const double line = lineMs(targetBytes + targetAnswer);
    const std::vector<double> lines(RUNS, line);
    const std::string lineTime = format("the line time (%.1f ms)", line);
    const char* loop = "the minimal loop on the same line";
    const char* sleepingLoop = "the minimal loop that sleeps the line time";
    std::printf("figures:\n");
    BenchFigure{format("`VRD5300_getTargetList` of 20 targets back to back at 256000 bit/s, 10 ms of quiet before "
                       "each request: time per exchange, median of %.0f",
                       rounds),
                "ms", library.time, {{loop, library.time, chunks.time}}}
        .report();
    BenchFigure{"the same: CPU per exchange, whole process", "µs", library.cpu, {{sleepingLoop, library.cpu, sleeps.cpu}}}
        .report();
    BenchFigure{format("`VRD5300_getTargetList` at 10 lists/s: time per exchange, median of %.0f", polls), "ms",
                library10.time, {{lineTime, library10.time, lines}, {loop, library10.time, chunks10.time}}}
        .report();
    BenchFigure{"the same: 99th percentile of the time per exchange", "ms", library10.p99,
                {{lineTime, library10.p99, lines}}}
        .report();
    BenchFigure{"the same: CPU per exchange, whole process", "µs", library10.cpu,
                {{sleepingLoop, library10.cpu, sleeps10.cpu}}}
        .report();
    BenchFigure{format("`VRD5300_getRawData` back to back, 2064 bytes of answer: time per exchange, median of %.0f", raws),
                "ms", libraryRaw.time, {{loop, libraryRaw.time, chunksRaw.time}}}
        .report();
    BenchFigure{"the same: CPU per exchange, whole process", "µs", libraryRaw.cpu}.report();
    std::printf("\n");
    return true;
}

// A close, and single calls, while other threads loop on the same handle.
// A looping thread that never lets go is stopped after `limitMs`, so that a
// starved close shows as such instead of hanging the benchmark.
constexpr double limitMs = 20000;

std::vector<double> closes(SimModule& sim, int loopers, int trials)
{
    std::vector<double> closes;
    for (int trial = 0; trial < trials; ++trial) {
        VRD5300Handle* h = openPort(sim);
        if (!h)
            return closes;
        std::atomic<bool> go{true};
        std::vector<std::thread> pool;
        for (int t = 0; t < loopers; ++t)
            pool.emplace_back([&] {
                while (go) {
                    uint32_t s = 0;
                    if (VRD5300_getSerialNumber(h, &s, 100, 300) == VRD5300_ERR_HANDLE_NOT_REGISTERED)
                        break;
                }
            });
        QThread::msleep(200);
        std::atomic<bool> closed{false};
        std::thread watchdog([&] {
            QElapsedTimer w;
            w.start();
            while (!closed && ms(w) < limitMs)
                QThread::msleep(10);
            go = false;
        });
        QElapsedTimer t;
        t.start();
        VRD5300_exitComPort(h);
        closes.push_back(ms(t));
        closed = true;
        go = false;
        watchdog.join();
        for (std::thread& p : pool)
            p.join();
    }
    return closes;
}

// one thread polls without pause; another makes single calls now and then
std::vector<double> waitsWhilePolling(SimModule& sim)
{
    std::vector<double> waits;
    VRD5300Handle* h = openPort(sim);
    if (!h)
        return waits;
    std::atomic<bool> go{true};
    std::thread looper([&] {
        VRD5300_TargetList_t l;
        while (go)
            VRD5300_getTargetList(h, &l, 100, 300);
    });
    QElapsedTimer all;
    all.start();
    for (int i = 0; i < 40 && ms(all) < limitMs; ++i) {
        QThread::msleep(20);
        uint16_t code = 0;
        QElapsedTimer t;
        t.start();
        VRD5300_getProductInfo(h, &code, 100, 300);
        waits.push_back(ms(t));
    }
    go = false;
    looper.join();
    VRD5300_exitComPort(h);
    return waits;
}

void contention(SimModule& sim)
{
    constexpr int loopers = 3, trials = 5;
    const std::vector<double> c = closes(sim, loopers, trials);
    if (c.empty())
        return;
    BenchFigure{format("`VRD5300_exitComPort` while %.0f threads loop on the handle", loopers), "ms", c}.report();
    if (percentile(c, 1.0) >= limitMs)
        std::printf("  (the loops had to be stopped)\n");
    std::vector<double> median, longest;
    for (int r = 0; r < RUNS; ++r) {
        const std::vector<double> waits = waitsWhilePolling(sim);
        if (waits.empty())
            return;
        median.push_back(percentile(waits, 0.5));
        longest.push_back(percentile(waits, 1.0));
        std::printf("getProductInfo while another thread polls target lists: %zu calls, median %.1f ms, max %.1f ms\n",
                    waits.size(), median.back(), longest.back());
    }
    BenchFigure{"single `VRD5300_getProductInfo` while another thread polls target lists: median wait of 40 calls", "ms",
                median}
        .report();
    BenchFigure{"the same: longest wait of 40 calls", "ms", longest}.report();
}

long residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 1, 1).toLong() * sysconf(_SC_PAGESIZE);
}

struct Unplugged {
    double idlePercent = 0;  // of a core, nobody calling
    double msPerCall = 0;
    double bytesPerCall = 0;  // resident memory grown
};

// Calls on a line that went away, for a while: time and memory per call.
bool unplugged(double seconds, Unplugged* u)
{
    SimModule sim;
    if (!sim.start())
        return false;
    VRD5300Handle* h = openPort(sim);
    if (!h || !sim.ok("fault hangup"))
        return false;
    // nobody calls for a second: what does the open handle cost meanwhile?
    const Cpu idle0 = processCpu();
    QThread::msleep(1000);
    const Cpu idle1 = processCpu();
    u->idlePercent = 100.0 * (idle1.user + idle1.system - idle0.user - idle0.system);
    VRD5300_TargetList_t l;
    // a first round lets the allocator settle
    for (int i = 0; i < 200; ++i)
        VRD5300_getTargetList(h, &l, 100, 300);
    const long before = residentBytes();
    QElapsedTimer t;
    t.start();
    long calls = 0, errors = 0;
    while (ms(t) < seconds * 1000) {
        if (VRD5300_getTargetList(h, &l, 100, 300) != VRD5300_OK)
            ++errors;
        ++calls;
    }
    const double elapsed = ms(t);
    const long grown = residentBytes() - before;
    VRD5300_exitComPort(h);
    u->msPerCall = elapsed / double(calls);
    u->bytesPerCall = double(grown) / double(calls);
    std::printf("unplugged line: idle for 1 s %.1f %% of a core; %ld calls in %.1f s (%.3f ms per call, %ld failed), "
                "resident memory %+ld kB\n",
                u->idlePercent, calls, elapsed / 1000, u->msPerCall, errors, grown / 1024);
    return true;
}

void unplugged(double seconds)
{
    std::vector<double> idle, perCall, bytes;
    for (int r = 0; r < RUNS; ++r) {
        Unplugged u;
        if (!unplugged(seconds, &u))
            return;
        idle.push_back(u.idlePercent);
        perCall.push_back(u.msPerCall);
        bytes.push_back(u.bytesPerCall);
    }
    BenchFigure{"unplugged line (the module hung up), nobody calling: CPU of the open handle over 1 s",
                "% of one core", idle}
        .report();
    BenchFigure{format("unplugged line: `VRD5300_getTargetList`, failing, time per call over %.0f s", seconds), "ms",
                perCall}
        .report();
    BenchFigure{"unplugged line: resident memory grown per call", "bytes", bytes}.report();
}

// Calls on a line that never falls silent.
void babbling(int calls)
{
    SimModule sim;
    if (!sim.start() || !sim.ok("set linerate 256000"))
        return;
    VRD5300Handle* h = openPort(sim);
    if (!h || !sim.ok("fault babble"))
        return;
    std::vector<double> shares;
    auto measure = [&](const char* name, uint32_t timeoutMs, const std::function<int()>& call) {
        std::vector<double> wall;
        for (int i = 0; i < calls; ++i) {
            const Cpu c0 = processCpu();
            QElapsedTimer t;
            t.start();
            call();
            const double w = ms(t);
            const Cpu c1 = processCpu();
            wall.push_back(w);
            shares.push_back(100.0 * (c1.user + c1.system - c0.user - c0.system) * 1000 / w);
        }
        BenchFigure{std::string("babbling line at 256000 bit/s, `") + name + "` with a "
                        + format("%.0f ms time-out: wall time of a call", timeoutMs),
                    "ms", wall}
            .report();
    };
    VRD5300_RawData_t raw;
    VRD5300_TargetList_t list;
    measure("VRD5300_getRawData", 300, [&] { return VRD5300_getRawData(h, &raw, 100, 300); });
    measure("VRD5300_getTargetList", 300, [&] { return VRD5300_getTargetList(h, &list, 100, 300); });
    BenchFigure{"babbling line: CPU of either call, share of its wall time", "%", shares}.report();
    VRD5300_exitComPort(h);
}

// An SD3 answer of `length` bytes: A2, the addresses, `code`, then zeros.
KSR_Bytes sd3Answer(size_t length, uint8_t code)
{
    KSR_Bytes t(length, 0);
    t[0] = 0xA2;
    t[1] = 1;
    t[2] = 100;
    t[3] = code;
    t[length - 2] = commandAuxiliaryKSR::calcChecksum_SD3(t);
    t[length - 1] = 0x16;
    return t;
}

template <class Call>
double usPerCall(const Call& call)
{
    int rounds = 0;
    QElapsedTimer t;
    t.start();
    while (rounds < 3 || ms(t) < 200) {
        call();
        ++rounds;
    }
    return ms(t) * 1000 / rounds;
}

// The frame processor alone: on a clean answer, fed as the port worker feeds
// it and scanned whole once more (as the calling side did before the worker
// handed the answer over), and on 64 KiB that never holds an answer.
void frameProcessor()
{
    const KSR_Bytes rawRequest = commandAuxiliaryKSR::buildRequest({0xE0, 0x00, 0x02}, 100, 1);
    const KSR_Bytes targetRequest = commandAuxiliaryKSR::buildRequest({0xDA}, 100, 1);
    const struct {
        const char* name;
        KSR_Bytes request, answer;
    } answers[] = {{"target-list answer (334 bytes)", targetRequest, sd3Answer(334, 0xDA)},
                   {"raw-data answer (2064 bytes)", rawRequest, sd3Answer(2064, 0xE0)}};
    for (const auto& a : answers) {
        std::vector<double> fed;
        for (int r = 0; r < RUNS; ++r) {
            KSR_processSerialFrame processor;
            fed.push_back(usPerCall([&] {
                // in the worker's chunks of about 64 bytes
                KSR_Bytes received;
                processor.begin(a.request);
                for (size_t at = 0; at < a.answer.size(); at += 64) {
                    received.insert(received.end(), a.answer.begin() + std::ptrdiff_t(at),
                                    a.answer.begin() + std::ptrdiff_t(std::min(a.answer.size(), at + 64)));
                    processor.feed(received);
                }
                return processor.takeAnswer().size();
            }));
            const double whole =
                usPerCall([&] { return processor.processFrame(a.answer, a.answer.size(), a.request).size(); });
            std::printf("frame processor, %s: fed in 64-byte chunks %.2f us, a whole scan of it %.2f us\n", a.name,
                        fed.back(), whole);
        }
        BenchFigure{std::string("frame processor, one clean ") + a.name + " fed in 64-byte chunks as the port worker does",
                    "µs", fed}
            .report();
    }

    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    KSR_Bytes junk(65536);
    for (uint8_t& b : junk) {
        const int r = byte(random);
        b = r < 64 ? uint8_t(0x16) : r < 128 ? uint8_t(0xA2) : uint8_t(r);
    }
    const struct {
        const char* name;
        KSR_Bytes bytes;
    } inputs[] = {{"64 KiB of 0xA2", KSR_Bytes(65536, 0xA2)}, {"64 KiB of junk", junk}};
    for (const auto& in : inputs) {
        std::vector<double> each;
        bool found = false;
        for (int r = 0; r < RUNS; ++r) {
            KSR_processSerialFrame processor;
            each.push_back(usPerCall([&] { found = !processor.processFrame(in.bytes, in.bytes.size(), rawRequest).empty(); })
                           / 1000);
        }
        BenchFigure{std::string("frame processor on ") + in.name + ", raw-data request, per call", "ms", each}.report();
        if (found)
            std::printf("  (a telegram formed by chance was found)\n");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(10, atoi(argv[1])) : 200;
    // a second argument runs one part only: trips, contention, unplugged, babble, frame
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    auto part = [&](const char* name) { return only.isEmpty() || only == QLatin1String(name); };
    SimModule sim;
    if (!sim.start() || !sim.ok(QStringLiteral("set linerate %1").arg(LINE_RATE)) || !sim.ok("set targets 20")) {
        std::fprintf(stderr, "simulated module did not start\n");
        return 1;
    }
    if (part("trips") && !trips(sim, rounds))
        return 1;
    if (part("contention"))
        contention(sim);
    if (part("unplugged"))
        unplugged(qEnvironmentVariableIntValue("BENCH_UNPLUGGED_S") > 0 ? qEnvironmentVariableIntValue("BENCH_UNPLUGGED_S") : 3);
    if (part("babble"))
        babbling(5);
    if (part("frame"))
        frameProcessor();
    std::vector<double> sleep10, sleep1;
    for (int r = 0; r < RUNS; ++r) {
        sleep10.push_back(sleepCostUs(10, 50));
        sleep1.push_back(sleepCostUs(1, 200));
    }
    BenchFigure{"for scale: the CPU one bare 10 ms sleep of a thread costs on this machine", "µs", sleep10}.report();
    BenchFigure{"the same for a sleep of 1 ms", "µs", sleep1}.report();
    return 0;
}
