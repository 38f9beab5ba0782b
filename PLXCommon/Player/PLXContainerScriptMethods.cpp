#include "PLXCommon/Player/PLXContainerScriptMethods.h"

#include <string_view>
#include <vector>

#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptStatus.h"
#include "script/RKScriptStandardObjectInstance.h"
#include "script/RKScriptValue.h"

namespace PLXContainerScriptCalls {

using PLXScriptMethodReply::Nothing;
using PLXScriptMethodReply::Answer;

PLXRecursiveObjectContainer* NodeOf(const RKScriptValue& value)
{
    return value.IsObject() ? dynamic_cast<PLXRecursiveObjectContainer*>(value.GetObject()) : nullptr;
}

RKScriptStatus& ReturnObject(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptObject* object)
{
    RKScriptValue v;
    if (object)
        v = RKScriptValue::MakeObjectHandle(object->GetHandle());
    else
        v.SetNull();
    return Answer(status, context, v);
}

std::vector<PLXRecursiveObjectContainer*> VisibleChildren(PLXRecursiveObjectContainer* node)
{
    std::vector<PLXRecursiveObjectContainer*> out;
    const int32_t n = node->GetNumberChildren();
    for (int32_t i = 0; i < n; ++i)
        if (PLXRecursiveObjectContainer* c = node->GetChildAt(i))
            if (PLXContainerScriptMethods::GetScriptIdentity(c))
                out.push_back(c);
    return out;
}

RKScriptStatus& GetParent(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                          const RKScriptValue& thisValue)
{
    PLXRecursiveObjectContainer* node = NodeOf(thisValue);
    PLXRecursiveObjectContainer* parent = node ? node->GetParent() : nullptr;
    return ReturnObject(status, context, parent ? PLXContainerScriptMethods::GetScriptIdentity(parent) : nullptr);
}

RKScriptStatus& GetFirstChild(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                              const RKScriptValue& thisValue)
{
    PLXRecursiveObjectContainer* node = NodeOf(thisValue);
    if (!node)
        return ReturnObject(status, context, nullptr);
    auto children = VisibleChildren(node);
    return ReturnObject(status, context,
                        children.empty() ? nullptr : PLXContainerScriptMethods::GetScriptIdentity(children[0]));
}

RKScriptStatus& GetNextChild(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                             int32_t count, const RKScriptValue& thisValue)
{
    PLXRecursiveObjectContainer* node = NodeOf(thisValue);
    PLXRecursiveObjectContainer* after = count >= 1 && args ? NodeOf(args[0]) : nullptr;
    if (!node || !after)
        return ReturnObject(status, context, nullptr);
    if (after->IsPageInstance())
        if (PLXRecursiveObjectContainer* page = after->GetInstancePage())
            after = page;
    const int32_t n = node->GetNumberChildren();
    int32_t at = -1;
    for (int32_t i = 0; i < n && at < 0; ++i)
        if (node->GetChildAt(i) == after)
            at = i;
    if (at >= 0)
        for (int32_t i = at + 1; i < n; ++i)
            if (RKScriptObject* o = PLXContainerScriptMethods::GetScriptIdentity(node->GetChildAt(i)))
                return ReturnObject(status, context, o);
    return ReturnObject(status, context, nullptr);
}

RKScriptStatus& GetNumberChildren(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                  int32_t, const RKScriptValue& thisValue)
{
    PLXRecursiveObjectContainer* node = NodeOf(thisValue);
    if (!node)
        return ReturnObject(status, context, nullptr);
    return Answer(status, context, RKScriptValue(int(VisibleChildren(node).size())));
}

RKScriptStatus& GetChild(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                         int32_t count, const RKScriptValue& thisValue)
{
    PLXRecursiveObjectContainer* node = NodeOf(thisValue);
    if (!node || count < 1 || !args)
        return ReturnObject(status, context, nullptr);
    const int32_t index = args[0].ToInteger();
    auto children = VisibleChildren(node);
    if (index < 0 || size_t(index) >= children.size())
        return ReturnObject(status, context, nullptr);
    return ReturnObject(status, context, PLXContainerScriptMethods::GetScriptIdentity(children[size_t(index)]));
}

RKScriptStatus& Find(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args, int32_t count,
                     const RKScriptValue& thisValue, bool deep)
{
    PLXRecursiveObjectContainer* node = NodeOf(thisValue);
    if (!node || count < 1 || !args)
        return ReturnObject(status, context, nullptr);
    RKString name;
    args[0].ToString(name);
    node->EnsureChildrenLoaded();
    // Depth-first pre-order with an explicit stack: no recursion on a deep tree.
    std::vector<PLXRecursiveObjectContainer*> stack;
    for (int32_t i = node->GetNumberChildren() - 1; i >= 0; --i)
        stack.push_back(node->GetChildAt(i));
    while (!stack.empty()) {
        PLXRecursiveObjectContainer* c = stack.back();
        stack.pop_back();
        if (!c)
            continue;
        RKScriptObject* o = PLXContainerScriptMethods::GetScriptIdentity(c);
        if (o && RKScriptNameMatches(name.GetText(), c->GetName().GetText()))
            return ReturnObject(status, context, o);
        if (deep)
            for (int32_t i = c->GetNumberChildren() - 1; i >= 0; --i)
                stack.push_back(c->GetChildAt(i));
    }
    return ReturnObject(status, context, nullptr);
}

RKScriptStatus& FindChild(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                          int32_t count, const RKScriptValue& thisValue)
{
    return Find(status, context, args, count, thisValue, false);
}

RKScriptStatus& FindDescendant(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                               int32_t count, const RKScriptValue& thisValue)
{
    return Find(status, context, args, count, thisValue, true);
}

RKScriptStatus& GetName(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                        const RKScriptValue& thisValue)
{
    PLXRecursiveObjectContainer* node = NodeOf(thisValue);
    if (!node)
        return Nothing(status);
    return Answer(status, context, RKScriptValue(node->GetName().GetText()));
}

RKScriptStatus& GetUniqueObjectID(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                                  const RKScriptValue& thisValue)
{
    PLXRecursiveObjectContainer* node = NodeOf(thisValue);
    if (!node)
        return Nothing(status);
    return Answer(status, context, RKScriptValue(PLXContainerScriptMethods::GetUniqueObjectID(node).GetText()));
}

RKScriptStatus& GetType(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                        const RKScriptValue& thisValue)
{
    PLXRecursiveObjectContainer* node = NodeOf(thisValue);
    if (!node)
        return Nothing(status);
    return Answer(status, context, RKScriptValue(PLXContainerScriptMethods::GetTypeName(node)));
}

RKScriptStatus& ToString(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                         const RKScriptValue& thisValue)
{
    PLXRecursiveObjectContainer* node = NodeOf(thisValue);
    if (!node)
        return Nothing(status);
    RKString text;
    text.Format("[PLXObject %s]", node->GetName().GetText());
    return Answer(status, context, RKScriptValue(text.GetText()));
}

RKScriptStatus& GetResource(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                            int32_t count, const RKScriptValue& thisValue)
{
    PLXRecursiveObjectContainer* node = NodeOf(thisValue);
    if (!node || count < 1 || !args)
        return Nothing(status);
    RKString name;
    args[0].ToString(name);
    PLXResourceIdentifier id;
    if (!PLXRecursiveObjectContainer::ResolveResourceName(node, name.GetText(), id))
        return Nothing(status);
    if (id.IsFileName()) {
        const RKString resolved = id.GetResolvedName();
        return Answer(status, context, RKScriptValue(resolved.IsEmpty() ? id.GetName().GetText() : resolved.GetText()));
    }
    auto* resource = new RKScriptStandardObjectInstance;
    RKScriptValue value(resource);
    resource->Put(RKString("folder"), RKScriptValue(double(id.GetResourceNumber())));
    resource->Put(RKString("file"), RKScriptValue(double(id.GetPart())));
    resource->Put(RKString("type"), RKScriptValue(double(id.GetType().GetCode())));
    resource->Put(RKString("filename"), RKScriptValue(id.GetName().GetText()));
    return Answer(status, context, value);
}

// The sound and printer classes belong to the sound and printing layers; until
// they are there these end as the methods do when nothing can be made.
RKScriptStatus& Unavailable(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                            const RKScriptValue&)
{
    return Nothing(status);
}

} // namespace PLXContainerScriptCalls

