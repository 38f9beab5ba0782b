#include "PLXCommon/Animation/PLXTimelineObjectInstance.h"

#include <algorithm>
#include <climits>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFieldWriter.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXTimelineObjectInstanceDetail {
// Frame arithmetic that saturates instead of overflowing.
int32_t FrameSum(int64_t a, int64_t b)
{
    return int32_t(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}
} // namespace PLXTimelineObjectInstanceDetail

using namespace PLXTimelineObjectInstanceDetail;

PLXTimelineObjectInstance::PLXTimelineObjectInstance(const PLXTimelineObjectInstance& other)
    : RKReferenceClass2(other), m_code(other.m_code), m_name(other.m_name), m_extra(other.m_extra)
{
    m_placements.reserve(other.m_placements.size());
    for (const PlacementRef& p : other.m_placements) {
        PlacementRef copy;
        copy.Attach(new PLXTimelinePlacement(*p.Get()));
        copy->SetOwner(this);
        m_placements.push_back(std::move(copy));
    }
}

PLXTimelineObjectInstance::~PLXTimelineObjectInstance()
{
    // Only reached once the cycles are broken; whatever placements remain
    // outlive this instance in their holders' hands.
    while (!m_placements.empty())
        m_placements.pop_back();
}

RKInterfacePtr<PLXTimelineObjectInstance> PLXTimelineObjectInstance::Clone() const
{
    RKInterfacePtr<PLXTimelineObjectInstance> copy;
    copy.Attach(new PLXTimelineObjectInstance(*this));
    return copy;
}

void PLXTimelineObjectInstance::Adopt(PLXTimelinePlacement* placement)
{
    placement->SetOwner(this);
}

PLXTimelineObjectInstance::PlacementRef PLXTimelineObjectInstance::GetPlacementAt(int32_t index) const
{
    if (index < 0 || index >= GetPlacementCount())
        return PlacementRef();
    return m_placements[size_t(index)];
}

int32_t PLXTimelineObjectInstance::FindPlacementIndex(int32_t frame) const
{
    int32_t i = 0;
    const int32_t n = GetPlacementCount();
    while (i < n && m_placements[size_t(i)]->GetFrame() <= frame)
        ++i;
    return i - 1;
}

PLXTimelineObjectInstance::PlacementRef PLXTimelineObjectInstance::GetPlacementAtFrame(int32_t frame) const
{
    PlacementRef p = GetPlacementAt(FindPlacementIndex(frame));
    if (p && p->GetFrame() == frame)
        return p;
    return PlacementRef();
}

int32_t PLXTimelineObjectInstance::GetFirstFrame() const
{
    return m_placements.empty() ? -1 : m_placements.front()->GetFrame();
}

int32_t PLXTimelineObjectInstance::GetLastFrame() const
{
    return m_placements.empty() ? -1 : m_placements.back()->GetFrame();
}

void PLXTimelineObjectInstance::ClearPlacements()
{
    // A placement may hold the last reference to this instance.
    AddRef();
    while (!m_placements.empty())
        m_placements.pop_back();
    Release();
}

void PLXTimelineObjectInstance::InsertPlacement(PLXTimelinePlacement* placement, int32_t index)
{
    if (!placement)
        return;
    if (index < 0)
        index = FindPlacementIndex(placement->GetFrame()) + 1;
    index = std::min(index, GetPlacementCount());
    Adopt(placement);
    m_placements.insert(m_placements.begin() + index, PlacementRef(placement));
}

PLXTimelineObjectInstance::PlacementRef PLXTimelineObjectInstance::SetPlacement(PLXTimelinePlacement* placement)
{
    if (!placement)
        return PlacementRef();
    const int32_t frame = placement->GetFrame();
    size_t i = 0;
    while (i < m_placements.size() && m_placements[i]->GetFrame() < frame)
        ++i;
    Adopt(placement);
    if (i < m_placements.size() && m_placements[i]->GetFrame() == frame) {
        PlacementRef old = m_placements[i];
        if (old.Get() == placement)
            return PlacementRef();
        placement->TakeSerialNumber(*old.Get());
        m_placements[i] = placement;
        old->SetOwner(nullptr);
        return old;
    }
    m_placements.insert(m_placements.begin() + ptrdiff_t(i), PlacementRef(placement));
    return PlacementRef();
}

