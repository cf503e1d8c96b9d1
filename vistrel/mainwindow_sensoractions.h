// What the main window's sensor actions share: the answer time-out of their
// commands and the texts that both the configuration and the engineering
// parameters show.
#pragma once

#include <QString>

#include <cstdint>

namespace sensoractions {

constexpr uint32_t commandTimeoutMs = 1000;

inline const QString textCantSetConfiguration = QStringLiteral("Error: Can\u00B4t set configuration!");
inline const QString textConfigurationSent = QStringLiteral("Configuration successfully sent!");
inline const QString textCantReadConfiguration = QStringLiteral("Error: Can\u00B4t read configuration!");
inline const QString textConfigurationRead = QStringLiteral("Configuration successfully read!");

} // namespace sensoractions
