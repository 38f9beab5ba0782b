#include "PLXCommon/Objects/PLXBrowser.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "PLXCommon/Actions/PLXBrowserAction.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXBrowserHost.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXVirtualResourceIdentifier.h"
#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/View/PLXView.h"
#include "platform/RKSysCodePage.h"
#include "platform/RKSysColors.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysFlash.h"
#include "platform/RKSysGdiTypes.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysRegistry.h"
#include "platform/RKSysShell.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "rklib2/RKUtil2/RKUrlParts.h"
#include "script/RKScriptExecutionContext.h"

namespace PLXBrowserDetail {

constexpr int32_t kMenuColour = RK_COLOR_MENU;
constexpr uint32_t kPaint = 0x000F;
// Posted to the host window: a movie's calls wait to be run.
constexpr uint32_t kMovieCommands = 0x0400 + 0x119;
// The browser support component that hosts the web control.
constexpr RKGUID kHostObject = RKMakeGUID("{FC598BEF-F90F-11D0-BE5A-00403338E4FF}");
constexpr uint32_t kFlashType = 19;
constexpr int32_t kNoId = -2000;

// Why the control could not be made, said once a run.
void SayWhyOnce(const std::string& why)
{
    static bool said = false;
    if (said || why.empty())
        return;
    said = true;
    std::fprintf(stderr, "Browser object: %s; the page is opened in the desktop's browser where the object allows it.\n",
                 why.c_str());
}

// The scheme of an address ("" for a path; a one-letter "scheme" is a drive).
std::string SchemeOf(const char* address)
{
    const char* p = address;
    while (*p && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' || *p == '.'))
        ++p;
    if (*p != ':' || p - address < 2 || !std::isalpha(static_cast<unsigned char>(*address)))
        return std::string();
    std::string s(address, size_t(p - address));
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace PLXBrowserDetail

// Framed: the object's unnamed properties record holds the graphical level's
// record, then the pane's own fields.
void PLXBrowser::PLXBrowserProperties::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenNext();
    PLXGraphicalObjectProperties::Read(file);
    navigateAtStart = R::Or([&] { return R::U8(file); }, uint8_t(1));
    if (file.GetVersion() <= kPageTextVersion) {
        RKString name;
        file.ReadString(name);
        page.SetFileName(name.GetText(), -1);
    } else {
        page.Read(file);
    }
    askFirst = R::Or([&] { return R::U8(file); }, uint8_t(0));
    border = R::Or([&] { return R::U8(file); }, uint8_t(1));
    statusBar = R::Or([&] { return R::U8(file); }, uint8_t(1));
    requestFlag = R::Or([&] { return uint32_t(R::U8(file)); }, uint32_t(0));
    openExternally = R::Or([&] { return R::U8(file); }, uint8_t(1));
    file.ReadString(text);
}

void PLXBrowser::PLXBrowserProperties::CopyFrom(const PLXObjectProperties& other)
{
    if (auto* o = dynamic_cast<const PLXBrowserProperties*>(&other); o && o != this) {
        navigateAtStart = o->navigateAtStart;
        page = o->page;
        askFirst = o->askFirst;
        border = o->border;
        statusBar = o->statusBar;
        requestFlag = o->requestFlag;
        openExternally = o->openExternally;
        text = o->text;
    }
    PLXGraphicalObjectProperties::CopyFrom(other);
}

bool PLXBrowser::BrowserChildWindowCallback::FilterMessage(uint32_t message, uint32_t, uint32_t)
{
    if (message == PLXBrowserDetail::kMovieCommands) {
        m_owner.RunFSCommands();
        return true;
    }
    if (message != PLXBrowserDetail::kPaint)
        return false;
    m_owner.PaintHost();
    return true;
}

PLXBrowser::~PLXBrowser()
{
    *m_self = nullptr;
    ReleaseControl();
    if (m_hostWindow)
        if (auto* view = dynamic_cast<PLXRunView*>(GetView()))
            view->DestroyChildWindow(m_hostWindow);
}

PLXBrowser::PLXBrowserProperties* PLXBrowser::GetBrowserProperties()
{
    return dynamic_cast<PLXBrowserProperties*>(GetProperties());
}

void PLXBrowser::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    PLXWindowedGraphicalObject::Attach(pageInstance, flag);
    PLXView* view = GetView();
    auto* runView = view && view->IsRunView() ? dynamic_cast<PLXRunView*>(view) : nullptr;
    if (!runView)
        return;
    RKRect rect;
    GetRect(rect);
    m_hostWindow = runView->CreateChildWindow(rect, &m_callback);
    if (m_hostWindow && !m_created)
        CreateControl();
}

void PLXBrowser::Detach(PLXRecursiveObjectContainer* pageInstance)
{
    if (m_mode == 1)
        Stop();
    PLXView* view = GetView();
    if (auto* runView = view && view->IsRunView() ? dynamic_cast<PLXRunView*>(view) : nullptr) {
        // The control's window goes before the window it sits in.
        ReleaseControl();
        if (m_hostWindow)
            runView->DestroyChildWindow(m_hostWindow);
        m_hostWindow = 0;
        PLXWindowedGraphicalObject::Detach(pageInstance);
        m_created = 0;
        m_createError = false;
        return;
    }
    PLXWindowedGraphicalObject::Detach(pageInstance);
}

void PLXBrowser::Start()
{
    PLXGraphicalObject::Start();
    PLXView* view = GetView();
    if (!view || !view->IsRunView())
        return;
    if (m_hostWindow && IsShown())
        RKSysShowWindow(m_hostWindow, RK_SW_SHOWNORMAL);
    Reposition();
    PLXBrowserProperties* p = GetBrowserProperties();
    PLXApp* app = PLXApp::GetCurrent();
    if (p && p->navigateAtStart && !p->page.IsEmpty() && app) {
        auto* request = new PLXBrowserAction;
        request->SetTarget(GetObjectCode());
        request->SetActionCode(PLXBrowserAction::kNavigate);
        request->SetViewCode(GetViewCode());
        request->SetPageCode(GetPageCode());
        request->SetParameter(int32_t(p->requestFlag));
        app->QueueRequest(request);
        m_busy = 1;
        UpdateStatus();
        StartPoll();
    } else {
        m_busy = 0;
        UpdateStatus();
    }
}

void PLXBrowser::Show(int32_t depth)
{
    if (m_hostWindow)
        RKSysShowWindow(m_hostWindow, RK_SW_SHOWNORMAL);
    PLXWindowedGraphicalObject::Show(depth);
    m_painted = 2;
    UpdateStatus();
}

void PLXBrowser::Hide(int32_t depth)
{
    RKSysRect screen{0, 0, 0, 0};
    RKSysHWND parent = 0;
    if (m_hostWindow) {
        RKSysGetWindowRect(m_hostWindow, screen);
        parent = RKSysGetParent(m_hostWindow);
        RKSysShowWindow(m_hostWindow, RK_SW_HIDE);
    }
    PLXWindowedGraphicalObject::Hide(depth);
    if (parent) {
        RKSysPoint corners[2] = {{screen.left, screen.top}, {screen.right, screen.bottom}};
        RKSysMapWindowPoints(0, parent, corners, 2);
        const RKSysRect r{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        RKSysInvalidateRect(parent, &r, true);
    }
}

void PLXBrowser::SetRect(const RKRect& rect, bool redraw)
{
    PLXWindowedGraphicalObject::SetRect(rect, redraw);
    if (PLXView* view = GetView(); view && view->IsRunView())
        Reposition();
}

bool PLXBrowser::CreateControl()
{
    if (!m_hostWindow)
        return false;
    RKInterfacePtr<IRKDispatch> host;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !app->CreateInstance(PLXBrowserDetail::kHostObject, IID_IRKDispatch, host) || !host) {
        PLXBrowserDetail::SayWhyOnce("no browser host object is registered");
        ShowCreateError();
        return false;
    }
    m_host.SetDispatch(host.Get());
    PLXBrowserProperties* p = GetBrowserProperties();
    m_mode = p && p->page.GetType().GetCode() == PLXBrowserDetail::kFlashType ? 1 : 0;
    const RKVariant window = RKVariant::FromInt(int32_t(m_hostWindow));
    if (m_mode == 1) {
        void* made = nullptr;
        if (RKSysCoCreateInstance(RKSysCom::CLSID_ShockwaveFlash, RKSysCom::kInprocHandler | RKSysCom::kInprocServer,
                                  RKSysCom::IID_IUnknown, &made) != RKSysCom::kOk ||
            !made) {
            ReleaseControl();
            return false;
        }
        auto* flash = static_cast<RKSysComUnknown*>(made);
        // The handler outlives nothing of the browser: the token goes dead
        // with the control.
        std::shared_ptr<PLXBrowser*> self = m_self;
        auto* held = new PLXHostedControl(flash, [self](const std::string& command, const std::string& arguments) {
            if (*self)
                (*self)->OnFSCommand(command, arguments);
        });
        flash->Release();
        const RKVariant control = RKVariant::FromDispatch(held);
        held->Release();
        if (m_host.Call("AttachToControl", nullptr, &window, &control) != RK_DISP_S_OK) {
            RKVariant why;
            m_host.GetProperty("LastError", &why);
            RKTRACE("PLXBrowser::CreateControl : %s\n", RKSysUtf16ToUtf8(why.GetString()).c_str());
            ReleaseControl();
            return false;
        }
    } else if (m_host.Call("AttachToWebInterface", nullptr, &window) != RK_DISP_S_OK) {
        RKVariant why;
        m_host.GetProperty("LastError", &why);
        PLXBrowserDetail::SayWhyOnce(RKSysUtf16ToUtf8(why.GetString()));
        ReleaseControl();
        ShowCreateError();
        return false;
    }
    RKVariant control, controlWindow;
    if (m_host.GetProperty("GetWebDispatchPtr", &control) != RK_DISP_S_OK || control.GetType() != RK_VT_DISPATCH ||
        !control.GetDispatch() || m_host.GetProperty("m_HWND", &controlWindow) != RK_DISP_S_OK) {
        ReleaseControl();
        ShowCreateError();
        return false;
    }
    m_control.SetDispatch(control.GetDispatch());
    m_controlWindow = RKSysHWND(uint32_t(controlWindow.GetInt()));
    m_busyId = PLXBrowserDetail::kNoId;
    m_createError = false;
    RKSysShowWindow(m_controlWindow, RK_SW_HIDE);
    m_created = 1;
    Reposition();
    RKSysShowWindow(m_controlWindow, RK_SW_SHOWNORMAL);
    return true;
}

void PLXBrowser::OnFSCommand(const std::string& command, const std::string& arguments)
{
    // The call comes from inside the movie's page; what the publication does
    // with it (a trigger may leave the page, taking the movie with it) runs
    // once the page's message is done.
    m_commands.emplace_back(command, arguments);
    if (m_commands.size() == 1 && m_hostWindow)
        RKSysPostMessage(m_hostWindow, PLXBrowserDetail::kMovieCommands, 0, 0);
}

void PLXBrowser::RunFSCommands()
{
    std::vector<std::pair<std::string, std::string>> commands;
    commands.swap(m_commands);
    for (const auto& [command, arguments] : commands) {
        // A movie's call sets the publication's variable the command names
        // (the converse of navigating to a variable's value), so triggers
        // on that variable see it; a movie creates no variables.
        PLXScriptGlobalObject* scope = GetScriptScope();
        const RKString name(command.c_str());
        if (command.empty() || !scope || !scope->FindVariable(name)) {
            RKTRACE("PLXBrowser::RunFSCommands : the movie's command \"%s\" names no variable\n", command.c_str());
            continue;
        }
        scope->SetVariable(name, RKScriptValue(arguments.c_str(), int32_t(arguments.size())));
        // The page may have been left.
        if (!m_created)
            break;
    }
}

void PLXBrowser::ReleaseControl()
{
    m_commands.clear();
    m_control.SetDispatch(nullptr);
    m_host.SetDispatch(nullptr);
    m_controlWindow = 0;
    m_busyId = PLXBrowserDetail::kNoId;
}

void PLXBrowser::ShowCreateError()
{
    m_createError = true;
    if (m_hostWindow)
        RKSysInvalidateRect(m_hostWindow, nullptr, true);
}

void PLXBrowser::PaintHost()
{
    RKSysPaintStruct ps;
    RKSysWindowDC* dc = RKSysBeginPaint(m_hostWindow, ps);
    if (!dc)
        return;
    RKSysRect client{0, 0, 0, 0};
    RKSysGetClientRect(m_hostWindow, client);
    PLXBrowserProperties* p = GetBrowserProperties();
    const uint32_t menu = RKSysGetSysColor(PLXBrowserDetail::kMenuColour);
    if (p && p->border) {
        dc->FillSolid(client, 0x000000);
        const RKSysRect inside{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
        dc->FillSolid(inside, menu);
    } else {
        dc->FillSolid(client, menu);
    }
    if (m_createError)
        if (RKSysDC* gdi = dc->GetDC()) {
            PLXApp* app = PLXApp::GetCurrent();
            const RKString text = app ? app->GetTranslatedText(kCreateErrorText) : RKString("");
            RKSysRect r = client;
            gdi->SetBkMode(RKSYS_TRANSPARENT);
            gdi->SetTextColor(0x000000);
            gdi->DrawText(text.GetText(), -1, &r, RKSYS_DT_CENTER | RKSYS_DT_VCENTER | RKSYS_DT_SINGLELINE);
        }
    m_painted = 2;
    PaintStatus(dc);
    RKSysEndPaint(m_hostWindow, ps);
}

int32_t PLXBrowser::PaintStatus(RKSysWindowDC* dc)
{
    PLXBrowserProperties* p = GetBrowserProperties();
    if (!p || !p->statusBar || !dc)
        return 0;
    RKSysDC* gdi = dc->GetDC();
    if (!gdi)
        return 0;
    RKSysTextMetricA metrics{};
    gdi->GetTextMetrics(&metrics);
    const int32_t h = metrics.tmHeight;
    if (m_painted == m_busy)
        return h;
    const char* text = m_busy ? "  Connecting....." : "  Idle";
    RKSysRect client{0, 0, 0, 0};
    RKSysGetClientRect(m_hostWindow, client);
    RKSysRect bar{client.left, client.bottom - (h + 2), client.right, client.bottom};
    dc->FillSolid(bar, RKSysGetSysColor(PLXBrowserDetail::kMenuColour));
    RKSysRect r{bar.left + 1, bar.top, bar.right, bar.bottom};
    gdi->SetBkMode(RKSYS_TRANSPARENT);
    gdi->SetTextColor(0x000000);
    gdi->DrawText(text, -1, &r, RKSYS_DT_BOTTOM | RKSYS_DT_SINGLELINE);
    m_painted = m_busy;
    return h;
}

int32_t PLXBrowser::UpdateStatus()
{
    if (!m_hostWindow)
        return 0;
    RKSysWindowDC* dc = RKSysGetDC(m_hostWindow);
    if (!dc)
        return 0;
    const int32_t h = PaintStatus(dc);
    RKSysReleaseDC(m_hostWindow, dc);
    return h;
}

void PLXBrowser::Reposition()
{
    PLXView* view = GetView();
    if (!view || !m_hostWindow)
        return;
    RKRect r;
    GetRect(r);
    view->ScaleRectToWindow(r);
    view->OffsetRectToWindow(r);
    RKRect moved = r;
    moved.Offset(-1, 0);
    RKSysMoveWindow(m_hostWindow, moved.left, moved.top, r.Width(), r.Height(), true);
    // The control under the border, above the status line.
    const int32_t s = UpdateStatus();
    const int32_t reserve = s ? s + 2 : 0;
    PLXBrowserProperties* p = GetBrowserProperties();
    if (m_controlWindow) {
        if (p && p->border)
            RKSysMoveWindow(m_controlWindow, 1, 1, r.Width() - 2, r.Height() - reserve - 2, true);
        else
            RKSysMoveWindow(m_controlWindow, 0, 0, r.Width(), r.Height() - reserve, true);
    }
    m_painted = 2;
    UpdateStatus();
}

bool PLXBrowser::IsOpenableAddress(const char* address)
{
    // A leading '-' would read as an option of the opener.
    if (!address || !*address || *address == '-')
        return false;
    const std::string scheme = PLXBrowserDetail::SchemeOf(address);
    return scheme.empty() || scheme == "http" || scheme == "https" || scheme == "file";
}

RKString PLXBrowser::ResolveAddress(const RKString& text)
{
    PLXBrowserProperties* p = GetBrowserProperties();
    PLXResourceIdentifier id;
    if (!text.IsEmpty())
        id.SetFileName(text.GetText(), -1);
    else if (p)
        id = p->page;
    if (id.IsEmpty())
        return RKString("");
    PLXVirtualResourceIdentifier source;
    source.SetNoWatch(true);
    source.SetName(id);
    PLXResourceIdentifier resolved;
    source.Resolve(resolved, GetScriptScope());
    const RKString& name = resolved.GetName();
    // An address on the web stays as it is; a name is the file manager's.
    if (resolved.IsFileName() && !PLXBrowserDetail::SchemeOf(name.GetText()).empty())
        return name;
    PLXApp* app = PLXApp::GetCurrent();
    RKString path;
    if (app && app->GetFileManager() && app->GetFileManager()->ResolvePath(resolved, path))
        return path;
    return name;
}

void PLXBrowser::Navigate(const PLXBrowserAction* request)
{
    RKString address;
    if (request && request->GetActionCode() == PLXBrowserAction::kNavigateToVariable) {
        if (PLXScriptGlobalObject* scope = GetScriptScope())
            if (RKScriptValue* value = scope->FindVariable(request->GetVariableName()))
                value->ToString(address);
    } else {
        address = ResolveAddress(request ? request->GetAddress() : RKString(""));
    }
    Navigate(address);
}

void PLXBrowser::Navigate(const RKString& address)
{
    if (address.IsEmpty())
        return;
    PLXBrowserProperties* p = GetBrowserProperties();
    PLXApp* app = PLXApp::GetCurrent();
    if (p && p->askFirst && !(app && app->ConfirmOnce()))
        return;
    if (m_created || CreateControl()) {
        m_busy = 1;
        UpdateStatus();
        StartPoll();
        std::string key;
        const bool moved = SaveBrowserFlags(address, key);
        const RKVariant url = RKVariant::FromAnsi(address.GetText());
        if (m_mode == 1) {
            const RKVariant layer = RKVariant::FromInt(0);
            m_control.Call("LoadMovie", nullptr, &layer, &url);
        } else {
            m_control.Call("Navigate", nullptr, &url);
        }
        if (moved)
            RestoreBrowserFlags(key);
        return;
    }
    if (p && p->openExternally)
        OpenInDefaultBrowser(address);
}

void PLXBrowser::OpenInDefaultBrowser(const RKString& address)
{
    // Only web and file addresses reach the reader's browser, as one
    // argument; the system's settings are not touched.
    if (!IsOpenableAddress(address.GetText())) {
        RKTRACE("PLXBrowser::OpenInDefaultBrowser : refused %s\n", address.GetText());
        return;
    }
    RKSysShellOpen(address.GetText());
}

void PLXBrowser::Command(const char* name)
{
    if (!m_created)
        return;
    m_busy = 1;
    UpdateStatus();
    StartPoll();
    m_control.CallNoResult(name);
}

void PLXBrowser::Stop()
{
    Command("Stop");
}

void PLXBrowser::Back()
{
    Command("GoBack");
}

void PLXBrowser::Forward()
{
    Command("GoForward");
}

void PLXBrowser::Refresh()
{
    Command("Refresh");
}

void PLXBrowser::Home()
{
    if (!m_created && !CreateControl())
        return;
    Command("GoHome");
}

void PLXBrowser::Print(bool prompt)
{
    IRKDispatch* control = m_control.GetDispatch();
    if (!m_created || !control)
        return;
    IRKOleCommandTarget* target = nullptr;
    if (!RKQueryInterface(control, IID_IRKOleCommandTarget, &target) || !target)
        return;
    target->Exec(nullptr, RK_OLECMDID_PRINT, prompt ? RK_OLECMDEXECOPT_PROMPTUSER : RK_OLECMDEXECOPT_DONTPROMPTUSER,
                 nullptr, nullptr);
    target->Release();
}

bool PLXBrowser::SaveBrowserFlags(const RKString& address, std::string& key)
{
    RKUrlParts parts;
    parts.Split(address.GetText());
    if (parts.kind != 0 || !parts.extension[0])
        return false;
    char path[300];
    std::snprintf(path, sizeof path, "SOFTWARE\\Classes\\%s", parts.extension);
    RKSysHKEY extensionKey = 0;
    if (RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, path, 0, RK_KEY_READ, &extensionKey) != 0)
        return false;
    char className[261] = {};
    uint32_t size = 260, type = 0;
    const bool named = RKSysRegQueryValueEx(extensionKey, nullptr, &type, className, &size) == 0 && className[0];
    RKSysRegCloseKey(extensionKey);
    if (!named)
        return false;
    className[260] = 0;
    char classPath[300];
    std::snprintf(classPath, sizeof classPath, "SOFTWARE\\Classes\\%s", className);
    RKSysHKEY classKey = 0;
    if (RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, classPath, 0, RK_KEY_ALL_ACCESS, &classKey) != 0)
        return false;
    bool moved = false;
    uint32_t value = 0;
    size = sizeof value;
    if (RKSysRegQueryValueEx(classKey, "RK_BrowserFlags", &type, &value, &size) != 0) {
        size = sizeof value;
        if (RKSysRegQueryValueEx(classKey, "BrowserFlags", &type, &value, &size) == 0 && type == RK_REG_DWORD &&
            RKSysRegSetValueEx(classKey, "RK_BrowserFlags", RK_REG_DWORD, &value, sizeof value) == 0) {
            RKSysRegDeleteValue(classKey, "BrowserFlags");
            key = classPath;
            moved = true;
        }
    }
    RKSysRegCloseKey(classKey);
    return moved;
}

