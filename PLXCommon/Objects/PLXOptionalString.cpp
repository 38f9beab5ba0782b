#include "PLXCommon/Objects/PLXOptionalString.h"

#include "PLXCommon/Files/PLXString.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

void PLXOptionalString::ReadObject(RKFolderFile& file)
{
    uint8_t b[4];
    try {
        file.Read(b, 4);
        m_flag = int32_t(RKFileBytes::Get32(b));
    } catch (const RKFileNonFatalException&) {
        m_flag = 1;
    }
    m_text.Empty();
    if (m_flag == 0)
        PLXString::ReadOrDefault(file, m_text, "");
}

void PLXOptionalString::Write(RKFolderFile& file) const
{
    uint8_t b[4];
    RKFileBytes::Put32(b, uint32_t(m_flag));
    file.Write(b, 4);
    if (m_flag == 0)
        file.WriteString(m_text);
}
