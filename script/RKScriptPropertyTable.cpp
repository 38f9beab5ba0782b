#include "script/RKScriptPropertyTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "rklib2/RKUtil2/RKSanitizer.h"
#include "script/RKScriptIdleBlocks.h"
#include "script/RKScriptUniqueNumbers.h"

#define RK_SCRIPT_ENTRY_POOL (!RK_ASAN)

namespace {

// Chunks aligned to their size, so a block finds its chunk from its address.
// A chunk keeps its own free blocks; chunks with a free block are listed;
// an emptied chunk is kept as the one spare or given back.
constexpr size_t kChunkBytes = 32 * 1024;
constexpr size_t kBlockBytes =
    (sizeof(RKScriptPropertyTable::Entry) + alignof(RKScriptPropertyTable::Entry) - 1) &
    ~(alignof(RKScriptPropertyTable::Entry) - 1);

struct EntryChunk {
    EntryChunk* prev;
    EntryChunk* next;
    void* free;
    uint32_t live;
    uint32_t bumped;
    bool listed;
};

constexpr size_t kChunkHeader = (sizeof(EntryChunk) + 63) & ~size_t(63);
constexpr uint32_t kBlocksPerChunk = static_cast<uint32_t>((kChunkBytes - kChunkHeader) / kBlockBytes);

struct EntryPool {
    std::mutex lock;
    EntryChunk* available = nullptr;
    EntryChunk* spare = nullptr;

    void List(EntryChunk* c)
    {
        c->prev = nullptr;
        c->next = available;
        if (available)
            available->prev = c;
        available = c;
        c->listed = true;
    }
    void Unlist(EntryChunk* c)
    {
        if (c->prev)
            c->prev->next = c->next;
        else
            available = c->next;
        if (c->next)
            c->next->prev = c->prev;
        c->listed = false;
    }
};

// Never destroyed: tables of static objects may be freed at exit.
EntryPool& ThePool()
{
    static EntryPool* pool = new EntryPool;
    return *pool;
}

void FreeToPool(void* block) noexcept;

// Blocks this thread freed last, taken again without the pool's lock.
using IdleEntries = RKScriptIdleBlocks<64, FreeToPool>;

}

namespace {

thread_local bool t_idleNamesEnded = false;

// Names of ended entries, short ones by length, whose buffers new entries
// of a name of that length take again.
struct IdleNames {
    static constexpr int32_t kLongest = 24;
    static constexpr int32_t kPerLength = 16;
    ~IdleNames() { t_idleNamesEnded = true; }
    RKString names[kLongest + 1][kPerLength];
    int32_t counts[kLongest + 1] = {};
};
thread_local IdleNames t_idleNames;

}

void RKScriptPropertyTable::Entry::SetName(const RKString& text)
{
    const int32_t length = text.GetLength();
    if (length > 0 && length <= IdleNames::kLongest && !t_idleNamesEnded) {
        IdleNames& idle = t_idleNames;
        if (idle.counts[length] > 0) {
            // The buffer holds a text of that length and its NUL: only the
            // characters are written over.
            name = std::move(idle.names[length][--idle.counts[length]]);
            std::memcpy(const_cast<char*>(name.GetText()), text.GetText(), static_cast<size_t>(length));
            return;
        }
    }
    name = text;
}

namespace {

thread_local bool t_idleEntriesEnded = false;

// Whole entries of short names that ended, by the length of the name, kept
// with the buffer of their name: a new entry of a name of that length
// writes only the characters over it. (Kept only where the pool is used, so
// that the sanitizers see every entry freed.)
struct IdleNamedEntries {
    static constexpr int32_t kLongest = 24;
    static constexpr int32_t kPerLength = 16;
    ~IdleNamedEntries()
    {
        t_idleEntriesEnded = true;
        for (int32_t length = 0; length <= kLongest; ++length)
            while (counts[length] > 0)
                delete entries[length][--counts[length]];
    }
    RKScriptPropertyTable::Entry* entries[kLongest + 1][kPerLength];
    int32_t counts[kLongest + 1] = {};
};
thread_local IdleNamedEntries t_idleNamedEntries;

}

