#include "PLXCommon/Player/PLXEmbeddedFontManager.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXTempFileName.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "platform/RKSysError.h"
#include "platform/RKSysFontResource.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKText/IRKReferencedData.h"
#include "rklib2/RKText/IRKTextFontMan.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace PLXEmbeddedFontParts {

// Font bytes are read as they arrive, so a record that lies about its
// length costs no more memory than the bytes it really holds.
constexpr uint32_t kChunk = 0x10000;
constexpr uint32_t kReserveLimit = 0x1000000;
constexpr size_t kPresentStep = 0x100000;

class PartHold {
public:
    explicit PartHold(int32_t part) : m_part(part)
    {
        if (PLXApp* app = PLXApp::GetCurrent())
            m_pool = app->GetCompiledFile();
        if (m_pool)
            m_handle = m_pool->Open(part, true);
    }
    ~PartHold()
    {
        if (m_handle) {
            m_pool->Release(m_handle, m_part);
            m_handle->Release();
        }
    }
    PartHold(const PartHold&) = delete;
    PartHold& operator=(const PartHold&) = delete;
    PLXCompiledFile* Get() const { return m_handle; }

private:
    int32_t m_part;
    PLXCompiledFilePool* m_pool = nullptr;
    PLXCompiledFile* m_handle = nullptr;
};

} // namespace PLXEmbeddedFontParts

PLXEmbeddedFontManager::~PLXEmbeddedFontManager()
{
    RemoveAll();
}

PLXEmbeddedFontManager::Entry* PLXEmbeddedFontManager::FindEntry(const PLXResourceIdentifier& identifier)
{
    for (Entry& e : m_buckets[identifier.GetHashKey() % kBuckets])
        if (e.resource == identifier)
            return &e;
    return nullptr;
}

const PLXEmbeddedFontManager::Entry* PLXEmbeddedFontManager::FindEntry(const PLXResourceIdentifier& identifier) const
{
    for (const Entry& e : m_buckets[identifier.GetHashKey() % kBuckets])
        if (e.resource == identifier)
            return &e;
    return nullptr;
}

bool PLXEmbeddedFontManager::Contains(const PLXResourceIdentifier& identifier) const
{
    return FindEntry(identifier) != nullptr;
}

bool PLXEmbeddedFontManager::Find(const PLXResourceIdentifier& identifier, Record& record) const
{
    const Entry* e = FindEntry(identifier);
    if (!e)
        return false;
    record = e->record;
    return true;
}

void PLXEmbeddedFontManager::Store(const PLXResourceIdentifier& identifier, const Record& record)
{
    if (Entry* e = FindEntry(identifier)) {
        e->record = record;
        return;
    }
    const uint32_t bucket = identifier.GetHashKey() % kBuckets;
    Entry e;
    e.resource = identifier;
    e.record = record;
    e.bucket = bucket;
    m_buckets[bucket].push_back(std::move(e));
    ++m_count;
}

bool PLXEmbeddedFontManager::ReadFontRecord(const PLXResourceIdentifier& identifier, uint16_t& first,
                                            uint16_t& second, std::vector<uint8_t>& bytes)
{
    PLXEmbeddedFontParts::PartHold hold(identifier.GetPart() < 0 ? 0 : identifier.GetPart());
    if (!hold.Get())
        return false;
    PLXFile& file = hold.Get()->GetFile();
    uint8_t key[4];
    RKFileBytes::Put32(key, uint32_t(identifier.GetResourceNumber()));
    PLXFolderScope scope(file);
    scope.Open(key, 4, false, false, true);
    uint32_t length = 0;
    file.GetDataLength(&length);
    bytes.clear();
    if (length == 0)
        return true;
    uint8_t values[4];
    file.Read(values, 4);
    first = uint16_t(values[0] | values[1] << 8);
    second = uint16_t(values[2] | values[3] << 8);
    uint32_t left = length > 4 ? length - 4 : 0;
    // Room for the whole record up to a bound, so the bytes are not moved as
    // they grow; past it (a record lying about its length) they grow as read.
    bytes.reserve(left < PLXEmbeddedFontParts::kReserveLimit ? left : PLXEmbeddedFontParts::kReserveLimit);
    size_t present = 0;
    while (left > 0) {
        const uint32_t want = left < PLXEmbeddedFontParts::kChunk ? left : PLXEmbeddedFontParts::kChunk;
        const size_t at = bytes.size();
        // The room's pages are made present a step ahead of the reads, so a
        // record that lies about its length costs at most one step more
        // than it holds.
        if (at + want > present) {
            RKSysPrefaultFontBytes(bytes, present, PLXEmbeddedFontParts::kPresentStep);
            present += PLXEmbeddedFontParts::kPresentStep;
        }
        bytes.resize(at + want);
        uint32_t got = 0;
        file.ReadSome(bytes.data() + at, want, &got);
        bytes.resize(at + got);
        if (got == 0)
            break;
        left -= got;
    }
    // A record shorter than it claimed keeps no unused room.
    if (bytes.capacity() > bytes.size() + PLXEmbeddedFontParts::kChunk)
        bytes.shrink_to_fit();
    return true;
}

