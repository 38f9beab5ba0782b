#include "PLXCommon/Actions/PLXCustomTrigger.h"

#include <cstring>

#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

void PLXCustomTrigger::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    PLXString::Read(file, m_name);
    uint8_t b[4];
    try {
        file.Read(b, 4);
        m_value = int32_t(RKFileBytes::Get32(b));
    } catch (const RKFileNonFatalException&) {
        m_value = kDefaultValue;
    }
}

bool PLXCustomTrigger::Equals(PLXTrigger* other)
{
    auto* o = dynamic_cast<PLXCustomTrigger*>(other);
    return o && o->m_name.GetLength() == m_name.GetLength() &&
           std::memcmp(o->m_name.GetText(), m_name.GetText(), size_t(m_name.GetLength())) == 0;
}
