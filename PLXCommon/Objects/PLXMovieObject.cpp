#include "PLXCommon/Objects/PLXMovieObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Actions/PLXSynchronizationTrigger.h"
#include "PLXCommon/Animation/PLXTimelineObjectInstance.h"
#include "PLXCommon/Animation/PLXTimelinePlacement.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXVector.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKUtil2/RKSaturate.h"
#include "script/RKScriptValue.h"

namespace PLXMovieObjectDetail {
constexpr uint32_t kNoTime = 0xFFFFFFFFu;

PLXMovieObject* This(const RKScriptValue& v)
{
    return v.IsObject() ? dynamic_cast<PLXMovieObject*>(v.GetObject()) : nullptr;
}

template <void (*Act)(PLXMovieObject&, RKScriptValue*, int32_t)>
RKScriptStatus& Method(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                       const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXMovieObject* m = This(thisValue))
        Act(*m, args, count);
    return status;
}

// A frame number less one, without wrapping at the bottom.
int32_t Before(int32_t value) { return value == INT32_MIN ? INT32_MIN : value - 1; }

int32_t FrameArgument(RKScriptValue* args) { return RKSaturate(args[0].ToNumber()); }

void PlayAct(PLXMovieObject& m, RKScriptValue*, int32_t) { m.Play(); }
void StopAct(PLXMovieObject& m, RKScriptValue*, int32_t) { m.Stop(); }
void GotoAct(PLXMovieObject& m, RKScriptValue* args, int32_t count)
{
    if (count >= 1 && args)
        m.GotoFrame(Before(FrameArgument(args)));
}
void GotoPlayAct(PLXMovieObject& m, RKScriptValue* args, int32_t count)
{
    if (count >= 1 && args) {
        GotoAct(m, args, count);
        m.Play();
    }
}
void GotoStopAct(PLXMovieObject& m, RKScriptValue* args, int32_t count)
{
    if (count >= 1 && args) {
        m.Stop();
        GotoAct(m, args, count);
    }
}

float Blend(float a, float b, float t) { return a + (b - a) * t; }

int32_t BlendWhole(int32_t a, int32_t b, double t) { return RKSaturate(double(a) + (double(b) - double(a)) * t); }

} // namespace PLXMovieObjectDetail

using namespace PLXMovieObjectDetail;

const PLXScriptMethodEntry PLXMovieObject::MethodTable[] = {
    {"Play", Method<PlayAct>, 0, 29},
    {"Stop", Method<StopAct>, 0, 31},
    {"GotoFrame", Method<GotoAct>, 0, 32},
    {"GotoAndPlay", Method<GotoPlayAct>, 0, 33},
    {"GotoAndStop", Method<GotoStopAct>, 0, 34},
    {nullptr, nullptr, 0, 0},
};

// ---- properties

PLXMovieObject::PLXMovieObjectProperties::PLXMovieObjectProperties(const PLXMovieObjectProperties& other)
    : PLXActiveGraphicalObjectProperties(other),
      frameRate(other.frameRate),
      autoPlay(other.autoPlay),
      loop(other.loop),
      m_timeline(std::make_unique<PLXTimeline>(*other.m_timeline))
{
}

// Framed: the unnamed properties record holds the active level's record,
// then the rate, the timeline and the play flags.
void PLXMovieObject::PLXMovieObjectProperties::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenNext();
    PLXActiveGraphicalObjectProperties::Read(file);
    frameRate = R::Or([&] { return R::I32(file); }, int32_t(kDefaultRate));
    m_timeline = std::make_unique<PLXTimeline>();
    try {
        m_timeline->Read(file);
    } catch (const RKFileNonFatalException&) {
        m_timeline = std::make_unique<PLXTimeline>();
    }
    autoPlay = R::Or([&] { return R::U8(file); }, uint8_t(1));
    loop = R::Or([&] { return R::U8(file); }, uint8_t(1));
}

