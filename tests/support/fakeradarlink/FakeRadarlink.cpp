/*
 * Holds the scripted behaviour and the recorded history of a faked library in one process-wide
 * object. A test sets result codes, delays, values and raw records; enter() then logs a call,
 * applies the delay and returns the chosen code, while store() and value() work on a table of
 * numbers by key. One mutex guards all of this state, and because it is not recursive, no method
 * may call another locking method while holding it.
 */
#include "FakeRadarlink.h"

#include <QThread>

#include <mutex>

// Gives the handle type a body, so that handle() has a real object whose address it can return.
struct VRD5300Handle {
    int unused;
};

FakeRadarlink& FakeRadarlink::instance()
{
    static FakeRadarlink fake;
    return fake;
}

void FakeRadarlink::reset()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_results.clear();
    m_failNext.clear();
    m_failCall.clear();
    m_delays.clear();
    m_values.clear();
    m_kept.clear();
    m_refused.clear();
    m_counts.clear();
    m_calls.clear();
    m_targets = {};
    // One zeroed record is left in the queue, which nextRawData() then repeats.
    m_raw = {VRD5300_RawData_t {}};
    // Calls still sleeping in enter() will decrement m_running later, so it is not cleared; the
    // maximum restarts from the calls now in progress.
    m_maxRunning = m_running;
}

void FakeRadarlink::setResult(const QString& function, int code)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_results[function] = code;
}

void FakeRadarlink::failNext(const QString& function, int code, int count)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_failNext[function] = qMakePair(code, count);
}

// Counts from the calls made after this one: with nth = 3, two calls pass and the third returns
// the code, after which the entry is gone.
void FakeRadarlink::failCall(const QString& function, int code, int nth)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_failCall[function] = qMakePair(code, nth);
}

void FakeRadarlink::setDelay(const QString& function, int ms)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_delays[function] = ms;
}

void FakeRadarlink::setValue(const QString& key, double value)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_values[key] = value;
}

double FakeRadarlink::value(const QString& key) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_values.value(key, 0.0);
}

bool FakeRadarlink::hasValue(const QString& key) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_values.contains(key);
}

QString FakeRadarlink::parameterKey(int id)
{
    return QStringLiteral("Parameter.") + QString::number(id);
}

void FakeRadarlink::keepOnWrite(const QString& key, std::function<double(double)> kept)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_kept[key] = std::move(kept);
}

void FakeRadarlink::refuseWrite(const QString& key, int code)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_refused[key] = code;
}

int FakeRadarlink::store(const QString& key, double value)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A refusal is checked first and leaves the old value untouched.
    const auto refused = m_refused.constFind(key);
    if (refused != m_refused.constEnd())
        return *refused;
    const auto kept = m_kept.constFind(key);
    // The function runs with the mutex held, so it must not call back into this object. One that
    // rounds to whole numbers turns a write of 2.6 into a stored 3, and the write still reports 0.
    m_values[key] = kept != m_kept.constEnd() ? (*kept)(value) : value;
    return 0;
}

void FakeRadarlink::setTargetList(const VRD5300_TargetList_t& list)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_targets = list;
}

VRD5300_TargetList_t FakeRadarlink::targetList() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_targets;
}

void FakeRadarlink::setRawData(const VRD5300_RawData_t& data)
{
    // Takes no lock here, since setRawDataQueue() locks the same mutex.
    setRawDataQueue({data});
}

void FakeRadarlink::setRawDataQueue(const QVector<VRD5300_RawData_t>& records)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_raw.assign(records.begin(), records.end());
}

VRD5300_RawData_t FakeRadarlink::nextRawData()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_raw.empty())
        return {};
    const VRD5300_RawData_t next = m_raw.front();
    // The last record stays and is served again: a queue of A, B yields A, B, B and so on.
    if (m_raw.size() > 1)
        m_raw.pop_front();
    return next;
}

QStringList FakeRadarlink::texts(const QVector<Call>& calls)
{
    QStringList texts;
    for (const Call& call : calls) {
        QStringList args;
        // Anything but a string is printed as a double with six significant digits, so true
        // becomes 1 and 1234567 becomes 1.23457e+06.
        for (const QVariant& a : call.args)
            args << (a.userType() == QMetaType::QString ? a.toString() : QString::number(a.toDouble()));
        texts << call.function + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return texts;
}

QStringList FakeRadarlink::calls() const
{
    return texts(callLog());
}

QStringList FakeRadarlink::takeCalls()
{
    QVector<Call> taken;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Swapping under the lock reads and empties the log in one step, so a call logged by
        // another thread meanwhile lands in the next batch. The counters behind count() are not
        // reset.
        taken.swap(m_calls);
    }
    return texts(taken);
}

QVector<FakeRadarlink::Call> FakeRadarlink::callLog() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

int FakeRadarlink::count(const QString& function) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts.value(function);
}

// Compares with the total since the last reset(), not with calls made from now on, so it returns
// true at once if n was already reached, and false on timeout.
bool FakeRadarlink::waitForCalls(const QString& function, int n, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_called.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return m_counts.value(function) >= n; });
}

int FakeRadarlink::maxConcurrent() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_maxRunning;
}

VRD5300Handle* FakeRadarlink::handle()
{
    static VRD5300Handle h {0};
    return &h;
}

int FakeRadarlink::enter(const QString& function, const QVariantList& args, qint64 timeoutMs)
{
    int delay = 0;
    int rc = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.append(Call {function, args, timeoutMs});
        m_counts[function] += 1;
        m_maxRunning = qMax(m_maxRunning, ++m_running);
        delay = m_delays.value(function);
        rc = m_results.value(function);
        auto next = m_failNext.find(function);
        // A pending failNext() code replaces the one from setResult() until its count is used up.
        if (next != m_failNext.end() && next->second > 0) {
            rc = next->first;
            if (--next->second == 0)
                m_failNext.erase(next);
        }
        auto at = m_failCall.find(function);
        // Checked last, so it wins over both other codes; its counter also moves on calls that
        // failNext() has already made fail.
        if (at != m_failCall.end() && --at->second == 0) {
            rc = at->first;
            m_failCall.erase(at);
        }
        // Waiters wake before the delay, which lets a test act while the call is still in
        // progress.
        m_called.notify_all();
    }
    // Sleeps without the mutex, so that other calls can enter and overlap, which is what
    // m_maxRunning measures.
    if (delay > 0)
        QThread::msleep(static_cast<unsigned long>(delay));
    const std::lock_guard<std::mutex> lock(m_mutex);
    --m_running;
    return rc;
}
