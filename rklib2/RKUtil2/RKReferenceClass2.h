#pragma once
// The reference count behind every interface-based object: 1 at
// construction; the Release that brings it to 0 deletes the object.
#include <atomic>
#include <cstdint>

#include "rklib2/RKUtil2/IRKReferenceClass2.h"

class RKReferenceClass2;

// A weak reference: names the object while it lives and null afterwards; the
// cell lives until the object and every holder have dropped their counts.
class RKWeakReference {
public:
    RKReferenceClass2* GetObject() const { return m_object; }
    int32_t AddRef() { return ++m_count; }
    int32_t Release();
    int32_t GetCount() const { return m_count; }

private:
    friend class RKReferenceClass2;
    explicit RKWeakReference(RKReferenceClass2* object) : m_object(object) {}
    ~RKWeakReference() = default;

    RKReferenceClass2* m_object;
    int32_t m_count = 1; // the object's own
};

class RKReferenceClass2 : public virtual IRKReferenceClass2 {
public:
    RKReferenceClass2() = default;
    // A copy is a new object: its own count of 1 and no weak cell.
    RKReferenceClass2(const RKReferenceClass2&) : IRKReferenceClass2() {}
    RKReferenceClass2& operator=(const RKReferenceClass2&) { return *this; }
    virtual ~RKReferenceClass2();
    // Deletes the object through its virtual destructor.
    virtual void DeleteThis();

    int32_t AddRef() override;
    int32_t Release() override;
    int32_t GetReferenceTag() override { return -1; }
    void SetReferenceTag(int32_t) override {}

    // The weak-reference cell with one count added for the caller (made on
    // the first request).
    RKWeakReference* GetWeakReference();
    int32_t GetReferenceCount() const { return m_refCount.load(); }

private:
    // Atomic: shared file objects are referenced from several threads.
    std::atomic<int32_t> m_refCount{1};
    RKWeakReference* m_weak = nullptr;
};
