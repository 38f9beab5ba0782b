#include "PLXCommon/Animation/PLXAnimationTurtleStruct.h"

#include <algorithm>
#include <cmath>

#include "PLXCommon/Animation/PLXAnimationContainer.h"
#include "PLXCommon/Animation/PLXAnimationNumbers.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "rklib2/RKUtil2/RKRand.h"

namespace PLXAnimationTurtleStructDetail {
constexpr float kTurtleTurn = 6.2831855f;

float Radians(int32_t degrees)
{
    return float(degrees) * 3.1415927f / 180.0f;
}

// rand() mod range, 0 for an empty range.
int64_t RandomBelow(int64_t range)
{
    return range > 0 ? int64_t(RKRand()) % range : 0;
}
} // namespace PLXAnimationTurtleStructDetail

using namespace PLXAnimationTurtleStructDetail;

PLXAnimationTurtleStruct::Command PLXAnimationTurtleStruct::Command::FromStored(int32_t code, const int32_t (&values)[7])
{
    Command c;
    c.code = code;
    c.angle = values[0];
    c.first = values[1];
    c.second = values[2];
    c.duration = values[3];
    c.penColour = values[4];
    c.flag = values[5];
    return c;
}

PLXAnimationTiming PLXAnimationTurtleStruct::Timing(PLXActionNotifyCallback* notify)
{
    PLXAnimationTiming t;
    t.timing = 1;
    t.duration = 0xFFFFFFFFu;
    t.passCount = 0;
    t.endMode = 0;
    t.absolute = 0;
    t.easingId = 1;
    t.notifyOwner = true;
    t.notify = notify;
    return t;
}

PLXAnimationTurtleStruct::PLXAnimationTurtleStruct(PLXActiveGraphicalObject* owner, std::vector<Command> program,
                                                   PLXActionNotifyCallback* notify)
    : PLXAnimationBase(owner, Timing(notify)), m_program(std::move(program))
{
    m_kindBits = 0x2013;
    // Ends once both positions and the angle are stopped.
    m_stoppedBits = 0x2000;
}

void PLXAnimationTurtleStruct::ComputeContainer()
{
    m_containerRect = PLXAnimationContainer::Of(m_target, false);
    m_containerSize[0] = float(m_containerRect.right - m_containerRect.left);
    m_containerSize[1] = float(m_containerRect.bottom - m_containerRect.top);
}

void PLXAnimationTurtleStruct::Start()
{
    if (!m_target)
        return;
    ComputeContainer();
    const RKRect& r = m_target->Rect();
    m_base[0] = (float(r.left) + float(r.right)) / 2.0f - float(m_containerRect.left);
    m_base[1] = (float(r.top) + float(r.bottom)) / 2.0f - float(m_containerRect.top);
    m_from[0] = m_base[0], m_from[1] = m_base[1];
    m_halfWidth = float(r.right - r.left) / 2.0f;
    m_halfHeight = float(r.bottom - r.top) / 2.0f;
    const PLXDisplayData* d = m_target->GetDisplayData();
    m_heading = d && d->Has(PLXDisplayData::kAngle) ? d->GetAngle() : 0.0f;

    m_loops.clear();
    for (int32_t i = 0; i < int32_t(m_program.size()); ++i) {
        const Command& c = m_program[size_t(i)];
        if (c.code != 27 && c.code != 28)
            continue;
        for (int32_t j = 0; j < int32_t(m_program.size()); ++j)
            if (m_program[size_t(j)].code == 26 && m_program[size_t(j)].first == c.first) {
                m_loops.push_back(Loop{j, i, c.second});
                break;
            }
    }
    m_firstRun = true;
    m_penDown = m_trail = false;
    m_pc = 0;
    m_commandStart = GetTime();
    Interpret(m_commandStart);
}

void PLXAnimationTurtleStruct::BeginPass(uint32_t now)
{
    m_pc = 0;
    m_firstRun = true;
    m_penDown = m_trail = false;
    PLXAnimationBase::BeginPass(now);
}

PLXAnimationTurtleStruct::Loop* PLXAnimationTurtleStruct::LoopOf(int32_t index)
{
    for (Loop& l : m_loops)
        if (l.command == index)
            return &l;
    return nullptr;
}

float PLXAnimationTurtleStruct::RandomX()
{
    return float(RandomBelow(int64_t(PLXTruncateOffset(m_containerSize[0] - m_halfWidth))));
}

float PLXAnimationTurtleStruct::RandomY()
{
    return float(RandomBelow(int64_t(PLXTruncateOffset(m_containerSize[1] - m_halfHeight))));
}

