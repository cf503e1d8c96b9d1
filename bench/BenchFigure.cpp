/*
 * Condenses the values measured in several runs to their least, median and largest, prints them,
 * and keeps the values on a tab-separated line that can be read back. A BenchFigure holds the
 * values and any ratios to a floor; report() formats both through spread() and the number
 * functions, then appends toLine() with the load of that moment. fromLine() takes that line apart
 * again, so the two must change together. Raw samples first go through BenchSamples::of(), and
 * BenchSamples::report() builds its figures from the results.
 */
#include "BenchFigure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace {

// The 1-minute load average of the machine now, or -1.
double loadNow()
{
    double load = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    return load;
}

std::string joined(const std::vector<double>& values)
{
    std::string text;
    char one[32];
    for (double v : values) {
        std::snprintf(one, sizeof one, "%.9g", v);
        text += (text.empty() ? "" : " ") + std::string(one);
    }
    return text;
}

std::vector<double> split(const std::string& text)
{
    std::vector<double> values;
    std::istringstream in(text);
    double v = 0;
    // Reading stops at the first text that is not a number and keeps what came before it.
    while (in >> v)
        values.push_back(v);
    return values;
}

std::string spreadText(const std::vector<double>& values, std::string (*number)(double))
{
    if (values.empty())
        return "-";
    const BenchSpread s = BenchFigure::spread(values);
    return number(s.min) + " / " + number(s.median) + " / " + number(s.max);
}

// Ratios near 1 are read side by side: the same two decimals below 1 as above.
std::string ratioNumber(double ratio)
{
    if (ratio >= 10)
        return BenchFigure::number(ratio);
    // 0.853 gets two digits and 1.02 gets three, which gives two decimals for both: 0.85 and 1.02.
    // Below 0.1 the decimals grow, so 0.05 becomes 0.050.
    return BenchFigure::significant(ratio, ratio < 1 ? 2 : 3);
}

} // namespace

BenchRatio::BenchRatio(std::string floorName, std::vector<double> ratios)
    : to(std::move(floorName))
    , runs(std::move(ratios))
{
}

BenchRatio::BenchRatio(std::string floorName, const std::vector<double>& figure, const std::vector<double>& floor)
    : to(std::move(floorName))
{
    // Values are paired by index, so both vectors must list the runs in the same order; those
    // beyond the shorter one are dropped.
    for (size_t i = 0; i < figure.size() && i < floor.size(); ++i)
        runs.push_back(figure[i] / floor[i]);
}

BenchFigure::BenchFigure(std::string whatText, std::string unitText, std::vector<double> values,
                         std::vector<BenchRatio> floors)
    : what(std::move(whatText))
    , unit(std::move(unitText))
    , runs(std::move(values))
    , ratios(std::move(floors))
{
}

BenchSpread BenchFigure::spread(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count has two middle values and takes their mean: 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

std::string BenchFigure::number(double value)
{
    const double size = std::fabs(value);
    if (size >= 100 || value == 0)
        return significant(value, 0);
    return significant(value, 3);
}

std::string BenchFigure::significant(double value, int digits)
{
    const double size = std::fabs(value);
    // The power of ten of the leading digit sets the decimals: for 17.4 it is 1, so three digits
    // leave 3 - 1 - 1 = 1 decimal; for 0.0123 it is -2, which gives 4. Zero is handled apart
    // because its logarithm is not finite.
    const int decimals = size == 0 || digits == 0 ? 0 : std::max(0, digits - 1 - int(std::floor(std::log10(size))));
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string BenchFigure::figureText() const
{
    return spreadText(runs, number) + (unit.empty() ? "" : " " + unit);
}

std::string BenchFigure::ratioText() const
{
    std::string text;
    for (const BenchRatio& r : ratios)
        text += (text.empty() ? "" : "; ") + spreadText(r.runs, ratioNumber) + " × " + r.to;
    return text;
}

std::string BenchFigure::toLine(double load) const
{
    char loadText[32];
    std::snprintf(loadText, sizeof loadText, "%.2f", load);
    // Tabs separate the fields and a newline ends the record, so the name, the unit and the floor
    // names must contain neither.
    std::string line = what + '\t' + unit + '\t' + loadText + '\t' + joined(runs);
    for (const BenchRatio& r : ratios)
        line += '\t' + r.to + '\t' + joined(r.runs);
    return line;
}

bool BenchFigure::fromLine(const std::string& line, BenchFigure* figure, double* load)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    // Four fixed fields and two more for each ratio make an even count: 4 without a ratio, 6 with
    // one.
    if (fields.size() < 4 || fields.size() % 2 != 0)
        return false;
    BenchFigure f(fields[0], fields[1], split(fields[3]));
    *load = std::atof(fields[2].c_str());
    for (size_t i = 4; i + 1 < fields.size(); i += 2)
        f.ratios.emplace_back(fields[i], split(fields[i + 1]));
    *figure = f;
    return !f.runs.empty();
}

void BenchFigure::report() const
{
    std::printf("  %s: %s, min / median / max of %zu runs%s%s\n", what.c_str(), figureText().c_str(), runs.size(),
                ratios.empty() ? "" : "; against what ran beside it ", ratioText().c_str());
    std::fflush(stdout);
    const char* path = std::getenv("VRD_BENCH_FIGURES");
    if (!path || !*path)
        return;
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", toLine(loadNow()).c_str());
        std::fclose(f);
    } else {
        std::fprintf(stderr, "the figure cannot be added to %s\n", path);
    }
}

BenchSamples BenchSamples::of(std::vector<double> samples)
{
    BenchSamples f;
    if (samples.empty())
        return f;
    std::sort(samples.begin(), samples.end());
    for (double v : samples)
        f.mean += v;
    f.mean /= double(samples.size());
    // Takes a sample that was measured, without interpolating: of 200 samples, p99 is index 198,
    // the second largest. With 4 samples p50 is index 2, the upper middle one, where spread()
    // would average the two.
    const auto at = [&](double q) { return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))]; };
    f.p50 = at(0.5);
    f.p99 = at(0.99);
    f.max = samples.back();
    return f;
}

void BenchSamples::report(const std::string& what, const std::string& unit, const std::vector<BenchSamples>& runs,
                          bool p99)
{
    std::vector<double> means, p99s;
    for (const BenchSamples& f : runs) {
        means.push_back(f.mean);
        p99s.push_back(f.p99);
    }
    // Each run counts as one value here, so the printed spread is that between runs, not between
    // single samples.
    BenchFigure(what + ": mean", unit, means).report();
    if (p99)
        BenchFigure("the same: 99th percentile", unit, p99s).report();
}
