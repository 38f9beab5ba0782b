#include "PLXCommon/Publication/PLXChapter.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/Script/PLXRandomOrder.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDefs.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKMonitorManager.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptStatus.h"
#include "script/RKScriptValue.h"

namespace PLXChapterImpl {

constexpr int32_t kUnlimited = 0x7fffffff;

// Damaged sizes and positions stay inside the 32-bit range.
int32_t Clamp32(double v)
{
    if (!(v > -2147483648.0))
        return INT32_MIN;
    if (v > 2147483647.0)
        return INT32_MAX;
    return int32_t(v);
}

// Page flag: never picked as a random page.
constexpr uint8_t kExcludedFromRandom = 0x08;

bool IsEligible(PLXRecursiveObjectContainer* child)
{
    if (!child || !child->GetObjectCode().HasClass(0, 4))
        return false;
    auto* props = dynamic_cast<PLXPageProperties*>(child->GetProperties());
    if (!props)
        return true;
    // Master pages are left out of the page sequence.
    return !props->masterPage && (props->pageFlags & kExcludedFromRandom) == 0;
}

// Both arguments as integers; false with fewer than two.
bool TwoIntegers(RKScriptValue* args, int32_t count, int32_t& x, int32_t& y)
{
    if (count < 2 || !args)
        return false;
    x = args[0].ToInteger();
    y = args[1].ToInteger();
    return true;
}

RKScriptStatus& SetInitialPositionPercent(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                          int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    auto* chapter = dynamic_cast<PLXChapter*>(thisValue.GetObjectChecked());
    int32_t x = 0, y = 0;
    if (chapter && TwoIntegers(args, count, x, y))
        chapter->SetInitialPositionPercent(x, y);
    return status;
}

RKScriptStatus& SetInitialPositionExact(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                        int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    auto* chapter = dynamic_cast<PLXChapter*>(thisValue.GetObjectChecked());
    int32_t x = 0, y = 0;
    if (chapter && TwoIntegers(args, count, x, y))
        chapter->SetInitialPositionExact(x, y);
    return status;
}

} // namespace PLXChapterImpl

const PLXScriptMethodEntry PLXChapter::MethodTable[] = {
    {"SetInitialPositionPercent", PLXChapterImpl::SetInitialPositionPercent, 0, 1327},
    {"SetInitialPositionExact", PLXChapterImpl::SetInitialPositionExact, 0, 1325},
    {nullptr, nullptr, 0, 0},
};

// ---- properties ----

PLXChapter::PLXChapterProperties::PLXChapterProperties()
{
    // "DefaultScaleChapters": the player always answers its default, false.
}

PLXChapter::PLXChapterProperties::PLXChapterProperties(const PLXChapterProperties& other)
    : PLXRecursiveObjectContainerProperties(other)
{
    CopyFields(other);
}

void PLXChapter::PLXChapterProperties::CopyFields(const PLXChapterProperties& o)
{
    maxWidth = o.maxWidth;
    maxHeight = o.maxHeight;
    minWidth = o.minWidth;
    minHeight = o.minHeight;
    option = o.option;
    displayMode = o.displayMode;
    paneIndex = o.paneIndex;
    flags = o.flags;
    xPercent = o.xPercent;
    yPercent = o.yPercent;
    windowWidth = o.windowWidth;
    windowHeight = o.windowHeight;
    monitor = o.monitor;
    title = o.title;
    pageWidth = o.pageWidth;
    pageHeight = o.pageHeight;
}

void PLXChapter::PLXChapterProperties::CopyFrom(const PLXObjectProperties& other)
{
    auto* o = dynamic_cast<const PLXChapterProperties*>(&other);
    if (!o || o == this)
        return;
    CopyFields(*o);
    PLXRecursiveObjectContainerProperties::CopyFrom(other);
}

