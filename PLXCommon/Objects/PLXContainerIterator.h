#pragma once
// Holds one iteration slot of a container while its children are walked,
// and gives it back when closed or destroyed.
#include <cstdint>

class PLXRecursiveObjectContainer;

class PLXContainerIterator {
public:
    explicit PLXContainerIterator(PLXRecursiveObjectContainer* container) : m_container(container) {}
    ~PLXContainerIterator();
    PLXContainerIterator(const PLXContainerIterator&) = delete;
    PLXContainerIterator& operator=(const PLXContainerIterator&) = delete;

    void Open();
    void Close();
    int32_t GetSlot() const { return m_slot; }
    bool IsOpen() const { return m_open != 0; }

private:
    uint32_t m_open = 0;
    int32_t m_slot = -1;
    PLXRecursiveObjectContainer* m_container;
};