bool PLXAnimationTurtleStruct::Interpret(uint32_t now)
{
    if (m_program.empty())
        return false;
    m_commandStart = now;
    if (!m_firstRun && m_pc == 0 && !HasPassesLeft()) {
        BeginPass(now);
        return false;
    }
    m_turning = m_moving = m_scaling = false;
    m_xFixed = m_yFixed = m_waiting = false;
    m_increasing = false;
    m_from[0] = m_goal[0], m_from[1] = m_goal[1];
    const PLXDisplayData* d = m_target ? m_target->GetDisplayData() : nullptr;
    m_startScale[0] = m_scale[0] = d && d->Has(PLXDisplayData::kScaleX) ? d->GetScaleX() : 1.0f;
    m_startScale[1] = m_scale[1] = d && d->Has(PLXDisplayData::kScaleY) ? d->GetScaleY() : 1.0f;
    const int32_t index = m_pc;
    Execute(m_program[size_t(index)], index, now);
    m_pc += 1;
    if (m_pc >= int32_t(m_program.size())) {
        m_pc = 0;
        m_firstRun = false;
    }
    return true;
}

void PLXAnimationTurtleStruct::Timed(uint32_t now, int32_t duration)
{
    m_commandEnd = now + uint32_t(std::max(duration, 0));
}

void PLXAnimationTurtleStruct::Instant(uint32_t now)
{
    m_xFixed = m_yFixed = true;
    m_commandEnd = now;
}

void PLXAnimationTurtleStruct::MoveTo(float x, float y, uint32_t now, int32_t duration)
{
    m_moving = true;
    m_goal[0] = x, m_goal[1] = y;
    Timed(now, duration);
}

void PLXAnimationTurtleStruct::Turn(float target, bool increasing, bool wraps, uint32_t now, int32_t duration)
{
    m_turning = true;
    m_targetHeading = target;
    m_increasing = increasing;
    m_wraps = wraps;
    Timed(now, duration);
}

void PLXAnimationTurtleStruct::ScaleBy(float x, float y, bool fixX, bool fixY, uint32_t now, int32_t duration)
{
    m_scaling = true;
    m_scaleChange[0] = fixX ? 0.0f : x;
    m_scaleChange[1] = fixY ? 0.0f : y;
    m_xFixed = fixX, m_yFixed = fixY;
    Timed(now, duration);
}

void PLXAnimationTurtleStruct::Execute(const Command& c, int32_t index, uint32_t now)
{
    const float first = float(c.first), second = float(c.second);
    const float angle = PLXAnimationNumbers::IntoTurn(Radians(c.angle), kTurtleTurn);
    const float given = Radians(c.angle); // as given, for the full turn of 360
    const bool fullTurn = c.angle == 360;
    switch (c.code) {
    case 0:
        MoveTo(first - m_base[0], second - m_base[1], now, c.duration);
        break;
    case 1:
        MoveTo(m_goal[0] + first, m_goal[1] + second, now, c.duration);
        break;
    case 2:
        MoveTo(first - m_base[0], second - m_base[1], now, c.duration);
        Instant(now);
        break;
    case 3:
    case 4: {
        const float d = c.code == 3 ? first : -first;
        MoveTo(m_from[0] + std::sin(m_heading) * d, m_from[1] - std::cos(m_heading) * d, now, c.duration);
        break;
    }
    case 5:
        Turn(angle, true, angle < m_heading || fullTurn, now, c.duration);
        break;
    case 6:
        Turn(angle, false, angle > m_heading || fullTurn, now, c.duration);
        break;
    case 7: {
        const float t = PLXAnimationNumbers::IntoTurn(m_heading + given, kTurtleTurn);
        Turn(t, true, t < m_heading || fullTurn, now, c.duration);
        break;
    }
    case 8: {
        const float t = PLXAnimationNumbers::IntoTurn(m_heading - given, kTurtleTurn);
        Turn(t, false, t > m_heading || fullTurn, now, c.duration);
        break;
    }
    case 9:
        m_heading = angle;
        Instant(now);
        break;
    case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: {
        const int32_t column = (c.code - 10) % 3, row = (c.code - 10) / 3;
        const float xs[3] = {m_halfWidth, m_containerSize[0] / 2.0f, m_containerSize[0] - m_halfWidth};
        const float ys[3] = {m_halfHeight, m_containerSize[1] / 2.0f, m_containerSize[1] - m_halfHeight};
        MoveTo(xs[column] + first - m_base[0], ys[row] + second - m_base[1], now, c.duration);
        break;
    }
    case 19:
    case 21: {
        const float x = RandomX();
        const float y = RandomY();
        MoveTo(x - m_base[0], y - m_base[1], now, c.duration);
        if (c.code == 21)
            Instant(now);
        break;
    }
    case 20:
        m_heading = Radians(int32_t(RandomBelow(360)));
        Instant(now);
        break;
    case 22:
        m_penDown = true;
        m_penColour = c.penColour;
        Instant(now);
        break;
    case 23:
        m_penDown = false;
        Instant(now);
        break;
    case 24:
    case 25:
        m_trail = true;
        Instant(now);
        break;
    case 27:
        if (Loop* l = LoopOf(index); l && c.second >= 1) {
            if (l->counter < 2) {
                l->counter = c.second;
            } else {
                --l->counter;
                m_pc = l->label;
            }
        }
        Instant(now);
        break;
    case 28:
        if (Loop* l = LoopOf(index))
            m_pc = l->label;
        Instant(now);
        break;
    case 29:
        MoveTo(m_goal[0] + first, m_goal[1] + second, now, 0);
        Instant(now);
        break;
    case 30:
        m_waiting = true;
        Timed(now, c.duration);
        break;
    case 31: {
        m_waiting = true;
        const int64_t range = (int64_t(c.second) - c.first) * 1000;
        const int64_t wait = int64_t(c.first) * 1000 + RandomBelow(range);
        m_commandEnd = now + uint32_t(std::clamp<int64_t>(wait, 0, INT32_MAX));
        break;
    }
    case 32:
    case 33:
        MoveTo(m_from[0] + (c.code == 32 ? -first : first), m_from[1], now, c.duration);
        m_yFixed = true;
        break;
    case 34:
    case 35:
        MoveTo(m_from[0], m_from[1] + (c.code == 34 ? -first : first), now, c.duration);
        m_xFixed = true;
        break;
    case 36:
        ScaleBy(first / 100.0f - m_startScale[0], second / 100.0f - m_startScale[1], false, false, now, c.duration);
        break;
    case 37:
        ScaleBy(first / 100.0f - m_startScale[0], 0.0f, false, true, now, c.duration);
        break;
    case 38:
        ScaleBy(0.0f, first / 100.0f - m_startScale[1], true, false, now, c.duration);
        break;
    case 39:
        ScaleBy(first / 100.0f, second / 100.0f, false, false, now, c.duration);
        break;
    case 40:
        ScaleBy(first / 100.0f, 0.0f, false, true, now, c.duration);
        break;
    case 41:
        ScaleBy(0.0f, first / 100.0f, true, false, now, c.duration);
        break;
    default:
        // Labels (26) and codes above 41 do nothing and are done at once.
        Instant(now);
        break;
    }
}