// (Inline: every property a constructor stores takes one.)
[[gnu::always_inline]] inline RKScriptPropertyTable::Entry*
RKScriptPropertyTable::NewNamedEntry(const RKString& name, const RKScriptValue& value, int32_t bucket)
{
    const int32_t length = name.GetLength();
    if (RK_SCRIPT_ENTRY_POOL && length > 0 && length <= IdleNamedEntries::kLongest && !t_idleEntriesEnded) {
        IdleNamedEntries& idle = t_idleNamedEntries;
        if (idle.counts[length] > 0) {
            Entry* e = idle.entries[length][--idle.counts[length]];
            // The buffer holds a text of that length and its NUL.
            char* text = const_cast<char*>(e->name.GetText());
            const char* from = name.GetText();
            for (int32_t i = 0; i < length; ++i)
                text[i] = from[i];
            e->storage.CopyFrom(value);
            // Both fields of the word at once: a store of the bucket's byte
            // alone stalls the read of the word that setting the order makes.
            e->bucket = static_cast<uint32_t>(bucket);
            e->order = 0;
            return e;
        }
    }
    return new Entry(name, value, bucket, kNotNumber);
}

namespace {
// What FreeEntry does, inline where small objects end all the time.
[[gnu::always_inline]] inline void FreeUnlinkedEntry(RKScriptPropertyTable::Entry* entry)
{
    const int32_t length = entry->name.GetLength();
    if (RK_SCRIPT_ENTRY_POOL && entry->index == RKScriptPropertyTable::kNotNumber && length > 0 &&
        length <= IdleNamedEntries::kLongest && !t_idleEntriesEnded && t_idleNamedEntries.counts[length] < IdleNamedEntries::kPerLength) {
        // The value goes first: its release may end objects whose entries
        // are kept here too.
        entry->storage.SetUndefined();
        entry->storage.SetAttributes(0);
        entry->prev = nullptr;
        entry->next = nullptr;
        entry->order = 0;
        IdleNamedEntries& idle = t_idleNamedEntries;
        if (!t_idleEntriesEnded && idle.counts[length] < IdleNamedEntries::kPerLength) {
            idle.entries[length][idle.counts[length]++] = entry;
            return;
        }
    }
    delete entry;
}
}

void RKScriptPropertyTable::FreeEntry(Entry* entry)
{
    FreeUnlinkedEntry(entry);
}

RKScriptPropertyTable::Entry::~Entry()
{
    const int32_t length = name.GetLength();
    if (length > 0 && length <= IdleNames::kLongest && !t_idleNamesEnded) {
        IdleNames& idle = t_idleNames;
        if (idle.counts[length] < IdleNames::kPerLength)
            idle.names[length][idle.counts[length]++] = std::move(name);
    }
}

void* RKScriptPropertyTable::Entry::operator new(size_t size)
{
    if (!RK_SCRIPT_ENTRY_POOL)
        return ::operator new(size);
    if (void* kept = IdleEntries::Take())
        return kept;
    EntryPool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    EntryChunk* c = pool.available;
    if (!c) {
        c = pool.spare;
        pool.spare = nullptr;
        if (!c) {
            c = static_cast<EntryChunk*>(std::aligned_alloc(kChunkBytes, kChunkBytes));
            if (!c)
                throw std::bad_alloc();
        }
        c->free = nullptr;
        c->live = 0;
        c->bumped = 0;
        pool.List(c);
    }
    void* block;
    if (c->free) {
        block = c->free;
        c->free = *static_cast<void**>(block);
    } else {
        block = reinterpret_cast<char*>(c) + kChunkHeader + static_cast<size_t>(c->bumped++) * kBlockBytes;
    }
    ++c->live;
    if (!c->free && c->bumped == kBlocksPerChunk)
        pool.Unlist(c);
    return block;
}

void RKScriptPropertyTable::Entry::operator delete(void* block) noexcept
{
    if (!block)
        return;
    if (!RK_SCRIPT_ENTRY_POOL) {
        ::operator delete(block);
        return;
    }
    if (!IdleEntries::Keep(block))
        FreeToPool(block);
}

