#pragma once
// The least application a fuzz target needs to reach a publication's parts
// through the pool: a registered application with a file manager and a pool
// over a container written to a scratch file.
#include <string>
#include <unistd.h>

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Objects/PLXActionReceiverTable.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKUpdateTargetRegistry.h"

class PLXFuzzApp : public PLXApp {
public:
    PLXFuzzApp() { RegisterThread(); }
    ~PLXFuzzApp() override { UnregisterThread(); }
    RKSysInstance GetResourceInstance() override { return nullptr; }
    RKUpdateTargetRegistry* GetUpdateTargetRegistry() override { return &m_registry; }
    RKSoundManager* GetSoundManager() override { return nullptr; }
    PLXActionReceiverTable* GetActionReceiverTable() override { return &m_table; }
    PLXCompiledFilePool* GetCompiledFile() override { return pool; }
    PLXFileManager* GetFileManager() override { return &files; }
    void QueueRequest(PLXObjectAction* action) override { action->Release(); }
    int32_t PostRequest(PLXObjectAction*) override { return 0; }
    int32_t BroadcastObjectAction(PLXObjectAction*) override { return 0; }

    PLXCompiledFilePool* pool = nullptr;
    PLXFileManager files;

private:
    RKUpdateTargetRegistry m_registry;
    PLXActionReceiverTable m_table;
};

// A container at path whose top-level folder number holds the bytes as its data.
inline bool PLXFuzzWriteResource(const std::string& path, uint32_t number, const uint8_t* data, size_t size)
{
    const std::string working = path + ".work";
    RKInterfacePtr<IRKFile> file;
    file.Attach(static_cast<IRKFile*>(new RKWin32File(working.c_str())));
    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(file.Get(), 0x5000100, RKFileSignature("plxc")));
    if (!c->Open(true, true))
        return false;
    uint8_t key[4];
    RKFileBytes::Put32(key, number);
    c->OpenFolder(key, 4, true, false, false);
    if (size)
        c->Write(data, uint32_t(size));
    c->CloseFolder();
    c->Close();
    return c->Commit(path.c_str(), working.c_str(), nullptr, nullptr);
}
