#pragma once
// The module's engineering parameters (module 22, ids 0..19): a working copy
// that requests read and write, and the copy kept in flash memory.
#include <QMap>
#include <array>
#include <cstdint>

class KeyTable;

class ParameterStore
{
public:
    static constexpr quint32 engineeringModule = 22;
    static constexpr int count = 20;
    enum class Type { UI16, F32 };

    ParameterStore();

    static bool known(quint32 module, quint32 id) { return module == engineeringModule && id < count; }
    static Type typeOf(quint32 id);

    // 32-bit patterns: the low 16 bits for UI16 parameters, the IEEE pattern for F32 ones.
    quint32 value(quint32 id) const { return m_runtime[id]; }
    void write(quint32 id, quint32 pattern);

    void storeToFlash() { m_flash = m_runtime; }
    void loadFromFlash() { m_runtime = m_flash; }
    void loadDefaults() { m_runtime = defaults(); }

    void registerKeys(KeyTable& keys);
    // `alter param.<id> <value>`: later writes of that id store this pattern instead.
    bool setAlter(quint32 id, const QString& value);
    void clearAlter() { m_alter.clear(); }

private:
    static std::array<quint32, count> defaults();
    bool parse(quint32 id, const QString& text, quint32* pattern) const;
    QString format(quint32 pattern, quint32 id) const;

    std::array<quint32, count> m_runtime;
    std::array<quint32, count> m_flash;
    QMap<quint32, quint32> m_alter;
};
