#include "PLXCommon/Actions/PLXEventCondition.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Actions/PLXEventCase.h"
#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXCBTManager.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Objects/PLXButton.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKException.h"
#include "script/RKScriptValue.h"

namespace PLXEventConditionDetail {

// A button reports its own state; anything else reads as up.
bool ReadsTheButton(PLXRecursiveObjectContainer* object)
{
    const auto* button = dynamic_cast<const PLXButton*>(object);
    return button && button->IsDown();
}

PLXEventCondition::ButtonDownReader s_buttonDown = &ReadsTheButton;

std::string Lower(const RKScriptValue& v)
{
    RKString text;
    v.ToString(text);
    std::string s(text.GetText(), size_t(text.GetLength()));
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

PLXEventCase* BooleanCase(bool value)
{
    auto* c = new PLXEventCase;
    PLXEventCase::Pair p;
    p.first = RKScriptValue::MakeBoolean(value);
    p.second = RKScriptValue::MakeBoolean(value);
    c->AddPair(p);
    return c;
}

} // namespace PLXEventConditionDetail

void PLXEventCondition::SetButtonDownReader(ButtonDownReader reader)
{
    PLXEventConditionDetail::s_buttonDown = reader ? reader : &PLXEventConditionDetail::ReadsTheButton;
}

PLXEventCondition::PLXEventCondition(int32_t sourceKind) : PLXActionListEntry(PLXObjectCode(3, 23, 0))
{
    m_flags = sourceKind == kExpression ? kMadeAsExpression : 0;
    SetSourceKind(sourceKind);
}

PLXEventCondition::PLXEventCondition(const PLXObjectCode& code) : PLXActionListEntry(code) {}

PLXEventCondition::PLXEventCondition(const PLXEventCondition& other)
    : PLXActionListEntry(other), m_kind(other.m_kind), m_flags(other.m_flags), m_textA(other.m_textA),
      m_textB(other.m_textB), m_operandKind(other.m_operandKind), m_object(other.m_object), m_mode(other.m_mode),
      m_number(other.m_number)
{
    for (PLXEventCase* c : other.m_cases)
        m_cases.push_back(new PLXEventCase(*c));
    Normalise();
}

PLXEventCondition::~PLXEventCondition()
{
    for (PLXEventCase* c : m_cases)
        c->Release();
}

void PLXEventCondition::SetSourceKind(int32_t kind)
{
    m_kind = kind;
    if (kind == kTopic)
        m_mode = 6;
    else if (kind == kTest)
        m_mode = 9;
}

void PLXEventCondition::SetTextA(const char* text)
{
    m_textA = text;
    m_parser.reset();
}

void PLXEventCondition::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    const uint32_t version = file.GetVersion();
    m_flags = version > kWideFlagsVersion ? PLXFieldReader::Or([&] { return PLXFieldReader::U16(file); }, uint16_t(0))
                                          : PLXFieldReader::Or([&] { return PLXFieldReader::U8(file); }, uint8_t(0));
    PLXString::ReadOrDefault(file, m_textA, "");
    PLXString::ReadOrDefault(file, m_textB, "");
    m_parser.reset();
    RemoveAllCases(false);
    if (version > kCasesVersion) {
        m_kind = PLXFieldReader::U8(file);
        const uint16_t count = PLXFieldReader::Or([&] { return PLXFieldReader::U16(file); }, uint16_t(0));
        // Each case is a record below the condition, in order; a count
        // beyond the records there keeps those that are.
        PLXObjectCode code;
        int32_t more = count ? PLXObjectCodeWalk::FindFirstObjectCode(file, code, 4) : 0;
        for (uint16_t i = 0; i < count && more; ++i) {
            auto* c = new PLXEventCase;
            try {
                PLXFolderScope caseScope(file);
                caseScope.OpenObjectChunk(code, 4);
                c->Read(file);
            } catch (...) {
                c->Release();
                throw;
            }
            m_cases.push_back(c);
            more = PLXObjectCodeWalk::FindNextObjectCode(file, code, 4);
        }
    }
    m_operandKind = PLXFieldReader::Or([&] { return PLXFieldReader::U8(file); }, uint8_t(0));
    m_object = PLXFieldReader::Or([&] { return PLXFieldReader::Code(file); }, PLXObjectCode(0, 0, 0));
    m_mode = PLXFieldReader::Or([&] { return PLXFieldReader::U8(file); }, uint8_t(0));
    m_number = PLXFieldReader::Or([&] { return PLXFieldReader::U32(file); }, uint32_t(0));
    if (m_kind == kVariable && !(m_object == PLXObjectCode(0, 0, 0)) && (m_flags & kOldQuestion))
        m_kind = kQuestion;
    Normalise();
}

bool PLXEventCondition::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXEventCondition*>(other);
    return o && o->m_kind == m_kind && o->m_flags == m_flags && o->m_operandKind == m_operandKind &&
           o->m_textA == m_textA && o->m_textB == m_textB && o->m_object == m_object && o->m_mode == m_mode &&
           o->m_number == m_number;
}

