#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"

#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXGraphicalObjectActionFields {

int32_t ReadOrZero(RKFolderFile& file)
{
    uint8_t b[4];
    try {
        file.Read(b, 4);
    } catch (const RKFileNonFatalException&) {
        return 0;
    }
    return int32_t(RKFileBytes::Get32(b));
}

} // namespace PLXGraphicalObjectActionFields

PLXGraphicalObjectAction::PLXGraphicalObjectAction(const PLXObjectCode& classCode) : PLXObjectAction(classCode)
{
}

PLXGraphicalObjectAction::PLXGraphicalObjectAction(const PLXObjectCode& classCode, const RKRect& pageArea)
    : PLXObjectAction(classCode), m_pageArea(pageArea)
{
}

PLXGraphicalObjectAction::PLXGraphicalObjectAction(const PLXGraphicalObjectAction& other)
    : PLXObjectAction(other), m_point(other.m_point), m_pageArea(other.m_pageArea), m_modifiers(0)
{
}

void PLXGraphicalObjectAction::Read(RKFolderFile& file)
{
    using PLXGraphicalObjectActionFields::ReadOrZero;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadActionFields(file);
    m_pageArea.left = ReadOrZero(file);
    m_pageArea.top = ReadOrZero(file);
    m_pageArea.right = ReadOrZero(file);
    m_pageArea.bottom = ReadOrZero(file);
    m_point.x = ReadOrZero(file);
    m_point.y = ReadOrZero(file);
}

bool PLXGraphicalObjectAction::IsEqual(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXGraphicalObjectAction*>(other);
    return o && PLXObjectAction::Equals(o) && m_point.x == o->m_point.x && m_point.y == o->m_point.y &&
           m_pageArea.left == o->m_pageArea.left && m_pageArea.top == o->m_pageArea.top &&
           m_pageArea.right == o->m_pageArea.right && m_pageArea.bottom == o->m_pageArea.bottom &&
           ((m_modifiers ^ o->m_modifiers) & (kCtrl | kAlt | kShift)) == 0;
}