namespace {
void FreeToPool(void* block) noexcept
{
    auto* c = reinterpret_cast<EntryChunk*>(reinterpret_cast<uintptr_t>(block) & ~(uintptr_t(kChunkBytes) - 1));
    EntryPool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    *static_cast<void**>(block) = c->free;
    c->free = block;
    if (--c->live == 0) {
        if (c->listed)
            pool.Unlist(c);
        if (!pool.spare)
            pool.spare = c;
        else
            std::free(c);
    } else if (!c->listed) {
        pool.List(c);
    }
}
}


RKScriptPropertyTable::Entry* const RKScriptPropertyTable::kRemoved =
    reinterpret_cast<RKScriptPropertyTable::Entry*>(alignof(RKScriptPropertyTable::Entry));

namespace {
// Unique across the tables of every thread.
constinit thread_local RKScriptNumberRun t_stamps;
}

// (Inline here: every added and removed entry takes one.)
[[gnu::always_inline]] inline uint64_t RKScriptPropertyTable::NewStamp()
{
    return RKScriptNextNumber(t_stamps);
}

RKScriptPropertyTable::RKScriptPropertyTable() : m_stamp(NewStamp())
{
    // In two parts, each small enough to be written out as plain stores: the
    // whole array was cleared with a string instruction slow to start, and
    // every object made starts with this.
    static_assert(kBucketCount > 8);
    std::memset(m_heads, 0, 8 * sizeof(Entry*));
    std::memset(m_heads + 8, 0, (kBucketCount - 8) * sizeof(Entry*));
}


RKScriptValue* RKScriptPropertyTable::FindValue(const char* name, int32_t length) const
{
    if (m_elementCount) {
        const uint32_t number = NumberOfName(name, length);
        if (number != kNotNumber)
            return ElementAt(number);
    }
    Entry* e = Find(name, length);
    return e ? e->value : nullptr;
}

RKScriptPropertyTable::Entry* RKScriptPropertyTable::Find(const char* name, int32_t length) const
{
    const uint32_t number = NumberOfName(name, length);
    if (m_elementCount && number != kNotNumber) {
        // While elements are kept as values no number has an entry.
        if (!ElementAt(number))
            return nullptr;
        MakeEntriesIfAny();
    }
    if (!m_dense.empty()) {
        if (number < m_dense.size())
            return m_dense[number];
        if (number != kNotNumber && m_numbersOutside == 0)
            return nullptr;
    }
    if (m_index) {
        uint32_t hash = number != kNotNumber ? NumberHash(number) : IndexHash(name, length);
        uint32_t mask = m_indexCapacity - 1;
        for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
            const IndexSlot& slot = m_index[i];
            if (!slot.entry)
                return nullptr;
            if (slot.entry != kRemoved && slot.hash == hash && slot.entry->HasName(name, length, number))
                return slot.entry;
        }
    }
    if (m_count == 0)
        return nullptr;
    for (Entry* e = m_heads[BucketOf(name, length)]; e; e = e->next)
        if (e->HasName(name, length, number))
            return e;
    return nullptr;
}

const RKString& RKScriptPropertyTable::Entry::NameText() const
{
    if (index != kNotNumber && name.IsEmpty()) {
        char digits[kMaxDigits];
        char* end = digits + sizeof digits;
        const char* p = WriteDigits(index, end);
        name.SetBuffer(p, static_cast<int32_t>(end - p));
    }
    return name;
}

RKScriptPropertyTable::Entry* RKScriptPropertyTable::FindIndex(uint32_t index) const
{
    if (m_elementCount && index < 1000000000u) {
        if (!ElementAt(index))
            return nullptr;
        MakeEntriesIfAny();
    }
    return FindIndexEntry(index);
}

