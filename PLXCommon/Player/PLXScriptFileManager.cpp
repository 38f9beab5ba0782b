#include "PLXCommon/Player/PLXScriptFileManager.h"

#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "rklib2/RKFile2/IRKFile.h"
#include "rklib2/RKFile2/IRKFileRead.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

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
        const bool loaded = m_source ? m_source->LoadData(identifier, data) : ReadThroughFileManager(identifier, data);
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

bool PLXScriptFileManager::ReadThroughFileManager(const PLXResourceIdentifier& identifier, std::vector<uint8_t>& data)
{
    PLXApp* app = PLXApp::GetCurrent();
    PLXFileManager* files = app ? app->GetFileManager() : nullptr;
    if (!files)
        return false;
    RKInterfacePtr<IRKFile> file;
    file.Attach(files->OpenFile(identifier));
    if (!file || !file->Open(RK_OPEN_READ))
        return false;
    struct CloseOnExit {
        IRKFile* f;
        ~CloseOnExit() { f->Close(); }
    } close{file.Get()};
    const uint32_t size = file->GetSize(0);
    if (size > kMaxScriptBytes)
        return false;
    RKInterfacePtr<IRKFileRead> reader;
    if (!file.QueryInto(IID_IRKFileRead, reader) || !reader)
        return false;
    data.resize(size);
    return size == 0 || reader->ReadExact(data.data(), size);
}