void PLXMovieObject::PLXMovieObjectProperties::CopyFrom(const PLXObjectProperties& other)
{
    PLXActiveGraphicalObjectProperties::CopyFrom(other);
    if (auto* o = dynamic_cast<const PLXMovieObjectProperties*>(&other); o && o != this) {
        m_timeline = std::make_unique<PLXTimeline>(*o->m_timeline);
        frameRate = o->frameRate;
        autoPlay = o->autoPlay;
        loop = o->loop;
    }
}

// ---- playing

int32_t PLXMovieObject::GetRate()
{
    PLXMovieObjectProperties* p = GetMovieProperties();
    // A rate of 0 or below has no frames per second: the default serves.
    return p && p->frameRate > 0 ? p->frameRate : kDefaultRate;
}

int32_t PLXMovieObject::GetFrameCount()
{
    PLXTimeline* t = GetTimeline();
    return t ? t->GetFrameCount() : 0;
}

void PLXMovieObject::Play()
{
    if (m_playing)
        return;
    m_startTime = -1;
    m_playing = true;
    SetUpdating(true, 0, 0);
}

void PLXMovieObject::GotoFrame(int32_t f)
{
    const int32_t count = GetFrameCount();
    if (f >= count)
        f = count - 1;
    if (f < 0)
        f = 0;
    if (m_playing)
        m_startTime = int32_t(uint32_t(int64_t(Now()) - int64_t(f) * 1000 / GetRate()));
    m_currentFrame = f;
    ApplyFrame();
}

bool PLXMovieObject::UpdateScheduled(uint32_t time, uint32_t& next)
{
    const bool answer = PLXActiveGraphicalObject::UpdateScheduled(time, next);
    uint32_t mine = kNoTime;
    if (m_playing) {
        const int64_t rate = GetRate();
        if (m_startTime == -1)
            m_startTime = int32_t(uint32_t(int64_t(time) - int64_t(m_currentFrame) * 1000 / rate));
        const uint64_t elapsed = uint32_t(time - uint32_t(m_startTime));
        int64_t frame = int64_t(elapsed * uint64_t(rate) / 1000);
        const int32_t count = GetFrameCount();
        if (count <= 0) {
            frame = 0; // nothing to play: the movie stays on its first frame
        } else if (frame >= count) {
            if (PLXMovieObjectProperties* p = GetMovieProperties(); p && p->loop) {
                frame %= count;
                m_startTime = int32_t(uint32_t(int64_t(m_startTime) + int64_t(count) * 1000 / rate));
            } else {
                frame = count - 1;
                m_playing = false;
            }
        }
        if (frame != m_currentFrame) {
            m_currentFrame = int32_t(frame);
            ApplyFrame();
        }
        mine = time + uint32_t(1000 / rate);
    }
    if (mine < next)
        next = mine;
    return answer;
}

// ---- frames

void PLXMovieObject::ApplyFrame()
{
    if (PLXTimeline* timeline = GetTimeline()) {
        // The instances by code, the first of each as FindObject answers, so
        // that a movie of many children does not search the list per child.
        const int32_t count = timeline->GetObjectCount();
        auto key = [](const PLXObjectCode& code) { return uint64_t(code.GetWord0()) << 32 | code.GetWord1(); };
        std::vector<std::pair<uint64_t, int32_t>> byCode;
        byCode.reserve(size_t(count));
        for (int32_t k = 0; k < count; ++k)
            if (PLXTimeline::InstanceRef instance = timeline->GetObjectAt(k))
                byCode.emplace_back(key(instance->GetObjectCode()), k);
        std::sort(byCode.begin(), byCode.end());
        for (int32_t i = 0; auto* c = GetChildAt(i); ++i) {
            if (auto* vector = dynamic_cast<PLXVector*>(c))
                vector->SetFrame(m_currentFrame);
            auto* child = dynamic_cast<PLXActiveGraphicalObject*>(c);
            if (!child)
                continue;
            const PLXObjectCode code = child->GetObjectCode();
            PLXTimeline::InstanceRef instance;
            if (timeline->GetObjectCount() == count) {
                auto at = std::lower_bound(byCode.begin(), byCode.end(), std::make_pair(key(code), int32_t(-1)));
                if (at != byCode.end() && at->first == key(code))
                    instance = timeline->GetObjectAt(at->second);
                if (instance && instance->GetObjectCode() != code)
                    instance = timeline->FindObject(code);
            } else {
                // A child's change altered the timeline: the plain search.
                instance = timeline->FindObject(code);
            }
            if (instance)
                ApplyInstance(*instance.Get(), *child);
        }
    }
    if (IsAttachedToRunView() && !(m_showingAgain && m_firedFrame == m_currentFrame)) {
        m_firedFrame = m_currentFrame;
        PLXSynchronizationTrigger probe(PLXObjectCode::Zero(), kFrameEvent, m_currentFrame + 1);
        FireTrigger(&probe);
    }
}

