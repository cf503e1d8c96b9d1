// Round trips of the two data reads against the simulated module pacing its
// answers at the line rate: overhead over the pure line time (median, p99)
// and the CPU time the library spends per exchange.
#include "SimModule.h"
#include "VRD5300.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <functional>
#include <vector>

namespace {

constexpr int LINE_RATE = 256000;
constexpr int BITS_PER_BYTE = 10;  // start, 8 data, stop

struct Cpu {
    double user = 0, system = 0;
};

// this process only: the simulated module runs in a process of its own
Cpu cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) * 1e-6,
            double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) * 1e-6};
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
    const Cpu cpu0 = cpuSeconds();
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        if (exchange() != 0)
            ++failures;
        overhead.push_back(double(t.nsecsElapsed()) * 1e-6 - lineMs);
    }
    const Cpu cpu1 = cpuSeconds();
    const double userUs = (cpu1.user - cpu0.user) * 1e6 / rounds;
    const double systemUs = (cpu1.system - cpu0.system) * 1e6 / rounds;
    std::printf("%-14s %4d round trips, %5.1f/s  line %6.2f ms  overhead median %6.2f ms  p99 %6.2f ms  "
                "CPU %6.1f us/exchange (user %.1f, system %.1f)  failures %d\n",
                name, rounds, rounds * 1000.0 / double(total.elapsed()), lineMs, percentile(overhead, 0.5),
                percentile(overhead, 0.99), userUs + systemUs, userUs, systemUs, failures);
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
    return 0;
}
