// The exported numeric helpers: their rules, the saturation at the target
// range, and the random float over both platforms' generator ranges.
#include "g_korvalis.h"

#include "PlatformRandom.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Stand-in generators behind the seam.
unsigned int g_seed = 0;
// Shared by the tests that install fixedNext; each sets it before drawing, so a value left by an
// earlier test has no effect.
int g_next = 0;
void recordSeed(unsigned int seed) { g_seed = seed; }
int fixedNext() { return g_next; }

// The Windows C library's generator: 15-bit values from a linear congruence.
unsigned int g_windowsState = 1;
void windowsSeed(unsigned int seed) { g_windowsState = seed; }
int windowsNext()
{
    // Unsigned arithmetic wraps modulo 2^32, which the congruence relies on. From state 1 the new
    // state is 214013 + 2531011 = 2745024, and its upper half is 41, the first number expected
    // further down.
    g_windowsState = g_windowsState * 214013u + 2531011u;
    return int((g_windowsState >> 16) & 0x7fff);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Installs a generator for the length of a scope and puts the former one back on leaving it. A
// failing QCOMPARE returns from the test function early, and the destructor still restores the
// generator then, so later tests are not affected.
class GeneratorScope {
public:
    explicit GeneratorScope(const radarlink::PlatformRandom& g) : previous_(radarlink::setPlatformRandom(g)) {}
    ~GeneratorScope() { radarlink::setPlatformRandom(previous_); }
private:
    radarlink::PlatformRandom previous_;
};

} // namespace

class TestKorvalisHelpers : public QObject {
    Q_OBJECT
private slots:
    void signed32()
    {
        // Halves round away from zero, values outside the range stop at its ends and NaN gives 0.
        // 0.49999997f is the float just below 0.5: adding 0.5f to it in float arithmetic rounds to
        // 1.0, so a plain add-and-truncate would return 1. 2147483520 is the largest float below
        // 2^31 and must come through unchanged.
        struct { float in; int32_t out; } cases[] = {
            {2.5f, 3}, {-2.5f, -3}, {-2.4f, -2}, {2.4f, 2}, {0.0f, 0}, {-0.0f, 0}, {0.49999997f, 0},
            {3e9f, INT32_MAX}, {-3e9f, INT32_MIN}, {2147483520.0f, 2147483520}, {kInf, INT32_MAX},
            {-kInf, INT32_MIN}, {kNaN, 0}};
        for (const auto& c : cases)
            QCOMPARE(g_korvalis_roundFloatToSint32(c.in), c.out);
        // These inputs need more digits than a float has near 2^31, where neighbours are 128
        // apart. 2147483646.6 rounds up to the maximum by itself, while 2147483647.4 rounds down
        // to it, so neither may be treated as an overflow that goes wrong.
        struct { long double in; int32_t out; } ext[] = {
            {2.5L, 3}, {-2.5L, -3}, {-2.4L, -2}, {2147483646.6L, INT32_MAX}, {2147483647.4L, INT32_MAX},
            {-2147483648.4L, INT32_MIN}, {1e30L, INT32_MAX}, {-1e30L, INT32_MIN},
            {std::numeric_limits<long double>::quiet_NaN(), 0}};
        for (const auto& c : ext)
            QCOMPARE(g_korvalis_roundFloat64ToSint32(c.in), c.out);
    }

    void unsigned32()
    {
        // Negative input ends at 0, whatever its size, since the target has no negative values;
        // 5e9 lies above 4294967295 and stops there.
        struct { float in; uint32_t out; } cases[] = {
            {-0.1f, 0u}, {-5.0f, 0u}, {0.5f, 1u}, {2.4f, 2u}, {5e9f, UINT32_MAX}, {kInf, UINT32_MAX}, {kNaN, 0u}};
        for (const auto& c : cases)
            QCOMPARE(g_korvalis_roundFloatToUint32(c.in), c.out);
        struct { long double in; uint32_t out; } ext[] = {
            {-0.1L, 0u}, {4294967294.4L, 4294967294u}, {4294967295.4L, UINT32_MAX}, {1e20L, UINT32_MAX},
            {std::numeric_limits<long double>::quiet_NaN(), 0u}};
        for (const auto& c : ext)
            QCOMPARE(g_korvalis_roundFloat64ToUint32(c.in), c.out);
    }

