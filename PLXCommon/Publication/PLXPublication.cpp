#include "PLXCommon/Publication/PLXPublication.h"

#include "PLXCommon/Script/PLXGlobalFunctions.h"
#include "PLXCommon/Script/PLXScriptLMSFunctions.h"
#include "PLXCommon/Script/PLXScriptEventHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Objects/PLXTreeStamp.h"
#include "PLXCommon/Publication/PLXCBTManager.h"
#include "PLXCommon/Player/PLXJoystickManager.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXBookmarks.h"
#include "PLXCommon/Publication/PLXPublicationBookmarks.h"
#include "PLXCommon/Publication/PLXPublicationStateFile.h"
#include "PLXCommon/Publication/PLXPublicationStateStore.h"
#include "PLXCommon/Publication/PLXSnapshotList.h"
#include "PLXCommon/Publication/PLXSystemVariables.h"
#include "rklib2/RKDatabase/RKConnectString.h"
#include "PLXCommon/Script/PLXScriptDataFunctions.h"
#include "PLXCommon/Script/PLXScriptTextFunctions.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "PLXCommon/Script/PLXScriptDefinitionObject.h"
#include "PLXCommon/Script/PLXScriptExecutionContext.h"
#include "PLXCommon/Script/PLXScriptStringMethods.h"
#include "PLXCommon/Script/PLXScriptPrototypeCache.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXVariableChangeBatch.h"
#include "script/RKScriptStandardObjects.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDefs.h"
#include "rklib2/RKUtil2/RKMonitorManager.h"
#include "script/RKScriptValue.h"

namespace PLXPublicationWalk {

// Calls f on each child in order until it answers true; answers whether it did.
template <class F>
bool Forward(PLXRecursiveObjectContainer* container, F&& f)
{
    PLXContainerIterator it(container);
    it.Open();
    for (PLXRecursiveObjectContainer* c = container->GetFirstChild(it.GetSlot(), false); c;
         c = container->GetNextChild(it.GetSlot(), false))
        if (f(c))
            return true;
    return false;
}

template <class F>
bool Backward(PLXRecursiveObjectContainer* container, F&& f)
{
    PLXContainerIterator it(container);
    it.Open();
    for (PLXRecursiveObjectContainer* c = container->GetLastChild(it.GetSlot(), false); c;
         c = container->GetPreviousChild(it.GetSlot(), false))
        if (f(c))
            return true;
    return false;
}

// The same walks without an iteration slot, for searches that only read.
template <class F>
bool Visit(PLXRecursiveObjectContainer* container, F&& f)
{
    return container->VisitChildren(f);
}

bool Qualifies(PLXPage* page, bool includeMasters)
{
    return page && (includeMasters || !page->IsMasterPage());
}

// Count characters from start (Mid reads a count of 0 as "to the end").
RKString Sub(const RKString& s, int32_t start, int32_t count)
{
    return count <= 0 ? RKString("") : RKString(s.GetText() + start, count);
}

} // namespace PLXPublicationWalk

using namespace PLXPublicationWalk;

PLXPublication::PLXPublication(const PLXObjectCode& code)
    : PLXRecursiveObjectContainer(code), m_ownBookmarks(std::make_unique<PLXBookmarks>())
{
    m_ownBookmarks->SetPublication(this);
    m_bookmarks = m_ownBookmarks.get();
    PLXActionReceiver::Register();
}

PLXPublication::~PLXPublication()
{
    // Its last save reads the path, the GUID and the properties.
    m_bookmarks = nullptr;
    m_ownBookmarks.reset();
    PLXActionReceiver::Unregister();
    SetUpdating(false, 0);
    DeleteChildren();
    m_stateStore.reset();
}

PLXPage* PLXPublication::AsPage(PLXRecursiveObjectContainer* child)
{
    if (!child || child->GetObjectCode().classId != kPageClass)
        return nullptr;
    return child->AsPageObject();
}

PLXScriptDefinitionObject* PLXPublication::AsScriptDefinition(PLXRecursiveObjectContainer* child)
{
    if (!child || child->GetObjectCode().classId != kScriptDefinitionClass)
        return nullptr;
    return dynamic_cast<PLXScriptDefinitionObject*>(child);
}

bool PLXPublication::IsChapter(PLXRecursiveObjectContainer* child)
{
    return child && child->GetObjectCode().classId == kChapterClass;
}

int32_t PLXPublication::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    // The bookmark actions are the bookmarks' own; without them nothing is handled.
    return m_bookmarks ? m_bookmarks->ReceiveAction(action, context) : 0;
}

void PLXPublication::SetBookmarks(PLXPublicationBookmarks* bookmarks)
{
    m_bookmarks = bookmarks ? bookmarks : m_ownBookmarks.get();
}

PLXPublicationProperties* PLXPublication::GetPublicationProperties()
{
    return dynamic_cast<PLXPublicationProperties*>(GetProperties());
}

