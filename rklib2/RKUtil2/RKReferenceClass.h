#pragma once
// The simple reference-counted base of objects that are not interface-based.
// The count is atomic: actions posted from other threads are released on
// both sides.
#include <atomic>
#include <cstdint>

class RKReferenceClass {
public:
    RKReferenceClass() = default;
    RKReferenceClass(const RKReferenceClass&) {}
    RKReferenceClass& operator=(const RKReferenceClass&) { return *this; }
    virtual ~RKReferenceClass() = default;

    // Adds 1; answers the object.
    virtual RKReferenceClass* AddRef();
    // Subtracts 1; at 0 deletes the object.
    virtual void Release();
    virtual void DeleteThis();

    int32_t GetReferenceCount() const { return m_refCount; }

private:
    std::atomic<int32_t> m_refCount{1};
};
