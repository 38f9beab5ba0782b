#include "PLXCommon/Animation/PLXTimelinePlacement.h"

#include <climits>

#include "PLXCommon/Animation/PLXTimelineObjectInstance.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFieldWriter.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXTimelinePlacementDetail {
// Process-wide and plain: placements live on the player thread only.
int32_t g_nextSerial = 10;
} // namespace PLXTimelinePlacementDetail

using namespace PLXTimelinePlacementDetail;

PLXTimelinePlacement::PLXTimelinePlacement()
{
    NewSerialNumber();
}

PLXTimelinePlacement::PLXTimelinePlacement(const PLXTimelinePlacement& other)
    : RKReferenceClass2(other),
      m_kind(other.m_kind),
      m_owner(other.m_owner),
      m_frame(other.m_frame),
      m_value(other.m_value),
      m_displayData(other.m_displayData),
      m_serial(other.m_serial)
{
}

PLXTimelinePlacement::~PLXTimelinePlacement() = default;

void PLXTimelinePlacement::Assign(const PLXTimelinePlacement& other)
{
    if (&other == this)
        return;
    m_kind = other.m_kind;
    m_owner = other.m_owner;
    m_frame = other.m_frame;
    m_value = other.m_value;
    m_displayData = other.m_displayData;
}

void PLXTimelinePlacement::SetOwner(PLXTimelineObjectInstance* owner)
{
    m_owner = owner;
}

void PLXTimelinePlacement::NewSerialNumber()
{
    m_serial = g_nextSerial;
    // Wraps rather than overflowing in a run that makes billions of them.
    g_nextSerial = g_nextSerial == INT32_MAX ? 10 : g_nextSerial + 1;
}

void PLXTimelinePlacement::TakeSerialNumber(PLXTimelinePlacement& other)
{
    if (&other == this)
        return;
    m_serial = other.m_serial;
    other.m_serial = -1;
}

void PLXTimelinePlacement::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenNext();
    m_kind = PLXFieldReader::I32(file);
    m_frame = PLXFieldReader::I32(file);
    m_value = PLXFieldReader::F64(file);
    m_displayData.Read(file);
}

void PLXTimelinePlacement::Write(RKFolderFile& file) const
{
    PLXFolderScope scope(file);
    scope.Open(nullptr, 0, true, false, false);
    PLXFieldWriter::U32(file, uint32_t(m_kind));
    PLXFieldWriter::U32(file, uint32_t(m_frame));
    PLXFieldWriter::F64(file, m_value);
    m_displayData.Write(file);
}