void PLXPublication::UpdatePageList()
{
    const uint64_t stamp = PLXTreeStamp::Get();
    if (stamp == m_pageListStamp)
        return;
    m_pageSlots.clear();
    m_pageObjects.clear();
    int32_t index = 0;
    Visit(this, [&](PLXRecursiveObjectContainer* chapter) {
        if (IsChapter(chapter))
            Visit(chapter, [&](PLXRecursiveObjectContainer* child) {
                if (PLXPage* p = AsPage(child)) {
                    m_pageSlots.push_back(PageSlot{p->GetObjectCode(), index, p->IsMasterPage()});
                    m_pageObjects.push_back(p);
                }
                return false;
            });
        ++index;
        return false;
    });
    // Taken before the walk: a change during it makes the next call walk again.
    m_pageListStamp = stamp;
}

bool PLXPublication::FindPage(const PLXObjectCode& code, PLXPage*& page)
{
    UpdatePageList();
    const size_t n = m_pageSlots.size();
    for (size_t i = 0; i < n; ++i)
        if (m_pageSlots[i].code == code) {
            page = m_pageObjects[i];
            return true;
        }
    return false;
}

bool PLXPublication::FindPageByName(const char* name, PLXPage*& page)
{
    const char* wanted = name ? name : "";
    PLXPage* found = nullptr;
    Visit(this, [&](PLXRecursiveObjectContainer* chapter) {
        if (!IsChapter(chapter))
            return false;
        return Visit(chapter, [&](PLXRecursiveObjectContainer* child) {
            PLXPage* p = AsPage(child);
            if (p && std::strcmp(p->GetName().GetText(), wanted) == 0)
                found = p;
            return found != nullptr;
        });
    });
    if (!found)
        return false;
    page = found;
    return true;
}

bool PLXPublication::FindNextPage(const PLXObjectCode& code, PLXPage*& page, bool includeMasters)
{
    // One walk: the page, then the first qualifying page after it in its
    // chapter or in any following chapter.
    UpdatePageList();
    const size_t n = m_pageSlots.size();
    size_t i = 0;
    while (i < n && m_pageSlots[i].code != code)
        ++i;
    for (++i; i < n; ++i)
        if (includeMasters || !m_pageSlots[i].master) {
            page = m_pageObjects[i];
            return true;
        }
    return false;
}

bool PLXPublication::FindPreviousPage(const PLXObjectCode& code, PLXPage*& page)
{
    // The last page with the code, then backwards through its chapter and
    // the publication's child just before that chapter, when it is one.
    UpdatePageList();
    size_t i = m_pageSlots.size();
    while (i-- > 0 && m_pageSlots[i].code != code) {
    }
    if (i >= m_pageSlots.size())
        return false;
    const int32_t chapter = m_pageSlots[i].chapter;
    while (i-- > 0 && m_pageSlots[i].chapter >= chapter - 1)
        if (!m_pageSlots[i].master) {
            page = m_pageObjects[i];
            return true;
        }
    return false;
}

PLXObjectCode PLXPublication::GetFirstPageCode(bool includeMasters)
{
    PLXPage* found = nullptr;
    Forward(this, [&](PLXRecursiveObjectContainer* child) {
        // Every descendant, depth first.
        PLXContainerIterator it(child);
        it.Open();
        for (PLXRecursiveObjectContainer* c = child->GetFirstChild(it.GetSlot(), true); c;
             c = child->GetNextChild(it.GetSlot(), true)) {
            PLXPage* p = AsPage(c);
            if (Qualifies(p, includeMasters)) {
                found = p;
                return true;
            }
        }
        return false;
    });
    return found ? found->GetObjectCode() : PLXObjectCode::Zero();
}

PLXPage* PLXPublication::GetStartPageForView(int32_t view)
{
    PLXPage* found = nullptr;
    Visit(this, [&](PLXRecursiveObjectContainer* chapter) {
        if (!IsChapter(chapter))
            return false;
        int32_t mode = 0;
        int16_t index = 0;
        if (auto* placement = dynamic_cast<PLXChapter*>(chapter))
            mode = placement->GetDisplayTarget(index);
        const bool belongs = view == 0 ? (mode == 0 || mode == 2) : (mode == 1 && index == view - 1);
        if (!belongs)
            return false;
        return Visit(chapter, [&](PLXRecursiveObjectContainer* child) {
            PLXPage* p = AsPage(child);
            if (Qualifies(p, false))
                found = p;
            return found != nullptr;
        });
    });
    return found;
}

PLXObjectCode PLXPublication::GetFirstChapterCode()
{
    PLXRecursiveObjectContainer* first = GetChildAt(0);
    return IsChapter(first) ? first->GetObjectCode() : PLXObjectCode::Zero();
}

