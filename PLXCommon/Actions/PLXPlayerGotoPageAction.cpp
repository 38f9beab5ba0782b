#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"

#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFolderFile.h"

void PLXPlayerGotoPageAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadActionFields(file);
    uint8_t b[8];
    file.Read(b, 8);
    m_second = PLXObjectCode::FromBytes(b);
    file.Read(b, 8);
    m_destination = PLXObjectCode::FromBytes(b);
    m_expression.Empty();
    if (GetActionCode() == kExpressionCode)
        PLXString::Read(file, m_expression);
}

bool PLXPlayerGotoPageAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXPlayerGotoPageAction*>(other);
    return o && PLXObjectAction::Equals(other) && m_second == o->m_second && m_destination == o->m_destination;
}

void PLXPlayerGotoPageAction::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    remap.Remap(m_destination);
    PLXObjectAction::RemapObjectCodes(remap);
}
