// Round trips of the two data reads against the simulated module pacing its
// answers at the line rate: overhead over the pure line time (median, p99)
// and the CPU time the library spends per exchange.
//
// The CPU figure is that of this whole process (every thread, the calling
// one and the port's worker alike); the simulated module runs in a process of
// its own and is not counted. Each thread's share and its context switches
// are shown too, and, for scale, what one bare 10 ms sleep of a thread costs
// on this machine: nearly all the CPU of an exchange goes to putting threads
// to sleep and waking them, and the exchange must sleep a few times.
#include "SimModule.h"
#include "VRD5300.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <sys/resource.h>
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

void run(const char* name, int requestBytes, int answerBytes, int rounds, const std::function<int()>& exchange)
{
    const double lineMs = 1000.0 * (requestBytes + answerBytes) * BITS_PER_BYTE / LINE_RATE;
    std::vector<double> overhead;
    int failures = 0;
    const auto threads0 = threadCpu();
    const Cpu cpu0 = processCpu();
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        if (exchange() != 0)
            ++failures;
        overhead.push_back(double(t.nsecsElapsed()) * 1e-6 - lineMs);
    }
    const Cpu cpu1 = processCpu();
    const auto threads1 = threadCpu();
    const double userUs = (cpu1.user - cpu0.user) * 1e6 / rounds;
    const double systemUs = (cpu1.system - cpu0.system) * 1e6 / rounds;
    const double switches = double(cpu1.switches - cpu0.switches) / rounds;
    std::printf("%-14s %4d round trips, %5.1f/s  line %6.2f ms  overhead median %6.2f ms  p99 %6.2f ms  "
                "CPU %6.1f us/exchange (user %.1f, system %.1f), %.1f context switches  failures %d\n",
                name, rounds, rounds * 1000.0 / double(total.elapsed()), lineMs, percentile(overhead, 0.5),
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
}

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

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(10, atoi(argv[1])) : 200;
    SimModule sim;
    if (!sim.start() || !sim.ok(QStringLiteral("set linerate %1").arg(LINE_RATE)) || !sim.ok("set targets 20")) {
        std::fprintf(stderr, "simulated module did not start\n");
        return 1;
    }
    const QByteArray name = sim.portName().toUtf8();
    VRD5300Handle* h = nullptr;
    if (VRD5300_initComPort(&h, name.constData(), name.size(), VRD5300_BAUDRATE_256000) != VRD5300_OK)
        return 1;
    std::printf("radarlink round trips against the simulated module at %d bit/s "
                "(each exchange includes the 10 ms wait for stale input)\n", LINE_RATE);
    VRD5300_TargetList_t list;
    run("getTargetList", 9, 334, rounds, [&] { return VRD5300_getTargetList(h, &list, 100, 300); });
    VRD5300_RawData_t raw;
    run("getRawData", 11, 2064, rounds / 2, [&] { return VRD5300_getRawData(h, &raw, 100, 300); });
    VRD5300_exitComPort(h);
    std::printf("for scale: one bare 10 ms sleep of a thread costs %.1f us CPU on this machine, "
                "one of 1 ms %.1f us\n", sleepCostUs(10, 50), sleepCostUs(1, 200));
    return 0;
}