PLXObjectCode PLXPublication::GetPasswordFailPage()
{
    PLXPublicationProperties* props = GetPublicationProperties();
    return props ? props->passwordFailPage : PLXObjectCode::Zero();
}

PLXRecursiveObjectContainer* PLXPublication::FindObject(const PLXObjectCode& code)
{
    if (code == GetObjectCode())
        return this;
    if (code.kind == 0) {
        if (code.classId == kChapterClass)
            return FindChildByCode(code, false);
        if (code.classId == kPageClass) {
            PLXPage* page = nullptr;
            return FindPage(code, page) ? page : nullptr;
        }
        if (code.classId != 12 && code.classId != 13 && code.classId != 14)
            return nullptr;
    }
    PLXRecursiveObjectContainer* found = nullptr;
    Forward(this, [&](PLXRecursiveObjectContainer* chapter) {
        if (!IsChapter(chapter))
            return false;
        return Forward(chapter, [&](PLXRecursiveObjectContainer* child) {
            if (PLXPage* p = AsPage(child))
                found = p->FindObjectByCode(code);
            return found != nullptr;
        });
    });
    return found;
}

int32_t PLXPublication::GetPageIndex(const PLXObjectCode& code)
{
    UpdatePageList();
    int32_t index = 0;
    for (const PageSlot& slot : m_pageSlots) {
        if (slot.master)
            continue;
        if (slot.code == code)
            return index;
        ++index;
    }
    return -1;
}

PLXPage* PLXPublication::GetPageAt(int32_t index)
{
    if (index < 0)
        return nullptr;
    UpdatePageList();
    const size_t n = m_pageSlots.size();
    for (size_t i = 0; i < n; ++i)
        if (!m_pageSlots[i].master && index-- == 0)
            return m_pageObjects[i];
    return nullptr;
}

int32_t PLXPublication::GetPageTotal()
{
    UpdatePageList();
    int32_t total = 0;
    for (const PageSlot& slot : m_pageSlots)
        total += slot.master ? 0 : 1;
    return total;
}

bool PLXPublication::CheckChapterPassword(const PLXObjectCode& chapter)
{
    PLXPublicationProperties* props = GetPublicationProperties();
    if (!props || !props->chapterPasswords)
        return true;
    PLXApp* app = PLXApp::GetCurrent();
    if (app)
        app->CloseCover(true);
    static const RKString kVariable("CHAPTER_PASSWORD");
    if (props->passwords.PasswordGrantsAccess("", chapter)) {
        SetVariable(kVariable, RKScriptValue(RKString("")));
        return true;
    }
    if (HasVariable(kVariable)) {
        RKScriptValue value;
        GetVariable(kVariable, value);
        RKString text;
        value.ToString(text);
        if (props->passwords.PasswordGrantsAccess(text.GetText(), chapter))
            return true;
    }
    if (props->passwordPrompting != 1)
        return false;
    RKString entered;
    if (app)
        entered = app->AskPassword();
    if (!entered.IsEmpty() && props->passwords.PasswordGrantsAccess(entered.GetText(), chapter)) {
        SetVariable(kVariable, RKScriptValue(entered));
        return true;
    }
    return false;
}

void PLXPublication::GetWindowStyle(uint32_t& style, uint32_t& extendedStyle)
{
    style = RK_WS_POPUP;
    extendedStyle = 0;
    PLXPublicationProperties* props = GetPublicationProperties();
    if (!props)
        return;
    const uint32_t f = props->windowFlags;
    if (!(f & 1)) {
        if (f & 0x02)
            style |= RK_WS_CAPTION;
        if (f & 0x04)
            style |= RK_WS_SYSMENU;
        if (f & 0x08)
            style |= RK_WS_MINIMIZEBOX;
        if (f & 0x10)
            style |= RK_WS_MAXIMIZEBOX;
        if (f & 0x40)
            style |= (f & 0x80) ? RK_WS_THICKFRAME : RK_WS_BORDER;
    }
    if ((f & 0x800) && (f & 0x2000)) {
        extendedStyle |= RK_WS_EX_LAYERED;
        style &= 0xFF32FFFFu;
    }
}

void PLXPublication::GetTitle(RKString& title, bool& hasCaption)
{
    PLXPublicationProperties* props = GetPublicationProperties();
    title = props ? RKString(props->title.GetText()) : RKString("");
    hasCaption = props && (props->windowFlags & 0x02);
}

bool PLXPublication::IsFullScreen()
{
    PLXPublicationProperties* props = GetPublicationProperties();
    return props && (props->windowFlags & 1);
}

bool PLXPublication::IsAlwaysOnTop()
{
    PLXPublicationProperties* props = GetPublicationProperties();
    return props && (props->windowFlags & 0x20);
}

bool PLXPublication::GetFullScreenViewFlag()
{
    PLXPublicationProperties* props = GetPublicationProperties();
    return props && (props->windowFlags & 1) && (props->behaviourFlags & 0x400);
}