// Framed: the chapter's fields sit in the set's unnamed properties record.
void PLXChapter::PLXChapterProperties::Read(RKFolderFile& file)
{
    using F = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenNext();
    // Required: a record cut short here throws out of the chapter's read.
    maxWidth = F::I32(file);
    maxHeight = F::I32(file);
    displayMode = F::U8(file);
    option = F::U8(file);
    paneIndex = int16_t(F::U16(file));
    flags = F::U32(file);
    xPercent = F::I32(file);
    yPercent = F::I32(file);
    windowWidth = F::I32(file);
    windowHeight = F::I32(file);
    // Optional.
    PLXString::ReadOrDefault(file, title, "");
    pageWidth = F::Or<int32_t>([&] { return F::I32(file); }, 640);
    pageHeight = F::Or<int32_t>([&] { return F::I32(file); }, 480);
    minWidth = F::Or<int32_t>([&] { return F::I32(file); }, -1);
    minHeight = F::Or<int32_t>([&] { return F::I32(file); }, -1);
    if (minWidth == -1)
        minWidth = pageWidth;
    if (minHeight == -1)
        minHeight = pageHeight;
    monitor = F::Or<uint8_t>([&] { return F::U8(file); }, 255);
    ReadObject(file);
}

// ---- chapter ----

PLXChapter::PLXChapter(const PLXObjectCode& code) : PLXRecursiveObjectContainer(code)
{
    GetPropertySets().CreateDefaultSet();
}

PLXChapter::~PLXChapter()
{
    m_random.reset();
    DeleteChildren();
}

void PLXChapter::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 8);
    GetPropertySets().Read(file);
    if (PLXChapterProperties* props = GetChapterProperties())
        SetName(props->title.GetText());
    ReadChildren(file);
}

PLXChapter::PLXChapterProperties* PLXChapter::GetChapterProperties()
{
    return dynamic_cast<PLXChapterProperties*>(PLXRecursiveObjectContainer::GetProperties());
}

PLXChapter::PLXChapterProperties* PLXChapter::GetChapterPropertiesFromSet()
{
    return dynamic_cast<PLXChapterProperties*>(static_cast<PLXPropertiedObject*>(this)->GetProperties());
}

void PLXChapter::GetMaximumWindowSize(RKRect& out)
{
    out = RKRect(0, 0, 0, 0);
    PLXChapterProperties* p = GetChapterProperties();
    if (!p)
        return;
    out.right = (p->flags & kNoMaximumWidth) ? PLXChapterImpl::kUnlimited : p->maxWidth;
    out.bottom = (p->flags & kNoMaximumHeight) ? PLXChapterImpl::kUnlimited : p->maxHeight;
    if (!(p->flags & kWidthChanges))
        out.right = p->pageWidth;
    if (!(p->flags & kHeightChanges))
        out.bottom = p->pageHeight;
}

void PLXChapter::GetMinimumWindowSize(RKRect& out)
{
    out = RKRect(0, 0, 0, 0);
    PLXChapterProperties* p = GetChapterProperties();
    if (!p)
        return;
    out.right = (p->flags & kNoMinimumWidth) ? 0 : p->minWidth;
    out.bottom = (p->flags & kNoMinimumHeight) ? 0 : p->minHeight;
    if (!(p->flags & kWidthChanges))
        out.right = p->pageWidth;
    if (!(p->flags & kHeightChanges))
        out.bottom = p->pageHeight;
}

bool PLXChapter::ScalesToWindow()
{
    PLXChapterProperties* p = GetChapterProperties();
    return p && (p->flags & kScaleToWindow);
}

bool PLXChapter::IsResizable()
{
    PLXChapterProperties* p = GetChapterProperties();
    return p && (p->flags & (kWidthChanges | kHeightChanges));
}

bool PLXChapter::HasOwnWindow()
{
    PLXChapterProperties* p = GetChapterProperties();
    return p && p->displayMode == kOwnWindow;
}