PLXTimelineObjectInstance::PlacementRef PLXTimelineObjectInstance::ReplacePlacementAt(PLXTimelinePlacement* placement,
                                                                                      int32_t index)
{
    if (!placement || index < 0 || index >= GetPlacementCount())
        return PlacementRef();
    PlacementRef old = m_placements[size_t(index)];
    Adopt(placement);
    m_placements[size_t(index)] = placement;
    return old;
}

PLXTimelineObjectInstance::PlacementRef PLXTimelineObjectInstance::RemovePlacementAt(int32_t index)
{
    if (index < 0 || index >= GetPlacementCount())
        return PlacementRef();
    PlacementRef old = m_placements[size_t(index)];
    m_placements.erase(m_placements.begin() + index);
    return old;
}

PLXTimelineObjectInstance::PlacementRef PLXTimelineObjectInstance::RemovePlacementAtFrame(int32_t frame)
{
    for (size_t i = 0; i < m_placements.size(); ++i) {
        const int32_t f = m_placements[i]->GetFrame();
        if (f > frame)
            break;
        if (f == frame)
            return RemovePlacementAt(int32_t(i));
    }
    return PlacementRef();
}

PLXTimelineObjectInstance::PlacementRef PLXTimelineObjectInstance::FindPlacementAtOrBefore(int32_t frame,
                                                                                           int32_t* index) const
{
    const int32_t i = FindPlacementIndex(frame);
    if (index)
        *index = i;
    return GetPlacementAt(i);
}

void PLXTimelineObjectInstance::ShiftPlacements(int32_t frame, int32_t delta)
{
    for (PlacementRef& p : m_placements)
        if (p->GetFrame() > frame)
            p->SetFrame(FrameSum(p->GetFrame(), delta));
}

void PLXTimelineObjectInstance::DeleteFrames(int32_t frame, int32_t count)
{
    const int64_t end = int64_t(frame) + count;
    AddRef();
    std::vector<PlacementRef> kept;
    kept.reserve(m_placements.size());
    for (PlacementRef& p : m_placements) {
        const int64_t f = p->GetFrame();
        if (f > frame && f < end)
            continue;
        if (f >= end && f > frame)
            p->SetFrame(FrameSum(f, -int64_t(count)));
        kept.push_back(p);
    }
    m_placements.swap(kept);
    kept.clear();
    Release();
}

bool PLXTimelineObjectInstance::MovePlacement(int32_t frame, int32_t delta)
{
    const int32_t i = FindPlacementIndex(frame);
    if (i < 0 || m_placements[size_t(i)]->GetFrame() != frame)
        return false;
    const int32_t to = FrameSum(frame, delta);
    if (i > 0 && m_placements[size_t(i) - 1]->GetFrame() >= to)
        return false;
    if (i + 1 < GetPlacementCount() && m_placements[size_t(i) + 1]->GetFrame() < to)
        return false;
    m_placements[size_t(i)]->SetFrame(to);
    return true;
}

void PLXTimelineObjectInstance::RemoveUnmatchedHides()
{
    AddRef();
    bool shown = false;
    std::vector<PlacementRef> kept;
    kept.reserve(m_placements.size());
    for (PlacementRef& p : m_placements) {
        if (p->GetKind() == PLXTimelinePlacement::kHidden) {
            if (!shown)
                continue;
            shown = false;
        } else if (p->GetKind() == PLXTimelinePlacement::kShown) {
            shown = true;
        }
        kept.push_back(p);
    }
    m_placements.swap(kept);
    kept.clear();
    Release();
}

void PLXTimelineObjectInstance::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenNext();
    m_code = PLXFieldReader::Code(file);
    m_extra = PLXFieldReader::I32(file);
    file.ReadString(m_name);
    const uint32_t count = PLXFieldReader::Or([&] { return PLXFieldReader::U32(file); }, uint32_t(0));
    // Each placement is a record of its own: a damaged count ends with the data.
    for (uint32_t i = 0; i < count; ++i) {
        PlacementRef p;
        p.Attach(new PLXTimelinePlacement);
        p->Read(file);
        Adopt(p.Get());
        m_placements.push_back(std::move(p));
    }
}

void PLXTimelineObjectInstance::Write(RKFolderFile& file) const
{
    PLXFolderScope scope(file);
    scope.Open(nullptr, 0, true, false, false);
    PLXFieldWriter::Code(file, m_code);
    PLXFieldWriter::U32(file, uint32_t(m_extra));
    file.WriteString(m_name);
    PLXFieldWriter::U32(file, uint32_t(m_placements.size()));
    for (const PlacementRef& p : m_placements)
        p->Write(file);
}