RKScriptPropertyTable::Entry* RKScriptPropertyTable::FindIndexEntry(uint32_t index) const
{
    // Ten digits make an ordinary name; below that, names that write numbers
    // are indexed by their number.
    if (index < m_dense.size())
        return m_dense[index];
    const bool ordinary = index >= 1000000000u;
    if (!ordinary && m_numbersOutside == 0)
        return nullptr;
    if (m_index && !ordinary) {
        const uint32_t hash = NumberHash(index);
        const uint32_t mask = m_indexCapacity - 1;
        for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
            const IndexSlot& slot = m_index[i];
            if (!slot.entry)
                return nullptr;
            if (slot.entry != kRemoved && slot.hash == hash && slot.entry->index == index)
                return slot.entry;
        }
    }
    if (m_count == 0)
        return nullptr;
    char digits[kMaxDigits];
    char* end = digits + sizeof digits;
    const char* p = WriteDigits(index, end);
    const int32_t length = static_cast<int32_t>(end - p);
    if (ordinary)
        return Find(p, length);
    // The bucket of the digits' text.
    for (Entry* e = m_heads[BucketOf(p, length)]; e; e = e->next)
        if (e->index == index)
            return e;
    return nullptr;
}

RKScriptPropertyTable::Entry* RKScriptPropertyTable::Add(const RKString& name, const RKScriptValue& value)
{
    const uint32_t index = NumberOfName(name.GetText(), name.GetLength());
    const int32_t bucket = BucketOf(name.GetText(), name.GetLength());
    if (index == kNotNumber)
        return AddNamed(name, value, bucket);
    MakeEntriesIfAny();
    return Link(std::unique_ptr<Entry, EntryFree>(new Entry(name, value, bucket, index)));
}

RKScriptPropertyTable::Entry* RKScriptPropertyTable::AddNamed(const RKString& name, const RKScriptValue& value,
                                                             int32_t bucket)
{
    Entry* e = NewNamedEntry(name, value, bucket);
    if (m_index || m_count + 1 > kIndexThreshold)
        return Link(std::unique_ptr<Entry, EntryFree>(e));
    // What Link does for a name of a small table: no number, no index.
    e->order = m_nextOrder < kOrderLimit ? m_nextOrder++ : kOrderLimit - 1;
    e->next = m_heads[bucket];
    if (e->next)
        e->next->prev = e;
    m_heads[bucket] = e;
    m_occupied |= 1u << bucket;
    ++m_count;
    m_stamp = NewStamp();
    return e;
}

RKScriptValue* RKScriptPropertyTable::AddElement(uint32_t index, const RKScriptValue& value)
{
    if (m_numberEntries == 0 && m_nextOrder < kOrderLimit && index < 1000000000u) {
        uint32_t segment, offset;
        SegmentOf(index, segment, offset);
        const bool made = segment < m_segments.size() && m_segments[segment].order;
        // Within the reach a dense vector of entries would have.
        if (made || index <= 2 * static_cast<uint64_t>(m_count + 1) + 64) {
            Segment& s = made ? m_segments[segment] : MakeSegment(segment);
            RKScriptValue& slot = s.values[offset];
            slot.CopyFrom(value);
            s.order[offset] = m_nextOrder++;
            ++m_elementCount;
            ++m_count;
            m_stamp = NewStamp();
            return &slot;
        }
    }
    return AddIndex(index, value)->value;
}

RKScriptPropertyTable::Segment& RKScriptPropertyTable::MakeSegment(uint32_t segment)
{
    if (segment >= m_segments.size())
        m_segments.resize(segment + 1);
    Segment& s = m_segments[segment];
    const uint32_t size = SegmentSize(segment);
    s.values.reset(new RKScriptValue[size]);
    s.order.reset(new uint32_t[size]());
    RKScriptValue* values = s.values.get();
    for (uint32_t i = 0; i < size; ++i)
        values[i].SetAttributes(kNoElementMark);
    return s;
}