void PLXChapter::GetWindowStyle(uint32_t& style, uint32_t& exStyle)
{
    style = 0x80000000u; // pop-up
    exStyle = 0;
    PLXChapterProperties* p = GetChapterProperties();
    if (!p)
        return;
    const uint32_t f = p->flags;
    if (f & kCaption)
        style |= 0xC00000u;
    if (f & kSystemMenu)
        style |= 0x80000u;
    if (f & kMinimizeBox)
        style |= 0x20000u;
    if (f & kMaximizeBox)
        style |= 0x10000u;
    if (f & kTopmost)
        exStyle |= 0x8u;
    if (f & kFramed)
        style |= (f & kSizingFrame) ? 0x40000u : 0x800000u;
    if ((f & kLayered1) && (f & kLayered2)) {
        exStyle |= 0x80000u;
        style &= 0xFF32FFFFu;
    }
}

void PLXChapter::GetWindowTitle(RKString& text, bool& hasTitle)
{
    PLXChapterProperties* p = GetChapterProperties();
    hasTitle = p && (p->flags & kCaption);
    text = hasTitle ? p->title : RKString();
}

int32_t PLXChapter::GetDisplayTarget(int16_t& paneIndex)
{
    PLXChapterProperties* p = GetChapterProperties();
    paneIndex = p ? p->paneIndex : 0;
    return p ? int32_t(p->displayMode) : kMainView;
}

int32_t PLXChapter::GetFrameMetric(int32_t index)
{
    return RKSysGetSystemMetrics(index);
}

RKRect PLXChapter::GetMonitorRect(int32_t monitor)
{
    if (PLXPlayer* player = PLXPlayer::GetCurrentPlayer())
        if (RKMonitorManager* monitors = player->GetMonitorManager())
            return monitors->GetMonitorRect(monitor);
    RKMonitorManager monitors;
    return monitors.GetMonitorRect(monitor);
}

bool PLXChapter::GetWindowRect(RKRect& out)
{
    PLXChapterProperties* p = GetChapterProperties();
    if (!p || p->displayMode != kOwnWindow)
        return false;
    const uint32_t f = p->flags;
    const bool caption = (f & kCaption) != 0;
    int32_t extraHeight = caption ? GetFrameMetric(RK_SM_CYCAPTION) : 0;
    int32_t extraWidth = 0;
    if (f & kFramed) {
        int32_t mx, my;
        if (f & kSizingFrame) {
            mx = GetFrameMetric(caption ? RK_SM_CXFRAME : RK_SM_CXDLGFRAME);
            my = GetFrameMetric(caption ? RK_SM_CYFRAME : RK_SM_CYDLGFRAME);
        } else if (caption) {
            mx = GetFrameMetric(RK_SM_CXDLGFRAME);
            my = GetFrameMetric(RK_SM_CYDLGFRAME);
        } else {
            mx = my = GetFrameMetric(RK_SM_CXBORDER);
        }
        extraWidth = 2 * mx;
        extraHeight += 2 * my;
    } else if (caption) {
        extraWidth = 2 * GetFrameMetric(RK_SM_CXDLGFRAME);
        extraHeight += 2 * GetFrameMetric(RK_SM_CYDLGFRAME);
    }
    using PLXChapterImpl::Clamp32;
    const int32_t outerWidth =
        Clamp32(double(extraWidth) + double((f & kClientIsPage) ? p->pageWidth : p->windowWidth));
    const int32_t outerHeight =
        Clamp32(double(extraHeight) + double((f & kClientIsPage) ? p->pageHeight : p->windowHeight));
    const RKRect monitor = GetMonitorRect(int32_t(int8_t(p->monitor)));
    const double w = double(monitor.right) - monitor.left, h = double(monitor.bottom) - monitor.top;
    double x, y;
    if (m_initialX > 100 && m_initialY > 100) {
        x = double(m_initialX) - kExactOffset;
        y = double(m_initialY) - kExactOffset;
    } else if (m_initialX >= 0 && m_initialY >= 0) {
        x = (w - outerWidth) / 100.0 * m_initialX;
        y = (h - outerHeight) / 100.0 * m_initialY;
    } else {
        x = (w - outerWidth) / 100.0 * p->xPercent;
        y = (h - outerHeight) / 100.0 * p->yPercent;
    }
    out.left = Clamp32(monitor.left + std::trunc(x));
    out.top = Clamp32(monitor.top + std::trunc(y));
    out.right = Clamp32(double(out.left) + outerWidth);
    out.bottom = Clamp32(double(out.top) + outerHeight);
    return true;
}