RKScriptObject* PLXContainerScriptMethods::GetScriptIdentity(PLXRecursiveObjectContainer* node)
{
    if (!node)
        return nullptr;
    if (node->IsPageInstance())
        if (auto* instance = dynamic_cast<PLXPageInstance*>(node))
            if (PLXScriptGlobalObject* scope = instance->GetScriptGlobalObject())
                return scope;
    return dynamic_cast<RKScriptObject*>(node);
}

RKString PLXContainerScriptMethods::GetUniqueObjectID(PLXRecursiveObjectContainer* node)
{
    const PLXObjectCode code = node->GetObjectCode();
    RKString text;
    text.Format("Object%02X_%04X_%08X", unsigned(uint16_t(code.kind)), unsigned(uint16_t(code.classId)),
                unsigned(code.uniqueNumber));
    return text;
}

const char* PLXContainerScriptMethods::GetTypeName(PLXRecursiveObjectContainer* node)
{
    const PLXObjectCode code = node->GetObjectCode();
    if (code.kind == 0) {
        switch (code.classId) {
        case 1: return "Publication";
        case 2: return "Chapter";
        case 4: return "Page";
        case 12: return "Timeline";
        case 13: return "Script";
        case 14: return "ObjectList";
        default: return "Unknown";
        }
    }
    if (code.kind == 1) {
        const char* own = node->GetTypeName();
        if (own && std::string_view(own) != "Unknown")
            return own;
        switch (code.classId) {
        case 1: return "Frame";
        case 2: return "Button";
        case 3: return "Image";
        case 4: return "Text";
        case 5: return "Video";
        case 8: return "Slideshow";
        case 10: return "Vector";
        case 11: return "Path";
        case 16: return "Scrollbar";
        case 17: return "Browser";
        case 18: return "Frameset";
        case 30: case 31: return "Rollover";
        case 32: return "ListBox";
        default: return "Unknown";
        }
    }
    if (code.kind == 6 && code.classId == 2)
        return "Polygon";
    return "Unknown";
}

