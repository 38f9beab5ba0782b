#include "vanim/RKVATimeMovie.h"

#include <algorithm>
#include <cmath>

#include "rklib2/RKGfxUtil/RKGfxDisplayData.h"
#include "rklib2/RKUtil2/RKSaturate.h"
#include "vanim/IRKVACell.h"

IRKUnknown* RKCreateVATimeMovie(void*)
{
    return static_cast<IRKVATimeMovie*>(new RKVATimeMovie);
}

bool RKVATimeMovie::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVATimeMovie))
        return Answer(static_cast<IRKVATimeMovie*>(this), out);
    return RKVAMovie::QueryInterface(iid, out);
}

void RKVATimeMovie::AddTimedObject(IRKVAObject* object, const RKVAEntryInfo& info)
{
    // A movie holding itself would never be released.
    if (!object || object == static_cast<IRKVAObject*>(this))
        return;
    AddObject(object);
    RKVATimedEntry entry;
    entry.object = object;
    entry.info = info;
    m_timedEntries.push_back(std::move(entry));
}

void RKVATimeMovie::AddStaticObject(IRKVAObject* object)
{
    if (!object || object == static_cast<IRKVAObject*>(this))
        return;
    AddObject(object);
    m_staticObjects.emplace_back(object);
}

float RKVATimeMovie::ComputeTimes()
{
    if (m_busy)
        return 0.0f;
    m_busy = true;
    float running = 0.0f, mark = 0.0f, total = 0.0f;
    for (RKVATimedEntry& e : m_timedEntries) {
        const uint32_t flags = e.info.flags;
        float length = 0.0f;
        if (flags & RKVA_ENTRY_NESTED_LENGTH) {
            RKInterfacePtr<IRKVATimeMovie> nested;
            if (e.object.QueryInto(IID_IRKVATimeMovie, nested) && nested)
                length = nested->ComputeTimes();
        } else {
            length = e.info.duration;
        }
        if (flags & RKVA_ENTRY_SET_MARK)
            mark = running + length;
        e.start = running;
        e.end = running + length;
        if (running + length > total)
            total = running + length;
        if (!(flags & RKVA_ENTRY_NO_ADVANCE))
            running = running + length;
        if (flags & RKVA_ENTRY_TO_MARK)
            running = mark;
    }
    m_totalDuration = total;
    m_busy = false;
    return total;
}

namespace RKVATimeMovieLocal {

// Ceilings of float products in double precision, saturated and kept to
// the frames a movie can have.
int32_t FrameCeiling(double value)
{
    return std::clamp<int32_t>(RKSaturate(value, RKRounding::Ceiling), -1, RKVAMovie::kMaxCells);
}

// The object itself, then each of its children that draws.
std::vector<RKInterfacePtr<IRKVADrawObject>> Members(IRKVADrawObject* object)
{
    std::vector<RKInterfacePtr<IRKVADrawObject>> out{RKInterfacePtr<IRKVADrawObject>(object)};
    for (RKVAPosition p = object->GetFirstChildPosition(); p;) {
        IRKVAObject* child = object->GetNextChild(p);
        RKInterfacePtr<IRKVADrawObject> member;
        if (child && child->QueryInterface(IID_IRKVADrawObject, member.GetVoidAddressOf()) && member)
            out.push_back(member);
    }
    return out;
}

} // namespace RKVATimeMovieLocal

void RKVATimeMovie::ShowMembers(IRKVADrawObject* object, int32_t frame, float progress, const RKVATimedEntry& entry,
                                const RKFloatPoint& position)
{
    IRKVACell* cell = GetCellAt(frame);
    if (!cell)
        return;
    for (const auto& member : RKVATimeMovieLocal::Members(object))
        cell->AddShow(member.Get(), progress, entry.info.startData.Get(), entry.info.endData.Get(), progress,
                      position, 255);
}

