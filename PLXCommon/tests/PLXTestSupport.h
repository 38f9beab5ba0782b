#pragma once
// Test helpers: an application of the tests' own holding the real receiver
// table, and containers written through the container writer and read back.
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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
#include "testsupport/RKTestTempDir.h"

class PLXTestApp : public PLXApp {
public:
    PLXTestApp() { RegisterThread(); }
    ~PLXTestApp() override
    {
        ReleaseQueued();
        UnregisterThread();
    }
    RKSysInstance GetResourceInstance() override { return nullptr; }
    RKUpdateTargetRegistry* GetUpdateTargetRegistry() override { return &m_registry; }
    RKSoundManager* GetSoundManager() override { return nullptr; }
    PLXActionReceiverTable* GetActionReceiverTable() override { return &m_table; }
    PLXCompiledFilePool* GetCompiledFile() override { return m_pool; }
    PLXFileManager* GetFileManager() override { return m_files; }
    void SetCompiledFile(PLXCompiledFilePool* pool) { m_pool = pool; }
    void SetFileManager(PLXFileManager* files) { m_files = files; }
    // The request queue: actions kept (with their reference) in order.
    void QueueRequest(PLXObjectAction* action) override { queued.push_back(action); }
    int32_t BroadcastObjectAction(PLXObjectAction* action) override;
    int32_t PostRequest(PLXObjectAction* action) override;
    // What was queued, broadcast and posted (codes only for the last two).
    std::vector<PLXObjectAction*> queued;
    std::vector<int32_t> broadcast;
    std::vector<int32_t> posted;
    std::function<void(PLXObjectAction*)> onPost;
    std::function<void(PLXObjectAction*)> onBroadcast;
    void ReleaseQueued();
    // One pass of the main loop's update dispatch at the given time.
    void Pass(uint32_t now)
    {
        SetCurrentTime(now);
        m_registry.Dispatch(now, false);
    }

private:
    RKUpdateTargetRegistry m_registry;
    PLXActionReceiverTable m_table;
    PLXCompiledFilePool* m_pool = nullptr;
    PLXFileManager* m_files = nullptr;
};

inline int32_t PLXTestApp::BroadcastObjectAction(PLXObjectAction* action)
{
    broadcast.push_back(action->GetActionCode());
    if (onBroadcast)
        onBroadcast(action);
    return 1;
}
inline int32_t PLXTestApp::PostRequest(PLXObjectAction* action)
{
    posted.push_back(action->GetActionCode());
    if (onPost)
        onPost(action);
    return 1;
}
inline void PLXTestApp::ReleaseQueued()
{
    for (PLXObjectAction* a : queued)
        a->Release();
    queued.clear();
}

// Little-endian field writers for record data.
namespace PLXTestBytes {
inline void W32(RKFolderFile& f, uint32_t v)
{
    uint8_t b[4];
    RKFileBytes::Put32(b, v);
    f.Write(b, 4);
}
inline void W16(RKFolderFile& f, uint16_t v)
{
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    f.Write(b, 2);
}
inline void W8(RKFolderFile& f, uint8_t v) { f.Write(&v, 1); }
} // namespace PLXTestBytes

// A container written by the writer into a scratch folder, then open for
// reading with top-level folder 0 open.
class PLXTestContainer {
public:
    using Writer = std::function<void(RKCompiledFile&)>;

    // The writer gets the container with folder 0 open for writing.
    PLXTestContainer(uint32_t version, const Writer& write) : m_version(version)
    {
        std::string target = m_dir / "pub.plx", working = m_dir / "pub.work";
        {
            RKInterfacePtr<RKCompiledFile> c;
            c.Attach(new RKCompiledFile(MakeFile(working), version, RKFileSignature("plxc")));
            c->Open(true, true);
            uint8_t key[4] = {0, 0, 0, 0};
            c->OpenFolder(key, 4, true, false, false);
            write(*c.Get());
            c->CloseFolder();
            c->Close();
            m_committed = c->Commit(target.c_str(), working.c_str(), nullptr, nullptr);
        }
        m_file.Attach(new RKCompiledFile(MakeFile(target), 0, RKFileSignature("plxc")));
        m_opened = m_file->Open(false, false);
        if (m_opened) {
            uint8_t key[4] = {0, 0, 0, 0};
            m_file->OpenFolder(key, 4, false, false, true);
        }
    }
    ~PLXTestContainer()
    {
        if (m_opened) {
            m_file->CloseFolder();
            m_file->Close();
        }
    }
    bool IsReady() const { return m_committed && m_opened; }
    // The container file as written.
    std::vector<uint8_t> Bytes() const
    {
        std::ifstream in(m_dir / "pub.plx", std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    RKCompiledFile& File() { return *m_file.Get(); }

private:
    IRKFile* MakeFile(const std::string& path)
    {
        RKInterfacePtr<IRKFile> f;
        f.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
        m_keep.push_back(f);
        return f.Get();
    }

    RKTestTempDir m_dir;
    [[maybe_unused]] uint32_t m_version;
    std::vector<RKInterfacePtr<IRKFile>> m_keep;
    RKInterfacePtr<RKCompiledFile> m_file;
    bool m_committed = false;
    bool m_opened = false;
};
