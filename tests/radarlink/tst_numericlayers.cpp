// FFT layer against an exact DFT, the explicit-stack sorts, and the Q15
// Hamming half-window.
#include "sa_quicksort.h"
#include "sp_fft.h"
#include "sp_window.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace {

// Forward transform straight from the definition, in double precision and without scaling. It
// takes n * n steps, which is fine for the 256 points at most used here.
std::vector<std::complex<double>> exactDft(const std::vector<sp_fft_complex>& in)
{
    const size_t n = in.size();
    std::vector<std::complex<double>> out(n);
    for (size_t k = 0; k < n; ++k) {
        std::complex<double> sum = 0.0;
        for (size_t t = 0; t < n; ++t) {
            // Reducing k * t modulo n first keeps the angle within one turn, so large products
            // cost no accuracy in the sine and cosine.
            const double angle = -2.0 * M_PI * double((k * t) % n) / double(n);
            sum += std::complex<double>(in[t].r, in[t].i) * std::polar(1.0, angle);
        }
        out[k] = sum;
    }
    return out;
}

// The seed depends on the count alone, so two calls with the same kind and count return identical
// data. sortsAscending relies on this when it builds its keys a second time and compares them with
// the first sorted copy. An unknown kind leaves zeros.
std::vector<float> makeInput(const QString& kind, int count)
{
    std::vector<float> v(count);
    std::mt19937 gen(1234 + count);
    std::uniform_real_distribution<float> dist(-1000.0f, 1000.0f);
    for (int i = 0; i < count; ++i) {
        if (kind == "random")
            v[i] = dist(gen);
        else if (kind == "sorted")
            v[i] = float(i) * 0.5f - 7.0f;
        else if (kind == "reversed")
            v[i] = float(count - i) * 3.0f;
        else if (kind == "equal")
            v[i] = 42.0f;
        else if (kind == "fewvalues")
            v[i] = float(gen() % 4);
        else if (kind == "infinities")
            v[i] = (i % 3 == 0) ? -INFINITY : dist(gen);
    }
    return v;
}

} // namespace

