#pragma once
// Growable array whose number is its growth step: growing to hold index i
// allocates i + 1 + N elements and sets the size to i + 1.
#include "rklib2/RKUtil2/RKHeapArray.h"

template <class T, int N>
class RKArray : public RKHeapArray<T> {
    static_assert(N >= 0, "growth step");

protected:
    void Grow(int32_t index) override
    {
        this->Reallocate(this->CheckedCapacity(int64_t(index) + 1 + N));
        this->m_size = index + 1;
    }
};
