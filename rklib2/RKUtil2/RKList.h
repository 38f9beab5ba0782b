#pragma once
// Doubly linked list of pointer-sized or 32-bit values. The list owns its
// nodes, never the values. A position is a node; null means no position.
#include <cstdint>
#include <utility>

template <class T>
class RKList {
public:
    struct Node {
        T value;
        Node* next;
        Node* prev;
    };
    using Position = Node*;

    RKList() = default;
    // Frees the nodes (the values are the owner's).
    ~RKList() { RemoveAll(); }
    RKList(const RKList&) = delete;
    RKList& operator=(const RKList&) = delete;

    bool IsEmpty() const { return m_count == 0; }
    int32_t GetCount() const { return m_count; }

    Position GetHeadPosition() const { return m_head; }
    Position GetTailPosition() const { return m_tail; }
    T& GetHead() const { return m_head->value; }
    T& GetTail() const { return m_tail->value; }

    // The value at the position; the position moves to the next node.
    T& GetNext(Position& position) const
    {
        Node* n = position;
        position = n->next;
        return n->value;
    }
    // The value at the position; the position moves to the previous node.
    T& GetPrev(Position& position) const
    {
        Node* n = position;
        position = n->prev;
        return n->value;
    }
    T& GetAt(Position position) const { return position->value; }

    int32_t AddHead(const T& value)
    {
        LinkBefore(m_head, value);
        return m_count;
    }
    int32_t AddTail(const T& value)
    {
        LinkAfter(m_tail, value);
        return m_count;
    }

    // Before the first node (from the head) holding the reference value; with
    // no reference value (T()) at the head; when none matches, at the tail.
    int32_t InsertBefore(const T& value, const T& reference = T())
    {
        if (reference == T()) {
            LinkBefore(m_head, value);
            return m_count;
        }
        for (Node* n = m_head; n; n = n->next) {
            if (n->value == reference) {
                LinkBefore(n, value);
                return m_count;
            }
        }
        LinkAfter(m_tail, value);
        return m_count;
    }
    // After the last node (from the tail) holding the reference value; with no
    // reference value at the tail; when none matches, at the head.
    int32_t InsertAfter(const T& value, const T& reference = T())
    {
        if (reference == T()) {
            LinkAfter(m_tail, value);
            return m_count;
        }
        for (Node* n = m_tail; n; n = n->prev) {
            if (n->value == reference) {
                LinkAfter(n, value);
                return m_count;
            }
        }
        LinkBefore(m_head, value);
        return m_count;
    }

    // The list must not be empty.
    T RemoveHead() { return RemoveAt(m_head); }
    T RemoveTail() { return RemoveAt(m_tail); }

    T RemoveAt(Position position)
    {
        Node* n = position;
        if (n->prev)
            n->prev->next = n->next;
        else
            m_head = n->next;
        if (n->next)
            n->next->prev = n->prev;
        else
            m_tail = n->prev;
        --m_count;
        T value = std::move(n->value);
        delete n;
        return value;
    }

    // Removes the last node (searching from the tail) holding the value.
    bool RemoveValue(const T& value)
    {
        Position p = FindLast(value);
        if (!p)
            return false;
        RemoveAt(p);
        return true;
    }

    // The value at a zero-based index from the head; false past the end.
    bool GetAt(int32_t index, T& value) const
    {
        if (index < 0)
            return false;
        for (Node* n = m_head; n; n = n->next) {
            if (index-- == 0) {
                value = n->value;
                return true;
            }
        }
        return false;
    }

    Position Find(const T& value) const
    {
        for (Node* n = m_head; n; n = n->next)
            if (n->value == value)
                return n;
        return nullptr;
    }
    Position FindLast(const T& value) const
    {
        for (Node* n = m_tail; n; n = n->prev)
            if (n->value == value)
                return n;
        return nullptr;
    }
    bool Contains(const T& value) const { return Find(value) != nullptr; }

    // Frees every node; the values are left to their owner.
    void RemoveAll()
    {
        Node* n = m_head;
        while (n) {
            Node* next = n->next;
            delete n;
            n = next;
        }
        m_head = m_tail = nullptr;
        m_count = 0;
    }

private:
    void LinkBefore(Node* before, const T& value)
    {
        if (!before) {
            LinkAfter(m_tail, value);
            return;
        }
        Node* n = new Node{value, before, before->prev};
        if (before->prev)
            before->prev->next = n;
        else
            m_head = n;
        before->prev = n;
        ++m_count;
    }
    void LinkAfter(Node* after, const T& value)
    {
        if (!after) {
            // Empty list, or insertion at the head of an empty list.
            Node* n = new Node{value, m_head, nullptr};
            if (m_head)
                m_head->prev = n;
            else
                m_tail = n;
            m_head = n;
            ++m_count;
            return;
        }
        Node* n = new Node{value, after->next, after};
        if (after->next)
            after->next->prev = n;
        else
            m_tail = n;
        after->next = n;
        ++m_count;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int32_t m_count = 0;
};

using RKPtrList = RKList<void*>;
