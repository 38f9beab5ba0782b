#include "PLXCommon/Actions/PLXEventLoop.h"

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXGraphicalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "script/RKScriptValue.h"

PLXEventLoop::PLXEventLoop() : PLXEventLoop(PLXObjectCode(3, 53, 0)) {}

PLXEventLoop::PLXEventLoop(const PLXObjectCode& code) : PLXActionListEntry(code), m_list(new PLXActionList) {}

PLXEventLoop::PLXEventLoop(const PLXEventLoop& other)
    : PLXActionListEntry(other), PLXActionNotifyCallback(), RKUpdateTarget(), m_mode(other.m_mode),
      m_count(other.m_count), m_condition(other.m_condition), m_visibleOnly(other.m_visibleOnly),
      m_list(other.m_list ? other.m_list->Clone() : new PLXActionList)
{
}

PLXEventLoop::~PLXEventLoop()
{
    SetUpdating(false, 0);
    if (m_list)
        m_list->Release();
}

void PLXEventLoop::SetCondition(const char* text)
{
    m_condition = text;
    m_parser.reset();
}

void PLXEventLoop::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_mode = PLXFieldReader::Or([&] { return PLXFieldReader::U32(file); }, uint32_t(kEndless));
    m_count = 0;
    m_condition = "";
    m_parser.reset();
    if (m_mode == kCounted)
        m_count = PLXFieldReader::Or([&] { return PLXFieldReader::U32(file); }, uint32_t(1));
    else if (m_mode == kWhile)
        PLXString::Read(file, m_condition);
    m_visibleOnly = PLXFieldReader::Or([&] { return PLXFieldReader::U8(file); }, uint8_t(0));
    if (m_list)
        m_list->Release();
    m_list = new PLXActionList;
    m_list->Read(file);
}

bool PLXEventLoop::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXEventLoop*>(other);
    if (!o || o->m_mode != m_mode)
        return false;
    switch (m_mode) {
    case kEndless:
        return true;
    case kCounted:
        return o->m_count == m_count;
    case kWhile:
        return o->m_condition == m_condition;
    default:
        return false;
    }
}

int32_t PLXEventLoop::Attach(PLXActionHost* host)
{
    m_runState = kIdle;
    m_list->Attach(host);
    m_host = host;
    return 1;
}

void PLXEventLoop::Detach(PLXActionHost* host)
{
    m_runState = kIdle;
    SetUpdating(false, 0);
    m_list->Detach(host);
    m_host = nullptr;
    m_parser.reset();
    m_pending.Set(nullptr);
    PLXActionListEntry::Detach(host);
}

int32_t PLXEventLoop::Visit(Visitor visitor, intptr_t user)
{
    visitor(this, user);
    m_list->Visit(visitor, user);
    return 0;
}

void PLXEventLoop::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    m_list->RemapObjectCodes(remap);
}

bool PLXEventLoop::TestCondition()
{
    // A failed parse is tried again at the next test.
    if (!m_parser)
        m_parser = PLXActionScope::Parse("Event Condition", m_condition, true, PLXActionScope::Of(m_host));
    if (!m_parser)
        return false;
    RKScriptValue result;
    if (!PLXActionScope::Evaluate(m_parser.get(), m_host, result))
        return false;
    return result.ToBoolean();
}

bool PLXEventLoop::StartPass()
{
    m_runState = kIdle;
    if (m_visibleOnly)
        if (auto* object = dynamic_cast<PLXGraphicalObject*>(m_host))
            if (!object->IsShown())
                return true;
    if (m_mode == kCounted) {
        if (++m_passes >= int64_t(m_count))
            return true;
    } else if (m_mode == kWhile) {
        if (!TestCondition())
            return true;
    }
    m_runState = kStarting;
    if (m_list->Run(this) == 0) {
        // A report inside the run may have started the next pass already.
        if (m_runState == kStarting)
            m_runState = kRunning;
        return false;
    }
    m_runState = kPassDone;
    return false;
}

void PLXEventLoop::Finish()
{
    m_pending.Tell(kCompleted);
}

int32_t PLXEventLoop::Execute(PLXActionNotifyCallback* callback, int32_t)
{
    if (m_runState != kIdle)
        return 2;
    if (m_mode == kWhile && !TestCondition())
        return 1;
    m_passes = -1;
    if (StartPass())
        return 1;
    m_pending.Set(callback);
    if (m_runState == kPassDone)
        SetUpdating(true, 0);
    return 0;
}

void PLXEventLoop::Notify(int32_t result)
{
    if (result != kCompleted)
        return;
    RKReferenceClass::AddRef(); // the caller may drop the last other reference
    if (StartPass())
        Finish();
    else if (m_runState == kPassDone)
        SetUpdating(true, 0);
    RKReferenceClass::Release();
}

void PLXEventLoop::Update(uint32_t, bool& keep)
{
    keep = false;
    if (m_runState != kPassDone)
        return;
    RKReferenceClass::AddRef();
    if (StartPass())
        Finish();
    keep = m_runState == kPassDone;
    RKReferenceClass::Release();
}
