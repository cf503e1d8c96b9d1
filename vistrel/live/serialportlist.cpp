/*
 * Collects port names with their manufacturers, from the system or from a replacement held in one
 * shared function object, and offers them in a combo box. That object is consulted anew at each
 * enumeration, so a replacement must be set before the combo box is filled.
 */
#include "serialportlist.h"

#include <QComboBox>
#include <QSerialPortInfo>

namespace {

const QString bridgeManufacturer = QStringLiteral("Silicon Labs");

std::function<QList<SerialPortEntry>()>& enumerator()
{
    // Built empty on first use, which selects the system's enumeration.
    static std::function<QList<SerialPortEntry>()> function;
    return function;
}

} // namespace

QList<SerialPortEntry> SerialPortList::enumerate()
{
    if (enumerator())
        return enumerator()();
    QList<SerialPortEntry> ports;
#ifndef _WIN32
    const QString extra = qEnvironmentVariable("VISTREL_EXTRA_PORTS");
    // Skipping empty parts makes an unset variable add nothing; "a::b" gives two ports.
    for (const QString& name : extra.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        ports.append({name, QString()});
#endif
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.append({info.portName(), info.manufacturer()});
    return ports;
}

void SerialPortList::setEnumerator(std::function<QList<SerialPortEntry>()> function)
{
    enumerator() = std::move(function);
}

QString SerialPortList::systemLocation(const QString& portName)
{
#ifdef _WIN32
    Q_UNUSED(portName)
    return QString();
#else
    if (portName.isEmpty())
        return QString();
    // Other names get the prefix even with a slash inside: "pts/3" becomes "/dev/pts/3".
    if (portName.startsWith(QLatin1Char('/')) || portName.startsWith(QLatin1String("./"))
        || portName.startsWith(QLatin1String("../")))
        return portName;
    return QStringLiteral("/dev/") + portName;
#endif
}

void SerialPortList::fill(QComboBox* comboBox, QMultiMap<QString, QString>& portsByManufacturer)
{
    QStringList names;
    QStringList manufacturers;
    for (const SerialPortEntry& port : enumerate()) {
        names.append(port.portName);
        manufacturers.append(port.manufacturer);
        portsByManufacturer.insert(port.manufacturer, port.portName);
    }

    // Listed in the system's order in both cases; only the current entry differs.
    comboBox->addItems(names);
    // Both lists grow in step, so this index is also the combo box row, provided the box was empty
    // on entry.
    const int bridge = manufacturers.indexOf(bridgeManufacturer);
    if (bridge >= 0)
        comboBox->setCurrentIndex(bridge);
}
