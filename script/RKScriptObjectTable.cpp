#include "script/RKScriptObjectTable.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "script/RKScriptObject.h"
#include "script/RKScriptStandardObjects.h"
#include "script/RKScriptUniqueNumbers.h"

namespace {
// Cells come from blocks that live as long as the program. Each thread keeps
// a few free ones of its own (a thread that ends leaves at most those
// unused); the rest wait in a shared list.
constexpr int32_t kCellBlock = 256;
constexpr int32_t kCellsKept = 128;

std::mutex g_cellLock;
RKScriptObjectCell* g_freeCells = nullptr; // under the lock

struct CellCache {
    RKScriptObjectCell* head = nullptr;
    int32_t count = 0;
};
constinit thread_local CellCache t_cells;

void RefillCells(CellCache& cache)
{
    std::lock_guard<std::mutex> lock(g_cellLock);
    while (g_freeCells && cache.count < kCellsKept / 2) {
        RKScriptObjectCell* cell = g_freeCells;
        g_freeCells = cell->nextFree;
        cell->nextFree = cache.head;
        cache.head = cell;
        ++cache.count;
    }
    if (cache.head)
        return;
    // Held from a static that is never destroyed, so no cell is freed by
    // the end of the program while a value may still look at it.
    static auto* blocks = new std::vector<std::unique_ptr<RKScriptObjectCell[]>>();
    blocks->push_back(std::make_unique<RKScriptObjectCell[]>(kCellBlock));
    RKScriptObjectCell* block = blocks->back().get();
    for (int32_t i = 0; i < kCellBlock; ++i) {
        block[i].nextFree = cache.head;
        cache.head = &block[i];
    }
    cache.count += kCellBlock;
}

RKScriptObjectCell* TakeCell()
{
    CellCache& cache = t_cells;
    if (!cache.head)
        RefillCells(cache);
    RKScriptObjectCell* cell = cache.head;
    cache.head = cell->nextFree;
    cell->nextFree = nullptr;
    --cache.count;
    return cell;
}

void GiveCell(RKScriptObjectCell* cell)
{
    if (!cell)
        return;
    cell->table.store(nullptr, std::memory_order_relaxed);
    cell->handle.store(0, std::memory_order_relaxed);
    cell->object = nullptr;
    CellCache& cache = t_cells;
    cell->nextFree = cache.head;
    cache.head = cell;
    if (++cache.count <= kCellsKept)
        return;
    std::lock_guard<std::mutex> lock(g_cellLock);
    while (cache.count > kCellsKept / 2) {
        RKScriptObjectCell* moved = cache.head;
        cache.head = moved->nextFree;
        moved->nextFree = g_freeCells;
        g_freeCells = moved;
        --cache.count;
    }
}
}

RKScriptObjectTable::RKScriptObjectTable() = default;

namespace {
// Unique across the tables of every thread (every removal takes one).
constinit thread_local RKScriptNumberRun t_epochs;
}

uint64_t RKScriptObjectTable::NewEpoch()
{
    return RKScriptNextNumber(t_epochs);
}

RKScriptObjectTable::~RKScriptObjectTable()
{
    for (uint32_t i = 0; i < m_capacity; ++i)
        if (RKScriptObject* object = m_slots[i].object) {
            RKScriptObjectCell* cell = object->GetCell();
            object->SetHandle(0, nullptr, nullptr);
            GiveCell(cell);
        }
    delete[] m_slots;
}

void RKScriptObjectTable::Rehash(uint32_t capacity)
{
    Slot* slots = new Slot[capacity];
    std::memset(static_cast<void*>(slots), 0, sizeof(Slot) * capacity);
    uint32_t mask = capacity - 1;
    for (uint32_t i = 0; i < m_capacity; ++i) {
        const Slot& old = m_slots[i];
        if (!old.object)
            continue;
        uint32_t j = Hash(old.handle) & mask;
        while (slots[j].handle)
            j = (j + 1) & mask;
        slots[j] = old;
    }
    delete[] m_slots;
    m_slots = slots;
    m_capacity = capacity;
    m_used = static_cast<uint32_t>(m_count);
}

