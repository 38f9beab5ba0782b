#pragma once
// The script's handle on a text file ("OpenFile"): it holds the file's name
// only; the player's text-file list keeps the open file, reads and writes
// it, so several objects of one name share one open file.
#include <cstdint>

#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXTextFileManager;

class PLXScriptFileObject : public PLXScriptObject {
public:
    static constexpr int32_t kScriptClass = 12;

    PLXScriptFileObject() = default;
    ~PLXScriptFileObject() override;

    void FinalRelease() override;
    RKScriptObject* GetPrototype() override;
    PLXScriptPrototypeObject* CreatePrototype() override;
    PLXScriptGlobalObject* GetScope() override { return nullptr; }

    // Neither option: read and append (made when missing); create: made
    // empty for writing; readOnly: reading only. True when the list has the
    // file open.
    bool Open(const char* name, bool create, bool readOnly);
    const RKString& GetName() const { return m_name; }
    void ForgetName() { m_name.Empty(); }

    // The player's text-file list, or null.
    static PLXTextFileManager* Files();

    static const PLXScriptMethodEntry MethodTable[];

private:
    RKString m_name;
};