void PLXBrowser::RestoreBrowserFlags(const std::string& key)
{
    RKSysHKEY classKey = 0;
    if (RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, key.c_str(), 0, RK_KEY_ALL_ACCESS, &classKey) != 0)
        return;
    uint32_t value = 0, size = sizeof value, type = 0;
    if (RKSysRegQueryValueEx(classKey, "RK_BrowserFlags", &type, &value, &size) == 0 &&
        RKSysRegSetValueEx(classKey, "BrowserFlags", RK_REG_DWORD, &value, sizeof value) == 0)
        RKSysRegDeleteValue(classKey, "RK_BrowserFlags");
    RKSysRegCloseKey(classKey);
}

void PLXBrowser::StartPoll()
{
    // One chain at a time: a poll already waiting carries on the chain.
    PLXApp* app = PLXApp::GetCurrent();
    if (m_pendingPolls > 0 || !app)
        return;
    auto* request = new PLXBrowserAction;
    request->SetTarget(GetObjectCode());
    request->SetActionCode(PLXBrowserAction::kPoll);
    request->SetViewCode(GetViewCode());
    request->SetPageCode(GetPageCode());
    ++m_pendingPolls;
    app->ScheduleDelayed(request, kPollMs);
}

void PLXBrowser::Poll()
{
    if (m_pendingPolls > 0)
        --m_pendingPolls;
    // Without a control there is no "Busy" to read: the line goes idle and
    // the chain ends.
    if (!m_created) {
        m_busy = 0;
        UpdateStatus();
        return;
    }
    if (m_busyId == PLXBrowserDetail::kNoId)
        m_busyId = m_control.GetDispID("Busy");
    if (m_busyId == -1)
        return;
    RKVariant busy;
    m_control.GetProperty("Busy", &busy);
    m_busy = busy.GetBool() ? 1 : 0;
    UpdateStatus();
    StartPoll();
}

