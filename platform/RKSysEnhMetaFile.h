#pragma once
// An enhanced metafile (EMF) read from memory or a file: every record's
// size and offset is checked when it is loaded. Playing draws the records
// the layer knows on a device context; others are skipped.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/RKSysGdiTypes.h"

class RKSysDC;
class RKSysMetaHandleTable;

class RKSysEnhMetaFile {
public:
    static constexpr size_t kMaxBytes = size_t{1} << 28;
    // Record types the record filters look at.
    static constexpr uint32_t EMR_HEADER = 1, EMR_EOF = 14, EMR_SETBKCOLOR = 25, EMR_SELECTOBJECT = 37,
                              EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39;

    // Null with a reason when the bytes are not a sound metafile.
    static std::unique_ptr<RKSysEnhMetaFile> Load(const void* data, size_t size, std::string* error = nullptr);
    static std::unique_ptr<RKSysEnhMetaFile> LoadFile(const std::string& path, std::string* error = nullptr);

    // EnumEnhMetaFile: each record, in order, to the procedure (which may
    // play a changed copy with PlayRecord); stops when it answers false.
    using RecordProc = std::function<bool(RKSysDC* dc, RKSysMetaHandleTable* table, const uint8_t* record, size_t size)>;
    bool Enumerate(RKSysDC* dc, const RKSysRect* rect, const RecordProc& proc) const;
    // PlayEnhMetaFile: the frame onto the rectangle (null: device units as recorded).
    bool Play(RKSysDC* dc, const RKSysRect* rect) const;
    // PlayEnhMetaFileRecord: one record, its size checked against its fields.
    static bool PlayRecord(RKSysDC* dc, RKSysMetaHandleTable* table, const uint8_t* record, size_t size);

    size_t GetRecordCount() const { return m_records.size(); }
    const RKSysRect& GetBounds() const { return m_bounds; }
    uint32_t GetHandleCount() const { return m_handles; }
    const std::vector<uint8_t>& GetBytes() const { return m_bytes; }

private:
    RKSysEnhMetaFile() = default;
    std::vector<uint8_t> m_bytes;
    std::vector<std::pair<size_t, size_t>> m_records; // offset, size
    RKSysRect m_bounds{0, 0, 0, 0};
    uint32_t m_handles = 1;
};