void PLXMovieObject::ShowFrameAgain()
{
    // Building the session shows the frame it has just shown: its event once.
    m_showingAgain = true;
    ApplyFrame();
    m_showingAgain = false;
}

bool PLXMovieObject::PlacedData(PLXTimelineObjectInstance& instance, PLXDisplayData& out, int32_t& kind)
{
    int32_t k = -1;
    auto placement = instance.FindPlacementAtOrBefore(m_currentFrame, &k);
    if (!placement || k < 0) {
        kind = -1;
        return false;
    }
    kind = placement->GetKind();
    if (kind != PLXTimelinePlacement::kShown)
        return false;
    auto after = instance.GetPlacementAt(k + 1);
    if (after && placement->GetFrame() < m_currentFrame) {
        const double t = (double(m_currentFrame) - double(placement->GetFrame())) /
                         (double(after->GetFrame()) - double(placement->GetFrame()));
        out = Interpolate(placement->GetDisplayData(), after->GetDisplayData(), t);
    } else {
        out = placement->GetDisplayData();
    }
    return true;
}

void PLXMovieObject::ApplyInstance(PLXTimelineObjectInstance& instance, PLXActiveGraphicalObject& child)
{
    const bool shown = child.IsShown();
    PLXDisplayData data;
    int32_t kind = -1;
    const bool placed = PlacedData(instance, data, kind);
    if (kind == -1) {
        if (shown)
            child.Hide(0);
        return;
    }
    if (placed) {
        if (!shown)
            child.Show(0);
        child.SetDisplayData(data);
    } else if (kind == PLXTimelinePlacement::kHidden && shown) {
        child.Hide(0);
    }
}

PLXDisplayData PLXMovieObject::Interpolate(const PLXDisplayData& a, const PLXDisplayData& b, double t)
{
    const float f = float(t);
    PLXDisplayData out;
    out.SetAngle(Blend(a.GetAngle(), b.GetAngle(), f));
    out.SetAngleY(Blend(a.GetAngleY(), b.GetAngleY(), f));
    out.SetAngleX(Blend(a.GetAngleX(), b.GetAngleX(), f));
    out.SetScaleX(Blend(a.GetScaleX(), b.GetScaleX(), f));
    out.SetScaleY(Blend(a.GetScaleY(), b.GetScaleY(), f));
    out.SetX(Blend(a.GetX(), b.GetX(), f));
    out.SetY(Blend(a.GetY(), b.GetY(), f));
    out.SetSkewX(BlendWhole(a.GetSkewX(), b.GetSkewX(), t));
    out.SetSkewY(BlendWhole(a.GetSkewY(), b.GetSkewY(), t));
    out.SetBlurX(BlendWhole(a.GetBlurX(), b.GetBlurX(), t));
    out.SetBlurY(BlendWhole(a.GetBlurY(), b.GetBlurY(), t));
    const int32_t ta = a.GetTransparency(), tb = b.GetTransparency();
    out.SetTransparency(int16_t(RKSaturate((double(tb) - double(ta)) * t) + ta));
    return out;
}

PLXDisplayData PLXMovieObject::DisplayDataAt(PLXActiveGraphicalObject* child)
{
    PLXDisplayData out;
    PLXTimeline* timeline = GetTimeline();
    PLXTimeline::InstanceRef instance = timeline && child ? timeline->FindObject(child->GetObjectCode()) : nullptr;
    int32_t kind = -1;
    if (instance && PlacedData(*instance.Get(), out, kind))
        return out;
    PLXDisplayData none;
    none.SetTransparency(256);
    return none;
}

