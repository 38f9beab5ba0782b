#include "PLXCommon/Actions/PLXScrollbarObjectAction.h"

#include <cstring>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXScrollbarObjectAction::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadActionFields(file);
    m_flags = R::Or([&] { return R::U16(file); }, uint16_t(0));
    m_secondFlags = R::Or([&] { return R::U16(file); }, uint16_t(0));
    m_positionFraction = R::Or([&] { return R::F64(file); }, 0.0);
    m_visibleFraction = R::Or([&] { return R::F64(file); }, kStoredVisibleFraction);
    m_vertical = R::Or([&] { return R::U8(file); }, uint8_t(1));
}

bool PLXScrollbarObjectAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXScrollbarObjectAction*>(other);
    // The fractions compare by their bits, so a stored NaN equals itself.
    return o && PLXObjectAction::Equals(o) && m_flags == o->m_flags && m_secondFlags == o->m_secondFlags &&
           std::memcmp(&m_positionFraction, &o->m_positionFraction, sizeof(double)) == 0 &&
           std::memcmp(&m_visibleFraction, &o->m_visibleFraction, sizeof(double)) == 0 &&
           m_vertical == o->m_vertical;
}