void RKScriptPropertyTable::MakeEntries()
{
    if (!m_elementCount)
        return;
    static const RKString noName;
    struct Made {
        uint32_t order;
        Entry* entry;
    };
    std::vector<Made> made[kBucketCount];
    std::vector<std::unique_ptr<Entry>> owned;
    owned.reserve(m_elementCount);
    uint32_t highest = 0;
    for (uint32_t segment = 0; segment < m_segments.size(); ++segment) {
        const Segment& s = m_segments[segment];
        if (!s.order)
            continue;
        const uint32_t base = segment == 0 ? 0u : segment < kSmallSegments ? (4u << segment)
                                                                           : kSegmentSize * (segment - kSmallSegments + 1);
        const uint32_t size = SegmentSize(segment);
        for (uint32_t offset = 0; offset < size; ++offset) {
            if (!s.order[offset])
                continue;
            const uint32_t index = base + offset;
            char digits[kMaxDigits];
            char* end = digits + sizeof digits;
            const char* p = WriteDigits(index, end);
            owned.emplace_back(new Entry(noName, s.values[offset], BucketOf(p, static_cast<int32_t>(end - p)), index));
            Entry* e = owned.back().get();
            e->order = s.order[offset];
            made[e->bucket].push_back({s.order[offset], e});
            highest = std::max(highest, index);
        }
    }
    for (std::unique_ptr<Entry>& e : owned)
        e.release();
    // Each bucket from its newest entry, as linking them one by one would
    // have left it.
    std::vector<Entry*> merged;
    for (int32_t b = 0; b < kBucketCount; ++b) {
        std::vector<Made>& add = made[b];
        if (add.empty())
            continue;
        std::sort(add.begin(), add.end(), [](const Made& x, const Made& y) { return x.order > y.order; });
        merged.clear();
        Entry* linked = m_heads[b];
        size_t i = 0;
        while (linked || i < add.size()) {
            if (linked && (i == add.size() || linked->order > add[i].order)) {
                merged.push_back(linked);
                linked = linked->next;
            } else {
                merged.push_back(add[i++].entry);
            }
        }
        for (size_t k = 0; k < merged.size(); ++k) {
            merged[k]->prev = k ? merged[k - 1] : nullptr;
            merged[k]->next = k + 1 < merged.size() ? merged[k + 1] : nullptr;
        }
        m_heads[b] = merged.front();
        m_occupied |= 1u << b;
    }
    const uint32_t count = m_elementCount;
    m_elementCount = 0;
    m_segments.clear();
    ++m_elementPlaces;
    m_numberEntries += count;
    if (highest >= m_dense.size() && highest <= 2 * static_cast<uint64_t>(m_count) + 64)
        GrowDense(highest + 1);
    for (int32_t b = 0; b < kBucketCount; ++b)
        for (const Made& m : made[b]) {
            if (InDense(m.entry))
                m_dense[m.entry->index] = m.entry;
            else
                ++m_numbersOutside;
        }
    if (m_index || m_count > kIndexThreshold)
        IndexRebuild();
    m_stamp = NewStamp();
}

int32_t RKScriptPropertyTable::ElementsHighestKind() const
{
    int32_t highest = RKScriptKindUndefined;
    for (const Segment& s : m_segments) {
        if (!s.order)
            continue;
        const RKScriptValue* values = s.values.get();
        const uint32_t n = SegmentSize(static_cast<uint32_t>(&s - m_segments.data()));
        for (uint32_t offset = 0; offset < n; ++offset)
            highest = std::max(highest, static_cast<int32_t>(values[offset].GetKind()));
    }
    return highest;
}

bool RKScriptPropertyTable::EntriesHoldNoObject() const
{
    for (Entry* e = LinkedFirst(); e; e = LinkedNext(e))
        if (e->value->GetKind() >= RKScriptKindObject)
            return false;
    return true;
}

bool RKScriptPropertyTable::DropElementsIfPlain()
{
    if (ElementsHighestKind() >= RKScriptKindObject || !EntriesHoldNoObject())
        return false;
    DropElements();
    return true;
}

void RKScriptPropertyTable::DropElements()
{
    m_count -= static_cast<int32_t>(m_elementCount);
    m_elementCount = 0;
    m_segments.clear();
    ++m_elementPlaces;
    m_stamp = NewStamp();
}

void RKScriptPropertyTable::DropPlainElements()
{
    if (m_elementCount)
        DropElementsIfPlain();
}

RKScriptPropertyTable::Entry* RKScriptPropertyTable::AddIndex(uint32_t index, const RKScriptValue& value)
{
    MakeEntriesIfAny();
    static const RKString noName;
    char digits[kMaxDigits];
    char* end = digits + sizeof digits;
    const char* p = WriteDigits(index, end);
    return Link(std::unique_ptr<Entry, EntryFree>(new Entry(noName, value, BucketOf(p, static_cast<int32_t>(end - p)), index)));
}