bool PLXPublication::AllowsBookmarkList()
{
    PLXPublicationProperties* props = GetPublicationProperties();
    return props && (props->behaviourFlags & 0x100);
}

bool PLXPublication::GetBehaviourBit4()
{
    PLXPublicationProperties* props = GetPublicationProperties();
    return props && (props->behaviourFlags & 0x10);
}

bool PLXPublication::GetBehaviourBit5()
{
    PLXPublicationProperties* props = GetPublicationProperties();
    return props && (props->behaviourFlags & 0x20);
}

uint32_t PLXPublication::GetBackgroundColour()
{
    PLXPublicationProperties* props = GetPublicationProperties();
    return props ? props->backgroundColour : 0;
}

void PLXPublication::GetClientSize(RKRect& rect)
{
    PLXPublicationProperties* props = GetPublicationProperties();
    if (!props)
        return;
    if (props->windowFlags & 1) {
        rect = RKRect(0, 0, RKSysGetSystemMetrics(RK_SM_CXSCREEN), RKSysGetSystemMetrics(RK_SM_CYSCREEN));
        return;
    }
    if (props->windowFlags & 0x100)
        return;
    rect.right = rect.left + props->pageWidth;
    rect.bottom = rect.top + props->pageHeight;
}

void PLXPublication::PlaceWindow(RKRect& rect)
{
    PLXPublicationProperties* props = GetPublicationProperties();
    if (!props || (props->windowFlags & 1))
        return;
    const uint32_t f = props->windowFlags;
    // Sizes and positions come from the file: frames are added wide and the
    // placed edges kept within 32 bits (a far position is a far window, not
    // a wrapped one).
    int64_t w = int64_t(rect.right) - rect.left;
    int64_t h = int64_t(rect.bottom) - rect.top;
    const int32_t dlgX = RKSysGetSystemMetrics(RK_SM_CXDLGFRAME);
    const int32_t dlgY = RKSysGetSystemMetrics(RK_SM_CYDLGFRAME);
    if (f & 0x02) {
        h += RKSysGetSystemMetrics(RK_SM_CYCAPTION);
        if (!(f & 0x40)) {
            w += 2 * dlgX;
            h += 2 * dlgY;
        }
    }
    if (f & 0x40) {
        if ((f & 0x02) && (f & 0x80)) {
            w += 2 * RKSysGetSystemMetrics(RK_SM_CXFRAME);
            h += 2 * RKSysGetSystemMetrics(RK_SM_CYFRAME);
        } else {
            w += 2 * dlgX;
            h += 2 * dlgY;
        }
    }
    RKRect monitor(0, 0, RKSysGetSystemMetrics(RK_SM_CXSCREEN), RKSysGetSystemMetrics(RK_SM_CYSCREEN));
    if (PLXApp* app = PLXApp::GetCurrent())
        if (RKMonitorManager* monitors = app->GetMonitorManager())
            monitor = monitors->GetMonitorRect(props->monitor);
    const float mw = float(monitor.right - monitor.left);
    const float mh = float(monitor.bottom - monitor.top);
    const float top = float(monitor.top) + (mh - float(h)) / 100.0f * float(props->verticalPosition);
    const float left = float(monitor.left) + (mw - float(w)) / 100.0f * float(props->horizontalPosition);
    auto edge = [](double v) {
        return !(v == v) ? 0 : int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
    };
    rect.top = edge(top);
    rect.left = edge(left);
    rect.right = edge(double(rect.left) + double(w));
    rect.bottom = edge(double(rect.top) + double(h));
}

RKString PLXPublication::ResolveDataSource(const char* name)
{
    RKString wanted(name ? name : "");
    if (wanted.IsEmpty())
        return RKString("");
    wanted.MakeUpper();
    PLXPublicationProperties* props = GetPublicationProperties();
    if (!props)
        return RKString("");
    for (const PLXPublicationProperties::DatabaseEntry& e : props->databases) {
        RKString key(e.key.GetText());
        key.MakeUpper();
        if (!(key == wanted))
            continue;
        RKString connect(e.connection.GetText());
        RKString password(e.password.GetText());
        const int32_t n = password.GetLength();
        if (n >= 2 && password[0] == '<' && password[n - 1] == '>') {
            RKString variable = Sub(password, 1, n - 2);
            password = variable;
            if (HasVariable(variable)) {
                RKScriptValue value;
                GetVariable(variable, value);
                value.ToString(password);
            }
        }
        RKSetConnectCredentials(connect, RKString(e.user.GetText()), password, true);
        RKString folder(e.folder.GetText());
        if (!folder.IsEmpty()) {
            RKString path = ResolveFolderText(folder);
            if (!path.IsEmpty())
                RKRelocateConnectString(connect, path);
        }
        return connect;
    }
    return RKString("");
}

void PLXPublication::Close()
{
    if (m_bookmarks) {
        m_bookmarks->Save();
        m_bookmarks->SetLoaded(false);
    }
    m_snapshots.reset();
}

