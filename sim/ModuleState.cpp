/*
 * Moves the module's settings and parameters between a working copy and a flash copy, and exposes
 * the state as named keys. Storing copies working to flash, a reset copies flash back to working,
 * and loading defaults changes the working side alone. Keys reach the members through raw
 * pointers, so the object must stay in place for as long as the key table is used.
 */
#include "ModuleState.h"

#include "KeyTable.h"

#include <QStringList>

ModuleState::ModuleState()
{
    flashSettings = settings;
}

void ModuleState::storeToFlash()
{
    flashSettings = settings;
    params.storeToFlash();
    ++flashWrites;
}

// Only the settings, the parameters, acquisition and boot mode are restored; the other members,
// such as address, antenna and temperatures, keep their values across a reset.
void ModuleState::reset()
{
    settings = flashSettings;
    params.loadFromFlash();
    acquisition = true;
    bootMode = false;
    ++resets;
}

void ModuleState::loadDefaultSettings()
{
    // The serial number is carried over the assignment that would otherwise put it back to 123456.
    // The flash copies are not touched, so a reset before the next storeToFlash brings the former
    // settings back.
    const quint32 serial = settings.serial;
    settings = PersistentSettings();
    settings.serial = serial;
    params.loadDefaults();
}

namespace {

void addVersion(KeyTable& keys, const QString& key, Version* v)
{
    keys.add(key, [v] { return QStringLiteral("%1.%2.%3").arg(v->first).arg(v->second).arg(v->third); },
             [v](const QString& text) {
                 const QStringList parts = text.split(QLatin1Char('.'));
                 qint64 n[3];
                 // "1..7" passes this count, since split keeps empty parts, but its empty middle
                 // part is then refused by parseInt.
                 if (parts.size() != 3)
                     return QStringLiteral("expected a.b.c");
                 for (int i = 0; i < 3; ++i)
                     if (!KeyTable::parseInt(parts[i], 0, 65535, &n[i]))
                         return QStringLiteral("expected a.b.c with parts 0..65535");
                 *v = Version{quint16(n[0]), quint16(n[1]), quint16(n[2])};
                 return QString();
             });
}

void addSettings(KeyTable& keys, const QString& prefix, PersistentSettings* s)
{
    // The names follow the order of PersistentSettings::bounds; the index alone ties them
    // together, so both have to be changed alike.
    static const char* const names[7] = {"velocitylower", "velocityupper", "rangelower", "rangeupper",
                                         "signallower", "signalupper", "thresholdbeta"};
    for (int i = 0; i < 7; ++i)
        keys.addFloat(prefix + QLatin1String(names[i]), &s->bounds[i]);
    keys.addUInt(prefix + QStringLiteral("falsealarm"), &s->falseAlarmSuppression, 0xFFFF);
    keys.addUInt(prefix + QStringLiteral("channel"), &s->frequencyChannel, 0xFFFF);
    keys.addUInt(prefix + QStringLiteral("serial"), &s->serial, 0xFFFFFFFFu);
}

}  // namespace

void ModuleState::registerKeys(KeyTable& keys)
{
    keys.addUInt(QStringLiteral("address"), &address, 255);
    keys.addUInt(QStringLiteral("productcode"), &productCode, 0xFFFF);
    addVersion(keys, QStringLiteral("fwversion"), &firmware);
    addVersion(keys, QStringLiteral("hwversion"), &hardware);
    keys.addUInt(QStringLiteral("hwserial"), &hardwareSerial, 0xFFFFFFFFu);
    addSettings(keys, QString(), &settings);
    // Setting one of these keys edits the flash copy directly: flashwrites does not count it, and
    // the working value follows only at the next reset.
    addSettings(keys, QStringLiteral("flash."), &flashSettings);
    params.registerKeys(keys);
    keys.addFlag(QStringLiteral("acquisition"), &acquisition);
    keys.addFlag(QStringLiteral("bootmode"), &bootMode);
    keys.addUInt(QStringLiteral("txantenna"), &txAntenna, 255);
    keys.addFlag(QStringLiteral("freqregulation"), &frequencyRegulation);
    keys.addUInt(QStringLiteral("cwfrequency"), &cwFrequencyKHz, 0xFFFFFFFFu);
    // Values held in 32 bits are limited here to the signed 16-bit range, as are the other keys
    // with these limits.
    keys.addInt(QStringLiteral("temperature"), &dspTemperature, -32768, 32767);
    keys.addUInt(QStringLiteral("temperature2"), &dspTemperature2, 0xFFFF);
    keys.addInt(QStringLiteral("mmictemperature"), &mmicTemperature, -32768, 32767);
    keys.addUInt(QStringLiteral("mmictemperature2"), &mmicTemperature2, 0xFFFF);
    keys.addInt(QStringLiteral("freqword1"), &frequencyWord1, -32768, 32767);
    keys.addInt(QStringLiteral("freqword2"), &frequencyWord2, -32768, 32767);
    keys.addUInt(QStringLiteral("frequint1"), &frequencyUInt1, 0xFFFF);
    keys.addUInt(QStringLiteral("frequint2"), &frequencyUInt2, 0xFFFF);
    keys.addFlag(QStringLiteral("blockage"), &blockage);
    keys.addInt(QStringLiteral("blockagelevel"), &blockageLevel, INT32_MIN, INT32_MAX);
    keys.addUInt(QStringLiteral("status1"), &statusWord1, 0xFFFF);
    keys.addUInt(QStringLiteral("status3"), &statusWord3, 0xFFFF);
    keys.addUInt(QStringLiteral("flashstatus"), &flashStatus, 255);
    // The counters are writable too, so a test can set them to 0 before it counts.
    keys.addUInt(QStringLiteral("flashwrites"), &flashWrites, 0xFFFFFFFFu);
    keys.addUInt(QStringLiteral("resets"), &resets, 0xFFFFFFFFu);
}
