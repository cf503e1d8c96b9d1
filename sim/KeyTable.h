#pragma once
// Named values that the control channel reads and writes (`get`/`set`).
#include <QMap>
#include <QString>
#include <functional>

class KeyTable
{
public:
    using Getter = std::function<QString()>;
    // Returns an empty string on success, else the reason for refusing the value.
    using Setter = std::function<QString(const QString&)>;

    void add(const QString& key, Getter get, Setter set);
    void addUInt(const QString& key, quint32* value, quint32 max);
    void addInt(const QString& key, qint32* value, qint32 min, qint32 max);
    void addFloat(const QString& key, float* value);
    void addFlag(const QString& key, bool* value);

    QString get(const QString& key, bool* ok) const;
    QString set(const QString& key, const QString& value);
    QStringList keys() const { return m_fields.keys(); }

    // Number parsing shared by every setter (decimal or 0x-hex).
    static bool parseInt(const QString& text, qint64 min, qint64 max, qint64* out);
    static bool parseFloat(const QString& text, float* out);
    static QString formatFloat(float v);

private:
    struct Field {
        Getter get;
        Setter set;
    };
    QMap<QString, Field> m_fields;
};