PLXSnapshotList* PLXPublication::GetSnapshotList()
{
    if (!m_snapshots)
        m_snapshots = std::make_unique<PLXSnapshotList>();
    return m_snapshots.get();
}

PLXCBTManager* PLXPublication::GetTestManager()
{
    if (!m_testManager)
        m_testManager = std::make_unique<PLXCBTManager>();
    return m_testManager.get();
}

void PLXPublication::RecordStateSnapshot()
{
    if (m_stateStore)
        m_stateStore->TakeSnapshot(this);
}

void PLXPublication::ResetVariables()
{
    if (PLXPublicationProperties* props = GetPublicationProperties())
        if (props->variables)
            props->variables->ApplyToScope(this, false);
}

void PLXPublication::RestartScriptDefinitions()
{
    Forward(this, [&](PLXRecursiveObjectContainer* child) {
        if (PLXScriptDefinitionObject* definition = AsScriptDefinition(child))
            definition->RunScript();
        return false;
    });
}

void PLXPublication::Stop()
{
    // The definitions' scripts run in this scope: it keeps their suspended threads.
    ReleaseThreads();
    m_startTime = 0xFFFFFFFF;
    SetUpdating(false, 0);
}

void PLXPublication::GetGuid(uint8_t guid[16]) const
{
    std::memcpy(guid, m_guid, 16);
}

void PLXPublication::SetGuid(const uint8_t guid[16])
{
    std::memcpy(m_guid, guid, 16);
}

RKString PLXPublication::ResolveFolderText(const RKString& text)
{
    RKString out;
    int32_t i = 0;
    const int32_t n = text.GetLength();
    while (i < n) {
        const int32_t open = text.Find('<', i);
        const int32_t close = open >= 0 ? text.Find('>', open + 1) : -1;
        if (open < 0 || close < 0) {
            out += Sub(text, i, n - i);
            break;
        }
        out += Sub(text, i, open - i);
        RKString name = Sub(text, open + 1, close - open - 1);
        RKString value;
        if (HasVariable(name)) {
            RKScriptValue v;
            GetVariable(name, v);
            v.ToString(value);
        } else if (name == "SYSTEM_PUBLICATION_DIR") {
            value = m_location;
            int32_t slash = value.ReverseFind('/');
            const int32_t back = value.ReverseFind('\\');
            if (back > slash)
                slash = back;
            value = slash >= 0 ? value.Left(slash + 1) : RKString("");
        }
        out += value;
        i = close + 1;
    }
    return out;
}

// ---- run start and the one-second clock ----

namespace PLXPublicationClock {

void Set(PLXScriptGlobalObject* scope, const char* name, const RKScriptValue& value, bool ifChanged)
{
    if (ifChanged)
        scope->SetVariableIfChanged(RKString(name), value);
    else
        scope->SetVariable(RKString(name), value);
}

RKScriptValue Text(const std::string& text)
{
    return RKScriptValue(text.c_str(), int32_t(text.size()));
}

RKScriptValue Number(int64_t n)
{
    return RKScriptValue(double(n));
}

int32_t Integer(const std::string& token)
{
    int32_t n = 0;
    bool digits = false;
    for (char c : token) {
        if (c < '0' || c > '9')
            break;
        digits = true;
        n = n * 10 + (c - '0');
    }
    return digits ? n : 0;
}

} // namespace PLXPublicationClock