RKScriptPropertyTable::Entry* RKScriptPropertyTable::Link(std::unique_ptr<Entry, EntryFree> entry)
{
    Entry* e = entry.get();
    e->order = m_nextOrder < kOrderLimit ? m_nextOrder++ : kOrderLimit - 1;
    if (e->index != kNotNumber && e->index >= m_dense.size() &&
        e->index <= 2 * static_cast<uint64_t>(m_count + 1) + 64)
        GrowDense(e->index + 1);
    // A large table has an index; entries the dense vector holds stay out
    // of it.
    if (!m_index && m_count + 1 > kIndexThreshold)
        IndexRebuild();
    if (m_index && !InDense(e)) {
        if ((m_indexUsed + 1) * 2 > m_indexCapacity)
            IndexRebuild();
        IndexAdd(e);
    }
    entry.release();
    e->next = m_heads[e->bucket];
    if (e->next)
        e->next->prev = e;
    m_heads[e->bucket] = e;
    m_occupied |= 1u << e->bucket;
    ++m_count;
    if (InDense(e))
        m_dense[e->index] = e;
    else if (e->index != kNotNumber)
        ++m_numbersOutside;
    if (e->index != kNotNumber)
        ++m_numberEntries;
    m_stamp = NewStamp();
    return e;
}

void RKScriptPropertyTable::GrowDense(uint32_t size)
{
    const size_t old = m_dense.size();
    // Doubling, while the vector stays within a few times the count.
    size_t grown = std::max<size_t>(size, std::min<size_t>(old * 2, 2 * static_cast<size_t>(m_count) + 64));
    m_dense.resize(grown, nullptr);
    if (m_numbersOutside == 0)
        return;
    for (Entry* e = LinkedFirst(); e; e = LinkedNext(e))
        if (e->index != kNotNumber && e->index >= old && e->index < grown) {
            m_dense[e->index] = e;
            --m_numbersOutside;
        }
}

void RKScriptPropertyTable::Remove(Entry* entry)
{
    if (m_index)
        IndexRemove(entry);
    if (InDense(entry))
        m_dense[entry->index] = nullptr;
    else if (entry->index != kNotNumber)
        --m_numbersOutside;
    if (entry->index != kNotNumber)
        --m_numberEntries;
    if (entry->prev)
        entry->prev->next = entry->next;
    else if (!(m_heads[entry->bucket] = entry->next))
        m_occupied &= ~(1u << entry->bucket);
    if (entry->next)
        entry->next->prev = entry->prev;
    --m_count;
    m_stamp = NewStamp();
    // The value is freed with the entry, after the unlinking: its release
    // may end objects that look at this table again.
    FreeEntry(entry);
}

void RKScriptPropertyTable::Clear()
{
    // An object's table is cleared with its properties and again as it ends:
    // an empty one has nothing to free.
    if (m_count == 0 && m_elementCount == 0 && !m_index && m_dense.capacity() == 0) {
        m_indexCapacity = 0;
        m_indexUsed = 0;
        m_indexed = 0;
        m_numbersOutside = 0;
        m_numberEntries = 0;
        m_stamp = NewStamp();
        return;
    }
    // Values that may end objects are freed one by one in order, elements
    // as entries too.
    if (m_elementCount && !DropElementsIfPlain())
        MakeEntries();
    // Lookups while values are freed go through the buckets.
    m_index.reset();
    m_indexCapacity = 0;
    m_indexUsed = 0;
    m_indexed = 0;
    while (Entry* e = LinkedFirst())
        Remove(e);
    m_dense.clear();
    m_dense.shrink_to_fit();
    m_numbersOutside = 0;
    m_numberEntries = 0;
    m_stamp = NewStamp();
    m_index.reset();
    m_indexCapacity = 0;
    m_indexUsed = 0;
}

