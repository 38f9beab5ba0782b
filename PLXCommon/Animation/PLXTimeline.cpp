#include "PLXCommon/Animation/PLXTimeline.h"

#include <algorithm>
#include <climits>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFieldWriter.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXTimeline::PLXTimeline(const PLXTimeline& other)
{
    m_objects.reserve(other.m_objects.size());
    for (const InstanceRef& i : other.m_objects)
        m_objects.push_back(i->Clone());
}

PLXTimeline::~PLXTimeline()
{
    Clear();
}

void PLXTimeline::Clear()
{
    for (InstanceRef& i : m_objects)
        i->ClearPlacements();
    while (!m_objects.empty())
        m_objects.pop_back();
}

void PLXTimeline::Read(RKFolderFile& file)
{
    for (InstanceRef& i : m_objects)
        i->ClearPlacements();
    InstanceRef reading;
    try {
        PLXFolderScope scope(file);
        scope.OpenNext();
        const uint32_t count = PLXFieldReader::Or([&] { return PLXFieldReader::U32(file); }, uint32_t(0));
        for (uint32_t n = 0; n < count; ++n) {
            reading.Attach(new PLXTimelineObjectInstance);
            reading->Read(file);
            const size_t at = std::min<size_t>(n, m_objects.size());
            m_objects.insert(m_objects.begin() + ptrdiff_t(at), reading);
            reading.Release();
        }
    } catch (const RKFileNonFatalException&) {
        // The instance being read is dropped; what was read before stays.
        if (reading)
            reading->ClearPlacements();
    } catch (...) {
        if (reading)
            reading->ClearPlacements();
        throw;
    }
}

void PLXTimeline::Write(RKFolderFile& file) const
{
    PLXFolderScope scope(file);
    scope.Open(nullptr, 0, true, false, false);
    PLXFieldWriter::U32(file, uint32_t(m_objects.size()));
    for (const InstanceRef& i : m_objects)
        i->Write(file);
}

PLXTimeline::InstanceRef PLXTimeline::GetObjectAt(int32_t index) const
{
    if (index < 0 || size_t(index) >= m_objects.size())
        return InstanceRef();
    return m_objects[size_t(index)];
}

PLXTimeline::InstanceRef PLXTimeline::FindObject(const PLXObjectCode& code) const
{
    for (const InstanceRef& i : m_objects)
        if (i->GetObjectCode() == code)
            return i;
    return InstanceRef();
}

int32_t PLXTimeline::IndexOf(const PLXTimelineObjectInstance* instance) const
{
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i].Get() == instance)
            return int32_t(i);
    return -1;
}

int32_t PLXTimeline::GetFrameCount() const
{
    int64_t frames = 0;
    for (const InstanceRef& i : m_objects)
        frames = std::max<int64_t>(frames, int64_t(i->GetLastFrame()) + 1);
    return int32_t(std::min<int64_t>(frames, INT32_MAX));
}

void PLXTimeline::AddObject(PLXTimelineObjectInstance* instance)
{
    if (instance)
        m_objects.push_back(InstanceRef(instance));
}

PLXTimeline::InstanceRef PLXTimeline::RemoveObject(const PLXObjectCode& code)
{
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i]->GetObjectCode() == code) {
            InstanceRef found = m_objects[i];
            m_objects.erase(m_objects.begin() + ptrdiff_t(i));
            return found;
        }
    return InstanceRef();
}
