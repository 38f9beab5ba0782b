#pragma once
// A list of pointers whose first few places are kept in its owner (most
// contexts have two scopes and a few locals), more in a block of its own.
// The operations are those of a vector of pointers.
#include <cstddef>
#include <iterator>

template <class T, size_t N>
class RKScriptInlinePointers {
public:
    using iterator = T**;
    using reverse_iterator = std::reverse_iterator<iterator>;
    RKScriptInlinePointers() = default;
    ~RKScriptInlinePointers()
    {
        if (m_data != m_inline)
            delete[] m_data;
    }
    RKScriptInlinePointers(const RKScriptInlinePointers&) = delete;
    RKScriptInlinePointers& operator=(const RKScriptInlinePointers&) = delete;
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    // New places beyond the first block start null.
    void reserve(size_t capacity)
    {
        if (capacity <= m_capacity)
            return;
        T** data = new T*[capacity]();
        for (size_t i = 0; i < m_size; ++i)
            data[i] = m_data[i];
        if (m_data != m_inline)
            delete[] m_data;
        m_data = data;
        m_capacity = capacity;
    }
    void resize(size_t size)
    {
        reserve(size);
        m_size = size;
    }
    void push_back(T* pointer)
    {
        if (m_size == m_capacity)
            reserve(m_capacity * 2);
        m_data[m_size++] = pointer;
    }
    // Room is made first; the pointers after the place move up one.
    iterator insert(iterator place, T* pointer)
    {
        const size_t at = static_cast<size_t>(place - m_data);
        if (m_size == m_capacity)
            reserve(m_capacity * 2);
        for (size_t i = m_size; i > at; --i)
            m_data[i] = m_data[i - 1];
        m_data[at] = pointer;
        ++m_size;
        return m_data + at;
    }
    void pop_back() { --m_size; }
    void clear() { m_size = 0; }
    T*& operator[](size_t index) { return m_data[index]; }
    T* operator[](size_t index) const { return m_data[index]; }
    T*& front() { return m_data[0]; }
    T* front() const { return m_data[0]; }
    T*& back() { return m_data[m_size - 1]; }
    T* back() const { return m_data[m_size - 1]; }
    iterator begin() { return m_data; }
    iterator end() { return m_data + m_size; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }

private:
    T** m_data = m_inline;
    size_t m_size = 0;
    size_t m_capacity = N;
    T* m_inline[N] = {};
};
