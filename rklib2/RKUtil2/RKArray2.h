#pragma once
// Growable array in blocks of N: growing to hold index i allocates the
// smallest multiple of N greater than i + 1; the size is left to the writer.
#include "rklib2/RKUtil2/RKHeapArray.h"

template <class T, int N>
class RKArray2 : public RKHeapArray<T> {
    static_assert(N > 0, "block size");

public:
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
        int64_t n = int64_t(index) + 1;
        this->Reallocate(this->CheckedCapacity(n + N - (n % N)));
    }
};
