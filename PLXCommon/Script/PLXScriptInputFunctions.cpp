#include "PLXCommon/Script/PLXScriptInputFunctions.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Script/PLXGlobalFunctions.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/View/PLXView.h"
#include "platform/RKSysClipboard.h"
#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysHtmlHelp.h"
#include "platform/RKSysGlobalMemory.h"
#include "platform/RKSysKeyState.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDefs.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKUtil2/RKJoystick.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptValue.h"

namespace PLXScriptInputFunctionsDetail {

using PLXScriptMethodReply::Answer;

std::string Text(const RKScriptValue& value)
{
    return PLXScriptMethodReply::TextOf(value);
}

const std::map<std::string, int32_t>& KeyNames()
{
    // Made on first use; lives until the program ends.
    static const std::map<std::string, int32_t> names = [] {
        std::map<std::string, int32_t> m = {
            {"up", 0x26},       {"down", 0x28},     {"left", 0x25},     {"right", 0x27},     {"control", 0x11},
            {"shift", 0x10},    {"alt", 0x12},      {"backspace", 0x08}, {"enter", 0x0D},    {"caps", 0x14},
            {"pause", 0x13},    {"tab", 0x09},      {"escape", 0x1B},   {"pageup", 0x21},    {"pagedown", 0x22},
            {"end", 0x23},      {"home", 0x24},     {"print", 0x2C},    {"insert", 0x2D},    {"delete", 0x2E},
            {"help", 0x2F},     {"leftwin", 0x5B},  {"rightwin", 0x5C}, {"add", 0x6B},       {"multiply", 0x6A},
            {"subtract", 0x6D}, {"decimal", 0x6E},  {"divide", 0x6F},   {"numlock", 0x90},
        };
        for (int i = 1; i <= 24; ++i)
            m["f" + std::to_string(i)] = 0x70 + i - 1;
        for (int i = 0; i <= 9; ++i)
            m["numpad" + std::to_string(i)] = 0x60 + i;
        return m;
    }();
    return names;
}

bool Down(int32_t key)
{
    return (RKSysGetAsyncKeyState(key) & 0x8000) != 0;
}

#define PLX_INPUT_FUNCTION(name)                                                                                     \
    RKScriptStatus& name(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,           \
                         int32_t count, [[maybe_unused]] const RKScriptValue& thisValue)

PLX_INPUT_FUNCTION(IsKeyPressed)
{
    if (count < 1 || !args)
        return Answer(status, context, RKScriptValue());
    for (int32_t i = 0; i < count; ++i) {
        int32_t key = 0;
        if (args[i].IsNumber()) {
            const int32_t code = args[i].ToInteger();
            if (code < 1 || code > 255)
                continue;
            key = std::toupper(code);
        } else {
            const std::string text = Text(args[i]);
            if (text.size() == 1) {
                key = std::toupper(static_cast<unsigned char>(text[0]));
            } else {
                std::string lower = text;
                for (char& c : lower)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                key = PLXScriptInputFunctions::KeyCode(lower);
                if (!key)
                    return Answer(status, context, RKScriptValue());
            }
        }
        if (key && Down(key))
            return Answer(status, context, RKScriptValue::MakeBoolean(true));
    }
    return Answer(status, context, RKScriptValue::MakeBoolean(false));
}

PLX_INPUT_FUNCTION(IsMousePressed)
{
    if (count < 1 || !args)
        return Answer(status, context, RKScriptValue());
    const bool swapped = RKSysGetSystemMetrics(RK_SM_SWAPBUTTON) != 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!args[i].IsString())
            continue;
        std::string name = Text(args[i]);
        for (char& c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        int32_t button = 0;
        if (name == "LEFT")
            button = swapped ? RK_VK_RBUTTON : RK_VK_LBUTTON;
        else if (name == "RIGHT")
            button = swapped ? RK_VK_LBUTTON : RK_VK_RBUTTON;
        else if (name == "MIDDLE")
            button = RK_VK_MBUTTON;
        if (button && Down(button))
            return Answer(status, context, RKScriptValue::MakeBoolean(true));
    }
    return Answer(status, context, RKScriptValue::MakeBoolean(false));
}