bool PLXAnimationTurtleStruct::Advance(uint32_t now)
{
    if (m_program.empty())
        return true;
    const int64_t a = int64_t(int32_t(now - m_commandStart));
    const int64_t b = int64_t(int32_t(m_commandEnd - now));
    if (b <= 0) {
        if (m_turning)
            m_heading = m_targetHeading;
        if (m_moving)
            m_position[0] = m_goal[0], m_position[1] = m_goal[1];
        if (m_scaling)
            m_scale[0] = m_startScale[0] + m_scaleChange[0], m_scale[1] = m_startScale[1] + m_scaleChange[1];
        return false;
    }
    if (m_waiting)
        return true;
    if (m_xFixed && m_yFixed)
        return false;
    const float span = float(int32_t(m_commandEnd - m_commandStart));
    const float l = float(a) / span;
    bool running = true;
    if (m_moving) {
        if (!m_xFixed)
            m_position[0] = m_from[0] + (m_goal[0] - m_from[0]) * l;
        if (!m_yFixed)
            m_position[1] = m_from[1] + (m_goal[1] - m_from[1]) * l;
    }
    if (m_turning) {
        const float t = m_increasing ? m_targetHeading + (m_wraps ? kTurtleTurn : 0.0f)
                                     : m_targetHeading - (m_wraps ? kTurtleTurn : 0.0f);
        m_heading += (t - m_heading) * float(a) / float(b);
        if (!m_wraps && (m_increasing ? m_heading >= m_targetHeading : m_heading <= m_targetHeading)) {
            m_heading = m_targetHeading;
            running = false;
        }
        if (!std::isfinite(m_heading)) {
            m_heading = m_targetHeading;
        } else if (m_heading >= kTurtleTurn) {
            m_heading -= kTurtleTurn;
            m_wraps = false;
        } else if (m_heading < 0.0f) {
            m_heading += kTurtleTurn;
            m_wraps = false;
        }
    }
    if (m_scaling) {
        if (!m_xFixed)
            m_scale[0] = m_startScale[0] + m_scaleChange[0] * l;
        if (!m_yFixed)
            m_scale[1] = m_startScale[1] + m_scaleChange[1] * l;
    }
    return running;
}

bool PLXAnimationTurtleStruct::Step(uint32_t now)
{
    ComputeContainer();
    const bool running = Advance(now);
    m_own.Flags() = 0;
    if (m_turning)
        m_own.SetAngle(m_heading);
    if (m_moving && m_target) {
        RKRect design;
        m_target->GetDesignRect(design);
        const float cx = (float(design.left) + float(design.right)) / 2.0f;
        const float cy = (float(design.top) + float(design.bottom)) / 2.0f;
        m_own.SetX(float(PLXAnimationNumbers::Saturate16(m_position[0] + m_base[0] - cx)));
        m_own.SetY(float(PLXAnimationNumbers::Saturate16(m_position[1] + m_base[1] - cy)));
    }
    if (m_scaling) {
        m_own.SetScaleX(std::max(0.0f, m_scale[0]));
        m_own.SetScaleY(std::max(0.0f, m_scale[1]));
    }
    if (!m_own.IsEmpty() && m_target)
        m_target->SetDisplayData(m_own);
    if (running)
        return true;
    return Interpret(now);
}