bool PLXMovieObject::GetChildMovieData(PLXActiveGraphicalObject* child, PLXDisplayData& out)
{
    out = DisplayDataAt(child);
    return true;
}

// ---- life cycle

int32_t PLXMovieObject::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    if (!action)
        return PLXActiveGraphicalObject::ReceiveAction(action, context);
    const int32_t value = action->GetParameter();
    switch (action->GetActionCode()) {
    case kPlay: Play(); return 1;
    case kStop: Stop(); return 1;
    case kGoto: GotoFrame(Before(value)); return 1;
    case kGotoAndPlay:
        GotoFrame(Before(value));
        Play();
        return 1;
    case kGotoAndStop:
        Stop();
        GotoFrame(Before(value));
        return 1;
    default: return PLXActiveGraphicalObject::ReceiveAction(action, context);
    }
}

bool PLXMovieObject::MatchesChildClass(const PLXObjectCode& code)
{
    return code.kind == 1 || PLXActiveGraphicalObject::MatchesChildClass(code);
}

void PLXMovieObject::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    m_playing = false;
    m_startTime = -1;
    m_firedFrame = -1;
    PLXActiveGraphicalObject::Attach(pageInstance, flag);
}

void PLXMovieObject::Start()
{
    PLXActiveGraphicalObject::Start();
    PLXMovieObjectProperties* p = GetMovieProperties();
    if (IsInitiallyVisible(true) && p && p->autoPlay && IsAttachedToRunView())
        Play();
}

void PLXMovieObject::Hide(int32_t depth)
{
    Stop();
    PLXActiveGraphicalObject::Hide(depth);
}

void PLXMovieObject::CreateGraphicsSession(IPLXPageGraphicsSession* page)
{
    PLXActiveGraphicalObject::CreateGraphicsSession(page);
    m_currentFrame = 0;
    ShowFrameAgain();
}

void PLXMovieObject::BuildGraphics()
{
    PLXActiveGraphicalObject::BuildGraphics();
    ShowFrameAgain();
}

void PLXMovieObject::ShowCompleted()
{
    PLXActiveGraphicalObject::ShowCompleted();
    PLXMovieObjectProperties* p = GetMovieProperties();
    if (p && p->autoPlay && IsAttachedToRunView())
        Play();
}

void PLXMovieObject::OnRectChanged(const RKRect& rect, bool redraw)
{
    (void)redraw;
    const RKRect old = Rect();
    const bool sameSize = rect.Width() == old.Width() && rect.Height() == old.Height();
    auto centreOnCorner = [&](PLXActiveGraphicalObject& child) {
        const RKRect r = child.Rect();
        const int32_t w = r.Width(), h = r.Height();
        const int32_t left = int32_t(int64_t(rect.left) - w / 2), top = int32_t(int64_t(rect.top) - h / 2);
        child.PLXGraphicalObject::SetRect(RKRect(left, top, int32_t(int64_t(left) + w), int32_t(int64_t(top) + h)));
    };
    if (sameSize || !IsAttachedToRunView()) {
        const RKRect& design = DesignRect();
        const float ox = float(rect.left) - float(design.left), oy = float(rect.top) - float(design.top);
        for (int32_t i = 0; auto* c = GetChildAt(i); ++i) {
            auto* child = dynamic_cast<PLXActiveGraphicalObject*>(c);
            if (!child)
                continue;
            centreOnCorner(*child);
            if (sameSize)
                continue;
            const PLXDisplayData at = DisplayDataAt(child);
            PLXDisplayData moved;
            moved.SetX(at.GetX() - ox);
            moved.SetY(at.GetY() - oy);
            child->SetDisplayData(moved);
        }
    }
    SetRectOnly(rect);
}

PLXScriptPrototypeObject* PLXMovieObject::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXActiveGraphicalObject::GetMethodTable(),
                                         PLXGraphicalObject::MethodTable, PLXObject::MethodTable,
                                         PLXContainerScriptMethods::MethodTable, PLXScriptEventHandler::MethodTable});
}