bool PLXEmbeddedFontManager::RegisterWithEngine(std::vector<uint8_t>& bytes, uint16_t first, uint16_t second)
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    if (!player || bytes.empty() || bytes.size() > size_t(INT32_MAX))
        return false;
    RKInterfacePtr<IRKUnknown> manager = player->GetFontManager();
    RKInterfacePtr<IRKTextFontMan> fonts;
    if (!manager || !manager.QueryInto(IID_IRKTextFontMan, fonts) || !fonts)
        return false;
    RKInterfacePtr<IRKReferencedData> data;
    if (!player->CreateInstance(CLSID_RKReferencedData, IID_IRKReferencedData, data) || !data)
        return false;
    // The block belongs to the data object, which frees it with free.
    auto* block = static_cast<uint8_t*>(std::malloc(bytes.size()));
    if (!block)
        return false;
    std::memcpy(block, bytes.data(), bytes.size());
    data->SetData(block, int32_t(bytes.size()));
    // The record's two values: the engine format, then the format code.
    fonts->AddFontData(data.Get(), int16_t(first), int16_t(second));
    return true;
}

bool PLXEmbeddedFontManager::RegisterWithSystem(const std::vector<uint8_t>& bytes, RKString& tempFile)
{
    if (RKSysAddFontMemResourceExProc add = RKSysGetAddFontMemResourceEx()) {
        uint32_t fonts = 0;
        if (m_installing && m_installing.get() == &bytes) {
            if (RKSysAddFontMemResourceShared(m_installing, &fonts))
                return true;
        } else if (add(bytes.data(), uint32_t(bytes.size()), nullptr, &fonts)) {
            return true;
        }
    }
    // A name made and held in the player's own folder, never reused.
    PLXTempFileName name(kFontPrefix, "TTF");
    if (!name.IsValid())
        return false;
    name.Keep();
    RKWin32File* out = new RKWin32File(name.GetPath());
    if (out->Open(RK_OPEN_WRITE | RK_OPEN_CREATE)) {
        uint32_t written = 0;
        out->Write(bytes.data(), uint32_t(bytes.size()), &written);
        out->Close();
    }
    out->Release();
    if (RKSysAddFontResource(name.GetPath()) == 0) {
        RKString error;
        error.FormatSystemError(RKSysGetLastError());
        RKTRACE("AddFontResource failed: %s\n", error.GetText());
    }
    tempFile = name.GetPath();
    return false;
}

void PLXEmbeddedFontManager::InstallFont(const PLXResourceIdentifier& identifier, bool system)
{
    try {
        bool engine = false;
        bool systemStep = false;
        Record record;
        if (Find(identifier, record)) {
            systemStep = system && !record.systemRegistered;
            if (systemStep) {
                record.systemRegistered = 1;
                Store(identifier, record);
            }
        } else {
            engine = true;
            systemStep = system;
            record.engineRegistered = 1;
            record.systemRegistered = system ? 1 : 0;
            Store(identifier, record);
        }
        if (!engine && !systemStep)
            return;
        uint16_t first = 0, second = 0;
        m_installing = std::make_shared<std::vector<uint8_t>>();
        std::vector<uint8_t>& bytes = *m_installing;
        if (!ReadFontRecord(identifier, first, second, bytes) || bytes.empty()) {
            m_installing.reset();
            return;
        }
        if (systemStep) {
            RKString tempFile;
            RegisterWithSystem(bytes, tempFile);
            if (!tempFile.IsEmpty()) {
                if (Find(identifier, record)) {
                    record.tempFile = tempFile;
                    Store(identifier, record);
                }
            }
        }
        if (engine)
            RegisterWithEngine(bytes, first, second);
        m_installing.reset();
    } catch (...) {
        m_installing.reset();
    }
}

void PLXEmbeddedFontManager::RemoveAll()
{
    for (auto& bucket : m_buckets) {
        for (Entry& e : bucket) {
            if (e.record.tempFile.IsEmpty())
                continue;
            RKSysRemoveFontResource(e.record.tempFile.GetText());
            if (unlink(e.record.tempFile.GetText()) != 0) {
                RKString error;
                error.FormatSystemError(RKSysSetLastErrorFromErrno());
                RKTRACE("Delete file failed: %s\n", error.GetText());
            }
        }
        bucket.clear();
    }
    m_count = 0;
}