RKScriptHandle RKScriptObjectTable::Add(RKScriptObject* object)
{
    if ((m_used + 1) * 2 > m_capacity) {
        uint32_t capacity = m_capacity ? m_capacity : 64;
        while (static_cast<uint32_t>(m_count + 1) * 4 > capacity)
            capacity *= 2;
        Rehash(capacity);
    }
    // Handles are not reused while one is in use; 0 never names an object.
    // One probe finds whether the handle is in use and, when not, its slot
    // (a free one, or one of the same handle without an object).
    RKScriptHandle handle = m_nextHandle;
    const uint32_t mask = m_capacity - 1;
    uint32_t i;
    for (;; ++handle) {
        if (handle == 0)
            continue;
        i = Hash(handle) & mask;
        while (m_slots[i].handle && m_slots[i].handle != handle)
            i = (i + 1) & mask;
        if (!m_slots[i].handle || !m_slots[i].object)
            break;
    }
    m_nextHandle = handle + 1;
    if (!m_slots[i].handle)
        ++m_used;
    m_slots[i].handle = handle;
    m_slots[i].object = object;
    ++m_count;
    RKScriptObjectCell* cell = TakeCell();
    cell->object = object;
    cell->handle.store(handle, std::memory_order_relaxed);
    cell->table.store(this, std::memory_order_relaxed);
    object->SetHandle(handle, this, cell);
    return handle;
}

bool RKScriptObjectTable::Remove(RKScriptHandle handle)
{
    Slot* slot = FindSlot(handle);
    if (!slot)
        return false;
    RKScriptObjectCell* cell = slot->object->GetCell();
    slot->object->SetHandle(0, nullptr, nullptr);
    // The slots after it that probed past it move back into the gap, so no
    // removed slot is left for lookups to pass and for Add to rehash away.
    const uint32_t mask = m_capacity - 1;
    uint32_t gap = static_cast<uint32_t>(slot - m_slots);
    for (uint32_t i = (gap + 1) & mask; m_slots[i].handle; i = (i + 1) & mask) {
        const uint32_t home = Hash(m_slots[i].handle) & mask;
        if (((i - home) & mask) >= ((i - gap) & mask)) {
            m_slots[gap] = m_slots[i];
            gap = i;
        }
    }
    m_slots[gap].handle = 0;
    m_slots[gap].object = nullptr;
    --m_used;
    GiveCell(cell);
    --m_count;
    m_changed = true;
    m_epoch = NewEpoch();
    return true;
}

void RKScriptObjectTable::AddRefHandle(RKScriptHandle handle) const
{
    if (RKScriptObject* object = FromHandle(handle))
        object->AddRef();
}

void RKScriptObjectTable::ReleaseHandle(RKScriptHandle handle) const
{
    if (RKScriptObject* object = FromHandle(handle))
        object->Release();
}

constinit thread_local RKScriptObjectTable* t_scriptRunningTable = nullptr;

RKScriptObject* RKScriptObjectTable::CellObjectOutsideRuns(RKScriptObjectTable* table, const RKScriptObjectCell* cell)
{
    return table == OfCurrentApplication() ? cell->object : nullptr;
}

RKScriptObjectTable* RKScriptObjectTable::OfCurrentApplication()
{
    RKScriptStandardObjects* set = RKScriptStandardObjects::OfCurrentApplication();
    return set ? set->GetObjectTable() : nullptr;
}

RKScriptObjectTable::RunScope::RunScope() : m_outermost(!t_scriptRunningTable)
{
    if (m_outermost) {
        RKScriptStandardObjects* set = RKScriptStandardObjects::OfCurrentApplication();
        t_scriptRunningTable = set ? set->GetObjectTable() : nullptr;
        t_scriptRunningObjects = t_scriptRunningTable ? set : nullptr;
    }
}

RKScriptObjectTable::RunScope::RunScope(RKScriptObjectTable* table) : m_outermost(!t_scriptRunningTable)
{
    // (The set is not taken: scopes of this kind release sets, and the
    // application is asked for its set every time.)
    if (m_outermost)
        t_scriptRunningTable = table;
}

RKScriptObjectTable::RunScope::~RunScope()
{
    if (m_outermost) {
        t_scriptRunningTable = nullptr;
        t_scriptRunningObjects = nullptr;
    }
}