// ---- random pages ----

int32_t PLXChapter::CountEligible(const PLXObjectCode& current, int32_t& position)
{
    position = -1;
    int32_t count = 0;
    PLXContainerIterator it(this);
    it.Open();
    for (auto* c = GetFirstChild(it.GetSlot(), false); c; c = GetNextChild(it.GetSlot(), false)) {
        if (!PLXChapterImpl::IsEligible(c))
            continue;
        if (c->GetObjectCode() == current)
            position = count;
        ++count;
    }
    return count;
}

PLXRecursiveObjectContainer* PLXChapter::EligibleAt(int32_t index)
{
    if (index < 0)
        return nullptr;
    int32_t at = 0;
    PLXContainerIterator it(this);
    it.Open();
    for (auto* c = GetFirstChild(it.GetSlot(), false); c; c = GetNextChild(it.GetSlot(), false)) {
        if (!PLXChapterImpl::IsEligible(c))
            continue;
        if (at++ == index)
            return c;
    }
    return nullptr;
}

bool PLXChapter::StartRandomOrder(const PLXObjectCode& currentPage, PLXRecursiveObjectContainer*& page)
{
    int32_t position = -1;
    const int32_t count = CountEligible(currentPage, position);
    if (count == 0)
        return false;
    if (!m_random || m_random->GetCount() != count) {
        m_random = std::make_unique<PLXRandomOrder>();
        m_random->SetCount(count);
    }
    m_random->Shuffle(position);
    return GetNextRandomPage(currentPage, page);
}

bool PLXChapter::GetNextRandomPage(const PLXObjectCode& currentPage, PLXRecursiveObjectContainer*& page)
{
    if (!m_random)
        return StartRandomOrder(currentPage, page);
    const int32_t count = m_random->GetCount();
    // Each position at most twice round: a page that vanished from the
    // chapter ends the search instead of looping.
    for (int32_t tries = 0; tries <= 2 * count; ++tries) {
        PLXRecursiveObjectContainer* candidate = EligibleAt(m_random->Next());
        if (!candidate)
            continue;
        if (count == 1 || candidate->GetObjectCode() != currentPage) {
            page = candidate;
            return true;
        }
    }
    return false;
}

void PLXChapter::LoadPage(RKFolderFile& file, PLXRecursiveObjectContainer* page)
{
    if (!page)
        return;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 8);
    page->Read(file);
}

void PLXChapter::Reset()
{
    ClearProperties();
    m_random.reset();
    m_initialX = m_initialY = -1;
}

void PLXChapter::SetInitialPositionPercent(int32_t x, int32_t y)
{
    if (x < 0 || y < 0) {
        m_initialX = m_initialY = -1;
        return;
    }
    m_initialX = std::min(x, 100);
    m_initialY = std::min(y, 100);
}

void PLXChapter::SetInitialPositionExact(int32_t x, int32_t y)
{
    if (x < 0 || y < 0) {
        m_initialX = m_initialY = -1;
        return;
    }
    m_initialX = x + kExactOffset;
    m_initialY = y + kExactOffset;
}

// ---- script object ----

RKScriptObject* PLXChapter::GetPrototype()
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    return player ? player->GetPrototype(kPrototypeIndex, this) : nullptr;
}

PLXScriptPrototypeObject* PLXChapter::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXContainerScriptMethods::MethodTable});
}

PLXScriptGlobalObject* PLXChapter::GetScope()
{
    return dynamic_cast<PLXScriptGlobalObject*>(GetParent());
}
