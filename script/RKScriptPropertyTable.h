#pragma once
// The own properties of a script object: 11 buckets, each a doubly linked
// list of entries (name, owned value, bucket), a new property at the head of
// its bucket. The bucket of a name is RKStringHash of its bytes modulo 11,
// and enumeration visits bucket 0 to 10, each from its head, so the order in
// which for-in sees properties follows from that.
//
// Large tables (arrays of thousands of elements) also keep an index by name
// so that lookups stay fast, and every table keeps its entries of small
// numbers (array elements) in a vector by number while they are dense; none
// of that changes the order.
//
// While a table has no entry of a number, the properties of small numbers
// it is given are kept as bare values in segments by number, each with the
// order it was added in; they become entries, linked where they would have
// been, as soon as an entry of a number is asked for (a lookup answering an
// entry, an enumeration, a number added out of reach). Lookups of values
// (FindValue, FindIndexValue) and AddElement never do that.
//
// Every table carries a stamp that changes whenever an entry is added or
// removed. No two tables, and no two states of one table, ever share a stamp,
// so a lookup remembered together with the stamp it was made under is still
// right (and its entry still alive) as long as the table shows that stamp.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptValue.h"

class RKScriptPropertyTable {
public:
    static constexpr int32_t kBucketCount = 11;

    struct Entry {
        Entry(const RKString& entryName, const RKScriptValue& entryValue, int32_t entryBucket, uint32_t entryIndex)
            : value(&storage),
              bucket(entryBucket),
              order(0),
              index(entryIndex),
              storage(entryValue)
        {
            // Names that write numbers are written out only when enumerated.
            if (index == kNotNumber)
                SetName(entryName);
        }
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        // Entries come from blocks of a shared pool: large arrays make
        // thousands at once, and the allocator's per-block cost dominated.
        static void* operator new(size_t size);
        static void operator delete(void* block) noexcept;

        // Empty for a number's entry until First or Next hand it out
        // (NameText answers it at any time).
        mutable RKString name;
        RKScriptValue* value; // the stored value (it lives in the entry)
        Entry* prev = nullptr;
        Entry* next = nullptr;
        uint32_t bucket : 4;
        // When it was added, among the entries and elements of its table.
        uint32_t order : 28;
        // The number the name writes in decimal digits (array elements), or
        // kNotNumber.
        uint32_t index;
        RKScriptValue storage;

        // The name, written out first if it is a number's.
        const RKString& NameText() const;
        // A copy of the text in a buffer of a name ended before, when one
        // of its length is at hand (objects with the same few names come and
        // go all the time).
        void SetName(const RKString& text);
        // Whether the entry's name is the text (number: NumberOfName of it).
        bool HasName(const char* text, int32_t length, uint32_t number) const
        {
            // Number names have one spelling, so numbers compare for them.
            if (index != kNotNumber || number != kNotNumber)
                return index == number;
            if (name.GetLength() != length)
                return false;
            // Property names are short: compared here rather than by a call.
            const char* own = name.GetText();
            if (length > 16)
                return std::memcmp(own, text, static_cast<size_t>(length)) == 0;
            for (int32_t i = 0; i < length; ++i)
                if (own[i] != text[i])
                    return false;
            return true;
        }
    };

    static constexpr uint32_t kNotNumber = 0xFFFFFFFFu;
    // The number a name writes with one to nine decimal digits and no
    // leading zero ("0" itself included), or kNotNumber.
    static uint32_t NumberOfName(const char* name, int32_t length)
    {
        if (length < 1 || length > 9 || name[0] < '0' || name[0] > '9' || (name[0] == '0' && length > 1))
            return kNotNumber;
        uint32_t number = 0;
        for (int32_t i = 0; i < length; ++i) {
            if (name[i] < '0' || name[i] > '9')
                return kNotNumber;
            number = number * 10 + static_cast<uint32_t>(name[i] - '0');
        }
        return number;
    }
    // Writes the decimal digits of a number (at most kMaxDigits) so that
    // they end just before end; answers where they start.
    static constexpr int32_t kMaxDigits = 10;
    static char* WriteDigits(uint32_t number, char* end)
    {
        do {
            *--end = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number);
        return end;
    }

    RKScriptPropertyTable();
    // Frees every value.
    ~RKScriptPropertyTable()
    {
        if (!IsCleared())
            Clear();
    }
    RKScriptPropertyTable(const RKScriptPropertyTable&) = delete;
    RKScriptPropertyTable& operator=(const RKScriptPropertyTable&) = delete;

    // RKStringHash of the bytes modulo the bucket count, written out here
    // since every lookup takes it.
    static int32_t BucketOf(const char* name, int32_t length)
    {
        uint32_t h = 0;
        for (int32_t i = 0; i < length; ++i)
            h = 2 * h + static_cast<unsigned char>(name[i]);
        return static_cast<int32_t>(h % kBucketCount);
    }