int32_t PLXBrowser::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    auto* request = dynamic_cast<PLXBrowserAction*>(action);
    if (!request || !HasClassCode(request->GetTarget()))
        return PLXWindowedGraphicalObject::ReceiveAction(action, context);
    switch (request->GetActionCode()) {
    case PLXBrowserAction::kNavigate:
    case PLXBrowserAction::kNavigateToVariable:
        Navigate(request);
        return 1;
    case PLXBrowserAction::kStop:
        Stop();
        return 1;
    case PLXBrowserAction::kBack:
        Back();
        return 1;
    case PLXBrowserAction::kForward:
        Forward();
        return 1;
    case PLXBrowserAction::kHome:
        Home();
        return 1;
    case PLXBrowserAction::kPoll:
        Poll();
        return 1;
    case PLXBrowserAction::kPrint:
        Print(request->GetParameter() != 0);
        return 1;
    case PLXBrowserAction::kRefresh:
        Refresh();
        return 1;
    default:
        return PLXWindowedGraphicalObject::ReceiveAction(action, context);
    }
}

// ---- script

namespace PLXBrowserScript {

PLXBrowser* This(const RKScriptValue& thisValue)
{
    return dynamic_cast<PLXBrowser*>(thisValue.GetObjectChecked());
}

template <void (PLXBrowser::*Method)()>
RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                     const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXBrowser* b = This(thisValue))
        (b->*Method)();
    return status;
}