void PLXPublication::SetSystemVariables()
{
    using namespace PLXPublicationClock;
    // Only variables the publication declares are assigned, so only those
    // cost a look at the system (folders, the user database).
    const auto declared = [this](const char* name) { return HasVariable(RKString(name)); };
    const bool winDir = declared("SYSTEM_WIN_DIR"), winSysDir = declared("SYSTEM_WINSYS_DIR");
    if (winDir || winSysDir) {
        const std::string windows = PLXSystemVariables::GetWindowsFolder();
        if (winDir)
            Set(this, "SYSTEM_WIN_DIR", Text(windows), false);
        if (winSysDir)
            Set(this, "SYSTEM_WINSYS_DIR", Text(PLXSystemVariables::SystemFolderIn(windows)), false);
    }
    if (declared("SYSTEM_DOCUMENTS_DIR"))
        Set(this, "SYSTEM_DOCUMENTS_DIR", Text(PLXSystemVariables::GetDocumentsFolder()), false);
    if (declared("SYSTEM_PROGRAMS_DIR"))
        Set(this, "SYSTEM_PROGRAMS_DIR", Text(PLXSystemVariables::GetProgramsFolder()), false);
    if (declared("SYSTEM_PROGRAMDATA_DIR"))
        Set(this, "SYSTEM_PROGRAMDATA_DIR", Text(PLXSystemVariables::GetProgramDataFolder()), false);
    const bool userName = declared("SYSTEM_USERNAME"), loginName = declared("LOGIN_USER_NAME");
    if (userName || loginName) {
        const std::string user = PLXSystemVariables::GetUserName();
        if (userName)
            Set(this, "SYSTEM_USERNAME", Text(user), false);
        if (loginName)
            Set(this, "LOGIN_USER_NAME", Text(user), false);
    }
    RKString folder = m_location;
    int32_t slash = folder.ReverseFind('/');
    const int32_t back = folder.ReverseFind('\\');
    if (back > slash)
        slash = back;
    std::string dir = slash >= 0 ? std::string(folder.GetText(), size_t(slash) + 1) : std::string();
    Set(this, "SYSTEM_PUBLICATION_DIR", Text(dir), false);
    if (PLXPublicationProperties* props = GetPublicationProperties())
        Set(this, "PUBLICATION_TITLE", RKScriptValue(props->title.GetText()), false);
    Set(this, "PUBLICATION_PAGE_TITLE", RKScriptValue(""), false);
    Set(this, "SYSTEM_CD_DRIVE", Text(PLXSystemVariables::GetCDDrive()), false);
    Set(this, "SYSTEM_TEMP_DIR", Text(PLXSystemVariables::GetTempFolder()), false);
    Set(this, "LOGIN_LEVEL_VALUE", Number(0), false);
    Set(this, "LOGIN_LEVEL_NAME", RKScriptValue(""), false);
    Set(this, "SYSTEM_COLOUR_DEPTH", Number(PLXSystemVariables::GetColourDepth()), false);
    Set(this, "SYSTEM_SCREEN_RES_X", Number(PLXSystemVariables::GetScreenWidth()), false);
    Set(this, "SYSTEM_SCREEN_RES_Y", Number(PLXSystemVariables::GetScreenHeight()), false);
    Set(this, "SYSTEM_OPERATING_SYS", RKScriptValue(PLXSystemVariables::GetOperatingSystem()), false);
    RKScriptValue sound;
    // The probe opens a device: only publications that ask for it pay for it.
    if (HasVariable(RKString("SYSTEM_HAS_SOUND"))) {
        sound.SetBoolean(PLXSystemVariables::HasSound());
        Set(this, "SYSTEM_HAS_SOUND", sound, false);
    }
}

void PLXPublication::Start()
{
    if (RKScriptStandardObjects* standard = RKScriptStandardObjects::Current())
        standard->InitialiseAll();
    m_codes.Reset();
    if (RKScriptStandardObjects* standard = RKScriptStandardObjects::Current())
        PLXScriptStringMethods::InstallOn(standard->GetStringConstructor());
    Initialise();
    PLXPublicationProperties* props = GetPublicationProperties();
    if (props && props->variables)
        props->variables->ApplyToScope(this, false);
    GetTestManager()->Initialise(this);
    Forward(this, [&](PLXRecursiveObjectContainer* child) {
        if (PLXScriptDefinitionObject* definition = AsScriptDefinition(child)) {
            // Defined once, on the publication's script object; run on every start.
            if (definition->GetSourceMode() == PLXScriptDefinitionObject::kNoSource)
                definition->Define();
            definition->Start();
        } else if (IsChapter(child)) {
            if (auto* chapter = dynamic_cast<PLXChapter*>(child))
                chapter->Reset();
            Forward(child, [&](PLXRecursiveObjectContainer* c) {
                if (PLXPage* page = AsPage(c))
                    page->InitialiseScriptScope();
                return false;
            });
        }
        return false;
    });
    PLXApp* app = PLXApp::GetCurrent();
    m_startTime = app ? app->GetCurrentTime() : RKSysTimeGetTime();
    SetSystemVariables();
    if (app)
        if (RKScriptObject* database = app->GetDatabaseConstructor())
            PutDirect(RKString("Database"), RKScriptValue(database));
    if (m_bookmarks)
        m_bookmarks->Clear();
    if (auto* player = dynamic_cast<PLXPlayer*>(app))
        if (PLXJoystickManager* joystick = player->GetJoystickManager())
            joystick->SetRepeat(props && (props->behaviourFlags & PLXPublicationProperties::kJoystickRepeat));
    uint32_t next = 0;
    UpdateScheduled(m_startTime, next);
    SetUpdating(true, 0, 0);
}

bool PLXPublication::UpdateScheduled(uint32_t time, uint32_t& next)
{
    SetTimeVariables(time, PLXSystemVariables::GetCalendarTime());
    next = time + 1000;
    return true;
}

