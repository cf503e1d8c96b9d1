// A count with its noun, as the texts of recording and playback give it:
// "1 byte", "2 bytes", "1 whole frame".
#pragma once

#include <QString>

inline QString counted(qint64 n, const char* one, const char* many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}