class TestNumericLayers : public QObject {
    Q_OBJECT
private slots:
    void fftMatchesExactDft_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("inPlace");
        // 100 is not a power of two, so the layer has to handle general lengths; 1 is the smallest
        // length it accepts.
        for (int points : {1, 8, 100, 256}) {
            QTest::addRow("%d points, separate buffers", points) << points << false;
            QTest::addRow("%d points, in place", points) << points << true;
        }
    }
    void fftMatchesExactDft()
    {
        QFETCH(int, points);
        QFETCH(bool, inPlace);
        std::mt19937 gen(points);
        std::uniform_real_distribution<float> dist(-30000.0f, 30000.0f);
        std::vector<sp_fft_complex> in(points);
        for (auto& c : in)
            c = sp_fft_complex{dist(gen), dist(gen)};
        // The reference is taken before the transform runs and from the separate input, because
        // the in-place variant overwrites its buffer.
        const auto expected = exactDft(in);

        sp_fft_handle* h = nullptr;
        QCOMPARE(sp_fft_init_complex(&h, points, 0), 0);
        QVERIFY(h);
        std::vector<sp_fft_complex> out(points);
        if (inPlace) {
            out = in;
            QCOMPARE(sp_fft_execute_complex(h, out.data(), out.data()), 0);
        } else {
            QCOMPARE(sp_fft_execute_complex(h, in.data(), out.data()), 0);
        }
        // The allowed error scales with the strongest bin, since float rounding errors grow with
        // the size of the data. Starting at 1.0 keeps the tolerance above zero even if each bin
        // were tiny.
        double peak = 1.0;
        for (const auto& e : expected)
            peak = std::max(peak, std::abs(e));
        for (int k = 0; k < points; ++k) {
            QVERIFY2(std::abs(out[k].r - expected[k].real()) < 1e-5 * peak, qPrintable(QString("bin %1").arg(k)));
            QVERIFY2(std::abs(out[k].i - expected[k].imag()) < 1e-5 * peak, qPrintable(QString("bin %1").arg(k)));
        }
        QCOMPARE(sp_fft_exit_complex(&h), 0);
        // Releasing a handle also sets the caller's pointer to null.
        QVERIFY(!h);
    }

    void fftInverseUndoesForward()
    {
        sp_fft_handle* fwd = nullptr;
        sp_fft_handle* inv = nullptr;
        QCOMPARE(sp_fft_init_complex(&fwd, 256, 0), 0);
        // The last argument selects the direction: 0 is forward, 1 is inverse. Neither direction
        // scales, so forward followed by inverse returns 256 times the input, and the checks below
        // divide by 256.
        QCOMPARE(sp_fft_init_complex(&inv, 256, 1), 0);
        std::vector<sp_fft_complex> x(256), y(256), z(256);
        for (int i = 0; i < 256; ++i)
            x[i] = sp_fft_complex{float(i % 7), float(-(i % 5))};
        sp_fft_execute_complex(fwd, x.data(), y.data());
        sp_fft_execute_complex(inv, y.data(), z.data());
        for (int i = 0; i < 256; ++i) {
            QVERIFY(std::abs(z[i].r / 256.0f - x[i].r) < 1e-3f);
            QVERIFY(std::abs(z[i].i / 256.0f - x[i].i) < 1e-3f);
        }
        sp_fft_exit_complex(&fwd);
        sp_fft_exit_complex(&inv);
    }

    void fftRefusesNullArguments()
    {
        QCOMPARE(sp_fft_init_complex(nullptr, 256, 0), 1);
        // Starts as a non-null pointer, so that the check after the failed init proves that the
        // function cleared it. The value is a mere marker and is not a usable handle.
        sp_fft_handle* h = reinterpret_cast<sp_fft_handle*>(this);
        QCOMPARE(sp_fft_init_complex(&h, 0, 0), 1);
        QVERIFY(!h);
        QCOMPARE(sp_fft_exit_complex(nullptr), 1);
        QCOMPARE(sp_fft_exit_complex(&h), 1);
        sp_fft_complex c{1.0f, 2.0f};
        QCOMPARE(sp_fft_execute_complex(nullptr, &c, &c), 1);
        QCOMPARE(sp_fft_init_complex(&h, 4, 0), 0);
        // The plan has 4 points while c is a single element, so the null check has to come before
        // any sample is read or written.
        QCOMPARE(sp_fft_execute_complex(h, nullptr, &c), 1);
        QCOMPARE(sp_fft_execute_complex(h, &c, nullptr), 1);
        QCOMPARE(sp_fft_exit_complex(&h), 0);
        // The exit above left h null, which makes a second release an error with a return value
        // and not a double free.
        QCOMPARE(sp_fft_exit_complex(&h), 1);
    }

    void amplitudeSquare()
    {
        const sp_fft_complex in[3] = {{3.0f, 4.0f}, {-1.0f, 0.0f}, {0.0f, -2.0f}};
        // One element more than the call is told to fill; its -1 must survive, which shows that
        // the count is respected.
        float out[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        QCOMPARE(sp_fft_getAmplitudeSquare(in, out, 3), 0);
        QCOMPARE(out[0], 25.0f);
        QCOMPARE(out[1], 1.0f);
        QCOMPARE(out[2], 4.0f);
        QCOMPARE(out[3], -1.0f);
        QCOMPARE(sp_fft_getAmplitudeSquare(nullptr, out, 1), 1);
        QCOMPARE(sp_fft_getAmplitudeSquare(in, nullptr, 1), 1);
    }

    void sortsAscending_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        // The companion and plain sorts both run over these 48 rows. 4096 is the largest accepted
        // count. For 0 the vector's data pointer may be null, and the sorts must still report
        // success.
        for (const char* kind : {"random", "sorted", "reversed", "equal", "fewvalues", "infinities"})
            for (int count : {0, 1, 2, 3, 17, 256, 1000, 4096})
                QTest::addRow("%s %d", kind, count) << QString(kind) << count;
    }
    void sortsAscending()
    {
        QFETCH(QString, kind);
        QFETCH(int, count);
        std::vector<float> values = makeInput(kind, count);
        std::vector<float> expected = values;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(sa_quicksort_execute(values.data(), count), 0);
        QVERIFY(values == expected);

        // The two-buffer form moves each companion along with its key.
        std::vector<float> keys = makeInput(kind, count);
        const std::vector<float> original = keys;
        std::vector<float> companion(count);
        for (int i = 0; i < count; ++i)
            companion[i] = float(i);
        QCOMPARE(sa_quicksort2buffer_execute(keys.data(), companion.data(), count), 0);
        QVERIFY(keys == expected);
        // Marks each starting position once, so a lost or doubled companion is caught. Equal keys
        // may come out in any order: the check only asks that each companion still belongs to a
        // key of that value.
        std::vector<bool> seen(count, false);
        for (int i = 0; i < count; ++i) {
            const int from = int(companion[i]);
            QVERIFY(from >= 0 && from < count && !seen[from]);
            seen[from] = true;
            QCOMPARE(keys[i], original[from]);
        }
    }

    void refusesMoreThan4096()
    {
        for (int count : {4097, -1}) {
            // The buffer has 4097 elements for both counts, and its content is compared
            // afterwards: a refusal must come before the first exchange.
            std::vector<float> values = makeInput("random", 4097);
            const std::vector<float> before = values;
            std::vector<float> companion(4097, 0.0f);
            QCOMPARE(sa_quicksort_execute(values.data(), count), 1);
            QCOMPARE(sa_quicksort2buffer_execute(values.data(), companion.data(), count), 1);
            QVERIFY(values == before);
        }
        QCOMPARE(sa_quicksort_execute(nullptr, 5), 1);
        float one = 1.0f;
        // The count of 5 exceeds the single key behind the pointer, so the null companion has to
        // be noticed before any key is touched.
        QCOMPARE(sa_quicksort2buffer_execute(&one, nullptr, 5), 1);
    }

    void hammingHalfWindow()
    {
        // 0.54 - 0.46 = 0.08, times 32768 is 2621.44, stored as 2621.
        QCOMPARE(int(sp_window_hammingQ15[0]), 2621);
        QCOMPARE(int(sp_window_hammingQ15[64]), 17788);
        QCOMPARE(int(sp_window_hammingQ15[127]), 32767);
        for (int n = 0; n < SP_WINDOW_HAMMING_HALF; ++n) {
            // The cap is the largest Q15 value. At n = 127, next to the middle of the window, the
            // product is about 32766.86 and rounds to 32767, the peak of the table.
            const long expected = std::min(32767L, std::lround((0.54 - 0.46 * std::cos(2.0 * M_PI * n / 255.0)) * 32768.0));
            QCOMPARE(long(sp_window_hammingQ15[n]), expected);
        }
        // The table holds 128 of the 256 weights; the accessor mirrors the index, so 128 reads
        // entry 127 and 255 reads entry 0.
        for (int i = 0; i < 256; ++i)
            QCOMPARE(sp_window_hammingQ15At(i), sp_window_hammingQ15At(255 - i));
        QCOMPARE(sp_window_hammingQ15At(128), sp_window_hammingQ15[127]);
        QCOMPARE(sp_window_hammingQ15At(255), sp_window_hammingQ15[0]);
    }
};

QTEST_APPLESS_MAIN(TestNumericLayers)
#include "tst_numericlayers.moc"