void PLXPublication::SetTimeVariables(uint32_t time, int64_t now)
{
    using namespace PLXPublicationClock;
    {
        PLXVariableChangeBatch batch(this);
        Set(this, "PUBLICATION_TIME", Number((time - m_startTime) / 1000u), false);
        const std::string text = PLXSystemVariables::FormatStandardTime(now);
        std::vector<std::string> tokens;
        std::string token;
        for (char c : text) {
            if (c == ' ' || c == ':' || c == '\n') {
                if (!token.empty())
                    tokens.push_back(token);
                token.clear();
            } else {
                token += c;
            }
        }
        if (!token.empty())
            tokens.push_back(token);
        if (!tokens.empty()) {
            auto at = [&](size_t i) { return i < tokens.size() ? tokens[i] : std::string(); };
            Set(this, "SYSTEM_TIME_DAY", Text(at(0)), true);
            Set(this, "SYSTEM_TIME_MONTH", Text(at(1)), true);
            Set(this, "SYSTEM_TIME_DATE", Text(at(2)), true);
            const int32_t hour = Integer(at(3));
            Set(this, "SYSTEM_TIME_HOUR", Number(hour), true);
            Set(this, "SYSTEM_TIME_12HOUR", Number(hour > 12 ? hour - 12 : hour == 0 ? 12 : hour), true);
            Set(this, "SYSTEM_TIME_AMPM", RKScriptValue(hour < 12 ? "AM" : "PM"), true);
            Set(this, "SYSTEM_TIME_MINUTE", Number(Integer(at(4))), true);
            Set(this, "SYSTEM_TIME_SECOND", Number(Integer(at(5))), true);
            Set(this, "SYSTEM_TIME_YEAR", Number(Integer(at(6))), true);
        }
        Set(this, "SYSTEM_DATE_FULL", Text(PLXSystemVariables::FormatFullDate(now)), false);
    }
}

// ---- script methods ----

namespace PLXPublicationScript {

using PLXScriptMethodReply::Answer;
using PLXScriptMethodReply::Nothing;
using PLXScriptMethodReply::Null;

PLXPublication::StateStoreFactory g_stateFactory = nullptr;

PLXPublication* This(const RKScriptValue& thisValue)
{
    return dynamic_cast<PLXPublication*>(dynamic_cast<PLXScriptGlobalObject*>(thisValue.GetObjectChecked()));
}

RKScriptValue PageValue(PLXPage* page)
{
    return page ? RKScriptValue(static_cast<RKScriptObject*>(static_cast<PLXScriptGlobalObject*>(page))) : Null();
}

// The page with the code as a result; nothing when none has it.
RKScriptStatus& PageOrNothing(RKScriptStatus& status, RKScriptExecutionContext* context, PLXPublication* pub,
                              const PLXObjectCode& code)
{
    PLXPage* page = nullptr;
    if (code == PLXObjectCode::Zero() || !pub->FindPage(code, page))
        return Nothing(status);
    return Answer(status, context, PageValue(page));
}

RKScriptStatus& GetPage(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                        int32_t count, const RKScriptValue& thisValue)
{
    PLXPublication* pub = This(thisValue);
    if (!pub || count < 1)
        return Answer(status, context, Null());
    RKString name;
    int32_t index = -1;
    if (arguments[0].GetKind() == RKScriptKindString) {
        arguments[0].ToString(name);
    } else if (arguments[0].GetKind() == RKScriptKindNumber) {
        const double d = arguments[0].ToNumber();
        index = d >= -2147483648.0 && d < 2147483648.0 ? int32_t(d) : -1;
    }
    if (index < 0) {
        PLXPage* page = nullptr;
        if (pub->FindPageByName(name.GetText(), page) && !page->IsMasterPage())
            return Answer(status, context, PageValue(page));
        return Answer(status, context, Null());
    }
    // Every descendant, depth first.
    PLXPage* found = nullptr;
    {
        PLXContainerIterator it(pub);
        it.Open();
        for (PLXRecursiveObjectContainer* c = pub->GetFirstChild(it.GetSlot(), true); c && !found;
             c = pub->GetNextChild(it.GetSlot(), true)) {
            PLXPage* p = PLXPublication::AsPage(c);
            if (p && !p->IsMasterPage() && index-- == 0)
                found = p;
        }
    }
    return Answer(status, context, PageValue(found));
}

RKScriptStatus& GetLastPage(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                            const RKScriptValue& thisValue)
{
    PLXPublication* pub = This(thisValue);
    PLXPage* found = nullptr;
    if (pub) {
        PLXContainerIterator it(pub);
        it.Open();
        for (PLXRecursiveObjectContainer* c = pub->GetLastChild(it.GetSlot(), true); c && !found;
             c = pub->GetPreviousChild(it.GetSlot(), true)) {
            PLXPage* p = PLXPublication::AsPage(c);
            if (p && !p->IsMasterPage())
                found = p;
        }
    }
    return Answer(status, context, PageValue(found));
}

RKScriptStatus& ResetVariables(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                               const RKScriptValue& thisValue)
{
    if (PLXPublication* pub = This(thisValue))
        pub->ResetVariables();
    return Nothing(status);
}

RKScriptStatus& GetFirstBookmark(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                 int32_t, const RKScriptValue& thisValue)
{
    PLXPublication* pub = This(thisValue);
    if (!pub || !pub->GetBookmarks())
        return Nothing(status);
    return PageOrNothing(status, context, pub, pub->GetBookmarks()->GetFirst());
}

RKScriptStatus& GetNextBookmark(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                                const RKScriptValue& thisValue)
{
    PLXPublication* pub = This(thisValue);
    if (!pub || !pub->GetBookmarks())
        return Nothing(status);
    return PageOrNothing(status, context, pub, pub->GetBookmarks()->GetNext());
}

RKScriptStatus& GetBookmarkPage(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                                int32_t count, const RKScriptValue& thisValue)
{
    PLXPublication* pub = This(thisValue);
    if (!pub || count < 1 || !pub->GetBookmarks())
        return Nothing(status);
    const int32_t number = int32_t(arguments[0].ToInteger());
    return PageOrNothing(status, context, pub, pub->GetBookmarks()->GetBookmark(number));
}

RKScriptStatus& State(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                      int32_t count, const RKScriptValue& thisValue, bool save)
{
    RKScriptValue result;
    result.SetBoolean(false);
    PLXPublication* pub = This(thisValue);
    if (!pub)
        return Answer(status, context, result);
    RKString path;
    if (count >= 1)
        arguments[0].ToString(path);
    else
        path = pub->GetDefaultStatePath();
    PLXPublicationStateStore* store = pub->GetStateStore(true);
    if (!store || !store->Open(path.GetText(), save))
        return Answer(status, context, result);
    // A save that could not be put in place answers false; a restore
    // answers true once the file opened, whatever it held.
    bool ok = true;
    if (save)
        ok = store->Write(pub);
    else
        store->Read(pub);
    ok = store->Close() && ok;
    result.SetBoolean(ok || !save);
    return Answer(status, context, result);
}

RKScriptStatus& SaveState(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                          int32_t count, const RKScriptValue& thisValue)
{
    return State(status, context, arguments, count, thisValue, true);
}

RKScriptStatus& RestoreState(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                             int32_t count, const RKScriptValue& thisValue)
{
    return State(status, context, arguments, count, thisValue, false);
}

PLXScriptPrototypeObject* MakePrototype()
{
    return new PLXScriptPrototypeObject(
        {PLXPublication::MethodTable, PLXContainerScriptMethods::MethodTable, PLXScriptEventHandler::MethodTable,
         PLXGlobalFunctions::GetMethodTable(), PLXScriptLMSFunctions::MethodTable, nullptr});
}

} // namespace PLXPublicationScript

