#pragma once
// The host's end of the simulated module's line, opened with plain POSIX
// calls so that these tests depend on nothing but the bytes.
#include <QByteArray>
#include <QList>
#include <QString>

class HostLine
{
public:
    ~HostLine();
    bool open(const QString& name);
    void close();
    bool write(const QByteArray& bytes);
    // Collects bytes until `expected` have come, or nothing came for `idleMs`
    // (the first byte may take up to `firstMs`). Each read is kept as one piece.
    QByteArray read(int expected, int idleMs = 300, int firstMs = 3000);
    QByteArray exchange(const QByteArray& request, int expected = 1 << 20, int idleMs = 300);
    const QList<QByteArray>& pieces() const { return m_pieces; }
    bool hungUp() const { return m_hungUp; }

private:
    int m_fd = -1;
    bool m_hungUp = false;
    QList<QByteArray> m_pieces;
};
