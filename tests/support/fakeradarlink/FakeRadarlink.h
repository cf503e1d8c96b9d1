// A scriptable stand-in for the radarlink library, for widget tests that need
// exact control over results, values and timing. It implements every function
// of VRD5300.h; tests link `fakeradarlink` instead of `radarlink_builtin`.
#pragma once

#include "VRD5300.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <condition_variable>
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

    void setTargetList(const VRD5300_TargetList_t& list);
    VRD5300_TargetList_t targetList() const;
    void setRawData(const VRD5300_RawData_t& data);
    VRD5300_RawData_t rawData() const;

    // Calls in order, as "name(arg,arg,...)" with the plain value arguments.
    QStringList calls() const;
    QStringList takeCalls();
    int count(const QString& function) const;
    // Waits until `function` has been called `n` times in all; false on time-out.
    bool waitForCalls(const QString& function, int n, int timeoutMs);
    // Number of calls that were running at the same moment, at most.
    int maxConcurrent() const;

    VRD5300Handle* handle();

    // Used by the generated functions: records the call, sleeps its delay and
    // gives the result code to return.
    int enter(const QString& function, const QString& args);

private:
    FakeRadarlink() = default;
    mutable std::mutex m_mutex;
    std::condition_variable m_called;
    QHash<QString, int> m_results;
    QHash<QString, QPair<int, int>> m_failNext;
    QHash<QString, QPair<int, int>> m_failCall;
    QHash<QString, int> m_delays;
    QHash<QString, double> m_values;
    QHash<QString, int> m_counts;
    QStringList m_calls;
    VRD5300_TargetList_t m_targets {};
    VRD5300_RawData_t m_raw {};
    int m_running = 0;
    int m_maxRunning = 0;
};