const PLXScriptMethodEntry PLXPublication::MethodTable[] = {
    {"GetPage", PLXPublicationScript::GetPage, 1, 334},
    {"GetLastPage", PLXPublicationScript::GetLastPage, 1, 335},
    {"ResetVariables", PLXPublicationScript::ResetVariables, 0, 394},
    {"GetFirstBookmark", PLXPublicationScript::GetFirstBookmark, 1, 552},
    {"GetNextBookmark", PLXPublicationScript::GetNextBookmark, 1, 554},
    {"GetBookmarkPage", PLXPublicationScript::GetBookmarkPage, 1, 555},
    {"SavePublicationState", PLXPublicationScript::SaveState, 0, 0},
    {"RestorePublicationState", PLXPublicationScript::RestoreState, 0, 0},
    {nullptr, nullptr, 0, 0},
};

PLXScriptPrototypeObject* PLXPublication::CreatePrototype()
{
    return PLXPublicationScript::MakePrototype();
}

RKScriptObject* PLXPublication::GetPrototype()
{
    if (PLXApp* app = PLXApp::GetCurrent())
        if (RKScriptObject* shared = app->GetPrototype(kPrototypeIndex, this))
            return shared;
    if (!m_prototypes)
        m_prototypes = std::make_unique<PLXScriptPrototypeCache>();
    return m_prototypes->Get(kPrototypeIndex, PLXPublicationScript::MakePrototype);
}

void PLXPublication::SetStateStoreFactory(StateStoreFactory factory)
{
    PLXPublicationScript::g_stateFactory = factory;
}

PLXPublicationStateStore* PLXPublication::GetStateStore(bool create)
{
    if (!m_stateStore && create)
        m_stateStore.reset(PLXPublicationScript::g_stateFactory ? PLXPublicationScript::g_stateFactory()
                                                                : new PLXPublicationStateFile);
    return m_stateStore.get();
}

RKString PLXPublication::GetDefaultStatePath() const
{
    const char* text = m_location.GetText();
    const char* base = text;
    for (const char* p = text; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    const char* dot = nullptr;
    for (const char* p = base; *p; ++p)
        if (*p == '.')
            dot = p;
    const size_t end = dot ? size_t(dot - text) : std::strlen(text);
    return RKString(std::string(text, end).append(".state").c_str());
}
