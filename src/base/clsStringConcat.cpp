/*
 * Collects bytes in a buffer with more room than it uses: m_used counts the bytes written,
 * m_capacity the room. Concat grows the room ahead of need, RemoveFront shifts the rest to the
 * front, and Squeeze cuts the room down to the bytes in use.
 */
#include "clsStringConcat.h"

#include "MorvekError.h"
#include "modFile.h"

#include <cstring>
#include <limits>

void clsStringConcat::Concat(const QByteArray& value)
{
    Concat(value.constData(), value.size());
}

void clsStringConcat::Concat(const char* value, qsizetype length)
{
    const qint64 needed = static_cast<qint64>(m_used) + length;
    if (m_capacity <= needed) {
        // An append that fills the room exactly still grows it.
        const qint64 grown = static_cast<qint64>(m_capacity) + 2 * needed + 1;
        if (grown > std::numeric_limits<qint32>::max())
            throw MorvekError(MorvekError::Overflow, QStringLiteral("clsStringConcat"), QStringLiteral("Overflow"));
        m_buffer.append(AllocString(grown - m_capacity));
        m_capacity = static_cast<qint32>(grown);
    }
    if (length > 0)
        std::memcpy(m_buffer.data() + m_used, value, static_cast<size_t>(length));
    m_used = static_cast<qint32>(needed);
}

void clsStringConcat::RemoveFront(qint32 n)
{
    if (n <= 0)
        return;
    // Removing as many bytes as are used, or more, empties the buffer without moving anything, and
    // the room stays.
    if (n >= m_used) {
        m_used = 0;
        return;
    }
    // memmove, because the source and target ranges overlap.
    std::memmove(m_buffer.data(), m_buffer.constData() + n, static_cast<size_t>(m_used - n));
    m_used -= n;
}

void clsStringConcat::Squeeze()
{
    m_buffer = m_used > 0 ? QByteArray(m_buffer.constData(), m_used) : QByteArray();
    m_capacity = m_used;
}