PLX_INPUT_FUNCTION(GetKeyState)
{
    const int32_t key = count >= 1 && args ? PLXScriptInputFunctions::LockKey(Text(args[0])) : 0;
    // Toggled on and not held down.
    return Answer(status, context, RKScriptValue::MakeBoolean(key && RKSysGetKeyState(key) == 1));
}

PLX_INPUT_FUNCTION(SetKeyState)
{
    if (count < 2 || !args)
        return Answer(status, context, RKScriptValue::MakeBoolean(false));
    const int32_t key = PLXScriptInputFunctions::LockKey(Text(args[0]));
    const bool wanted = args[1].ToBoolean();
    if (!key || (RKSysGetKeyState(key) & 1) == (wanted ? 1 : 0))
        return Answer(status, context, RKScriptValue::MakeBoolean(false));
    // The display layer switches the reader's keyboard; the calling thread
    // sees the new state at once.
    const bool switched = RKSysGetDisplayBackend().SetLockKey(key, wanted);
    if (switched)
        RKSysAdoptKeySnapshot(RKSysTakeKeySnapshot());
    return Answer(status, context, RKScriptValue::MakeBoolean(switched));
}

PLX_INPUT_FUNCTION(GetJoystickState)
{
    (void)args;
    (void)count;
    RKApp* app = RKApp::GetCurrent();
    IRKJoystick* joystick = nullptr;
    if (!app || !app->GetSingleton(CLSID_RKJoystick, IID_IRKJoystick, reinterpret_cast<void**>(&joystick), nullptr,
                                   true) ||
        !joystick)
        return Answer(status, context, RKScriptValue());
    RKScriptValue result;
    if (joystick->Poll()) {
        const RKJoystickState* state = joystick->GetState();
        auto* object = new RKScriptObject();
        result = RKScriptValue(object);
        object->Put(RKString("x"), RKScriptValue(double(state->x)));
        object->Put(RKString("y"), RKScriptValue(double(state->y)));
        object->Put(RKString("z"), RKScriptValue(double(state->z)));
        object->Put(RKString("s"), RKScriptValue(double(state->slider)));
        object->Put(RKString("pov"), RKScriptValue(state->pov));
        const char* names[4] = {"f1", "f2", "f3", "f4"};
        for (int i = 0; i < 4; ++i)
            object->Put(RKString(names[i]), RKScriptValue::MakeBoolean(state->buttons && state->buttons[i] != 0));
    }
    joystick->Release();
    return Answer(status, context, result);
}

PLX_INPUT_FUNCTION(ToClipboard)
{
    if (count < 1 || !args)
        return Answer(status, context, RKScriptValue());
    if (args[0].IsObject()) {
        // A dead object raises the run-time error here.
        // The flag only from exactly two arguments.
        if (auto* object = dynamic_cast<PLXActiveGraphicalObject*>(args[0].GetObjectChecked()))
            object->CopyToClipboard(count == 2 && args[1].ToBoolean());
        return Answer(status, context, RKScriptValue());
    }
    if (!args[0].IsString())
        return Answer(status, context, RKScriptValue());
    const std::string text = Text(args[0]);
    if (text.empty())
        return Answer(status, context, RKScriptValue());
    RKSysHGLOBAL block = RKSysGlobalAlloc(RK_GMEM_MOVEABLE, text.size() + 1);
    void* p = block ? RKSysGlobalLock(block) : nullptr;
    if (!p) {
        if (block)
            RKSysGlobalFree(block);
        return Answer(status, context, RKScriptValue());
    }
    std::memcpy(p, text.c_str(), text.size() + 1);
    RKSysGlobalUnlock(block);
    // For the calling page's window, as a copy from the page itself.
    PLXPageInstance* instance = PLXGlobalFunctions::CallingInstance(thisValue);
    PLXView* view = instance ? instance->GetView() : nullptr;
    if (!RKSysOpenClipboard(view ? view->GetWindow() : 0)) {
        RKSysGlobalFree(block);
        return Answer(status, context, RKScriptValue());
    }
    RKSysEmptyClipboard();
    if (!RKSysSetClipboardData(RK_CF_TEXT, block))
        RKSysGlobalFree(block);
    RKSysCloseClipboard();
    return Answer(status, context, RKScriptValue());
}

