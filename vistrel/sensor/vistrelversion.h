// The viewer's own version, shown in the main window's title and
// information dock and in the about window.
#pragma once

#include <QString>

constexpr double vistrelVersion = 1.028;

// Three decimals; 'f' with a fixed precision never uses the locale's
// decimal separator.
inline QString vistrelVersionText()
{
    return QString::number(vistrelVersion, 'f', 3);
}
