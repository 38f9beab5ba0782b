#pragma once
// Lists that several walkers can iterate at once: each walker takes one of N
// iteration slots. The list owns its nodes, not the values.
#include <cstdint>

#include "rklib2/RKUtil2/RKList.h"

class RKListBase {
public:
    virtual ~RKListBase() = default;
    // The first free slot (lowest index), or -1 when all are in use.
    virtual int32_t BeginIteration() = 0;
    virtual void EndIteration(int32_t slot) = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

template <class T, int N>
class RKPtrInstanceList : public RKListBase, public RKList<T> {
    static_assert(N > 0, "an instance list needs at least one iteration slot");
    using Base = RKList<T>;

public:
    using Position = typename Base::Position;

    RKPtrInstanceList() = default;

    int32_t BeginIteration() override
    {
        for (int32_t i = 0; i < N; ++i) {
            if (!m_inUse[i]) {
                m_inUse[i] = 1;
                m_position[i] = nullptr;
                m_beforeFirst[i] = false;
                ++m_lockCount;
                return i;
            }
        }
        return -1;
    }
    void EndIteration(int32_t slot) override
    {
        if (slot < 0 || slot >= N || !m_inUse[slot])
            return;
        m_inUse[slot] = 0;
        m_position[slot] = nullptr;
        m_beforeFirst[slot] = false;
        --m_lockCount;
    }
    void Lock() override { ++m_lockCount; }
    void Unlock() override { --m_lockCount; }
    int32_t GetLockCount() const { return m_lockCount; }
    bool IsSlotInUse(int32_t slot) const { return slot >= 0 && slot < N && m_inUse[slot]; }

    // Moves the slot to the first node: its value and true, false when empty.
    bool GetFirst(int32_t slot, T& value)
    {
        if (!IsSlotInUse(slot))
            return false;
        m_beforeFirst[slot] = false;
        m_position[slot] = this->GetHeadPosition();
        if (!m_position[slot])
            return false;
        value = m_position[slot]->value;
        return true;
    }
    // Moves the slot to the next node: its value and true, false at the end.
    bool GetNext(int32_t slot, T& value)
    {
        if (!IsSlotInUse(slot))
            return false;
        if (m_beforeFirst[slot]) {
            m_beforeFirst[slot] = false;
            m_position[slot] = this->GetHeadPosition();
        } else if (m_position[slot]) {
            m_position[slot] = m_position[slot]->next;
        }
        if (!m_position[slot])
            return false;
        value = m_position[slot]->value;
        return true;
    }
    using Base::GetNext;

    // Removal keeps every open slot valid: a slot on the removed node steps
    // back, so its next step reaches the node that followed.
    T RemoveAt(Position position)
    {
        for (int i = 0; i < N; ++i) {
            if (m_inUse[i] && m_position[i] == position) {
                m_position[i] = position->prev;
                if (!m_position[i])
                    m_beforeFirst[i] = true;
            }
        }
        return Base::RemoveAt(position);
    }
    T RemoveHead() { return RemoveAt(this->GetHeadPosition()); }
    T RemoveTail() { return RemoveAt(this->GetTailPosition()); }
    bool RemoveValue(const T& value)
    {
        Position p = this->FindLast(value);
        if (!p)
            return false;
        RemoveAt(p);
        return true;
    }
    void RemoveAll()
    {
        for (int i = 0; i < N; ++i) {
            m_position[i] = nullptr;
            m_beforeFirst[i] = false;
        }
        Base::RemoveAll();
    }

private:
    Position m_position[N] = {};
    uint8_t m_inUse[N] = {};
    bool m_beforeFirst[N] = {};
    int32_t m_lockCount = 0;
};

// Holds one iteration slot of an instance list for a scope; an exception
// thrown while walking leaves the list's slots free.
template <class List>
class RKListIterator {
public:
    explicit RKListIterator(List& list, bool lock = false) : m_list(list)
    {
        m_slot = m_list.BeginIteration();
        m_open = m_slot >= 0;
        if (lock) {
            m_list.Lock();
            m_locked = true;
        }
    }
    ~RKListIterator()
    {
        if (m_locked)
            m_list.Unlock();
        End();
    }
    RKListIterator(const RKListIterator&) = delete;
    RKListIterator& operator=(const RKListIterator&) = delete;

    bool IsOpen() const { return m_open; }
    int32_t GetSlot() const { return m_slot; }
    template <class T>
    bool First(T& value)
    {
        return m_open && m_list.GetFirst(m_slot, value);
    }
    template <class T>
    bool Next(T& value)
    {
        return m_open && m_list.GetNext(m_slot, value);
    }
    void End()
    {
        if (m_open) {
            m_list.EndIteration(m_slot);
            m_open = false;
        }
    }

private:
    List& m_list;
    bool m_open = false;
    int32_t m_slot = -1;
    bool m_locked = false;
};