    Entry* Find(const char* name, int32_t length) const;
    Entry* Find(const RKString& name) const { return Find(name.GetText(), name.GetLength()); }
    // Find of a name that writes no number, whose bucket (BucketOf) the
    // caller knows.
    Entry* FindNamed(const char* name, int32_t length, int32_t bucket) const
    {
        if (m_index)
            return Find(name, length);
        for (Entry* e = m_heads[bucket]; e; e = e->next)
            if (e->HasName(name, length, kNotNumber))
                return e;
        return nullptr;
    }
    // The entry named by the decimal digits of the number.
    Entry* FindIndex(uint32_t index) const;
    // The stored value of the name, or null; elements stay as they are kept.
    RKScriptValue* FindValue(const char* name, int32_t length) const;
    RKScriptValue* FindValue(const RKString& name) const { return FindValue(name.GetText(), name.GetLength()); }
    // (Always inline: element loops spend much of their time here.)
    [[gnu::always_inline]] RKScriptValue* FindIndexValue(uint32_t index) const
    {
        if (m_elementCount) {
            if (RKScriptValue* value = ElementAt(index))
                return value;
            if (m_numberEntries == 0 && index < 1000000000u)
                return nullptr;
        }
        Entry* e = FindIndexEntry(index);
        return e ? e->value : nullptr;
    }
    // The run of places, kept as values, that holds a number's element: its
    // values and order marks and the numbers it covers (first, and count
    // from there), good while the table shows the ElementPlaces it has now
    // (elements added in the meantime land in it); false when no run holds
    // the number. While a run holds the number, a place without an element
    // means the table has no property of that number.
    struct ElementRun {
        RKScriptValue* values = nullptr;
        const uint32_t* order = nullptr;
        uint32_t first = 0;
        uint32_t count = 0;
    };
    bool FindElementRun(uint32_t index, ElementRun& run) const
    {
        if (!m_elementCount || index >= 1000000000u)
            return false;
        uint32_t segment, offset;
        SegmentOf(index, segment, offset);
        if (segment >= m_segments.size() || !m_segments[segment].order)
            return false;
        const Segment& s = m_segments[segment];
        run.values = s.values.get();
        run.order = s.order.get();
        run.first = index - offset;
        run.count = SegmentSize(segment);
        return true;
    }
    // Changes whenever runs of places are freed (the elements become
    // entries or are dropped); nothing else moves or frees them.
    uint32_t GetElementPlaces() const { return m_elementPlaces; }
    // The place of a run at the offset holds no element.
    static bool IsEmptyPlace(const ElementRun& run, uint32_t offset)
    {
        return (run.values[offset].GetAttributes() & kNoElementMark) && !run.order[offset];
    }
    // Adds a copy of the value under the name the digits of index write
    // (index below a billion, not present); answers the stored value.
    RKScriptValue* AddElement(uint32_t index, const RKScriptValue& value);
    // Adds a copy of the value under the name at the head of its bucket (the
    // name must not be present).
    Entry* Add(const RKString& name, const RKScriptValue& value);
    // Add of a name that writes no number, whose bucket (BucketOf) the
    // caller knows.
    Entry* AddNamed(const RKString& name, const RKScriptValue& value, int32_t bucket);
    // Add of the name the decimal digits of index write (index below a
    // billion).
    Entry* AddIndex(uint32_t index, const RKScriptValue& value);
    // Unlinks the entry and frees it with its value.
    void Remove(Entry* entry);
    // Frees every entry. Values are freed one by one, so a value whose
    // release ends other objects sees a consistent table.
    void Clear();
    // Clear, all at once, when no value is an object or a reference (freeing
    // them ends nothing, so the order is not seen); else false, nothing done.
    bool ClearPlain();

