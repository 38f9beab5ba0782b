#include "PLXCommon/Actions/PLXSoundObjectAction.h"

#include <cmath>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "script/RKScriptValue.h"

PLXSoundObjectAction::PLXSoundObjectAction(const PLXObjectCode& classCode) : PLXProlongedObjectAction(classCode)
{
    m_notify.owner = this;
}

PLXSoundObjectAction::PLXSoundObjectAction(const PLXSoundObjectAction& other) : PLXProlongedObjectAction(other)
{
    m_notify.owner = this;
    CopyFieldsOf(other);
}

bool PLXSoundObjectAction::IsStopCode(int32_t code)
{
    return code == kStop || code == kStopWave || code == kStopMidi || code == kStopCD || code == kPauseWave ||
           code == kResumeWave;
}

void PLXSoundObjectAction::CopyFieldsOf(const PLXSoundObjectAction& other)
{
    const int32_t code = other.GetActionCode();
    m_wait = other.m_wait;
    if (IsStopCode(code)) {
        m_fade = other.m_fade;
        m_legacy = other.m_legacy;
        m_selector = other.m_selector;
        m_channel = other.m_channel;
    } else if (code == kVolume) {
        // The legacy value is not carried over.
        m_volumeMode = other.m_volumeMode;
        m_volume = other.m_volume;
        m_fade = other.m_fade;
        m_channel = other.m_channel;
        m_selector = other.m_selector;
        m_variable = other.m_variable;
    } else if (code == kPlay || code == kPlayCD) {
        m_start = other.m_start;
        m_end = other.m_end;
        m_repeatCount = other.m_repeatCount;
        m_repeatMode = other.m_repeatMode;
    } else if (code != kStopAll) {
        RKTRACE("*** PLXSoundObjectAction::operator==() FAILED!! ***");
    }
}

void PLXSoundObjectAction::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadActionFields(file);
    int32_t code = GetActionCode();
    if (code == kOldPlay) {
        const int16_t classId = GetTarget().classId;
        if (classId == 0 || classId == 1)
            code = kPlay;
        else if (classId == 2)
            code = kPlayCD;
        SetActionCode(code);
    }
    if (code == kPlay || code == kPlayCD || code == kOldPlay) {
        m_start = R::Or([&] { return R::I32(file); }, 0);
        m_end = R::Or([&] { return R::I32(file); }, -1);
        m_repeatCount = R::Or([&] { return int16_t(R::U16(file)); }, int16_t(0));
        m_repeatMode = R::Or([&] { return R::U8(file); }, uint8_t(1));
        if (file.GetVersion() < kModeFromCountBelow) {
            if (m_repeatCount == 0)
                m_repeatMode = 0;
            else if (m_repeatCount == -1)
                m_repeatMode = 2;
        }
    } else if (code == kVolume) {
        m_volumeMode = R::Or([&] { return R::U8(file); }, uint8_t(0));
        m_volume = R::Or([&] { return int16_t(R::U16(file)); }, int16_t(100));
        m_fade = R::Or([&] { return R::I32(file); }, 0);
        if (file.GetVersion() < kLegacyVolumeBelow)
            m_legacy = R::Or([&] { return R::U8(file); }, uint8_t(7));
        m_channel = R::Or([&] { return R::I32(file); }, 0);
        m_selector = R::Or([&] { return R::U8(file); }, uint8_t(0));
        PLXString::ReadOrDefault(file, m_variable, "");
    } else if (IsStopCode(code)) {
        m_fade = R::Or([&] { return R::I32(file); }, 0);
        m_legacy = R::Or([&] { return R::U8(file); }, uint8_t(7));
        m_channel = R::Or([&] { return R::I32(file); }, -1);
        m_selector = R::Or([&] { return R::U8(file); }, uint8_t(0));
    } else if (code != kStopAll) {
        RKTRACE("*** PLXSoundObjectAction::ReadObject() - Unknown action code: %d ***\n", code);
    }
    m_wait = R::Or([&] { return R::U8(file); }, uint8_t(0));
}

bool PLXSoundObjectAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXSoundObjectAction*>(other);
    if (!o || !PLXProlongedObjectAction::Equals(o))
        return false;
    switch (GetActionCode()) {
    case kStop:
        return m_fade == o->m_fade && m_legacy == o->m_legacy && m_channel == o->m_channel &&
               m_selector == o->m_selector;
    case kStopAll:
    case kStopWave:
    case kStopMidi:
    case kStopCD:
    case kPauseWave:
    case kResumeWave:
        return true;
    case kVolume:
        return m_selector == o->m_selector && m_volume == o->m_volume && m_fade == o->m_fade &&
               m_channel == o->m_channel && m_volumeMode == o->m_volumeMode && m_variable == o->m_variable;
    case kPlay:
    case kPlayCD:
        return m_start == o->m_start && m_end == o->m_end && m_repeatCount == o->m_repeatCount &&
               m_repeatMode == o->m_repeatMode;
    default:
        RKTRACE("*** PLXSoundObjectAction::operator==() - Unknown action code: %d ***\n", GetActionCode());
        return false;
    }
}

int32_t PLXSoundObjectAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return PLXProlongedObjectAction::Attach(host);
}

void PLXSoundObjectAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    PLXProlongedObjectAction::Detach(host);
}

int32_t PLXSoundObjectAction::Execute(PLXActionNotifyCallback* callback, int32_t flag)
{
    const int32_t code = GetActionCode();
    if (code == kVolume && m_volumeMode == 2) {
        // The variable's value now: a later change does not move a fade already started.
        auto* resolved = new PLXSoundObjectAction(*this);
        double number = NAN;
        if (PLXScriptGlobalObject* scope = PLXActionScope::Of(m_host)) {
            RKScriptValue value;
            scope->GetVariable(m_variable, value);
            number = value.ToNumber();
        }
        resolved->m_volume = std::isfinite(number) ? int16_t(int32_t(std::fmod(std::trunc(number), 65536.0))) : 0;
        resolved->m_volumeMode = 0;
        const int32_t answer = resolved->PLXProlongedObjectAction::Execute(callback, flag);
        resolved->Release();
        return answer;
    }
    if (code == kPlay && !m_wait) {
        if (PLXApp* app = PLXApp::GetCurrent())
            app->PostRequest(this);
        return 1;
    }
    return PLXProlongedObjectAction::Execute(callback, flag);
}

void PLXSoundObjectAction::NotifyPart::AddRef()
{
    owner->AddRef();
}

void PLXSoundObjectAction::NotifyPart::Release()
{
    owner->Release();
}

void PLXSoundObjectAction::NotifyPart::OnSoundEvent(int32_t code, int32_t)
{
    if (code == RK_SOUND_FADE_ENDED)
        if (PLXActionNotifyCallback* callback = owner->GetCallback())
            callback->Notify(PLXActionNotifyCallback::kCompleted);
}
