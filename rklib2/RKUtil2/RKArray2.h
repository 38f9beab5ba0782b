#pragma once
// Growable array in blocks of N: growing to hold index i allocates the
// smallest multiple of N greater than i + 1; the size is left to the writer.
#include "rklib2/RKUtil2/RKArrayBase.h"

template <class T, int N>
class RKArray2 : public RKArrayBase<T> {
    static_assert(N > 0, "block size");

public:
    RKArray2() = default;
    ~RKArray2() override { delete[] this->m_data; }
    RKArray2(const RKArray2& other) { CopyFrom(other); }
    RKArray2& operator=(const RKArray2& other)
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
    // Lowers the size (elements past it keep their storage); a larger size
    // brings elements into use as writing them would.
    void SetSize(int32_t size)
    {
        if (size <= 0) {
            this->m_size = 0;
        } else if (size < this->m_size) {
            this->m_size = size;
        } else if (size > this->m_size) {
            this->ElementAt(size - 1);
        }
    }

protected:
    void Grow(int32_t index) override
    {
        int32_t n = index + 1;
        int32_t capacity = n + N - (n % N);
        T* data = new T[capacity]();
        for (int32_t i = 0; i < this->m_capacity; ++i)
            data[i] = std::move(this->m_data[i]);
        delete[] this->m_data;
        this->m_data = data;
        this->m_capacity = capacity;
    }

private:
    void CopyFrom(const RKArray2& other)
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
