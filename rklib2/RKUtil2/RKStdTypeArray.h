#pragma once
// Array of plain values in one 16-byte aligned block (RKAlignedAlloc), grown in blocks of N: a request
// for n elements allocates n - (n mod N) + N.
#include <cstring>
#include <type_traits>

#include "rklib2/RKUtil2/RKAlignedAlloc.h"
#include "rklib2/RKUtil2/RKArrayBase.h"

template <class T, int N>
class RKStdTypeArray : public RKArrayBase<T> {
    static_assert(N > 0, "block size");
    static_assert(std::is_trivially_copyable_v<T>, "plain values only");

public:
    RKStdTypeArray() = default;
    ~RKStdTypeArray() override { Free(this->m_data); }
    RKStdTypeArray(const RKStdTypeArray& other) { CopyFrom(other); }
    RKStdTypeArray& operator=(const RKStdTypeArray& other)
    {
        if (this != &other) {
            RemoveAll();
            CopyFrom(other);
        }
        return *this;
    }

    void RemoveAll()
    {
        Free(this->m_data);
        this->m_data = nullptr;
        this->m_size = this->m_capacity = 0;
    }

    // Removes [start, end); an end of 0 removes one element. The elements from
    // the end on move down to the start.
    void RemoveAt(int32_t start, int32_t end = 0)
    {
        if (start < 0 || start >= this->m_size)
            return;
        if (end == 0)
            end = start + 1;
        if (end < start)
            return;
        if (end > this->m_size)
            end = this->m_size;
        int32_t following = this->m_size - end;
        if (following > 0)
            std::memmove(this->m_data + start, this->m_data + end, sizeof(T) * following);
        this->m_size = start + following;
    }

    // Inserts count values at the index (an index past the size first brings
    // the elements up to it into use as zeros).
    void InsertAt(int32_t index, const T* values, int32_t count)
    {
        RKASSERT(index >= 0 && count >= 0);
        if (count == 0)
            return;
        if (index > this->m_size)
            SetSize(index);
        int32_t newSize = this->CheckedCapacity(int64_t(this->m_size) + count);
        if (newSize >= this->m_capacity) {
            int32_t capacity = Capacity(newSize);
            T* data = Allocate(capacity);
            if (index > 0)
                std::memcpy(data, this->m_data, sizeof(T) * index);
            if (this->m_size > index)
                std::memcpy(data + index + count, this->m_data + index, sizeof(T) * (this->m_size - index));
            Free(this->m_data);
            this->m_data = data;
            this->m_capacity = capacity;
        } else if (this->m_size > index) {
            std::memmove(this->m_data + index + count, this->m_data + index, sizeof(T) * (this->m_size - index));
        }
        if (values)
            std::memcpy(this->m_data + index, values, sizeof(T) * count);
        else
            std::memset(static_cast<void*>(this->m_data + index), 0, sizeof(T) * count);
        this->m_size = newSize;
    }
    void InsertAt(int32_t index, const T& value) { InsertAt(index, &value, 1); }

    // A larger size brings zeros into use; a smaller one only lowers the size.
    void SetSize(int32_t size)
    {
        if (size <= 0) {
            this->m_size = 0;
            return;
        }
        if (size > this->m_capacity)
            Grow(size - 1);
        if (size > this->m_size)
            std::memset(static_cast<void*>(this->m_data + this->m_size), 0, sizeof(T) * (size - this->m_size));
        this->m_size = size;
    }

protected:
    void Grow(int32_t index) override
    {
        int32_t capacity = Capacity(int64_t(index) + 1);
        T* data = Allocate(capacity);
        if (this->m_capacity > 0)
            std::memcpy(data, this->m_data, sizeof(T) * this->m_capacity);
        Free(this->m_data);
        this->m_data = data;
        this->m_capacity = capacity;
        if (index + 1 > this->m_size) {
            std::memset(static_cast<void*>(this->m_data + this->m_size), 0, sizeof(T) * (index + 1 - this->m_size));
            this->m_size = index + 1;
        }
    }

private:
    static int32_t Capacity(int64_t n) { return RKArrayBase<T>::CheckedCapacity(n - (n % N) + N); }
    static T* Allocate(int32_t count)
    {
        void* p = RKAlignedAlloc(sizeof(T) * static_cast<size_t>(count));
        std::memset(p, 0, sizeof(T) * static_cast<size_t>(count));
        return static_cast<T*>(p);
    }
    static void Free(T* p)
    {
        RKAlignedFree(p);
    }
    void CopyFrom(const RKStdTypeArray& other)
    {
        if (other.m_capacity == 0)
            return;
        this->m_data = Allocate(other.m_capacity);
        std::memcpy(this->m_data, other.m_data, sizeof(T) * other.m_size);
        this->m_capacity = other.m_capacity;
        this->m_size = other.m_size;
    }
};
