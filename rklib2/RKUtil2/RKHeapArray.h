#pragma once
// The part RKArray and RKArray2 share: storage from new[] (elements
// value-initialised), copying, emptying, and moving the elements into a
// larger block. The grow rule stays each array's own.
#include "rklib2/RKUtil2/RKArrayBase.h"

template <class T>
class RKHeapArray : public RKArrayBase<T> {
public:
    RKHeapArray() = default;
    ~RKHeapArray() override { delete[] this->m_data; }
    RKHeapArray(const RKHeapArray& other) { CopyFrom(other); }
    RKHeapArray& operator=(const RKHeapArray& other)
    {
        if (this != &other) {
            RemoveAll();
            CopyFrom(other);
        }
        return *this;
    }

    void RemoveAll()
    {
        delete[] this->m_data;
        this->m_data = nullptr;
        this->m_size = this->m_capacity = 0;
    }

protected:
    // A new block of the capacity, holding the elements moved from the old.
    void Reallocate(int32_t capacity)
    {
        T* data = new T[capacity]();
        for (int32_t i = 0; i < this->m_capacity; ++i)
            data[i] = std::move(this->m_data[i]);
        delete[] this->m_data;
        this->m_data = data;
        this->m_capacity = capacity;
    }

private:
    void CopyFrom(const RKHeapArray& other)
    {
        if (other.m_capacity == 0)
            return;
        T* data = new T[other.m_capacity]();
        for (int32_t i = 0; i < other.m_size; ++i)
            data[i] = other.m_data[i];
        this->m_data = data;
        this->m_capacity = other.m_capacity;
        this->m_size = other.m_size;
    }
};
