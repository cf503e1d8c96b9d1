// The serial ports a chooser offers, and the preselection of the module's
// USB-to-UART bridge, which reports "Silicon Labs" as its manufacturer.
#pragma once

#include <QList>
#include <QMultiMap>
#include <QString>
#include <functional>

class QComboBox;

struct SerialPortEntry
{
    QString portName;
    QString manufacturer;
};

namespace SerialPortList {

// The ports present, in the system's order. On Linux, ports that the system
// does not enumerate (a pseudo-terminal, a symbolic link) can be offered
// first through VISTREL_EXTRA_PORTS, a list separated by ':'.
QList<SerialPortEntry> enumerate();

// Replaces the enumeration (tests); an empty function restores the system's.
void setEnumerator(std::function<QList<SerialPortEntry>()> enumerator);

// Where the system keeps the port a name opens, as the serial port resolves
// it ("ttyUSB0" is /dev/ttyUSB0, a path stays as it is); empty where ports
// have no device node to look at (Windows).
QString systemLocation(const QString& portName);

// Enumerates once, fills `portsByManufacturer` and the combo box, and makes
// the first "Silicon Labs" port current if there is one.
void fill(QComboBox* comboBox, QMultiMap<QString, QString>& portsByManufacturer);

} // namespace SerialPortList