    void signed16()
    {
        // Both sides of the limit are covered: 32766.6 reaches 32767 by rounding, 32767.4 by
        // rounding down, and 40000 by saturation.
        struct { float in; int16_t out; } cases[] = {
            {2.5f, 3}, {-2.5f, -3}, {-2.4f, -2}, {32766.6f, 32767}, {32767.4f, 32767}, {40000.0f, 32767},
            {-32768.4f, -32768}, {-40000.0f, -32768}, {kNaN, 0}};
        for (const auto& c : cases)
            QCOMPARE(g_korvalis_roundFloatToSint16(c.in), c.out);
        struct { long double in; int16_t out; } ext[] = {
            {2.5L, 3}, {-2.5L, -3}, {1e10L, 32767}, {-1e10L, -32768}, {std::numeric_limits<long double>::quiet_NaN(), 0}};
        for (const auto& c : ext)
            QCOMPARE(g_korvalis_roundFloat64ToSint16(c.in), c.out);
    }

    void unsigned16()
    {
        struct { float in; uint16_t out; } cases[] = {
            {2.5f, 3}, {2.4f, 2}, {-0.3f, 0}, {-3.0f, 0}, {65534.6f, 65535}, {70000.0f, 65535}, {kNaN, 0}};
        for (const auto& c : cases)
            QCOMPARE(g_korvalis_roundFloatToUint16(c.in), c.out);
        // A step of 2^-52 probes values a hair outside both ends. Where long double has a 64-bit
        // significand, 65535 + 2^-52 is rounded back to 65535 already in the addition, so that row
        // then equals the one before it.
        const long double tiny = std::ldexp(1.0L, -52);
        struct { long double in; uint16_t out; } ext[] = {
            {70000.0L, 65535}, {65535.0L, 65535}, {65535.0L + tiny, 65535}, {65534.4L, 65534}, {-tiny, 0},
            {-tiny / 2, 0}, {-1e9L, 0}, {2.5L, 3}, {std::numeric_limits<long double>::quiet_NaN(), 0}};
        for (const auto& c : ext)
            QCOMPARE(g_korvalis_roundFloat64ToUint16(c.in), c.out);
    }

    void floors()
    {
        // Negative whole numbers go one lower here, unlike with std::floor: -2.0 is expected to
        // give -3. At -32768 that step would leave the range, so the result stays at -32768.
        struct { float in; int16_t out; } cases[] = {
            {-2.5f, -3}, {2.9f, 2}, {-2.0f, -3}, {0.0f, 0}, {-0.5f, -1}, {32767.9f, 32767}, {1e6f, 32767},
            {-32768.0f, -32768}, {-1e6f, -32768}, {kNaN, 0}};
        for (const auto& c : cases)
            QCOMPARE(g_korvalis_floorFloatToSint16(c.in), c.out);
        // The unsigned form drops the fraction, 65535.9 giving 65535, and returns 0 for anything
        // negative.
        struct { float in; uint16_t out; } ucases[] = {
            {2.9f, 2}, {0.99f, 0}, {-0.5f, 0}, {-7.0f, 0}, {65535.9f, 65535}, {1e6f, 65535}, {kNaN, 0}};
        for (const auto& c : ucases)
            QCOMPARE(g_korvalis_floorFloatToUint16(c.in), c.out);
    }

    void signAndBounds()
    {
        QCOMPARE(g_korvalis_signf(0.0f), 0);
        QCOMPARE(g_korvalis_signf(-0.0f), 0);
        QCOMPARE(g_korvalis_signf(kNaN), 0);
        QCOMPARE(g_korvalis_signf(1e-30f), 1);
        QCOMPARE(g_korvalis_signf(-3.0f), -1);
        QCOMPARE(g_korvalis_f32checkMinMaxWithBounds(1.0f, 1.0f, 2.0f), true);
        QCOMPARE(g_korvalis_f32checkMinMaxWithBounds(0.9f, 1.0f, 2.0f), false);
        QCOMPARE(g_korvalis_f32checkMinMaxWithBounds(2.0f, 1.0f, 2.0f), true);
        QCOMPARE(g_korvalis_f32checkMinMaxWithBounds(2.1f, 1.0f, 2.0f), false);
        // 1.0f - FLT_EPSILON / 2 is the float directly below 1.0, and it still counts as inside:
        // the bounds carry a small tolerance, while 0.9 and 2.1 are refused.
        QCOMPARE(g_korvalis_f32checkMinMaxWithBounds(1.0f - FLT_EPSILON / 2, 1.0f, 2.0f), true);
        QCOMPARE(g_korvalis_f32checkMinMaxWithBounds(kNaN, 1.0f, 2.0f), false);
    }

