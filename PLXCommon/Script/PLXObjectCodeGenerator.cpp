#include "PLXCommon/Script/PLXObjectCodeGenerator.h"

#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXObjectCodeGeneratorBytes {
inline uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
} // namespace PLXObjectCodeGeneratorBytes

PLXObjectCode PLXObjectCodeGenerator::NewCode(int16_t kind, int16_t classId)
{
    for (Counter& c : m_counters) {
        if (uint16_t(c.kind) == uint16_t(kind) && uint16_t(c.classId) == uint16_t(classId)) {
            const int32_t number = c.next;
            c.next = int32_t(uint32_t(c.next) + 1u);
            return PLXObjectCode(kind, classId, number);
        }
    }
    m_counters.push_back({kind, classId, int32_t(uint32_t(m_base) + 1u)});
    return PLXObjectCode(kind, classId, m_base);
}

void PLXObjectCodeGenerator::Reset()
{
    m_base = INT32_MIN;
    m_counters.clear();
}

void PLXObjectCodeGenerator::Read(RKFolderFile& file)
{
    uint8_t b[8];
    try {
        file.Read(b, 4);
        if (RKFileBytes::Get32(b) == 0)
            return;
        for (;;) {
            file.Read(b, 8);
            m_counters.push_back({int16_t(PLXObjectCodeGeneratorBytes::Get16(b)), int16_t(PLXObjectCodeGeneratorBytes::Get16(b + 2)),
                                  int32_t(RKFileBytes::Get32(b + 4))});
        }
    } catch (const RKFileNonFatalException&) {
    }
}

void PLXObjectCodeGenerator::Write(RKFolderFile& file) const
{
    uint8_t b[8];
    RKFileBytes::Put32(b, uint32_t(m_counters.size()));
    file.Write(b, 4);
    for (const Counter& c : m_counters) {
        PLXObjectCodeGeneratorBytes::Put16(b, uint16_t(c.kind));
        PLXObjectCodeGeneratorBytes::Put16(b + 2, uint16_t(c.classId));
        RKFileBytes::Put32(b + 4, uint32_t(c.next));
        file.Write(b, 8);
    }
}

void PLXObjectCodeGenerator::ReadFolder(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.Open(FolderName, FolderKeyLength, false, false, true);
    Read(file);
}

void PLXObjectCodeGenerator::WriteFolder(RKFolderFile& file) const
{
    PLXFolderScope scope(file);
    scope.Open(FolderName, FolderKeyLength, true, false, true);
    Write(file);
}
