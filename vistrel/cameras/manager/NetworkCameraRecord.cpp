/*
 * Turns a camera record into one line of text and back. Both directions rely on the same field
 * order, so a new field must go into both and into fieldCount.
 */
#include "NetworkCameraRecord.h"

#include <QStringList>

namespace {
constexpr int fieldCount = 10;
}

const QChar NetworkCameraRecord::separator = QLatin1Char(';');

QString NetworkCameraRecord::storedLine(const QString& storedPassword) const
{
    const QStringList fields{name,   address,         username,     storedPassword, manufacturer,
                             model,  firmwareVersion, serialNumber, hardwareId,
                             flag ? QStringLiteral("1") : QStringLiteral("0")};
    // Nothing is escaped: a name such as "a;b" would give eleven fields, and the line would be
    // refused on reading.
    return fields.join(separator);
}

std::optional<NetworkCameraRecord> NetworkCameraRecord::fromStoredLine(const QString& line)
{
    // Empty fields must count, since the password is normally empty; without them such a line
    // would fall short of ten.
    const QStringList fields = line.split(separator, Qt::KeepEmptyParts);
    if (fields.size() != fieldCount)
        return std::nullopt;
    NetworkCameraRecord record;
    record.name = fields.at(0);
    record.address = fields.at(1);
    record.username = fields.at(2);
    record.password = fields.at(3);
    record.manufacturer = fields.at(4);
    record.model = fields.at(5);
    record.firmwareVersion = fields.at(6);
    record.serialNumber = fields.at(7);
    record.hardwareId = fields.at(8);
    // Text that is not a number gives 0 and so reads as false.
    record.flag = fields.at(9).toInt() != 0;
    return record;
}
