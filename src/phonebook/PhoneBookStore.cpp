#include "PhoneBookStore.h"

#include <QHashFunctions>

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace {
constexpr std::size_t kHugePage = 2 * 1024 * 1024;
}

template <typename T> T* HugePageAllocator<T>::allocate(std::size_t count)
{
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kHugePage) {
        // On a cache line boundary, so that the text block's lines are the processor's.
        if (void* block = std::aligned_alloc(64, (bytes + 63) / 64 * 64))
            return static_cast<T*>(block);
        throw std::bad_alloc();
    }
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block)
        throw std::bad_alloc();
    madvise(block, rounded, MADV_HUGEPAGE);
    return static_cast<T*>(block);
}

template <typename T> void HugePageAllocator<T>::deallocate(T* block, std::size_t) noexcept
{
    std::free(block);
}

template struct HugePageAllocator<char16_t>;

PhoneBookStore::PhoneBookStore()
    // Seeded per process: numbers sent by network clients cannot be chosen to collide.
    : m_seed(QHashSeed::globalSeed())
{}

void PhoneBookStore::clear()
{
    m_text.clear();
    m_rowAt.clear();
    m_slots.clear();
    m_used = 0;
    m_dead = 0;
}

void PhoneBookStore::reserve(qsizetype entries, qsizetype characters)
{
    if (entries <= 0)
        return;
    m_rowAt.reserve(size_t(entries));
    // Room for the headers and for the gaps that keep short entries within a cache line.
    m_text.reserve(size_t(characters) + size_t(entries) * (kHeader + kLineChars / 2));
    const size_t wanted = size_t(entries) * 10 / 7 + 16;
    if (wanted > m_slots.size())
        grow(wanted);
}

size_t PhoneBookStore::hash(QStringView number) const
{
    return qHash(number, m_seed);
}

size_t PhoneBookStore::probe(QStringView number, size_t hashed) const
{
    const size_t size = m_slots.size();
    const auto tag = quint32(hashed >> 32);
    for (size_t i = home(hashed);; i = i + 1 == size ? 0 : i + 1) {
        const Slot& slot = m_slots[i];
        if (slot.at == kEmpty || (slot.tag == tag && numberAt(slot.at) == number))
            return i;
    }
}

quint32 PhoneBookStore::write(quint32 rowNumber, QStringView number, QStringView name)
{
    const size_t length = kHeader + size_t(number.size()) + size_t(name.size());
    // An entry that fits a cache line starts where it does not cross one: a lookup then reads
    // one line of the block, not two.
    size_t at = m_text.size();
    if (length <= kLineChars && at % kLineChars + length > kLineChars)
        at += kLineChars - at % kLineChars;
    if (at + length >= kEmpty)
        return kEmpty;
    m_text.resize(at);
    const auto put = [this](quint32 value) {
        m_text.push_back(char16_t(value & 0xFFFFu));
        m_text.push_back(char16_t(value >> 16));
    };
    put(rowNumber);
    put(quint32(number.size()));
    put(quint32(name.size()));
    m_text.insert(m_text.end(), number.utf16(), number.utf16() + number.size());
    m_text.insert(m_text.end(), name.utf16(), name.utf16() + name.size());
    return quint32(at);
}

template struct HugePageAllocator<PhoneBookStore::Slot>;

bool PhoneBookStore::append(QStringView number, QStringView name)
{
    if (m_rowAt.size() >= kEmpty - 1)
        return false;
    if ((m_used + 1) * 10 > m_slots.size() * 7)
        grow(m_slots.empty() ? 16 : m_slots.size() * 2);
    const size_t hashed = hash(number);
    const size_t index = probe(number, hashed);
    const quint32 at = write(quint32(m_rowAt.size()), number, name);
    if (at == kEmpty)
        return false;
    m_rowAt.push_back(at);
    if (m_slots[index].at == kEmpty) {
        m_slots[index] = {quint32(hashed >> 32), at};
        ++m_used;
    }
    return true;
}

void PhoneBookStore::grow(size_t slots)
{
    decltype(m_slots) old(slots);
    old.swap(m_slots);
    const size_t size = m_slots.size();
    for (const Slot& slot : old) {
        if (slot.at == kEmpty)
            continue;
        size_t i = home(hash(numberAt(slot.at)));
        while (m_slots[i].at != kEmpty)
            i = i + 1 == size ? 0 : i + 1;
        m_slots[i] = slot;
    }
}

qsizetype PhoneBookStore::find(QStringView number) const
{
    if (m_slots.empty())
        return -1;
    const quint32 at = m_slots[probe(number, hash(number))].at;
    return at == kEmpty ? -1 : qsizetype(row(at));
}

QStringView PhoneBookStore::number(qsizetype rowNumber) const
{
    return numberAt(m_rowAt[size_t(rowNumber)]);
}

QStringView PhoneBookStore::name(qsizetype rowNumber) const
{
    const quint32 at = m_rowAt[size_t(rowNumber)];
    return QStringView(m_text.data() + at + kHeader + numberLength(at), qsizetype(nameLength(at)));
}

QString PhoneBookStore::nameOf(QStringView number) const
{
    if (m_slots.empty())
        return {};
    const quint32 at = m_slots[probe(number, hash(number))].at;
    if (at == kEmpty)
        return {};
    const QStringView found(m_text.data() + at + kHeader + numberLength(at), qsizetype(nameLength(at)));
    // An empty name is still a found entry: not null.
    return found.isEmpty() ? QString(QLatin1String("")) : found.toString();
}

bool PhoneBookStore::setName(qsizetype rowNumber, QStringView name)
{
    const quint32 oldAt = m_rowAt[size_t(rowNumber)];
    // The number is copied: writing the new entry may move the text block.
    const QString number = numberAt(oldAt).toString();
    const quint32 at = write(quint32(rowNumber), number, name);
    if (at == kEmpty)
        return false;
    m_dead += kHeader + numberLength(oldAt) + nameLength(oldAt);
    m_rowAt[size_t(rowNumber)] = at;
    Slot& slot = m_slots[probe(number, hash(number))];
    if (slot.at == oldAt)
        slot.at = at;
    // Renamed entries leave their old text behind; a book renamed over and over by its network
    // clients must not grow without end.
    if (m_dead > 65536 && m_dead * 2 > m_text.size())
        compact();
    return true;
}

void PhoneBookStore::compact()
{
    PhoneBookStore fresh;
    fresh.m_seed = m_seed;
    fresh.reserve(size(), qsizetype(m_text.size() - m_dead));
    for (qsizetype i = 0; i < size(); ++i)
        fresh.append(number(i), name(i));
    *this = std::move(fresh);
}
