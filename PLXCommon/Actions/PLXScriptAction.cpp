#include "PLXCommon/Actions/PLXScriptAction.h"

#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "PLXCommon/Script/PLXVariableChangeBatch.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXScriptAction::PLXScriptAction() : PLXActionListEntry(PLXObjectCode(3, 48, 0)) {}

PLXScriptAction::PLXScriptAction(const PLXObjectCode& code) : PLXActionListEntry(code) {}

PLXScriptAction::PLXScriptAction(const PLXScriptAction& other)
    : PLXActionListEntry(other), PLXActionNotifyCallback(), m_text(other.m_text)
{
}

PLXScriptAction::~PLXScriptAction() = default;

void PLXScriptAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    PLXString::Read(file, m_text);
}

bool PLXScriptAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXScriptAction*>(other);
    return o && o->m_text == m_text;
}

int32_t PLXScriptAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return PLXActionListEntry::Attach(host);
}

void PLXScriptAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
}

int32_t PLXScriptAction::Execute(PLXActionNotifyCallback* callback, int32_t)
{
    if (m_text.GetLength() == 0)
        return 1;
    PLXScriptGlobalObject* scope = PLXActionScope::Of(m_host);
    if (!m_parseTried) {
        // Parsed once: a script that fails is reported once and never again.
        m_parseTried = true;
        m_parser = PLXActionScope::Parse("Action", m_text, false, scope);
    }
    if (!m_parser || !scope)
        return 1;
    PLXVariableChangeBatch batch(scope);
    auto* thread = new PLXScriptThread(m_parser.get(), scope, PLXActionScope::ThisOf(m_host));
    if (thread->Execute()) {
        thread->RKReferenceClass::Release();
        return 1;
    }
    thread->SetCompletionCallback(this);
    scope->AddThread(thread);
    m_pending.Set(callback);
    return 0;
}

void PLXScriptAction::Notify(int32_t)
{
    m_pending.Tell(kCompleted);
}
