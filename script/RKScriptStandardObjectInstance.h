#pragma once
// A plain script object, as new Object() makes it. Its prototype is the Object
// prototype unless a script function used with new gave it another.
#include "script/RKScriptStandardInstance.h"
#include "script/RKScriptStandardObjects.h"

class RKScriptStandardObjectInstance : public RKScriptStandardInstance {
public:
    RKScriptStandardObjectInstance() = default;
    ~RKScriptStandardObjectInstance() override;
    // The blocks of ended instances are taken again by the next ones made
    // on the thread: objects made by constructors come and go all the time.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;

    // Holds a reference on the new prototype (none means the Object prototype).
    void SetPrototype(RKScriptObject* prototype);

    // The prototype object made for a function and the function hold each
    // other; when nothing else holds either, the pair ends.
    void Release() override;
    RKScriptObject* GetPrototype() override;
    // GetPrototype without the virtual call, for callers that know the class.
    RKScriptObject* PrototypeOfInstance()
    {
        if (m_prototype)
            return m_prototype;
        RKScriptStandardObjects* set = RKScriptStandardObjects::Current();
        return set ? set->GetObjectPrototype() : nullptr;
    }
    int32_t GetObjectType() override;
    const RKScriptValue* GetPrimitiveValue() override;
    void ClearProperties() override;

private:
    RKScriptObject* m_prototype = nullptr;
    uint64_t m_stampWithoutConstructor = 0;
};
