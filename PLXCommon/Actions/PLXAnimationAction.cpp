#include "PLXCommon/Actions/PLXAnimationAction.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXAnimationAction::PLXAnimationAction(const PLXObjectCode& classCode, int32_t actionCode)
    : PLXProlongedObjectAction(classCode)
{
    SetTarget(PLXObjectCode(0, 0, 17));
    SetActionCode(actionCode);
}

void PLXAnimationAction::ReadCommon(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.Open("Action", 6, false, false, true);
    ReadActionFields(file);
    using R = PLXFieldReader;
    m_absolute = R::Or([&] { return int16_t(R::U16(file)); }, int16_t(0));
    m_easing = R::Or([&] { return R::I32(file); }, int32_t(0));
    m_duration = R::Or([&] { return R::I32(file); }, int32_t(0x10000));
    m_speed = R::Or([&] { return R::I32(file); }, int32_t(1));
    m_repeatKind = R::Or([&] { return int16_t(R::U16(file)); }, int16_t(kOnce));
    m_repeatCount = R::Or([&] { return int16_t(R::U16(file)); }, int16_t(2));
    m_endMode = R::Or([&] { return int16_t(R::U16(file)); }, int16_t(kContinue));
    m_timing = R::Or([&] { return R::U8(file); }, uint8_t(0));
    m_notify = R::Or([&] { return R::U8(file); }, uint8_t(1));
    m_startReversed = R::Or([&] { return R::U8(file); }, uint8_t(0));
}

bool PLXAnimationAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXAnimationAction*>(other);
    if (!o)
        return PLXObjectAction::Equals(other);
    return o->m_timing == m_timing && o->m_absolute == m_absolute && o->m_easing == m_easing &&
           o->m_duration == m_duration && o->m_speed == m_speed && o->m_repeatKind == m_repeatKind &&
           o->m_repeatCount == m_repeatCount && o->m_endMode == m_endMode && o->m_notify == m_notify &&
           o->m_startReversed == m_startReversed && PLXObjectAction::Equals(other);
}

int32_t PLXAnimationAction::GetDuration(PLXRecursiveObjectContainer*, int32_t& kind)
{
    const int64_t pass = int64_t(m_duration) * (m_endMode == kReturn ? 2 : 1);
    int64_t total;
    switch (m_repeatKind) {
    case kOnce:
        kind = 1;
        total = pass;
        break;
    case kCounted:
        kind = 1;
        total = pass * m_repeatCount;
        break;
    case kEndless:
        kind = 3;
        total = pass;
        break;
    default:
        kind = 0;
        return 0;
    }
    // Held to the 32-bit answer.
    return total > INT32_MAX ? INT32_MAX : total < INT32_MIN ? INT32_MIN : int32_t(total);
}

PLXAnimationTiming PLXAnimationAction::GetTiming(PLXActionNotifyCallback* callback) const
{
    PLXAnimationTiming t;
    t.timing = m_timing;
    t.duration = uint32_t(m_duration);
    t.speed = m_speed;
    t.passCount = m_repeatKind == kOnce ? 1 : m_repeatKind == kCounted ? m_repeatCount : int16_t(-1);
    t.endMode = m_endMode;
    t.absolute = m_absolute;
    t.easingId = m_easing;
    t.notifyOwner = m_notify != 0;
    t.startReversed = m_startReversed != 0;
    t.notify = callback;
    return t;
}