void RKVATimeMovie::CompileEntry(RKVATimedEntry& entry, float s, float period)
{
    using namespace RKVATimeMovieLocal;
    const uint32_t flags = entry.info.flags;
    RKInterfacePtr<IRKVADrawObject> object;
    entry.object.QueryInto(IID_IRKVADrawObject, object);
    const float a = s * entry.start;
    const float b = s * entry.end;
    const float length = b - a;
    const float inverse = 1.0f / length;
    const float rate = float(GetFrameRate());
    if (!(flags & RKVA_ENTRY_DRAWN) || !object)
        return;
    // Times that are not numbers place nothing.
    if (!std::isfinite(a) || !std::isfinite(b))
        return;
    const int32_t first = FrameCeiling(double(a) * double(rate));
    int32_t holdFrom = 0, holdTo = 0;
    float holdValue = 0.0f;
    if (flags & RKVA_ENTRY_HOLD_START) {
        holdFrom = 0;
        holdTo = first;
    }
    const int32_t last = FrameCeiling(double(b) * double(rate));
    if (flags & RKVA_ENTRY_HOLD_END) {
        const double end = double(m_totalDuration) * double(s) * double(rate);
        holdFrom = last;
        holdTo = std::isfinite(end) ? std::min(FrameCeiling(end) + 1, kMaxCells) : last;
        holdValue = 1.0f;
    }
    RKInterfacePtr<IRKVAMovie> nested;
    if (entry.object.QueryInto(IID_IRKVAMovie, nested) && nested)
        if (IRKVACell* cell = GetCellAt(std::max(first, 0)))
            cell->AddPlay(entry.object.Get());
    const RKFloatPoint position = *entry.object->GetPosition();
    const int32_t from = std::max(first, 0);
    float t = float(from) * period - a;
    for (int32_t j = from; j < last; ++j) {
        const float progress = t * inverse;
        t = t + period;
        ShowMembers(object.Get(), j, progress, entry, position);
    }
    holdFrom = std::max(holdFrom, 0);
    if (holdFrom >= holdTo)
        return;
    // The hold: one command per member, placed in every frame of the range.
    IRKGfxDisplayData* start = entry.info.startData.Get();
    IRKGfxDisplayData* end = entry.info.endData.Get();
    IRKVACell* firstCell = GetCellAt(holdFrom);
    if (!firstCell)
        return;
    for (const auto& member : Members(object.Get())) {
        IRKVAShowCommand* command =
            firstCell->AddShow(member.Get(), holdValue, start, end, holdValue, position, 255);
        if (!command)
            continue;
        for (int32_t j = holdFrom + 1; j < holdTo; ++j)
            if (IRKVACell* cell = GetCellAt(j))
                cell->AddCommand(command);
    }
}

RKInterfacePtr<IRKVAMovie> RKVATimeMovie::Compile(const float* scale)
{
    RKInterfacePtr<IRKVAMovie> self(static_cast<IRKVAMovie*>(this));
    if (m_busy)
        return self;
    m_busy = true;
    const float s = scale ? *scale : 1.0f;
    for (RKVAPosition p = GetFirstObjectPosition(); p;) {
        RKInterfacePtr<IRKVAObject> o = GetNextObject(p);
        RKInterfacePtr<IRKVATimeMovie> nested;
        if (o.QueryInto(IID_IRKVATimeMovie, nested) && nested && nested.Get() != static_cast<IRKVATimeMovie*>(this))
            nested->Compile(scale);
    }
    for (const RKInterfacePtr<IRKVAObject>& o : m_staticObjects) {
        RKInterfacePtr<IRKVADrawObject> object;
        if (!o.QueryInto(IID_IRKVADrawObject, object) || !object)
            continue;
        IRKVACell* cell = GetCellAt(0);
        cell->AddStop(nullptr);
        RKInterfacePtr<IRKGfxDisplayData> data;
        data.Attach(static_cast<IRKGfxDisplayData*>(new RKGfxDisplayData));
        const RKFloatPoint position = *o->GetPosition();
        for (const auto& member : RKVATimeMovieLocal::Members(object.Get()))
            cell->AddShow(member.Get(), 0.0f, data.Get(), nullptr, 0.0f, position, 255);
    }
    const float period = 1.0f / float(GetFrameRate());
    for (RKVATimedEntry& entry : m_timedEntries)
        CompileEntry(entry, s, period);
    if (!m_loop) {
        const int32_t n = std::max(GetCellCount() - 1, 0);
        if (IRKVACell* cell = GetCellAt(n))
            cell->AddStop(nullptr);
    }
    m_busy = false;
    return self;
}
