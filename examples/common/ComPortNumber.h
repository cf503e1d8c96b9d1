// The number n of a Windows serial port "COMn", as both examples read it.
#pragma once

#include <QString>

namespace examples {

// `digits` must be decimal digits only, with a value from 1 to 255 (the
// range the library's port number can carry); -1 for anything else, so that
// a number is refused rather than cut to another port's number.
inline int comPortNumber(const QString& digits)
{
    if (digits.isEmpty())
        return -1;
    int number = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        number = number * 10 + (c.unicode() - '0');
        if (number > 255)
            return -1;
    }
    return number >= 1 ? number : -1;
}

} // namespace examples
