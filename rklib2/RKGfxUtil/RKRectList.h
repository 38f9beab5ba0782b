#pragma once
// First-in first-out list of rectangles (the working lists of
// RKGfxRegion::PurgeExpand). The list frees whatever nodes it still holds.
#include <cstdint>

#include "rklib2/RKUtil2/RKRect.h"

class RKRectList {
public:
    struct Node {
        RKRect rect;
        Node* next;
        Node* prev;
    };
    using Position = Node*;

    RKRectList() = default;
    RKRectList(const RKRectList&) = delete;
    RKRectList& operator=(const RKRectList&) = delete;
    ~RKRectList()
    {
        while (m_head) {
            Node* n = m_head->next;
            delete m_head;
            m_head = n;
        }
    }

    void AddTail(const RKRect& r)
    {
        Node* n = new Node{r, nullptr, m_tail};
        if (m_tail)
            m_tail->next = n;
        else
            m_head = n;
        m_tail = n;
        ++m_count;
    }
    // A copy of the head rectangle; its node is freed. The list must not be empty.
    RKRect RemoveHead()
    {
        Node* n = m_head;
        RKRect r = n->rect;
        m_head = n->next;
        if (m_head)
            m_head->prev = nullptr;
        else
            m_tail = nullptr;
        delete n;
        --m_count;
        return r;
    }
    int32_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    Position GetHeadPosition() const { return m_head; }
    static Position GetNextPosition(Position p) { return p->next; }
    static RKRect& GetAt(Position p) { return p->rect; }

private:
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int32_t m_count = 0;
};
