#include "PLXCommon/Actions/PLXCBTAction.h"

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Publication/PLXCBTManager.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

void PLXCBTAction::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    m_questions.clear();
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    // The command is always stored; a record cut before it does nothing.
    m_command = R::Or([&] { return R::I32(file); }, 0);
    m_value = R::Or([&] { return R::I32(file); }, 1);
    m_question = R::Or([&] { return R::Code(file); }, PLXObjectCode(0, 0, 0));
    const uint32_t count = R::Or([&] { return R::U32(file); }, 0u);
    // A count past the record's end keeps the codes that are there.
    for (uint32_t i = 0; i < count; ++i) {
        try {
            m_questions.push_back(R::Code(file));
        } catch (const RKFileNonFatalException&) {
            break;
        }
    }
    if (count == 0 && (m_command == kConfirmQuestion || m_command == kResetQuestion))
        m_questions.push_back(m_question);
}

bool PLXCBTAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXCBTAction*>(other);
    return o && o->m_command == m_command && o->m_value == m_value;
}

int32_t PLXCBTAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return 0;
}

void PLXCBTAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
}

void PLXCBTAction::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    remap.Remap(m_question);
    for (PLXObjectCode& code : m_questions)
        remap.Remap(code);
}

PLXObjectCode PLXCBTAction::EnclosingQuestion() const
{
    auto* object = dynamic_cast<PLXObject*>(m_host);
    PLXObjectCode code = object ? object->GetPageCode() : PLXObjectCode(0, 0, 0);
    if (!object) {
        // A page instance hosting the action stands for its page.
        if (auto* instance = dynamic_cast<PLXPageInstance*>(m_host))
            code = instance->GetPageCode();
        return code;
    }
    for (PLXRecursiveObjectContainer* c = object; c; c = c->GetParent())
        if (c->GetObjectCode().HasClass(1, 15))
            return c->GetObjectCode();
    return code;
}

int32_t PLXCBTAction::Execute(PLXActionNotifyCallback* callback, int32_t flag)
{
    (void)callback;
    (void)flag;
    if (!m_host)
        return 1;
    PLXRecursiveObjectContainer* context = m_host->GetPageInstance();
    PLXCBTManager* tests = PLXCBTManager::ForHost(m_host);
    if (!tests)
        return 1;
    std::vector<PLXObjectCode> questions = m_questions;
    if (questions.empty())
        questions.push_back(m_question);
    for (PLXObjectCode code : questions) {
        if (code == PLXObjectCode(0, 0, 0))
            code = EnclosingQuestion();
        switch (m_command) {
        case kConfirmQuestion: tests->ConfirmQuestion(code, context); break;
        case kSetUserAnswer: tests->SetUserAnswer(code, m_value, context); break;
        case kResetQuestion: tests->ResetQuestion(code, context); break;
        case kResetUserAnswer: tests->ResetUserAnswer(code, m_value, context); break;
        case kResetTopic: tests->ResetTopic(m_value, context); break;
        case kResetTest: tests->ResetAll(context); break;
        default: break;
        }
    }
    return 1;
}
