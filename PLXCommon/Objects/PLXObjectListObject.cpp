#include "PLXCommon/Objects/PLXObjectListObject.h"

#include <iterator>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptValue.h"

using PLXObjectListProperties = PLXObjectListObject::PLXObjectListObjectProperties;

// Framed: the unnamed properties record holds the object level's record,
// then the listed codes.
void PLXObjectListProperties::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenNext();
    PLXObjectObjectProperties::Read(file);
    m_listed.clear();
    m_shown.clear();
    const int32_t count = R::Or([&] { return R::I32(file); }, int32_t(0));
    // Each code needs 8 bytes: a count beyond the record ends with its data.
    for (int32_t i = 0; i < count; ++i) {
        PLXObjectCode code;
        try {
            code = R::Code(file);
        } catch (const RKFileNonFatalException&) {
            break;
        }
        if (!code.IsZero())
            m_listed.push_back(code);
    }
}

void PLXObjectListProperties::CopyFrom(const PLXObjectProperties& other)
{
    auto* o = dynamic_cast<const PLXObjectListObjectProperties*>(&other);
    if (!o || o == this)
        return;
    PLXObjectObjectProperties::CopyFrom(other);
    m_listed = o->m_listed;
    m_shown = o->m_shown;
}

void PLXObjectListProperties::TakeListedFrom(PLXObjectListObjectProperties& other)
{
    if (&other == this)
        return;
    m_listed = std::move(other.m_listed);
    other.m_listed.clear();
}

PLXObjectListProperties::Codes::iterator PLXObjectListProperties::NodeAt(int32_t index)
{
    const int32_t n = int32_t(m_listed.size());
    if (index < 0 || index >= n)
        return m_listed.end();
    if (index < n / 2)
        return std::next(m_listed.begin(), index);
    return std::prev(m_listed.end(), n - index);
}

bool PLXObjectListProperties::GetListedAt(int32_t index, PLXObjectCode& out) const
{
    auto it = const_cast<PLXObjectListObjectProperties*>(this)->NodeAt(index);
    if (it == m_listed.end())
        return false;
    out = *it;
    return true;
}

void PLXObjectListProperties::WalkListed(const std::function<void(const PLXObjectCode&)>& visit) const
{
    for (const PLXObjectCode& code : m_listed)
        visit(code);
}

bool PLXObjectListProperties::RemoveLastShown(PLXObjectCode& out)
{
    if (m_shown.empty())
        return false;
    out = m_shown.back();
    m_shown.pop_back();
    return true;
}

bool PLXObjectListProperties::IsShown(const PLXObjectCode& code) const
{
    for (const PLXObjectCode& c : m_shown)
        if (c == code)
            return true;
    return false;
}

void PLXObjectListProperties::Add(const PLXObjectCode& code, int32_t position)
{
    auto at = position == -1 ? m_listed.end() : NodeAt(position);
    m_listed.insert(at, code);
}

bool PLXObjectListProperties::Remove(const PLXObjectCode& code)
{
    for (auto it = m_listed.begin(); it != m_listed.end(); ++it)
        if (*it == code) {
            m_listed.erase(it);
            for (auto s = m_shown.begin(); s != m_shown.end(); ++s)
                if (*s == code) {
                    m_shown.erase(s);
                    break;
                }
            return true;
        }
    return false;
}

int32_t PLXObjectListProperties::Find(const PLXObjectCode& code) const
{
    int32_t index = 0;
    for (const PLXObjectCode& c : m_listed) {
        if (c == code)
            return index;
        ++index;
    }
    return -1;
}

// ---- script

namespace PLXObjectListScript {

// The list and the argument's object; false (nothing done) when either is missing.
bool Resolve(RKScriptValue* args, int32_t count, const RKScriptValue& thisValue,
             PLXObjectListObject::PLXObjectListObjectProperties*& list, PLXObjectCode& code)
{
    auto* self = dynamic_cast<PLXObjectListObject*>(thisValue.GetObjectChecked());
    if (!self || count < 1 || !args || !args[0].IsObject())
        return false;
    auto* object = dynamic_cast<PLXObject*>(args[0].GetObject());
    list = self->GetObjectListProperties();
    if (!object || !list)
        return false;
    code = object->GetObjectCode();
    return true;
}

RKScriptStatus& AddObject(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                          const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXObjectListObject::PLXObjectListObjectProperties* list = nullptr;
    PLXObjectCode code;
    if (!Resolve(args, count, thisValue, list, code))
        return status;
    list->Add(code, count >= 2 ? args[1].ToInteger() : -1);
    return status;
}

RKScriptStatus& RemoveObject(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                             int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXObjectListObject::PLXObjectListObjectProperties* list = nullptr;
    PLXObjectCode code;
    if (!Resolve(args, count, thisValue, list, code))
        return status;
    const bool removed = list->Remove(code);
    if (context)
        context->SetReturnValue(RKScriptValue::MakeBoolean(removed));
    status.Set(RKScriptStatusReturn);
    return status;
}

RKScriptStatus& FindObjectPosition(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                   int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXObjectListObject::PLXObjectListObjectProperties* list = nullptr;
    PLXObjectCode code;
    if (!Resolve(args, count, thisValue, list, code))
        return status;
    if (context)
        context->SetReturnValue(RKScriptValue(list->Find(code)));
    status.Set(RKScriptStatusReturn);
    return status;
}

} // namespace PLXObjectListScript

const PLXScriptMethodEntry PLXObjectListObject::MethodTable[] = {
    {"AddObject", PLXObjectListScript::AddObject, 0, 0},
    {"RemoveObject", PLXObjectListScript::RemoveObject, 0, 0},
    {"FindObjectPosition", PLXObjectListScript::FindObjectPosition, 1, 0},
    {nullptr, nullptr, 0, 0},
};

PLXScriptPrototypeObject* PLXObjectListObject::CreatePrototype()
{
    return new PLXScriptPrototypeObject(
        {MethodTable, PLXObject::MethodTable, PLXContainerScriptMethods::MethodTable, PLXScriptEventHandler::MethodTable});
}