bool RKScriptPropertyTable::ClearPlain()
{
    if (m_elementCount && !DropElementsIfPlain())
        return false;
    // (Small objects end all the time: only the buckets in use are walked.)
    for (uint32_t left = m_occupied; left; left &= left - 1)
        for (Entry* e = m_heads[__builtin_ctz(left)]; e; e = e->next)
            if (e->value->GetKind() >= RKScriptKindObject)
                return false;
    for (uint32_t left = m_occupied; left; left &= left - 1) {
        Entry*& head = m_heads[__builtin_ctz(left)];
        Entry* e = head;
        head = nullptr;
        while (e) {
            Entry* next = e->next;
            FreeUnlinkedEntry(e);
            e = next;
        }
    }
    m_occupied = 0;
    m_count = 0;
    if (m_index) {
        m_index.reset();
        m_indexCapacity = 0;
        m_indexUsed = 0;
        m_indexed = 0;
    }
    if (m_dense.capacity()) {
        m_dense.clear();
        m_dense.shrink_to_fit();
    }
    m_numbersOutside = 0;
    m_numberEntries = 0;
    m_stamp = NewStamp();
    return true;
}

RKScriptPropertyTable::Entry* RKScriptPropertyTable::First() const
{
    Entry* e = FirstEntry();
    if (e)
        e->NameText();
    return e;
}

RKScriptPropertyTable::Entry* RKScriptPropertyTable::Next(const Entry* entry) const
{
    Entry* e = NextEntry(entry);
    if (e)
        e->NameText();
    return e;
}

RKScriptPropertyTable::Entry* RKScriptPropertyTable::FirstEntry() const
{
    MakeEntriesIfAny();
    return LinkedFirst();
}

RKScriptPropertyTable::Entry* RKScriptPropertyTable::NextEntry(const Entry* entry) const
{
    // Elements added since the walk began become entries where it will
    // find them.
    MakeEntriesIfAny();
    return LinkedNext(entry);
}

RKScriptPropertyTable::Entry* RKScriptPropertyTable::LinkedFirst() const
{
    return m_occupied ? m_heads[__builtin_ctz(m_occupied)] : nullptr;
}

RKScriptPropertyTable::Entry* RKScriptPropertyTable::LinkedNext(const Entry* entry) const
{
    if (entry->next)
        return entry->next;
    const uint32_t later = m_occupied & ~((2u << entry->bucket) - 1);
    return later ? m_heads[__builtin_ctz(later)] : nullptr;
}

uint32_t RKScriptPropertyTable::EntryHash(const Entry* entry)
{
    return entry->index != kNotNumber ? NumberHash(entry->index)
                                      : IndexHash(entry->name.GetText(), entry->name.GetLength());
}

uint32_t RKScriptPropertyTable::IndexHash(const char* name, int32_t length)
{
    const uint32_t number = NumberOfName(name, length);
    if (number != kNotNumber)
        return NumberHash(number);
    uint32_t hash = 2166136261u;
    for (int32_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(name[i])) * 16777619u;
    return hash;
}

void RKScriptPropertyTable::IndexRebuild()
{
    uint32_t entries = 1;
    for (Entry* e = LinkedFirst(); e; e = LinkedNext(e))
        if (!InDense(e))
            ++entries;
    uint32_t capacity = 64;
    while (entries * 4 > capacity)
        capacity *= 2;
    std::unique_ptr<IndexSlot[]> slots(new IndexSlot[capacity]());
    m_index.swap(slots);
    m_indexCapacity = capacity;
    m_indexUsed = 0;
    m_indexed = 0;
    for (Entry* e = LinkedFirst(); e; e = LinkedNext(e))
        if (!InDense(e))
            IndexAdd(e);
}

void RKScriptPropertyTable::IndexAdd(Entry* entry)
{
    uint32_t hash = EntryHash(entry);
    uint32_t mask = m_indexCapacity - 1;
    uint32_t i = hash & mask;
    while (m_index[i].entry)
        i = (i + 1) & mask;
    m_index[i].hash = hash;
    m_index[i].entry = entry;
    ++m_indexUsed;
    ++m_indexed;
}

void RKScriptPropertyTable::IndexRemove(Entry* entry)
{
    uint32_t hash = EntryHash(entry);
    uint32_t mask = m_indexCapacity - 1;
    for (uint32_t i = hash & mask; m_index[i].entry; i = (i + 1) & mask) {
        if (m_index[i].entry == entry) {
            m_index[i].entry = kRemoved;
            --m_indexed;
            return;
        }
    }
}
