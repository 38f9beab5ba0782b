#pragma once
// A Windows metafile (WMF, with or without the placeable header) read from
// memory or a file, every record checked when loaded. Playing draws the
// records the layer knows in the context's current mapping.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/RKSysGdiTypes.h"

class RKSysDC;
class RKSysMetaHandleTable;

class RKSysMetaFile {
public:
    static constexpr size_t kMaxBytes = size_t{1} << 28;
    static constexpr uint16_t META_EOF = 0x0000, META_SETBKCOLOR = 0x0201, META_CREATEPENINDIRECT = 0x02FA,
                              META_CREATEBRUSHINDIRECT = 0x02FC, META_SELECTOBJECT = 0x012D;

    static std::unique_ptr<RKSysMetaFile> Load(const void* data, size_t size, std::string* error = nullptr);
    static std::unique_ptr<RKSysMetaFile> LoadFile(const std::string& path, std::string* error = nullptr);

    using RecordProc = std::function<bool(RKSysDC* dc, RKSysMetaHandleTable* table, const uint8_t* record, size_t size)>;
    bool Enumerate(RKSysDC* dc, const RecordProc& proc) const;
    bool Play(RKSysDC* dc) const;
    // PlayMetaFileRecord: one record (size in words at 0, function at 4).
    static bool PlayRecord(RKSysDC* dc, RKSysMetaHandleTable* table, const uint8_t* record, size_t size);

    size_t GetRecordCount() const { return m_records.size(); }
    uint16_t GetObjectCount() const { return m_objects; }
    // The placeable header's bounds and units per inch, when present.
    bool HasPlaceable() const { return m_placeable; }
    const RKSysRect& GetPlaceableBounds() const { return m_placeableBounds; }

private:
    RKSysMetaFile() = default;
    std::vector<uint8_t> m_bytes;
    std::vector<std::pair<size_t, size_t>> m_records;
    uint16_t m_objects = 0;
    bool m_placeable = false;
    RKSysRect m_placeableBounds{0, 0, 0, 0};
};
