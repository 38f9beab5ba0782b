#pragma once
// The doubly linked list shape shared by the uninstaller's string and failure
// lists: elements go in and come out at the head (last in, first out). Its
// owner empties it; whatever an interrupted run left is freed at the end.
#include <cstdint>

template <class T>
class RKUninstallList {
public:
    struct Node {
        T element;
        Node* next;     // towards the tail
        Node* previous; // towards the head
    };

    RKUninstallList() = default;
    ~RKUninstallList() { RemoveAll(); }
    RKUninstallList(const RKUninstallList&) = delete;
    RKUninstallList& operator=(const RKUninstallList&) = delete;

    // A failed allocation throws before anything is linked: the list stays as
    // it was.
    void AddHead(const T& element)
    {
        Node* node = new Node{element, m_head, nullptr};
        if (m_head)
            m_head->previous = node;
        else
            m_tail = node;
        m_head = node;
        ++m_count;
    }

    // Only on a list that is not empty.
    T RemoveHead()
    {
        Node* node = m_head;
        m_head = node->next;
        if (m_head)
            m_head->previous = nullptr;
        else
            m_tail = nullptr;
        --m_count;
        T element(node->element);
        delete node;
        return element;
    }

    void RemoveAll()
    {
        while (m_head)
            RemoveHead();
    }

    bool IsEmpty() const { return m_head == nullptr; }
    int32_t GetCount() const { return m_count; }
    const Node* GetHead() const { return m_head; }
    const Node* GetTail() const { return m_tail; }

private:
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int32_t m_count = 0;
};
