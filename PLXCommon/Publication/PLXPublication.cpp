#include "PLXCommon/Publication/PLXPublication.h"

#include <cstring>

#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/RKConnectString.h"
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

PLXPublication::PLXPublication(const PLXObjectCode& code) : PLXRecursiveObjectContainer(code)
{
    PLXActionReceiver::Register();
}

PLXPublication::~PLXPublication()
{
    PLXActionReceiver::Unregister();
    DeleteChildren();
}

PLXPage* PLXPublication::AsPage(PLXRecursiveObjectContainer* child)
{
    if (!child || child->GetObjectCode().classId != kPageClass)
        return nullptr;
    return dynamic_cast<PLXPage*>(child);
}

bool PLXPublication::IsChapter(PLXRecursiveObjectContainer* child)
{
    return child && child->GetObjectCode().classId == kChapterClass;
}

int32_t PLXPublication::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    // The bookmark actions are the bookmarks' own; without them nothing is handled.
    (void)action;
    (void)context;
    return 0;
}

PLXPublicationProperties* PLXPublication::GetPublicationProperties()
{
    return dynamic_cast<PLXPublicationProperties*>(GetProperties());
}

bool PLXPublication::FindPage(const PLXObjectCode& code, PLXPage*& page)
{
    PLXPage* found = nullptr;
    Forward(this, [&](PLXRecursiveObjectContainer* chapter) {
        if (!IsChapter(chapter))
            return false;
        return Forward(chapter, [&](PLXRecursiveObjectContainer* child) {
            PLXPage* p = AsPage(child);
            if (p && p->GetObjectCode() == code)
                found = p;
            return found != nullptr;
        });
    });
    if (!found)
        return false;
    page = found;
    return true;
}

bool PLXPublication::FindPageByName(const char* name, PLXPage*& page)
{
    const char* wanted = name ? name : "";
    PLXPage* found = nullptr;
    Forward(this, [&](PLXRecursiveObjectContainer* chapter) {
        if (!IsChapter(chapter))
            return false;
        return Forward(chapter, [&](PLXRecursiveObjectContainer* child) {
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
    // One walk: find the page, then the first qualifying page after it in
    // its chapter or in any following chapter.
    bool seen = false;
    PLXPage* found = nullptr;
    Forward(this, [&](PLXRecursiveObjectContainer* chapter) {
        if (!IsChapter(chapter))
            return false;
        return Forward(chapter, [&](PLXRecursiveObjectContainer* child) {
            PLXPage* p = AsPage(child);
            if (!p)
                return false;
            if (!seen) {
                seen = p->GetObjectCode() == code;
                return false;
            }
            if (Qualifies(p, includeMasters))
                found = p;
            return found != nullptr;
        });
    });
    if (!found)
        return false;
    page = found;
    return true;
}

bool PLXPublication::FindPreviousPage(const PLXObjectCode& code, PLXPage*& page)
{
    PLXRecursiveObjectContainer* chapterOfPage = nullptr;
    PLXPage* found = nullptr;
    Backward(this, [&](PLXRecursiveObjectContainer* chapter) {
        if (chapterOfPage) {
            // Only the child just before the page's chapter is searched.
            if (IsChapter(chapter))
                Backward(chapter, [&](PLXRecursiveObjectContainer* child) {
                    PLXPage* p = AsPage(child);
                    if (Qualifies(p, false))
                        found = p;
                    return found != nullptr;
                });
            return true;
        }
        if (!IsChapter(chapter))
            return false;
        bool seen = false;
        Backward(chapter, [&](PLXRecursiveObjectContainer* child) {
            PLXPage* p = AsPage(child);
            if (!p)
                return false;
            if (!seen) {
                seen = p->GetObjectCode() == code;
                return false;
            }
            if (Qualifies(p, false))
                found = p;
            return found != nullptr;
        });
        if (seen)
            chapterOfPage = chapter;
        return found != nullptr;
    });
    if (!found)
        return false;
    page = found;
    return true;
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
    Forward(this, [&](PLXRecursiveObjectContainer* chapter) {
        if (!IsChapter(chapter))
            return false;
        int32_t mode = 0;
        int32_t index = 0;
        if (auto* placement = dynamic_cast<PLXChapterViewPlacement*>(chapter))
            placement->GetViewPlacement(mode, index);
        const bool belongs = view == 0 ? (mode == 0 || mode == 2) : (mode == 1 && index == view - 1);
        if (!belongs)
            return false;
        return Forward(chapter, [&](PLXRecursiveObjectContainer* child) {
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
    int32_t index = 0;
    int32_t answer = -1;
    Forward(this, [&](PLXRecursiveObjectContainer* chapter) {
        if (!IsChapter(chapter))
            return false;
        return Forward(chapter, [&](PLXRecursiveObjectContainer* child) {
            PLXPage* p = AsPage(child);
            if (!Qualifies(p, false))
                return false;
            if (p->GetObjectCode() == code) {
                answer = index;
                return true;
            }
            ++index;
            return false;
        });
    });
    return answer;
}

PLXPage* PLXPublication::GetPageAt(int32_t index)
{
    if (index < 0)
        return nullptr;
    int32_t i = 0;
    PLXPage* found = nullptr;
    Forward(this, [&](PLXRecursiveObjectContainer* chapter) {
        if (!IsChapter(chapter))
            return false;
        return Forward(chapter, [&](PLXRecursiveObjectContainer* child) {
            PLXPage* p = AsPage(child);
            if (!Qualifies(p, false))
                return false;
            if (i++ == index)
                found = p;
            return found != nullptr;
        });
    });
    return found;
}

int32_t PLXPublication::GetPageTotal()
{
    int32_t total = 0;
    Forward(this, [&](PLXRecursiveObjectContainer* chapter) {
        if (IsChapter(chapter))
            Forward(chapter, [&](PLXRecursiveObjectContainer* child) {
                if (Qualifies(AsPage(child), false))
                    ++total;
                return false;
            });
        return false;
    });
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
    int32_t w = rect.right - rect.left;
    int32_t h = rect.bottom - rect.top;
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
    rect.top = int32_t(top);
    rect.left = int32_t(left);
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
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
        RKSetConnectCredentials(connect, RKString(e.user.GetText()), password, false);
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
    // Bookmarks are saved by their keeper; the snapshots go with the run.
}

void PLXPublication::ResetVariables()
{
    if (PLXPublicationProperties* props = GetPublicationProperties())
        if (props->variables)
            props->variables->ApplyToScope(this, false);
}

void PLXPublication::RestartScriptDefinitions() {}

void PLXPublication::Stop()
{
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
