#pragma once
// Shared shape of the growable arrays: element storage, size in use and
// capacity allocated; the one virtual operation is the grow rule.
//
// Writing element i (operator[] or ElementAt) grows the storage when i is at
// or past the capacity, and brings the elements from the size up to i into
// use with the value 0 (the default value of a class element).
#include <cstdint>
#include <utility>

#include "rklib2/RKUtil2/RKException.h"

template <class T>
class RKArrayBase {
public:
    RKArrayBase() = default;
    virtual ~RKArrayBase() = default;

    int32_t GetSize() const { return m_size; }
    int32_t GetCapacity() const { return m_capacity; }
    T* GetData() { return m_data; }
    const T* GetData() const { return m_data; }
    bool IsEmpty() const { return m_size == 0; }

    T& ElementAt(int32_t index)
    {
        RKASSERT(index >= 0);
        if (index >= m_capacity)
            Grow(index);
        if (index >= m_size) {
            for (int32_t i = m_size; i <= index; ++i)
                m_data[i] = T();
            m_size = index + 1;
        }
        return m_data[index];
    }
    T& operator[](int32_t index) { return ElementAt(index); }

    // Reading: the index must lie below the size.
    const T& GetAt(int32_t index) const
    {
        RKASSERT(index >= 0 && index < m_size);
        return m_data[index];
    }
    const T& operator[](int32_t index) const { return GetAt(index); }
    void SetAt(int32_t index, const T& value) { ElementAt(index) = value; }

    // Appends at the size; answers the index.
    int32_t Add(const T& value)
    {
        int32_t index = m_size;
        ElementAt(index) = value;
        return index;
    }

protected:
    // Makes room to hold index i.
    virtual void Grow(int32_t index) = 0;

    // A capacity the 32-bit counts can hold: an index near the top of the
    // range (from damaged data) fails as an allocation, not as an overflow.
    static int32_t CheckedCapacity(int64_t count)
    {
        if (count > INT32_MAX)
            throw RKNewFailException(static_cast<size_t>(count) * sizeof(T));
        return static_cast<int32_t>(count);
    }

    T* m_data = nullptr;
    int32_t m_size = 0;
    int32_t m_capacity = 0;
};