int32_t PLXEventCondition::Attach(PLXActionHost* host)
{
    m_host = host;
    for (PLXEventCase* c : m_cases)
        if (PLXActionList* list = c->GetActionList())
            list->Attach(host);
    return 1;
}

void PLXEventCondition::Detach(PLXActionHost* host)
{
    for (PLXEventCase* c : m_cases)
        if (PLXActionList* list = c->GetActionList())
            list->Detach(host);
    m_host = nullptr;
    m_parser.reset();
    PLXActionListEntry::Detach(host);
}

int32_t PLXEventCondition::Visit(Visitor visitor, intptr_t user)
{
    visitor(this, user);
    for (PLXEventCase* c : m_cases)
        if (PLXActionList* list = c->GetActionList())
            list->Visit(visitor, user);
    return 0;
}

void PLXEventCondition::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    for (PLXEventCase* c : m_cases)
        if (PLXActionList* list = c->GetActionList())
            list->RemapObjectCodes(remap);
    remap.Remap(m_object);
}

bool PLXEventCondition::GetVariableValue()
{
    PLXScriptGlobalObject* scope = PLXActionScope::Of(m_host);
    // A name no scope holds leaves the value undefined.
    RKScriptValue v;
    if (scope)
        scope->GetVariable(m_textA, v);
    RKScriptValue o(m_textB.GetText(), m_textB.GetLength());
    if (m_operandKind == 1) {
        o.ConvertToNumber();
    } else if (m_operandKind == 2) {
        o = RKScriptValue("");
        if (scope)
            scope->GetVariable(m_textB, o);
    }
    bool r;
    switch (m_flags & kOperatorMask) {
    case 0:
        r = RKScriptValue::IsEqual(o, RKScriptValue::MakeBoolean(true));
        break;
    case 1:
        r = RKScriptValue::IsEqual(o, RKScriptValue::MakeBoolean(false));
        break;
    case 2:
        r = RKScriptValue::IsEqual(v, o);
        break;
    case 3:
        r = RKScriptValue::IsNotEqual(v, o);
        break;
    case 4:
        r = RKScriptValue::IsLess(v, o);
        break;
    case 5:
        r = RKScriptValue::IsLessOrEqual(v, o);
        break;
    case 6:
        r = RKScriptValue::IsGreater(v, o);
        break;
    case 7:
        r = RKScriptValue::IsGreaterOrEqual(v, o);
        break;
    case 8:
        r = PLXEventConditionDetail::Lower(v).find(PLXEventConditionDetail::Lower(o)) != std::string::npos;
        break;
    case 9:
        r = v.ToBoolean();
        break;
    default:
        r = true;
        break;
    }
    return Negated(r);
}

void PLXEventCondition::GetExpressionValue(RKScriptValue& value)
{
    value.SetUndefined();
    // A failed parse is tried again at the next run.
    if (!m_parser)
        m_parser = PLXActionScope::Parse("Event Condition", m_textA, true, PLXActionScope::Of(m_host));
    if (!m_parser)
        return;
    RKScriptValue result;
    if (PLXActionScope::Evaluate(m_parser.get(), m_host, result))
        value = result;
}

bool PLXEventCondition::GetQuestionValue()
{
    PLXCBTManager* tests = PLXCBTManager::ForHost(m_host);
    if (!tests)
        return Negated(false);
    const bool answered = tests->IsQuestionAnswered(m_object);
    bool r = false;
    switch (m_mode) {
    case 0:
        r = !answered;
        break;
    case 1:
        // Answers count from 1 here and from 0 in the test manager.
        r = answered && m_number >= 1 && tests->IsAnswerChosen(m_object, int32_t(m_number - 1));
        break;
    case 2:
        r = answered && tests->IsCorrectAnswerChosen(m_object);
        break;
    case 3:
        r = answered && !tests->IsCorrectAnswerChosen(m_object);
        break;
    case 4: {
        const PLXCBTManager::Question* q = tests->FindQuestion(m_object);
        r = answered && q && q->correct;
        break;
    }
    default:
        break;
    }
    return Negated(r);
}

bool PLXEventCondition::GetButtonValue()
{
    auto* instance = dynamic_cast<PLXPageInstance*>(m_host ? m_host->GetPageInstance() : nullptr);
    PLXRecursiveObjectContainer* object = instance ? instance->FindObjectByCode(m_object, true) : nullptr;
    const bool down = object && object->GetObjectCode().HasClass(1, 2) && PLXEventConditionDetail::s_buttonDown(object);
    return Negated(down);
}

bool PLXEventCondition::GetTopicValue()
{
    PLXCBTManager* tests = PLXCBTManager::ForHost(m_host);
    const size_t topics = tests ? tests->GetTopicStateCount() : 0;
    bool r = false;
    if (m_number < topics) {
        const int32_t topic = int32_t(m_number);
        const bool finished = tests->IsTopicFinished(topic), passed = tests->IsTopicPassed(topic);
        r = m_mode == 5 ? finished : m_mode == 6 ? finished && passed : m_mode == 7 ? finished && !passed : false;
    }
    return Negated(r);
}

