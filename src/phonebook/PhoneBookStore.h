#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <vector>

// Large blocks on huge pages where the kernel offers them: a lookup in a big book then costs a
// cache miss, not a cache miss and a page-table walk.
template <typename T> struct HugePageAllocator
{
    using value_type = T;
    HugePageAllocator() = default;
    template <typename U> HugePageAllocator(const HugePageAllocator<U>&) noexcept {}
    T* allocate(std::size_t count);
    void deallocate(T* block, std::size_t count) noexcept;
    template <typename U> bool operator==(const HugePageAllocator<U>&) const noexcept { return true; }
};

// The entries of a phone book in file order, with the first entry of each number found by its
// number. All text lives in one block and the index holds where each entry starts, so a lookup
// reads one slot and one entry, and an entry that fits a cache line is kept within one: a book of
// a million names answers about as fast as one of a thousand, and loading it makes no heap block
// per name.
class PhoneBookStore
{
public:
    PhoneBookStore();

    void clear();
    void reserve(qsizetype entries, qsizetype characters);
    // Adds an entry at the end. A number already in the book keeps its first entry as the one
    // found; the later one is kept for the file. Returns false when the book cannot hold more.
    bool append(QStringView number, QStringView name);

    qsizetype size() const { return static_cast<qsizetype>(m_rowAt.size()); }
    // The first entry with this number, or -1.
    qsizetype find(QStringView number) const;
    QStringView number(qsizetype row) const;
    QStringView name(qsizetype row) const;
    // The name of the first entry with this number; a null string when there is none.
    QString nameOf(QStringView number) const;
    bool setName(qsizetype row, QStringView name);

private:
    // An entry in the text block: its row, the lengths of number and name, then both texts.
    static constexpr quint32 kHeader = 6;
    static constexpr quint32 kEmpty = 0xFFFFFFFFu;
    static constexpr size_t kLineChars = 64 / sizeof(char16_t); // a cache line of the text block
    struct Slot
    {
        quint32 tag = 0;
        quint32 at = kEmpty;
    };

    quint32 row(quint32 at) const { return field(at, 0); }
    quint32 numberLength(quint32 at) const { return field(at, 2); }
    quint32 nameLength(quint32 at) const { return field(at, 4); }
    quint32 field(quint32 at, quint32 offset) const
    {
        return quint32(m_text[at + offset]) | quint32(m_text[at + offset + 1]) << 16;
    }
    QStringView numberAt(quint32 at) const
    {
        return QStringView(m_text.data() + at + kHeader, qsizetype(numberLength(at)));
    }
    size_t hash(QStringView number) const;
    // The first slot to look at: the low half of the hash scaled to the index's length (the high
    // half is the slot's tag).
    size_t home(size_t hashed) const { return size_t((quint64(quint32(hashed)) * m_slots.size()) >> 32); }
    // The slot of this number, or of the empty slot where it would go.
    size_t probe(QStringView number, size_t hashed) const;
    // Writes an entry into the text block; kEmpty when the block is full.
    quint32 write(quint32 row, QStringView number, QStringView name);
    void grow(size_t slots);
    void compact();

    std::vector<char16_t, HugePageAllocator<char16_t>> m_text;
    std::vector<quint32> m_rowAt; // where each row's entry starts, in file order
    // Open addressing with linear probing, at most 70 % full: the smaller the index, the more of
    // it the processor's cache keeps, and a probe rarely leaves the slot's cache line.
    std::vector<Slot, HugePageAllocator<Slot>> m_slots;
    size_t m_used = 0; // slots in use: the distinct numbers
    size_t m_dead = 0; // characters of replaced entries
    size_t m_seed;
};
