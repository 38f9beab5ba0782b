#include "platform/RKSysMetaFileHandle.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/RKSysEnhMetaFile.h"
#include "platform/RKSysMetaFile.h"

namespace RKSysMetaFileHandleParts {

std::mutex g_lock;
uintptr_t g_next = 1;
std::unordered_map<uintptr_t, std::shared_ptr<const RKSysMetaFile>> g_windows;
std::unordered_map<uintptr_t, std::shared_ptr<const RKSysEnhMetaFile>> g_enhanced;

template <class Map, class Object>
uintptr_t Add(Map& map, std::shared_ptr<const Object> object)
{
    std::lock_guard<std::mutex> hold(g_lock);
    const uintptr_t handle = g_next++;
    map.emplace(handle, std::move(object));
    return handle;
}

template <class Map>
auto Find(Map& map, uintptr_t handle) -> typename Map::mapped_type
{
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = map.find(handle);
    return it == map.end() ? typename Map::mapped_type() : it->second;
}

template <class Map>
bool Remove(Map& map, uintptr_t handle)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return map.erase(handle) != 0;
}

} // namespace RKSysMetaFileHandleParts

RKSysHMETAFILE RKSysSetMetaFileBitsEx(uint32_t size, const uint8_t* data)
{
    using namespace RKSysMetaFileHandleParts;
    if (!data || size == 0)
        return nullptr;
    std::shared_ptr<const RKSysMetaFile> m = RKSysMetaFile::Load(data, size);
    if (!m)
        return nullptr;
    return reinterpret_cast<RKSysHMETAFILE>(Add(g_windows, std::move(m)));
}

RKSysHENHMETAFILE RKSysSetEnhMetaFileBits(uint32_t size, const uint8_t* data)
{
    using namespace RKSysMetaFileHandleParts;
    if (!data || size == 0)
        return nullptr;
    std::shared_ptr<const RKSysEnhMetaFile> m = RKSysEnhMetaFile::Load(data, size);
    if (!m)
        return nullptr;
    return reinterpret_cast<RKSysHENHMETAFILE>(Add(g_enhanced, std::move(m)));
}

uint32_t RKSysGetEnhMetaFileHeader(RKSysHENHMETAFILE metaFile, uint32_t size, RKSysEnhMetaHeader* header)
{
    std::shared_ptr<const RKSysEnhMetaFile> m = RKSysGetEnhMetaFile(metaFile);
    if (!m || m->GetBytes().size() < 8)
        return 0;
    const std::vector<uint8_t>& bytes = m->GetBytes();
    uint32_t record = 0;
    std::memcpy(&record, bytes.data() + 4, 4);
    record = uint32_t(std::min<size_t>(record, bytes.size()));
    if (!header)
        return record;
    const uint32_t n = std::min<uint32_t>({size, record, uint32_t(sizeof(RKSysEnhMetaHeader))});
    std::memset(header, 0, std::min<size_t>(size, sizeof(RKSysEnhMetaHeader)));
    std::memcpy(header, bytes.data(), n);
    return n;
}

bool RKSysDeleteMetaFile(RKSysHMETAFILE metaFile)
{
    return RKSysMetaFileHandleParts::Remove(RKSysMetaFileHandleParts::g_windows, reinterpret_cast<uintptr_t>(metaFile));
}

bool RKSysDeleteEnhMetaFile(RKSysHENHMETAFILE metaFile)
{
    return RKSysMetaFileHandleParts::Remove(RKSysMetaFileHandleParts::g_enhanced,
                                            reinterpret_cast<uintptr_t>(metaFile));
}

std::shared_ptr<const RKSysMetaFile> RKSysGetMetaFile(RKSysHMETAFILE metaFile)
{
    return RKSysMetaFileHandleParts::Find(RKSysMetaFileHandleParts::g_windows, reinterpret_cast<uintptr_t>(metaFile));
}

std::shared_ptr<const RKSysEnhMetaFile> RKSysGetEnhMetaFile(RKSysHENHMETAFILE metaFile)
{
    return RKSysMetaFileHandleParts::Find(RKSysMetaFileHandleParts::g_enhanced, reinterpret_cast<uintptr_t>(metaFile));
}

size_t RKSysGetMetaFileHandleCount()
{
    std::lock_guard<std::mutex> hold(RKSysMetaFileHandleParts::g_lock);
    return RKSysMetaFileHandleParts::g_windows.size() + RKSysMetaFileHandleParts::g_enhanced.size();
}
