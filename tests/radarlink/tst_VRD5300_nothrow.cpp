// Memory that cannot be had, at every allocation a call makes in turn: every
// exported function still returns a result code (the one the header names),
// the port stays usable and its name is never left taken. The test replaces
// the program's operator new, which the library's allocations (and those of
// the framework under it) reach; one allocation fails, then all succeed again.
// Only allocations that the library's own code makes fail, in any of its
// threads: the framework under it is not built to survive a failed
// allocation in its constructors and destructors, and no code above it can
// make up for that.
#include "SimModule.h"
#include "VRD5300.h"

#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <new>

namespace {
std::atomic<long> g_failIn{-1};  // -1: nothing fails; n: the allocation after n more fails
std::atomic<long> g_failed{0};
const void* g_library = nullptr;  // where the library is loaded

bool fromLibrary(const void* caller)
{
    Dl_info info{};
    return g_library && dladdr(caller, &info) != 0 && info.dli_fbase == g_library;
}
}  // namespace

namespace {
void* allocate(std::size_t n, const void* caller)
{
    if (g_failIn.load(std::memory_order_relaxed) >= 0 && fromLibrary(caller) && g_failIn.fetch_sub(1) == 0) {
        ++g_failed;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return allocate(n, __builtin_return_address(0)); }
void* operator new[](std::size_t n) { return allocate(n, __builtin_return_address(0)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {
constexpr uint8_t DEV = 100;

// runs `call` with its n-th allocation failing; false once the call made fewer
// than n + 1 allocations (every allocation of it has had its turn)
template <class Call>
bool failingAt(long n, Call call, int* result)
{
    const long before = g_failed;
    g_failIn = n;
    *result = call();
    g_failIn = -1;
    return g_failed != before;
}
}  // namespace

class tst_VRD5300_nothrow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void commandsSurvive_data();
    void commandsSurvive();
    void openSurvives();
    void closeSurvives();

private:
    SimModule m_sim;
    QByteArray m_name;

    VRD5300Handle* openPort()
    {
        VRD5300Handle* h = nullptr;
        return VRD5300_initComPort(&h, m_name.constData(), m_name.size(), VRD5300_BAUDRATE_256000) == 0 ? h : nullptr;
    }
    // the port's name was not left taken
    bool nameIsFree()
    {
        VRD5300Handle* h = openPort();
        return h && VRD5300_exitComPort(h) == 0;
    }
};

void tst_VRD5300_nothrow::initTestCase()
{
    Dl_info info{};
    QVERIFY(dladdr(reinterpret_cast<const void*>(&VRD5300_getApiVersion), &info) != 0);
    g_library = info.dli_fbase;
    QVERIFY(m_sim.start());
    QVERIFY(m_sim.ok("set serial 77"));
    m_name = m_sim.portName().toUtf8();
}

void tst_VRD5300_nothrow::commandsSurvive_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("getSerialNumber") << 0;
    QTest::newRow("getTargetList") << 1;
    QTest::newRow("getRawData") << 2;
    QTest::newRow("initSystem") << 3;
    QTest::newRow("measureFskAmplitudeNoisePhaseOffline") << 4;
}

void tst_VRD5300_nothrow::commandsSurvive()
{
    QFETCH(int, which);
    VRD5300Handle* h = openPort();
    QVERIFY(h);
    static VRD5300_TargetList_t list;
    static VRD5300_RawData_t raw;
    static VRD5300_FskAmpNoisePhase a, b, c;
    auto call = [&]() -> int {
        uint32_t serial = 0;
        switch (which) {
        case 0:
            return VRD5300_getSerialNumber(h, &serial, DEV, 300);
        case 1:
            return VRD5300_getTargetList(h, &list, DEV, 300);
        case 2:
            return VRD5300_getRawData(h, &raw, DEV, 300);
        case 3:
            VRD5300_exitSystem(h, DEV);
            return VRD5300_initSystem(h, DEV, 300);
        default:
            return VRD5300_measureFskAmplitudeNoisePhaseOffline(h, 10, &a, &b, &c, DEV, 300);
        }
    };
    // what each function gives when memory runs out inside
    const int onFailure = which == 3 ? VRD5300_ERR_PRODUCT_INFO_FAILED
                          : which == 4 ? VRD5300_ERR_CALIBRATION_FAILED
                                       : VRD5300_ERR_NO_VALID_ANSWER;
    int result = 0;
    long n = 0;
    for (; n < 2000 && failingAt(n, call, &result); ++n) {
        QVERIFY2(result == 0 || result == onFailure || result == VRD5300_ERR_NO_VALID_ANSWER,
                 qPrintable(QStringLiteral("allocation %1: %2").arg(n).arg(result)));
        // and the port works on
        QCOMPARE(call(), 0);
    }
    QVERIFY(n > 0);
    QCOMPARE(result, 0);  // the run in which nothing failed
    QCOMPARE(int(VRD5300_exitComPort(h)), 0);
}

void tst_VRD5300_nothrow::openSurvives()
{
    int result = 0;
    long n = 0;
    for (; n < 2000; ++n) {
        VRD5300Handle* h = reinterpret_cast<VRD5300Handle*>(0x1);
        const bool failed =
            failingAt(n, [&] { return int(VRD5300_initComPort(&h, m_name.constData(), m_name.size(), VRD5300_BAUDRATE_256000)); },
                      &result);
        if (result == 0) {
            QVERIFY(h);
            QCOMPARE(int(VRD5300_exitComPort(h)), 0);
        } else {
            QCOMPARE(result, int(VRD5300_ERR_PORT_OPEN_FAILED));
            QVERIFY(h == nullptr);
        }
        QVERIFY(nameIsFree());
        if (!failed)
            break;
    }
    QVERIFY(n > 0);
}

void tst_VRD5300_nothrow::closeSurvives()
{
    long n = 0;
    for (; n < 2000; ++n) {
        VRD5300Handle* h = openPort();
        QVERIFY(h);
        int result = 0;
        const bool failed = failingAt(n, [&] { return int(VRD5300_exitComPort(h)); }, &result);
        QVERIFY2(result == 0 || result == VRD5300_ERR_NO_VALID_ANSWER, qPrintable(QString::number(result)));
        // closed either way, and free to be opened again
        uint32_t serial = 0;
        QCOMPARE(int(VRD5300_getSerialNumber(h, &serial, DEV, 100)), int(VRD5300_ERR_HANDLE_NOT_REGISTERED));
        QVERIFY(nameIsFree());
        if (!failed)
            break;
    }
    QVERIFY(n > 0);
}

QTEST_GUILESS_MAIN(tst_VRD5300_nothrow)
#include "tst_VRD5300_nothrow.moc"
