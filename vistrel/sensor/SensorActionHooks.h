// What every sensor action of the viewer shares: what it needs of the window
// it runs in, the answer time-out of its commands, and the texts that both
// the configuration and the engineering parameters show.
#pragma once

#include <QMessageBox>
#include <QString>

#include <cstdint>
#include <functional>

struct SensorActionHooks {
    // Switches the acquisition worker's requests off and waits until the line is free.
    std::function<void()> pause;
    // Switches the worker's requests on again, or leaves them off.
    std::function<void(bool enable)> setAcquisition;
    // Tells the user the outcome, in a modal message that is run to completion.
    std::function<void(QMessageBox::Icon icon, const QString& text)> report;
};

namespace sensoractions {

constexpr uint32_t commandTimeoutMs = 1000;

inline const QString textCantSetConfiguration = QStringLiteral("Error: Can\u00B4t set configuration!");
inline const QString textConfigurationSent = QStringLiteral("Configuration successfully sent!");
inline const QString textCantReadConfiguration = QStringLiteral("Error: Can\u00B4t read configuration!");
inline const QString textConfigurationRead = QStringLiteral("Configuration successfully read!");

} // namespace sensoractions
