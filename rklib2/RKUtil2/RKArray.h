#pragma once
// Growable array whose number is its growth step: growing to hold index i
// allocates i + 1 + N elements and sets the size to i + 1.
#include "rklib2/RKUtil2/RKArrayBase.h"

template <class T, int N>
class RKArray : public RKArrayBase<T> {
    static_assert(N >= 0, "growth step");

public:
    RKArray() = default;
    ~RKArray() override { delete[] this->m_data; }
    RKArray(const RKArray& other) { CopyFrom(other); }
    RKArray& operator=(const RKArray& other)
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
    void Grow(int32_t index) override
    {
        int32_t capacity = index + 1 + N;
        T* data = new T[capacity]();
        for (int32_t i = 0; i < this->m_capacity; ++i)
            data[i] = std::move(this->m_data[i]);
        delete[] this->m_data;
        this->m_data = data;
        this->m_capacity = capacity;
        this->m_size = index + 1;
    }

private:
    void CopyFrom(const RKArray& other)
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
