// Reading the fake library's call log: which call of a list to fail.
#pragma once

#include <QPair>
#include <QString>
#include <QStringList>

// The k-th call of a list that fails: which function it is and which of that
// function's calls, counted from 1.
inline QPair<QString, int> nthCall(const QStringList& calls, int k)
{
    const QString function = calls.at(k - 1).section(QLatin1Char('('), 0, 0);
    int nth = 0;
    for (int i = 0; i < k; ++i)
        if (calls.at(i).section(QLatin1Char('('), 0, 0) == function)
            ++nth;
    return qMakePair(function, nth);
}