// WinHelp files have no help engine here: the call does nothing, as without
// the system's help library.
PLX_INPUT_FUNCTION(NoHelp)
{
    (void)args;
    (void)count;
    return Answer(status, context, RKScriptValue());
}

// A compiled HTML Help file at the topic of a context number, or its index
// without one, in the player's help window. A name without a folder is the
// publication folder's when the file is there.
PLX_INPUT_FUNCTION(HtmlHelp)
{
    if (count < 1 || !args)
        return Answer(status, context, RKScriptValue());
    std::string file = Text(args[0]);
    const int32_t topic = count > 1 ? args[1].ToInteger() : 0;
    std::replace(file.begin(), file.end(), '\\', '/');
    if (!file.empty() && file[0] != '/') {
        PLXApp* app = PLXApp::GetCurrent();
        PLXFileManager* files = app ? app->GetFileManager() : nullptr;
        if (files && !files->GetPublicationFolder().IsEmpty()) {
            std::string folder = files->GetPublicationFolder().GetText();
            std::replace(folder.begin(), folder.end(), '\\', '/');
            if (!folder.empty() && folder.back() != '/')
                folder += '/';
            if (access((folder + file).c_str(), R_OK) == 0)
                file = folder + file;
        }
    }
    std::string why;
    if (!RKSysHtmlHelp(RKSysGetMainWindow(), file, topic != 0 ? RK_HH_HELP_CONTEXT : RK_HH_DISPLAY_INDEX,
                       uint32_t(topic), why))
        RKTRACE("HtmlHelp : %s\n", why.c_str());
    return Answer(status, context, RKScriptValue());
}

} // namespace PLXScriptInputFunctionsDetail

int32_t PLXScriptInputFunctions::KeyCode(const std::string& name)
{
    const auto& names = PLXScriptInputFunctionsDetail::KeyNames();
    const auto it = names.find(name);
    return it == names.end() ? 0 : it->second;
}

int32_t PLXScriptInputFunctions::LockKey(const std::string& name)
{
    switch (name.empty() ? 0 : std::toupper(static_cast<unsigned char>(name[0]))) {
    case 'C': return RK_VK_CAPITAL;
    case 'N': return RK_VK_NUMLOCK;
    case 'S': return RK_VK_SCROLL;
    default: return 0;
    }
}

const PLXScriptMethodEntry PLXScriptInputFunctions::MethodTable[] = {
    {"IsKeyPressed", PLXScriptInputFunctionsDetail::IsKeyPressed, 1, 543},
    {"IsMousePressed", PLXScriptInputFunctionsDetail::IsMousePressed, 1, 647},
    {"GetKeyState", PLXScriptInputFunctionsDetail::GetKeyState, 1, 1354},
    {"SetKeyState", PLXScriptInputFunctionsDetail::SetKeyState, 1, 1355},
    {"GetJoystickState", PLXScriptInputFunctionsDetail::GetJoystickState, 0, 1251},
    {"ToClipboard", PLXScriptInputFunctionsDetail::ToClipboard, 0, 440},
    {"WinHelp", PLXScriptInputFunctionsDetail::NoHelp, 1, 1287},
    {"HtmlHelp", PLXScriptInputFunctionsDetail::HtmlHelp, 1, 1289},
    {nullptr, nullptr, 0, 0},
};
