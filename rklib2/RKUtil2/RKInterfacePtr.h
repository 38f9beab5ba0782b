#pragma once
// Holds one reference to an interface. References are added and dropped
// through the interface's single IRKReferenceClass2 part.
#include <utility>

#include "rklib2/RKUtil2/IRKUnknown.h"

template <class T>
class RKInterfacePtr {
public:
    RKInterfacePtr() = default;
    // Adds a reference to the pointer.
    RKInterfacePtr(T* pointer) : m_pointer(pointer) { AddRefOf(m_pointer); }
    RKInterfacePtr(const RKInterfacePtr& other) : m_pointer(other.m_pointer) { AddRefOf(m_pointer); }
    RKInterfacePtr(RKInterfacePtr&& other) noexcept : m_pointer(other.m_pointer) { other.m_pointer = nullptr; }
    ~RKInterfacePtr() { Release(); }

    // The new pointer gains its reference before the old one loses its, so
    // assigning a pointer to itself is safe.
    RKInterfacePtr& operator=(const RKInterfacePtr& other) { return *this = other.m_pointer; }
    RKInterfacePtr& operator=(T* pointer)
    {
        AddRefOf(pointer);
        T* old = m_pointer;
        m_pointer = pointer;
        ReleaseOf(old);
        return *this;
    }
    RKInterfacePtr& operator=(RKInterfacePtr&& other) noexcept
    {
        if (this != &other) {
            T* old = m_pointer;
            m_pointer = other.m_pointer;
            other.m_pointer = nullptr;
            ReleaseOf(old);
        }
        return *this;
    }

    void Release()
    {
        T* old = m_pointer;
        m_pointer = nullptr;
        ReleaseOf(old);
    }
    T* Get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    bool IsNull() const { return m_pointer == nullptr; }
    bool IsValid() const { return m_pointer != nullptr; }
    explicit operator bool() const { return m_pointer != nullptr; }

    // Releases what is held and gives the slot as the out argument of
    // QueryInterface, RKApp::CreateInstance or RKApp::GetSingleton, which
    // store a new reference there.
    T** GetAddressOf()
    {
        Release();
        return &m_pointer;
    }
    void** GetVoidAddressOf() { return reinterpret_cast<void**>(GetAddressOf()); }

    // Takes a reference the caller already holds / hands the reference over.
    void Attach(T* pointer)
    {
        T* old = m_pointer;
        m_pointer = pointer;
        ReleaseOf(old);
    }
    T* Detach()
    {
        T* p = m_pointer;
        m_pointer = nullptr;
        return p;
    }

    // Queries the held object for another interface.
    template <class U>
    bool QueryInto(RKREFIID iid, RKInterfacePtr<U>& out) const
    {
        out.Release();
        if (!m_pointer)
            return false;
        return m_pointer->QueryInterface(iid, out.GetVoidAddressOf());
    }

private:
    static void AddRefOf(T* p)
    {
        if (p)
            static_cast<IRKReferenceClass2*>(p)->AddRef();
    }
    static void ReleaseOf(T* p)
    {
        if (p)
            static_cast<IRKReferenceClass2*>(p)->Release();
    }

    T* m_pointer = nullptr;
};