    int32_t GetCount() const { return m_count; }
    // Whether the table holds nothing to free (most tables are cleared with
    // their object before they end).
    bool IsCleared() const { return m_count == 0 && !m_index && m_dense.capacity() == 0; }
    // No property is named by a number (FindIndexValue answers null for
    // every number below a billion).
    bool HoldsNoNumbers() const { return m_elementCount == 0 && m_numberEntries == 0; }
    // Frees the elements kept as values when no value of the table is an
    // object (freeing the others ends nothing, so their order is not seen).
    void DropPlainElements();
    uint64_t GetStamp() const { return m_stamp; }
    // Enumeration order: bucket 0 to 10, each from its head. The entries
    // handed out have their names written out.
    Entry* First() const;
    Entry* Next(const Entry* entry) const;
    // The same order without writing names out: a number's entry may have an
    // empty name (its index says it).
    Entry* FirstEntry() const;
    Entry* NextEntry(const Entry* entry) const;

private:
    // Elements kept as values: segment 0 holds numbers 0 to 7, segment k
    // from 1 to kSmallSegments - 1 the numbers from 4 << k below 8 << k,
    // later segments kSegmentSize numbers each.
    static constexpr uint32_t kSmallSegments = 10;
    static constexpr uint32_t kSegmentSize = 4096;
    static constexpr uint32_t kOrderLimit = 1u << 28;
    struct Segment {
        std::unique_ptr<RKScriptValue[]> values;
        std::unique_ptr<uint32_t[]> order; // 0: no element
    };
    // The attributes of a place without an element, so that a lookup asks
    // the order only when they are seen (a value may carry any attributes).
    static constexpr int32_t kNoElementMark = 0x40000000;
    [[gnu::always_inline]] static void SegmentOf(uint32_t index, uint32_t& segment, uint32_t& offset)
    {
        if (index < kSegmentSize) {
            if (index < 8) {
                segment = 0;
                offset = index;
                return;
            }
            const uint32_t width = 32u - static_cast<uint32_t>(__builtin_clz(index));
            segment = width - 3;
            offset = index - (1u << (width - 1));
            return;
        }
        segment = kSmallSegments + (index - kSegmentSize) / kSegmentSize;
        offset = (index - kSegmentSize) % kSegmentSize;
    }
    static uint32_t SegmentSize(uint32_t segment)
    {
        return segment == 0 ? 8u : segment < kSmallSegments ? (4u << segment) : kSegmentSize;
    }
    [[gnu::always_inline]] RKScriptValue* ElementAt(uint32_t index) const
    {
        uint32_t segment, offset;
        SegmentOf(index, segment, offset);
        if (segment >= m_segments.size())
            return nullptr;
        const Segment& s = m_segments[segment];
        if (!s.order)
            return nullptr;
        RKScriptValue* value = &s.values[offset];
        if ((value->GetAttributes() & kNoElementMark) && !s.order[offset])
            return nullptr;
        return value;
    }
    // A segment's places, all without an element (out of line: it is rare).
    [[gnu::noinline]] Segment& MakeSegment(uint32_t segment);
    // Turns every element into an entry at its place in the order.
    void MakeEntries();
    void MakeEntriesIfAny() const
    {
        if (m_elementCount)
            const_cast<RKScriptPropertyTable*>(this)->MakeEntries();
    }
    Entry* FindIndexEntry(uint32_t index) const;
    // The highest kind of the elements kept as values (places without an
    // element hold Undefined); Undefined when there are none.
    int32_t ElementsHighestKind() const;
    bool EntriesHoldNoObject() const;
    void DropElements();
    // DropElements when no value of the table is an object; else false,
    // nothing done.
    bool DropElementsIfPlain();
    Entry* LinkedFirst() const;
    Entry* LinkedNext(const Entry* entry) const;

    // The index of a large table: open addressing by a hash of the name.
    struct IndexSlot {
        uint32_t hash;
        Entry* entry; // null: free; kRemoved: an entry was removed here
    };
    static constexpr int32_t kIndexThreshold = 16;
    static Entry* const kRemoved;
    static uint32_t IndexHash(const char* name, int32_t length);
    // Names that write numbers hash by their number (so FindIndex needs no text).
    static uint32_t NumberHash(uint32_t number)
    {
        uint32_t h = number * 0x9E3779B1u;
        return h ^ (h >> 15);
    }
    static uint32_t EntryHash(const Entry* entry);
    void IndexAdd(Entry* entry);
    void IndexRemove(Entry* entry);
    // A new index of the entries the dense vector does not hold.
    void IndexRebuild();
    // Makes the dense vector cover the numbers below size (at least).
    void GrowDense(uint32_t size);

    static uint64_t NewStamp();
    // An entry of a name that writes no number, unlinked; one of the same
    // name length that ended on this thread is taken again when there is.
    static Entry* NewNamedEntry(const RKString& name, const RKScriptValue& value, int32_t bucket);
    // Frees an unlinked entry with its value (or keeps it for NewNamedEntry).
    static void FreeEntry(Entry* entry);
    struct EntryFree {
        void operator()(Entry* entry) const { FreeEntry(entry); }
    };
    Entry* Link(std::unique_ptr<Entry, EntryFree> entry);

    Entry* m_heads[kBucketCount];
    int32_t m_count = 0;
    // Bit b set while bucket b has an entry, so walks skip empty buckets.
    uint32_t m_occupied = 0;
    uint64_t m_stamp;
    std::unique_ptr<IndexSlot[]> m_index;
    uint32_t m_indexCapacity = 0; // a power of two
    uint32_t m_indexUsed = 0;     // slots taken, removed ones included
    // Entry of each number below the vector's size (null: none); numbers
    // from there on are found through the index or the buckets.
    std::vector<Entry*> m_dense;
    // Entries in the index, and entries of numbers the vector does not hold.
    uint32_t m_indexed = 0;
    uint32_t m_numbersOutside = 0;
    // Entries of numbers; elements kept as values; the next order.
    uint32_t m_numberEntries = 0;
    uint32_t m_elementCount = 0;
    uint32_t m_nextOrder = 1;
    uint32_t m_elementPlaces = 0;
    std::vector<Segment> m_segments;
    bool InDense(const Entry* e) const { return e->index < m_dense.size(); }
};
