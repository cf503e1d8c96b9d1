// One figure of the benchmark table: what was measured, its value in each
// run of the measurement (each run a measurement of its own) and, where a
// floor was measured in the same runs, the figure over that floor run by
// run. Absolute times follow the machine and its load; a ratio to a floor
// measured side by side holds from one machine to another.
//
// report() prints the figure as the least, median and largest of its runs
// and appends it to the file that VRD_BENCH_FIGURES names, from which `make
// bench` builds its closing table.
#ifndef BENCH_BENCHFIGURE_H
#define BENCH_BENCHFIGURE_H

#include <string>
#include <vector>

struct BenchSpread {
    double min = 0, median = 0, max = 0;
};

struct BenchRatio {
    std::string to;            // the floor, e.g. "the minimal loop"
    std::vector<double> runs;  // the figure over the floor, run by run

    BenchRatio(std::string floorName, std::vector<double> ratios);
    // figure[i] / floor[i] for every run
    BenchRatio(std::string floorName, const std::vector<double>& figure, const std::vector<double>& floor);
};

struct BenchFigure {
    BenchFigure() = default;
    BenchFigure(std::string what, std::string unit, std::vector<double> runs, std::vector<BenchRatio> ratios = {});

    std::string what;
    std::string unit;
    std::vector<double> runs;
    std::vector<BenchRatio> ratios;

    void report() const;

    // "1.74 / 1.77 / 1.92 %"
    std::string figureText() const;
    // "1.01 / 1.02 / 1.03 × the minimal loop", each ratio so, joined by "; "
    std::string ratioText() const;

    // One line of the figures file, with the machine's load when it was taken.
    std::string toLine(double load) const;
    static bool fromLine(const std::string& line, BenchFigure* figure, double* load);

    static BenchSpread spread(std::vector<double> values);
    // Three significant digits, whole numbers from 100, never an exponent.
    static std::string number(double value);
    static std::string significant(double value, int digits);
};

// One run's samples: their mean, median, 99th percentile and largest.
struct BenchSamples {
    double mean = 0, p50 = 0, p99 = 0, max = 0;

    static BenchSamples of(std::vector<double> samples);
    // Over the runs, the figure of their means and, when `p99`, below it
    // "the same: 99th percentile".
    static void report(const std::string& what, const std::string& unit, const std::vector<BenchSamples>& runs,
                       bool p99 = true);
};

#endif