bool PLXEventCondition::GetTestValue()
{
    PLXCBTManager* tests = PLXCBTManager::ForHost(m_host);
    bool r = false;
    if (tests) {
        const bool finished = tests->IsCourseFinished(), failed = tests->IsCourseFailed();
        r = m_mode == 8 ? finished : m_mode == 9 ? finished && !failed : m_mode == 10 ? finished && failed : false;
    }
    return Negated(r);
}

void PLXEventCondition::GetValue(RKScriptValue& value)
{
    const bool expression = m_kind == kExpression || (m_flags & kAsExpression);
    try {
        if (m_kind == kQuestion)
            value = RKScriptValue::MakeBoolean(GetQuestionValue());
        else if (m_kind == kTopic)
            value = RKScriptValue::MakeBoolean(GetTopicValue());
        else if (m_kind == kTest)
            value = RKScriptValue::MakeBoolean(GetTestValue());
        else if (m_kind == kButton)
            value = RKScriptValue::MakeBoolean(GetButtonValue());
        else if (expression)
            GetExpressionValue(value);
        else
            value = RKScriptValue::MakeBoolean(GetVariableValue());
    } catch (RKException* x) {
        // A script error while computing: false, or undefined for an expression.
        delete x;
        if (expression && m_kind != kQuestion && m_kind != kTopic && m_kind != kTest && m_kind != kButton)
            value.SetUndefined();
        else
            value = RKScriptValue::MakeBoolean(false);
    }
}

int32_t PLXEventCondition::Execute(PLXActionNotifyCallback* callback, int32_t)
{
    if (!m_host)
        return 2;
    RKScriptValue value;
    GetValue(value);
    for (size_t i = 0; i < m_cases.size(); ++i) {
        PLXEventCase* c = m_cases[i];
        if (c->Matches(value))
            return c->Run(callback);
    }
    return 1;
}

void PLXEventCondition::Normalise()
{
    if (m_kind != kExpression)
        return;
    PLXEventCase* open = nullptr;
    for (auto it = m_cases.begin(); it != m_cases.end();) {
        if ((*it)->GetPairCount() != 0) {
            ++it;
            continue;
        }
        if (!open)
            open = *it;
        else
            (*it)->Release();
        it = m_cases.erase(it);
    }
    m_cases.push_back(open ? open : new PLXEventCase);
}

bool PLXEventCondition::AddCase(PLXEventCase* c, bool normalise)
{
    if (!c || std::find(m_cases.begin(), m_cases.end(), c) != m_cases.end())
        return false;
    const size_t before = m_cases.size();
    c->AddRef();
    m_cases.push_back(c);
    if (normalise)
        Normalise();
    return m_cases.size() > before;
}

bool PLXEventCondition::InsertCase(PLXEventCase* c, PLXEventCase* reference, bool after)
{
    if (!c || std::find(m_cases.begin(), m_cases.end(), c) != m_cases.end())
        return false;
    auto at = std::find(m_cases.begin(), m_cases.end(), reference);
    if (at == m_cases.end())
        return false;
    c->AddRef();
    m_cases.insert(after ? at + 1 : at, c);
    Normalise();
    return true;
}

bool PLXEventCondition::RemoveCase(PLXEventCase* c, bool normalise)
{
    auto at = std::find(m_cases.begin(), m_cases.end(), c);
    if (at == m_cases.end())
        return false;
    m_cases.erase(at);
    c->Release();
    if (normalise)
        Normalise();
    return true;
}

void PLXEventCondition::RemoveAllCases(bool normalise)
{
    for (PLXEventCase* c : m_cases)
        c->Release();
    m_cases.clear();
    m_cursor = 0;
    if (normalise)
        Normalise();
}

PLXEventCase* PLXEventCondition::GetFirstCase(bool normalise)
{
    if (normalise)
        Normalise();
    m_cursor = 0;
    return GetNextCase();
}

PLXEventCase* PLXEventCondition::GetNextCase()
{
    return m_cursor < m_cases.size() ? m_cases[m_cursor++] : nullptr;
}

PLXEventCase* PLXEventCondition::FindBooleanCase(bool value, bool create)
{
    const RKScriptValue v = RKScriptValue::MakeBoolean(value);
    for (PLXEventCase* c : m_cases)
        if (c->Matches(v))
            return c;
    if (!create)
        return nullptr;
    PLXEventCase* c = PLXEventConditionDetail::BooleanCase(value);
    m_cases.push_back(c);
    return c;
}

PLXEventCase* PLXEventCondition::FindTrueCase(bool create)
{
    return FindBooleanCase(true, create);
}

PLXEventCase* PLXEventCondition::FindFalseCase(bool create)
{
    return FindBooleanCase(false, create);
}
