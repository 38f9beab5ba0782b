#include "PLXCommon/Actions/PLXSetVariableAction.h"

#include <cstdio>

#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXSetVariableAction::PLXSetVariableAction() : PLXActionListEntry(PLXObjectCode(3, 86, 0)) {}

PLXSetVariableAction::PLXSetVariableAction(const PLXObjectCode& code)
    : PLXActionListEntry(PLXObjectCode(code.kind, code.classId, 0))
{
}

PLXSetVariableAction::PLXSetVariableAction(const PLXSetVariableAction& other)
    : PLXActionListEntry(other), m_name(other.m_name), m_source(other.m_source), m_append(other.m_append),
      m_index(other.m_index), m_style(other.m_style)
{
    if (m_source <= kStored)
        m_value = other.m_value;
    else if (m_source == kVariable || m_source == kExpression)
        m_text = other.m_text;
}

PLXSetVariableAction::~PLXSetVariableAction() = default;

void PLXSetVariableAction::SetStoredValue(const RKScriptValue& value)
{
    m_source = kStored;
    m_value = value;
    m_style = 108;
}

void PLXSetVariableAction::SetSourceVariable(const char* name)
{
    m_source = kVariable;
    m_text = name;
    m_style = 108;
}

void PLXSetVariableAction::SetExpression(const char* text)
{
    m_source = kExpression;
    m_text = text;
    m_style = 109;
    m_parser.reset();
}

void PLXSetVariableAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    PLXString::ReadOrDefault(file, m_name, "");
    m_source = PLXFieldReader::Or([&] { return PLXFieldReader::U8(file); }, uint8_t(kStored));
    m_value = RKScriptValue();
    m_text = "";
    m_parser.reset();
    try {
        if (m_source <= kStored)
            m_value.Read(file);
        else if (m_source == kVariable || m_source == kExpression)
            PLXString::Read(file, m_text);
    } catch (const RKFileNonFatalException&) {
    }
    m_append = PLXFieldReader::Or([&] { return PLXFieldReader::U8(file); }, uint8_t(0));
    m_index = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, kWholeVariable);
    m_style = PLXFieldReader::Or([&] { return PLXFieldReader::U32(file); }, m_source == kExpression ? 109u : 108u);
}

bool PLXSetVariableAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXSetVariableAction*>(other);
    if (!o || !(o->m_name == m_name) || o->m_index != m_index || o->m_source != m_source || o->m_append != m_append)
        return false;
    if (m_source <= kStored)
        return RKScriptValue::IsEqual(o->m_value, m_value);
    if (m_source == kVariable || m_source == kExpression)
        return o->m_text == m_text;
    return false;
}

int32_t PLXSetVariableAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return 0;
}

void PLXSetVariableAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    m_parser.reset();
    PLXActionListEntry::Detach(host);
}

bool PLXSetVariableAction::MakeValue(PLXScriptGlobalObject* scope, RKScriptValue& value)
{
    if (m_source == kVariable) {
        if (RKScriptValue* found = scope->FindVariable(m_text))
            value = *found;
        return true;
    }
    if (m_source == kExpression) {
        // A failed parse is tried again at the next run; this run assigns
        // undefined.
        if (!m_parser)
            m_parser = PLXActionScope::Parse("Set Variable Action", m_text, true, scope);
        if (!m_parser)
            return false;
        PLXActionScope::Evaluate(m_parser.get(), m_host, value, scope);
        return true;
    }
    value = m_value;
    return true;
}

int32_t PLXSetVariableAction::Execute(PLXActionNotifyCallback*, int32_t)
{
    if (!m_host)
        return 2;
    PLXScriptGlobalObject* scope = PLXActionScope::Of(m_host);
    if (!scope)
        return 1;
    RKScriptValue value;
    // Without a value (an expression that does not parse) V stays undefined.
    if (!MakeValue(scope, value))
        value = RKScriptValue();
    if (m_index == kWholeVariable) {
        if (m_append && scope->FindVariable(m_name)) {
            RKScriptValue current;
            scope->GetVariable(m_name, current);
            RKString text, tail;
            current.ToString(text);
            text += value.ToString(tail);
            scope->SetVariable(m_name, RKScriptValue(text.GetText(), text.GetLength()));
        } else {
            scope->SetVariable(m_name, value);
        }
        return 1;
    }
    char property[16];
    std::snprintf(property, sizeof property, "%d", m_index);
    if (m_append) {
        RKScriptValue current;
        scope->GetObjectProperty(m_name, property, current);
        RKString text, tail;
        current.ToString(text);
        text += value.ToString(tail);
        scope->SetObjectProperty(m_name, property, RKScriptValue(text.GetText(), text.GetLength()));
    } else {
        scope->SetObjectProperty(m_name, property, value);
    }
    return 1;
}
