// One entry of the network camera list, and its line in the settings store.
#pragma once

#include <QString>

#include <optional>

struct NetworkCameraRecord {
    QString name;
    QString address;
    QString username;
    QString password;
    QString manufacturer;
    QString model;
    QString firmwareVersion;
    QString serialNumber;
    QString hardwareId;
    bool flag = false;

    // Between the fields of the stored line, so no field may hold it.
    static const QChar separator;

    // The ten fields joined by ";". The password field carries `storedPassword`
    // (normally empty: the password itself lives in the credential store).
    QString storedLine(const QString& storedPassword = QString()) const;

    // A line that does not split into exactly ten fields is no entry.
    static std::optional<NetworkCameraRecord> fromStoredLine(const QString& line);
};