    void randomFloatFormula_data()
    {
        QTest::addColumn<int>("largest");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<float>("lo");
        QTest::addColumn<float>("hi");
        QTest::addColumn<float>("expected");
        // As floats, 1073741823 and 2147483647 become 2^30 and 2^31, so the ratio is exactly 0.5
        // and the result 0 + 0.5 * 2 = 1.
        QTest::newRow("Linux, middle") << 2147483647 << 1073741823 << 0.0f << 2.0f << 1.0f;
        QTest::newRow("Linux, top") << 2147483647 << 2147483647 << -1.0f << 1.0f << 1.0f;
        QTest::newRow("Linux, bottom") << 2147483647 << 0 << -1.0f << 1.0f << -1.0f;
        QTest::newRow("Windows, quarter") << 32767 << 8191 << 0.0f << 32767.0f << 8191.0f;
        QTest::newRow("Windows, top") << 32767 << 32767 << 10.0f << 20.0f << 20.0f;
        QTest::newRow("Windows, bottom") << 32767 << 0 << 10.0f << 20.0f << 10.0f;
        // With equal bounds the span is zero, so the drawn number has no influence on the result.
        QTest::newRow("equal bounds") << 32767 << 12345 << 1.0f << 1.0f << 1.0f;
    }
    void randomFloatFormula()
    {
        QFETCH(int, largest);
        QFETCH(int, drawn);
        QFETCH(float, lo);
        QFETCH(float, hi);
        QFETCH(float, expected);
        GeneratorScope scope({&recordSeed, &fixedNext, largest});
        g_next = drawn;
        const float v = g_korvalis_randFloat(lo, hi);
        const float r = float(drawn) / float(largest);
        // Checked against the formula as well as the table value, which ties the helper to a
        // division by the announced largest value and not by RAND_MAX.
        QCOMPARE(v, lo + r * (hi - lo));
        QCOMPARE(v, expected);
        g_korvalis_initRand(4711);
        QCOMPARE(g_seed, 4711u);
    }

    void randomFloatStaysInRange()
    {
        // A generator that overshoots its announced largest value: the result
        // is pulled back to the bounds.
        GeneratorScope scope({&recordSeed, &fixedNext, 32767});
        // 40000 / 32767 is about 1.22, which would give 1.22 without the limit; the negative draw
        // tests the lower bound in the same way.
        g_next = 40000;
        QCOMPARE(g_korvalis_randFloat(0.0f, 1.0f), 1.0f);
        g_next = -40000;
        QCOMPARE(g_korvalis_randFloat(0.0f, 1.0f), 0.0f);
    }

    void randomFloatWindowsSequenceIsRepeatable()
    {
        GeneratorScope scope({&windowsSeed, &windowsNext, 32767});
        g_korvalis_initRand(1);
        float first[5];
        for (float& f : first) {
            f = g_korvalis_randFloat(-5.0f, 5.0f);
            QVERIFY(f >= -5.0f && f <= 5.0f);
        }
        // The Windows generator seeded with 1 starts 41, 18467, 6334.
        QCOMPARE(first[0], -5.0f + (41.0f / 32767.0f) * 10.0f);
        QCOMPARE(first[1], -5.0f + (18467.0f / 32767.0f) * 10.0f);
        // The same seed must replay the five stored values, so the helper has to take exactly one
        // number from the generator per call.
        g_korvalis_initRand(1);
        for (float f : first)
            QCOMPARE(g_korvalis_randFloat(-5.0f, 5.0f), f);
    }

    void randomFloatStandardGenerator()
    {
        // No GeneratorScope here: the test runs on the generator that is installed by default, and
        // so depends on earlier scopes having put it back.
        const radarlink::PlatformRandom standard = radarlink::standardPlatformRandom();
        QCOMPARE(standard.largest, RAND_MAX);
        g_korvalis_initRand(7);
        const float a = g_korvalis_randFloat(0.0f, 100.0f);
        g_korvalis_initRand(7);
        QCOMPARE(g_korvalis_randFloat(0.0f, 100.0f), a);
        for (int i = 0; i < 1000; ++i) {
            const float v = g_korvalis_randFloat(-3.0f, 3.0f);
            QVERIFY(v >= -3.0f && v <= 3.0f);
        }
    }
};

QTEST_APPLESS_MAIN(TestKorvalisHelpers)
#include "tst_gkorvalis.moc"
