#pragma once
// The script's library-call object ("LoadDLL", "CallFn"). Only the layer's
// own modules can be loaded, and only their entry points that declare the
// kinds of their arguments can be called: the call is made through that
// declared signature, never by pushing whatever the script names.
#include <cstdint>
#include <string>
#include <vector>

#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXScriptGlobalObject;

class CRuntimeDllException {
public:
    enum : int32_t { kNone = 0, kNotLoaded = 1, kNotFound = 2, kFault = 3 };
    CRuntimeDllException(const char* message, int32_t code) : m_message(message), m_code(code) {}
    const RKString& GetMessage() const { return m_message; }
    int32_t GetCode() const { return m_code; }

private:
    RKString m_message;
    int32_t m_code;
};

class CRuntimeDll {
public:
    // Argument and result kinds.
    enum : int32_t {
        kUChar = 0, kSChar = 1, kUShort = 2, kSShort = 3, kULong = 4, kSLong = 5, kFloat = 6, kString = 8,
        kFloatArgument = 13, kVoid = -1
    };
    struct Record {
        int32_t kind = 0;
        uint32_t value = 0;
        std::string text; // the copy a string argument passes
    };

    CRuntimeDll() = default;
    virtual ~CRuntimeDll();
    CRuntimeDll(const CRuntimeDll&) = delete;
    CRuntimeDll& operator=(const CRuntimeDll&) = delete;

    // Keeps a library already held; false for a library that is not one of
    // the layer's own (traced).
    bool Load(const char* name);
    void Free();
    bool IsLoaded() const { return m_library != nullptr; }
    // Throws CRuntimeDllException: not loaded, no such function (or none
    // declared), or arguments that do not match its declared kinds.
    void CallFunction(const char* name, const std::vector<Record>& args, Record* result);

private:
    void* m_library = nullptr;
};

class PLXScriptDLLObject : public PLXScriptObject {
public:
    static constexpr int32_t kScriptClass = 25;

    explicit PLXScriptDLLObject(PLXScriptGlobalObject* scope) : m_scope(scope) {}

    void FinalRelease() override;
    RKScriptObject* GetPrototype() override;
    PLXScriptPrototypeObject* CreatePrototype() override;
    PLXScriptGlobalObject* GetScope() override { return m_scope; }

    CRuntimeDll& GetLibrary() { return m_library; }

    static const PLXScriptMethodEntry MethodTable[];
    // The global row "LoadDLL".
    static const PLXScriptMethodEntry GlobalTable[];

private:
    CRuntimeDll m_library;
    PLXScriptGlobalObject* m_scope;
};
