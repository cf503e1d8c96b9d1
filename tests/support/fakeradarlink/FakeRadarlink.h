// A scriptable stand-in for the radarlink library, for tests that need exact
// control over results, values, records and timing. It implements every
// function of VRD5300.h; widget tests link `fakeradarlink` instead of
// `radarlink_builtin`. The tests of the library's measurement and calibration
// functions link their real code over `fakeradarlink_exchange`, the fake of
// every other function.
#pragma once

#include "VRD5300.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class FakeRadarlink
{
public:
    static FakeRadarlink& instance();

    // Forget every result, value, delay and recorded call.
    void reset();

    // Result code of every following call of `function` (name without the
    // VRD5300_ prefix, e.g. "getTargetList"); 0 restores success.
    void setResult(const QString& function, int code);
    // Make only the next `count` calls of `function` return `code`.
    void failNext(const QString& function, int code, int count = 1);
    // Make the `nth` following call of `function` (1 = the next one) return
    // `code`; the calls before and after it succeed as set.
    void failCall(const QString& function, int code, int nth);
    // Each call of `function` sleeps this long before it answers.
    void setDelay(const QString& function, int ms);

    // Values the getters answer with. Keys are the function name without
    // the prefix and without get/set/read ("VelocityLowerBound",
    // "Parameter.13", "FirmwareVersion.major", "DSPTemperature.second").
    // Setters store under the same key, so a get reads back what was set.
    void setValue(const QString& key, double value);
    double value(const QString& key) const;
    bool hasValue(const QString& key) const;
    // The key of an engineering parameter: "Parameter." and its id.
    static QString parameterKey(int id);
    // The store as a module keeps it: what it makes of a value written under
    // `key` (kept as it is unless said here), and writes it refuses with
    // `code`, keeping the value it had.
    void keepOnWrite(const QString& key, std::function<double(double)> kept);
    void refuseWrite(const QString& key, int code);

    void setTargetList(const VRD5300_TargetList_t& list);
    VRD5300_TargetList_t targetList() const;
    // Raw-data records are handed out one per read; the last one repeats.
    void setRawData(const VRD5300_RawData_t& data);
    void setRawDataQueue(const QVector<VRD5300_RawData_t>& records);

    // Calls in order, as "name(arg,arg,...)" with the plain value arguments.
    QStringList calls() const;
    QStringList takeCalls();
    // The same calls as they were made: every plain argument as it was
    // passed (numbers as doubles, a port name as text) and the time-out
    // (-1 for a function without one).
    struct Call {
        QString function;
        QVariantList args;
        qint64 timeoutMs = -1;
    };
    QVector<Call> callLog() const;
    int count(const QString& function) const;
    // Waits until `function` has been called `n` times in all; false on time-out.
    bool waitForCalls(const QString& function, int n, int timeoutMs);
    // Number of calls that were running at the same moment, at most.
    int maxConcurrent() const;

    VRD5300Handle* handle();

    // Used by the generated functions: records the call, sleeps its delay and
    // gives the result code to return.
    int enter(const QString& function, const QVariantList& args, qint64 timeoutMs = -1);
    // a setter's write into the store; the result code to return
    int store(const QString& key, double value);
    VRD5300_RawData_t nextRawData();

private:
    FakeRadarlink() = default;
    static QStringList texts(const QVector<Call>& calls);

    mutable std::mutex m_mutex;
    std::condition_variable m_called;
    QHash<QString, int> m_results;
    QHash<QString, QPair<int, int>> m_failNext;
    QHash<QString, QPair<int, int>> m_failCall;
    QHash<QString, int> m_delays;
    QHash<QString, double> m_values;
    QHash<QString, std::function<double(double)>> m_kept;
    QHash<QString, int> m_refused;
    QHash<QString, int> m_counts;
    QVector<Call> m_calls;
    VRD5300_TargetList_t m_targets {};
    std::deque<VRD5300_RawData_t> m_raw {VRD5300_RawData_t {}};
    int m_running = 0;
    int m_maxRunning = 0;
};
