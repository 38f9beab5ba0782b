#include "PLXCommon/Player/PLXContainerScriptMethods.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "PLXCommon/Player/IPLXPrinterAction.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "PLXCommon/Script/PLXScriptWaiting.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptGlobalObject.h"
#include "script/RKScriptSession.h"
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

// Resource argument of the sound methods: a {folder, file, type} object, any
// other object's text as a file name, else a resource name or a file name.
PLXResourceIdentifier ResolveResourceArgument(PLXRecursiveObjectContainer* node, const RKScriptValue& arg)
{
    PLXResourceIdentifier id;
    RKString text;
    arg.ToString(text);
    if (arg.IsObject() && arg.GetObject()) {
        RKScriptObject* o = arg.GetObject();
        const RKString folder("folder"), file("file"), type("type");
        if (o->HasProperty(folder) && o->HasProperty(file) && o->HasProperty(type)) {
            id.SetResource(o->Get(folder)->ToInteger(), o->Get(file)->ToInteger());
            id.SetType(PLXResourceType(uint32_t(o->Get(type)->ToInteger())));
            return id;
        }
        id.SetFileName(text.GetText(), -1);
        return id;
    }
    if (!PLXRecursiveObjectContainer::ResolveResourceName(node, text.GetText(), id))
        id.SetFileName(text.GetText(), -1);
    return id;
}

// The publication of the calling script: its scope, or its page's.
PLXPublication* CallingPublication(RKScriptExecutionContext* context)
{
    RKScriptSession* session = context ? context->GetSession() : nullptr;
    RKScriptGlobalObject* global = session ? session->GetGlobalObject() : nullptr;
    if (auto* publication = dynamic_cast<PLXPublication*>(global))
        return publication;
    if (auto* page = dynamic_cast<PLXPage*>(global))
        return page->GetPublication();
    return nullptr;
}

// The page instance the node is shown in: a placed object's, a page's run
// view instance.
PLXRecursiveObjectContainer* PageInstanceOf(PLXRecursiveObjectContainer* node)
{
    if (auto* page = dynamic_cast<PLXPage*>(node))
        return page->GetRunViewInstance();
    if (auto* host = dynamic_cast<PLXActionHost*>(node))
        return host->GetPageInstance();
    return nullptr;
}

// Ends the statement with no value.
RKScriptStatus& Finish(RKScriptStatus& status, RKScriptExecutionContext* context)
{
    return context ? PLXScriptCompleteCallNoWait(status, context, 0) : Nothing(status);
}

IPLXScriptSound::Factory& SoundFactory()
{
    static IPLXScriptSound::Factory factory;
    return factory;
}

// The sound for the resource: wave types on the channel, MIDI, else none.
IPLXScriptSound* MakeSound(PLXRecursiveObjectContainer* node, RKScriptExecutionContext* context,
                           const PLXResourceIdentifier& id, int32_t channel, bool flag)
{
    IPLXScriptSound::Request request;
    request.resource = id;
    request.channel = channel;
    request.flag = flag;
    request.pageInstance = PageInstanceOf(node);
    request.publication = CallingPublication(context);
    switch (id.GetType().GetCode()) {
    case PLXResourceType::Wave:
    case PLXResourceType::Mp3:
    case PLXResourceType::Ogg:
    case PLXResourceType::WindowsMedia:
        request.kind = IPLXScriptSound::Kind::Wave;
        break;
    case PLXResourceType::Midi:
        request.kind = IPLXScriptSound::Kind::Midi;
        request.channel = -1;
        request.flag = false;
        break;
    default:
        return nullptr;
    }
    const IPLXScriptSound::Factory& factory = SoundFactory();
    IPLXScriptSound* sound = factory ? factory(request) : nullptr;
    if (!sound)
        RKTRACE("PLXContainerScriptMethods : no sound object for \"%s\"\n", id.GetName().GetText());
    return sound;
}

int32_t ChannelOf(const RKScriptValue& arg)
{
    RKString text;
    arg.ToString(text);
    return text == RKString("any") ? -1 : arg.ToInteger();
}

bool WaitRequested(const RKScriptValue& arg)
{
    if (arg.IsString()) {
        RKString text;
        arg.ToString(text);
        return text == RKString("wait");
    }
    return arg.ToBoolean();
}

// Seconds to milliseconds, truncated; out of range gives 0.
int32_t Milliseconds(const RKScriptValue& arg)
{
    const double ms = arg.ToNumber() * 1000.0;
    if (!(ms > -2147483648.0 && ms < 2147483648.0))
        return 0;
    return int32_t(ms);
}