RKScriptStatus& Navigate(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                         const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXBrowser* b = This(thisValue);
    if (!b)
        return status;
    PLXBrowserAction request;
    request.SetActionCode(PLXBrowserAction::kNavigate);
    if (args && count > 0 && !args[0].IsUndefined()) {
        RKString text;
        args[0].ToString(text);
        request.SetAddress(text);
    }
    b->Navigate(&request);
    return status;
}

RKScriptStatus& Print(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                      const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXBrowser* b = This(thisValue))
        b->Print(args && count > 0 && !args[0].IsUndefined() && args[0].ToBoolean());
    return status;
}

RKScriptStatus& Refresh(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args, int32_t count,
                        const RKScriptValue& thisValue)
{
    return Call<&PLXBrowser::Refresh>(status, context, args, count, thisValue);
}

} // namespace PLXBrowserScript

const PLXScriptMethodEntry PLXBrowser::MethodTable[] = {
    {"Stop", PLXBrowserScript::Call<&PLXBrowser::Stop>, 0, 435},
    {"Home", PLXBrowserScript::Call<&PLXBrowser::Home>, 0, 436},
    {"Forward", PLXBrowserScript::Call<&PLXBrowser::Forward>, 0, 587},
    {"Back", PLXBrowserScript::Call<&PLXBrowser::Back>, 0, 438},
    {"Navigate", PLXBrowserScript::Navigate, 0, 439},
    {"Print", PLXBrowserScript::Print, 0, 1238},
    {"Refresh", PLXBrowserScript::Refresh, 0, 1132},
    {nullptr, nullptr, 0, 0},
};

PLXScriptPrototypeObject* PLXBrowser::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXGraphicalObject::MethodTable, PLXObject::MethodTable,
                                         PLXContainerScriptMethods::MethodTable, PLXScriptEventHandler::MethodTable});
}
