#pragma once
// The growable array of the syntax tree's lists: room doubles when it runs
// out, so a list of n elements is built in O(n) however long the script.
// Room past the size is left unset; the base array sets each element it
// brings into use.
#include <cstddef>
#include <utility>

#include "rklib2/RKUtil2/RKHeapArray.h"

template <class T>
class RKScriptGrowingArray : public RKHeapArray<T> {
protected:
    void Grow(int32_t index) override
    {
        int64_t capacity = this->m_capacity < 8 ? 8 : int64_t(this->m_capacity) * 2;
        if (capacity < int64_t(index) + 1)
            capacity = int64_t(index) + 1;
        const int32_t room = this->CheckedCapacity(capacity);
        T* data = new T[static_cast<size_t>(room)];
        for (int32_t i = 0; i < this->m_size; ++i)
            data[i] = std::move(this->m_data[i]);
        delete[] this->m_data;
        this->m_data = data;
        this->m_capacity = room;
    }
};
