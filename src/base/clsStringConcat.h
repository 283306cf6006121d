#pragma once

#include <QByteArray>

// A growable byte buffer for long texts built piece by piece (a phone book file, a history of
// calls) and for the bytes that arrive on a connection. It grows to a little more than twice
// what it must hold, and Clear keeps the room for reuse, so appends are amortised constant time.
class clsStringConcat
{
public:
    void Concat(const QByteArray& value);
    void Concat(const char* value, qsizetype length);
    void Clear() { m_used = 0; }
    qint32 Length() const { return m_used; }
    QByteArray Value() const { return QByteArray(m_buffer.constData(), m_used); }
    // The held bytes without a copy; valid until the next Concat.
    QByteArrayView View() const { return QByteArrayView(m_buffer.constData(), m_used); }
    qint32 Capacity() const { return m_capacity; }
    // Drops the first n bytes held (what a reader has consumed), keeping the room.
    void RemoveFront(qint32 n);
    // Gives the spare room back, keeping what is held (a connection that went quiet).
    void Squeeze();

private:
    QByteArray m_buffer;
    qint32 m_capacity = 0;
    qint32 m_used = 0;
};