RKScriptStatus& OpenSound(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                          int32_t count, const RKScriptValue& thisValue)
{
    PLXRecursiveObjectContainer* node = NodeOf(thisValue);
    if (!node || count < 1 || !args)
        return Finish(status, context);
    const PLXResourceIdentifier id = ResolveResourceArgument(node, args[0]);
    const int32_t channel = count >= 2 ? ChannelOf(args[1]) : -1;
    const bool flag = count >= 3 && args[2].ToBoolean();
    IPLXScriptSound* sound = MakeSound(node, context, id, channel, flag);
    if (!sound)
        return Finish(status, context);
    RKScriptValue value(sound->GetScriptObject());
    sound->SetPlayCount(1);
    sound->SetStart(0);
    sound->SetEnd(-1);
    sound->SetVolume(100);
    sound->SetFadeIn(0);
    sound->SetFadeOut(0);
    return Answer(status, context, value);
}

RKScriptStatus& PlaySound(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                          int32_t count, const RKScriptValue& thisValue)
{
    if (!context)
        return Nothing(status);
    if (!PLXScriptBeginResumableCall(context))
        return PLXScriptCompleteCall(status, context, false);
    PLXRecursiveObjectContainer* node = NodeOf(thisValue);
    if (!node || count < 1 || !args)
        return Finish(status, context);
    const PLXResourceIdentifier id = ResolveResourceArgument(node, args[0]);
    bool flag = false, wait = false;
    int32_t plays = 1, volume = 100, start = 0, end = -1, fadeIn = 0, fadeOut = 0, channel = -1;
    if (count >= 2)
        flag = args[1].ToBoolean();
    if (count >= 3)
        plays = args[2].ToInteger();
    if (count == 4) {
        wait = WaitRequested(args[3]);
    } else if (count > 4) {
        volume = args[3].ToInteger();
        start = Milliseconds(args[4]);
        if (count >= 6)
            end = Milliseconds(args[5]);
        if (count >= 7)
            fadeIn = Milliseconds(args[6]);
        if (count >= 8)
            fadeOut = Milliseconds(args[7]);
        if (count >= 10)
            channel = ChannelOf(args[9]);
        if (count >= 11)
            wait = WaitRequested(args[10]);
    }
    IPLXScriptSound* sound = MakeSound(node, context, id, channel, flag);
    if (!sound)
        return Finish(status, context);
    RKScriptValue value(sound->GetScriptObject());
    sound->SetVolume(volume);
    sound->SetFadeIn(fadeIn);
    sound->SetFadeOut(fadeOut);
    auto* thread = context ? dynamic_cast<PLXScriptThread*>(context->GetSession()) : nullptr;
    const bool waiting = wait && thread;
    if (waiting) {
        thread->SetWaiting(true);
        sound->SetNotify(thread);
    }
    sound->Play(start, end, plays == INT32_MIN ? plays : plays - 1);
    if (!waiting) {
        context->SetReturnValue(value);
        return PLXScriptCompleteCallNoWait(status, context, 1);
    }
    return PLXScriptCompleteCall(status, context, false);
}

RKScriptStatus& PrintFile(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                          const RKScriptValue& thisValue)
{
    PLXRecursiveObjectContainer* node = NodeOf(thisValue);
    PLXApp* app = PLXApp::GetCurrent();
    // Without a name there is nothing to print.
    if (!node || count < 1 || !args || !app)
        return Nothing(status);
    uint32_t flags = IPLXPrinterAction::kPrintFileFlags;
    if (count >= 2 && args[1].ToBoolean())
        flags += IPLXPrinterAction::kFlagA;
    if (count >= 3 && args[2].ToBoolean())
        flags += IPLXPrinterAction::kFlagB;
    RKString name;
    args[0].ToString(name);
    PLXResourceIdentifier id;
    if (PLXRecursiveObjectContainer::ResolveResourceName(node, name.GetText(), id)) {
        const RKString resolved = id.GetResolvedName();
        if (!resolved.IsEmpty())
            name = resolved;
        else if (id.IsFileName() && !id.GetName().IsEmpty())
            name = id.GetName();
    }
    PLXCodedObject* made = PLXClassRegistry::Instance().Create(PLXContainerScriptMethods::kPrinterActionClass);
    auto* action = dynamic_cast<PLXObjectAction*>(made);
    auto* printer = dynamic_cast<IPLXPrinterAction*>(made);
    if (!action || !printer) {
        RKTRACE("PLXContainerScriptMethods : no printer action to print \"%s\"\n", name.GetText());
        if (action)
            action->Release();
        else
            delete made;
        return Nothing(status);
    }
    action->SetTarget(PLXPlayer::kPrinterCode);
    action->SetActionCode(IPLXPrinterAction::kPrintFile);
    printer->SetFileName(name);
    printer->SetFlags(flags);
    app->QueueRequest(action);
    return Nothing(status);
}

} // namespace PLXContainerScriptCalls

void PLXContainerScriptMethods::SetSoundFactory(IPLXScriptSound::Factory factory)
{
    PLXContainerScriptCalls::SoundFactory() = std::move(factory);
}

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
    {"OpenSound", PLXContainerScriptCalls::OpenSound, 0, 391},
    {"PlaySound", PLXContainerScriptCalls::PlaySound, 0, 389},
    {"PrintFile", PLXContainerScriptCalls::PrintFile, 0, 585},
    {nullptr, nullptr, 0, 0},
};
