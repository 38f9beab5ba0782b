#include "PLXCommon/Player/PLXScriptFileManager.h"

#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXResourceManager.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "rklib2/RKUtil2/RKException.h"

PLXScriptFileManager::PLXScriptFileManager(Source* source) : m_source(source) {}

PLXScriptFileManager::~PLXScriptFileManager() = default;

const PLXScriptFileManager::PLXScriptFile* PLXScriptFileManager::Find(const PLXResourceIdentifier& identifier) const
{
    for (const auto& f : m_files)
        if (f->resource == identifier)
            return f.get();
    return nullptr;
}

PLXScriptParser* PLXScriptFileManager::Load(const PLXResourceIdentifier& identifier)
{
    for (auto& f : m_files) {
        if (f->resource == identifier) {
            ++f->useCount;
            return f->parser.get();
        }
    }
    m_files.push_back(MakeEntry(identifier));
    return m_files.back()->parser.get();
}

void PLXScriptFileManager::Release(const PLXResourceIdentifier& identifier)
{
    for (auto& f : m_files) {
        if (f->resource == identifier) {
            --f->useCount;
            return;
        }
    }
}

std::unique_ptr<PLXScriptFileManager::PLXScriptFile> PLXScriptFileManager::MakeEntry(
    const PLXResourceIdentifier& identifier)
{
    auto entry = std::make_unique<PLXScriptFile>();
    entry->resource = identifier;
    try {
        std::vector<uint8_t> data;
        const bool loaded = m_source ? m_source->LoadData(identifier, data) : ReadThroughResourceManager(identifier, data);
        if (loaded && data.size() <= kMaxScriptBytes) {
            const RKString& name = identifier.GetName();
            auto parser = std::make_unique<PLXScriptParser>(name.IsEmpty() ? "Script File" : name.GetText());
            const int32_t length = int32_t(data.size());
            data.push_back(0);
            RKString report;
            if (parser->Parse(reinterpret_cast<const char*>(data.data()), report, length))
                entry->parser = std::move(parser);
        }
    } catch (RKException* e) {
        delete e;
        entry->parser.reset();
    } catch (...) {
        entry->parser.reset();
    }
    return entry;
}

bool PLXScriptFileManager::ReadThroughResourceManager(const PLXResourceIdentifier& identifier,
                                                      std::vector<uint8_t>& data)
{
    PLXApp* app = PLXApp::GetCurrent();
    PLXResourceManager* resources = app ? app->GetResourceManager() : nullptr;
    if (!resources)
        return false;
    const int32_t handle = resources->OpenResource(identifier, -1);
    if (handle == -1 || !resources->LockResource(handle))
        return false;
    struct UnlockOnExit {
        PLXResourceManager* m;
        int32_t h;
        ~UnlockOnExit() { m->UnlockResource(h); }
    } unlock{resources, handle};
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    resources->GetResourceData(handle, &bytes, &size);
    if (size > kMaxScriptBytes || (!bytes && size))
        return false;
    data.assign(bytes, bytes + size);
    return true;
}
