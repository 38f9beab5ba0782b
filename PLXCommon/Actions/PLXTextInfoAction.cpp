#include "PLXCommon/Actions/PLXTextInfoAction.h"

#include <string_view>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "PLXCommon/Script/IPLXTextCounts.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptTextFunctions.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXTextInfoAction::PLXTextInfoAction() : PLXActionListEntry(PLXObjectCode(3, 113, 0)) {}

PLXTextInfoAction::PLXTextInfoAction(const PLXObjectCode& code)
    : PLXActionListEntry(PLXObjectCode(code.kind, code.classId, 0))
{
}

PLXTextInfoAction::PLXTextInfoAction(const PLXTextInfoAction& other)
    : PLXActionListEntry(other), m_operation(other.m_operation), m_result(other.m_result), m_kind(other.m_kind),
      m_object(other.m_object), m_source(other.m_source)
{
}

void PLXTextInfoAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_operation = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, int32_t(kWords));
    PLXString::Read(file, m_result);
    m_kind = PLXFieldReader::Or([&] { return uint32_t(PLXFieldReader::U8(file)); }, kTextObject);
    m_object = PLXObjectCode(0, 0, 0);
    m_source = "";
    if (m_kind == kTextObject)
        m_object = PLXFieldReader::Or([&] { return PLXFieldReader::Code(file); }, PLXObjectCode(0, 0, 0));
    else if (m_kind == kVariable)
        PLXString::Read(file, m_source);
}

bool PLXTextInfoAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXTextInfoAction*>(other);
    if (!o || o->m_kind != m_kind || o->m_operation != m_operation)
        return false;
    if (m_kind == kTextObject)
        return o->m_object == m_object;
    return o->m_source == m_source;
}

int32_t PLXTextInfoAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return 0;
}

void PLXTextInfoAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
}

int32_t PLXTextInfoAction::Execute(PLXActionNotifyCallback*, int32_t)
{
    if (!m_host)
        return 2;
    PLXScriptGlobalObject* scope = PLXActionScope::Of(m_host);
    if (!scope)
        return 1;
    int32_t count = 0;
    if (m_kind == kTextObject) {
        PLXRecursiveObjectContainer* page = m_host->GetPageInstance();
        auto* text = dynamic_cast<IPLXTextCounts*>(page ? page->FindChildByCode(m_object, true) : nullptr);
        if (text)
            count = m_operation == kWords ? text->GetTextWordCount()
                    : m_operation == kLines ? text->GetTextLineCount()
                                            : 0;
    } else {
        RKScriptValue* found = scope->FindVariable(m_source);
        if (!found)
            return 1;
        RKString value;
        found->ToString(value);
        const std::string_view text(value.GetText(), size_t(value.GetLength()));
        count = m_operation == kWords ? PLXScriptTextFunctions::CountWords(text)
                : m_operation == kLines ? PLXScriptTextFunctions::CountLines(text)
                                        : 0;
    }
    scope->SetVariable(m_result, RKScriptValue(count));
    return 1;
}
