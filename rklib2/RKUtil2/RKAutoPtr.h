#pragma once
// Owning pointers: RKAutoPtr deletes one object, RKAutoArrayPtr an array.
// Destruction never lets an exception out: an RKException raised while
// deleting is caught and freed, anything else is dropped.
#include <cstddef>
#include <utility>

#include "rklib2/RKUtil2/RKException.h"

template <class T>
class RKAutoPtr {
public:
    explicit RKAutoPtr(T* pointer = nullptr) : m_pointer(pointer) {}
    virtual ~RKAutoPtr() { SafeDelete(); }
    RKAutoPtr(const RKAutoPtr&) = delete;
    RKAutoPtr& operator=(const RKAutoPtr&) = delete;

    // Deletes the owned object; the pointer becomes null.
    virtual void Delete()
    {
        T* p = m_pointer;
        m_pointer = nullptr;
        delete p;
    }

    T* Get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    T& operator*() const { return *m_pointer; }
    // Gives up ownership.
    T* Detach()
    {
        T* p = m_pointer;
        m_pointer = nullptr;
        return p;
    }
    // Deletes the owned object and takes another.
    void Attach(T* pointer)
    {
        if (pointer == m_pointer)
            return;
        Delete();
        m_pointer = pointer;
    }
    bool IsNull() const { return m_pointer == nullptr; }

protected:
    void SafeDelete() noexcept
    {
        try {
            Delete();
        } catch (RKException* e) {
            delete e;
        } catch (...) {
        }
        m_pointer = nullptr;
    }

    T* m_pointer;
};

template <class T>
class RKAutoArrayPtr : public RKAutoPtr<T> {
public:
    explicit RKAutoArrayPtr(T* pointer = nullptr) : RKAutoPtr<T>(pointer) {}
    // The base destructor would run the base Delete: delete the array here.
    ~RKAutoArrayPtr() override { this->SafeDelete(); }

    void Delete() override
    {
        T* p = this->m_pointer;
        this->m_pointer = nullptr;
        delete[] p;
    }

    T& operator[](std::ptrdiff_t index) const { return this->m_pointer[index]; }
};