const PLXScriptMethodEntry PLXContainerScriptMethods::MethodTable[] = {
    {"GetParent", PLXContainerScriptCalls::GetParent, 1, 362},
    {"GetFirstChild", PLXContainerScriptCalls::GetFirstChild, 1, 363},
    {"GetNextChild", PLXContainerScriptCalls::GetNextChild, 1, 364},
    {"GetNumberChildren", PLXContainerScriptCalls::GetNumberChildren, 1, 365},
    {"GetChild", PLXContainerScriptCalls::GetChild, 1, 366},
    {"FindChild", PLXContainerScriptCalls::FindChild, 1, 367},
    {"FindDescendant", PLXContainerScriptCalls::FindDescendant, 1, 368},
    {"GetName", PLXContainerScriptCalls::GetName, 1, 369},
    {"GetUniqueObjectID", PLXContainerScriptCalls::GetUniqueObjectID, 1, 370},
    {"GetType", PLXContainerScriptCalls::GetType, 1, 556},
    {"toString", PLXContainerScriptCalls::ToString, 1, 675},
    {"GetResource", PLXContainerScriptCalls::GetResource, 0, 0},
    {"OpenSound", PLXContainerScriptCalls::Unavailable, 0, 391},
    {"PlaySound", PLXContainerScriptCalls::Unavailable, 0, 389},
    {"PrintFile", PLXContainerScriptCalls::Unavailable, 0, 585},
    {nullptr, nullptr, 0, 0},
};
