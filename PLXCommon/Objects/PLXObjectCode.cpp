#include "PLXCommon/Objects/PLXObjectCode.h"

#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

void PLXObjectCode::ToBytes(uint8_t out[8]) const
{
    RKFileBytes::Put32(out, GetWord0());
    RKFileBytes::Put32(out + 4, GetWord1());
}

PLXObjectCode PLXObjectCode::FromBytes(const uint8_t in[8])
{
    return FromWords(RKFileBytes::Get32(in), RKFileBytes::Get32(in + 4));
}

RKString PLXObjectCode::GetKeyText() const
{
    RKString s;
    s.Format("%04X%04X%08X", unsigned(uint16_t(kind)), unsigned(uint16_t(classId)), unsigned(uniqueNumber));
    return s;
}

RKString PLXObjectCode::GetScriptName() const
{
    RKString s;
    s.Format("Object%02X_%04X_%08X", unsigned(uint16_t(kind)), unsigned(uint16_t(classId)), unsigned(uniqueNumber));
    return s;
}

void PLXObjectCode::Read(RKFolderFile& file)
{
    uint32_t words[2] = {0, 0};
    for (uint32_t& w : words) {
        uint8_t b[4];
        try {
            file.Read(b, 4);
            w = RKFileBytes::Get32(b);
        } catch (const RKFileNonFatalException&) {
            w = 0;
        }
    }
    *this = FromWords(words[0], words[1]);
}

void PLXObjectCode::Write(RKFolderFile& file) const
{
    uint8_t b[8];
    ToBytes(b);
    file.Write(b, 8);
}
