#include "PLXCommon/Objects/PLXSlideshow.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "PLXCommon/Actions/PLXFrameStreamObjectAction.h"
#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXGraphicalObject.h"
#include "PLXCommon/Objects/PLXScrollbar.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/PLXImageSettings.h"
#include "PLXCommon/Resources/PLXResourceType.h"
#include "PLXCommon/Resources/PLXVirtualResourceIdentifier.h"
#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXView.h"
#include "platform/RKSysFileFind.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxObject/IRKGfxImageObject.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKUtil2/RKSplitPath.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptValue.h"

namespace PLXSlideshowDetail {

constexpr uint32_t kNoTime = 0xFFFFFFFFu;

PLXImageManager* Manager()
{
    PLXApp* app = PLXApp::GetCurrent();
    return app ? app->GetImageManager() : nullptr;
}

RKInterfacePtr<IRKGfxSession> PageSession(IPLXObjectGraphicsSession* session)
{
    RKInterfacePtr<IRKGfxSession> gfx;
    if (session)
        session->GetGfxSession(gfx);
    return gfx;
}

// Picture files: bitmaps, metafiles and enhanced metafiles.
bool IsPictureFile(const char* name)
{
    const uint32_t type = PLXGetResourceTypeFromPath(name).GetCode();
    return type == PLXResourceType::Bitmap || type == PLXResourceType::Metafile ||
           type == PLXResourceType::EnhancedMetafile;
}

} // namespace PLXSlideshowDetail

// ---- properties

PLXSlideshow::PLXSlideshowProperties::PLXSlideshowProperties(const PLXSlideshowProperties& other)
    : PLXActiveGraphicalObjectProperties(other), flags(other.flags), repeatCount(other.repeatCount),
      durations(other.durations), images(other.images), request(other.request)
{
}

// Framed: the unnamed properties record holds the active level's record,
// then the slideshow's fields.
void PLXSlideshow::PLXSlideshowProperties::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenNext();
    PLXActiveGraphicalObjectProperties::Read(file);
    flags = R::U16(file);
    repeatCount = int16_t(R::U16(file));
    // A negative count stands for no slides; each slide needs at least its
    // duration's four bytes, so the count cannot outrun the record.
    const int32_t count = std::max<int32_t>(int16_t(R::U16(file)), 0);
    durations.assign(size_t(count), 1);
    for (int32_t& d : durations)
        d = R::I32(file);
    images.assign(size_t(count), PLXResourceIdentifier());
    for (PLXResourceIdentifier& image : images)
        image.Read(file);
    PLXImageSettings settings;
    settings.ReadObject(file);
    const uint32_t lastWord = R::Or([&] { return R::U32(file); }, uint32_t(0));
    request = PLXImageRequest::FromSettings(settings, lastWord);
}

void PLXSlideshow::PLXSlideshowProperties::CopyFrom(const PLXObjectProperties& other)
{
    auto* o = dynamic_cast<const PLXSlideshowProperties*>(&other);
    if (!o || o == this)
        return;
    durations = o->durations;
    images = o->images;
    flags = o->flags;
    repeatCount = o->repeatCount;
    request = o->request;
    PLXActiveGraphicalObjectProperties::CopyFrom(other);
}

// ---- slideshow

PLXSlideshow::PLXSlideshow(const PLXObjectCode& code) : PLXActiveGraphicalObject(code) {}

PLXSlideshow::PLXSlideshow(const PLXSlideshow& other) : PLXActiveGraphicalObject(other) {}

PLXSlideshow::~PLXSlideshow()
{
    if (m_drawable) {
        RKInterfacePtr<IRKGfxObject> drawable;
        if (m_drawable.QueryInto(IID_IRKGfxObject, drawable) && drawable)
            drawable->Close();
    }
}

bool PLXSlideshow::InFolderMode()
{
    PLXSlideshowProperties* p = GetSlideshowProperties();
    return p && (p->flags & kFromFolder);
}

bool PLXSlideshow::InRunView()
{
    PLXView* view = GetView();
    return view && view->IsRunView();
}

PLXResourceIdentifier PLXSlideshow::SlideIdentifier(int32_t index)
{
    PLXResourceIdentifier id;
    if (InFolderMode()) {
        if (index >= 0 && size_t(index) < m_files.size())
            id.SetFileName(m_files[size_t(index)].GetText(), -1);
        return id;
    }
    PLXSlideshowProperties* p = GetSlideshowProperties();
    if (p && index >= 0 && index < p->GetSlideCount())
        id = p->images[size_t(index)];
    return id;
}

int32_t PLXSlideshow::DurationSlot(int32_t index)
{
    return InFolderMode() ? 0 : index;
}

uint32_t PLXSlideshow::SlideDuration(int32_t index)
{
    PLXSlideshowProperties* p = GetSlideshowProperties();
    const int32_t slot = DurationSlot(index);
    int32_t d = 0;
    if (p && slot >= 0 && size_t(slot) < p->durations.size())
        d = p->durations[size_t(slot)];
    // Every zero (or negative) time stands as long, whichever way the slide was reached.
    return d > 0 ? uint32_t(d) : uint32_t(kZeroDurationMs);
}

bool PLXSlideshow::MatchesChildClass(const PLXObjectCode& code)
{
    if (code.kind == 1 && code.classId == 16 && !dynamic_cast<PLXScrollbar*>(GetParent()))
        return true;
    return PLXActiveGraphicalObject::MatchesChildClass(code);
}

void PLXSlideshow::ScanFolder()
{
    m_files.clear();
    PLXSlideshowProperties* p = GetSlideshowProperties();
    if (!p || p->images.empty())
        return;
    RKString pattern = p->images[0].GetResolvedName();
    if (PLXScriptGlobalObject* scope = GetScriptScope()) {
        PLXVirtualResourceIdentifier name;
        name.SetNoWatch(true);
        name.SubstituteVariables(pattern, scope, false);
    }
    if (pattern.IsEmpty())
        return;
    RKSplitPath split;
    if (!split.Split(pattern.GetText()))
        return;
    const RKString folder = split.GetFolder();
    const int32_t length = folder.GetLength();
    const bool separated =
        length > 0 && (folder.GetText()[length - 1] == '/' || folder.GetText()[length - 1] == '\\');
    std::string path;
    RKSysFileFind find;
    find.SetNamesOnly(true);
    RKSysFindData data;
    for (bool found = find.First(pattern.GetText(), data); found; found = find.Next(data)) {
        if (data.attributes & RK_FILE_ATTRIBUTE_DIRECTORY)
            continue;
        if (!PLXSlideshowDetail::IsPictureFile(data.name.c_str()))
            continue;
        // The folder keeps the separator the pattern used.
        if (separated) {
            path.assign(folder.GetText(), size_t(folder.GetLength()));
            path += data.name;
            m_files.emplace_back(path.c_str());
        } else {
            RKString joined = folder;
            joined.AppendPath(data.name.c_str());
            m_files.push_back(joined);
        }
    }
}

void PLXSlideshow::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    PLXActiveGraphicalObject::Attach(pageInstance, flag);
    m_current = 0;
    m_cycles = 0;
    m_loaded = -1;
    if (InFolderMode()) {
        ScanFolder();
        m_count = int32_t(m_files.size());
    } else {
        PLXSlideshowProperties* p = GetSlideshowProperties();
        m_count = p ? p->GetSlideCount() : 0;
    }
    m_order.SetCount(m_count);
    m_playing = false;
    m_transitionRunning = false;
}

void PLXSlideshow::Detach(PLXRecursiveObjectContainer* pageInstance)
{
    UnloadPreloaded();
    if (m_drawable) {
        RKInterfacePtr<IRKGfxObject> drawable;
        if (m_drawable.QueryInto(IID_IRKGfxObject, drawable) && drawable)
            drawable->Close();
        m_drawable.Release();
    }
    m_playing = false;
    m_transitionRunning = false;
    m_preloadPending = false;
    SetUpdating(false, 0, 0);
    PLXActiveGraphicalObject::Detach(pageInstance);
    m_loaded = -1;
}

void PLXSlideshow::AutoPlay()
{
    PLXSlideshowProperties* p = GetSlideshowProperties();
    if (p && (p->flags & kAutoPlay) && m_count > 0 && InRunView())
        PlayFromStart(true);
}

void PLXSlideshow::Start()
{
    if (IsInitiallyVisible(true))
        AutoPlay();
    PLXActiveGraphicalObject::Start();
}

void PLXSlideshow::Hide(int32_t depth)
{
    StopShow(true);
    m_loaded = -1;
    PLXActiveGraphicalObject::Hide(depth);
}

void PLXSlideshow::HideWithAction(PLXObjectAction* action)
{
    StopShow(true);
    m_loaded = -1;
    PLXActiveGraphicalObject::HideWithAction(action);
}

void PLXSlideshow::CreateGraphicsSession(IPLXPageGraphicsSession* page)
{
    PLXActiveGraphicalObject::CreateGraphicsSession(page);
    LoadSlide();
}

void PLXSlideshow::ShowCompleted()
{
    PLXActiveGraphicalObject::ShowCompleted();
    if (GetDisplayState() == kShown)
        AutoPlay();
}

// ---- playing

void PLXSlideshow::Play(int32_t index, bool sync)
{
    if (m_playing)
        return;
    if (sync)
        PostSynchronizationEvent(700);
    m_cycles = 0;
    if (index < 0 || index >= m_count)
        index = 0;
    m_playing = true;
    m_slideStart = Now();
    m_nextChange = m_slideStart + SlideDuration(index);
    if (index != m_current) {
        m_current = index;
        LoadSlide();
    }
    SetUpdating(true, 0, 0);
}

void PLXSlideshow::PlayFromStart(bool sync)
{
    PLXSlideshowProperties* p = GetSlideshowProperties();
    if (!p || !(p->flags & kRandomOrder)) {
        Play(0, sync);
        return;
    }
    // The slide under the order's cursor opens the pass.
    if (m_order.GetCount() > 0)
        Play(m_order.Current(), sync);
}

void PLXSlideshow::StopTransition()
{
    if (IPLXObjectGraphicsSession* session = GetGraphicsSession())
        if (m_transitionRunning)
            session->StopTransition();
    m_transitionRunning = false;
}

void PLXSlideshow::StopShow(bool sync)
{
    if (!m_playing)
        return;
    m_playing = false;
    if (sync)
        PostSynchronizationEndEvent(701);
    SetUpdating(false, 0, 0);
    StopTransition();
}

void PLXSlideshow::Pause()
{
    if (!m_playing)
        return;
    m_playing = false;
    SetUpdating(false, 0, 0);
    StopTransition();
}

void PLXSlideshow::Continue()
{
    Play(m_current, true);
    SetUpdating(true, 0, 0);
}

bool PLXSlideshow::PassEnds()
{
    PLXSlideshowProperties* p = GetSlideshowProperties();
    const int32_t repeat = p ? p->repeatCount : 0;
    const int32_t before = m_cycles++;
    return repeat == -1 || before < repeat;
}

bool PLXSlideshow::NextIndex(int32_t& index, bool backwards, bool forReal)
{
    index = m_current;
    if (m_count <= 0)
        return false;
    PLXSlideshowProperties* p = GetSlideshowProperties();
    if (p && (p->flags & kRandomOrder)) {
        // The cursor stands on the current slide's place in the order; a
        // pass ends when it leaves either end.
        const int32_t cursor = m_order.GetCursor();
        const bool wraps = backwards ? cursor == 0 : cursor == m_order.GetCount() - 1;
        if (!forReal) {
            const int32_t repeat = p->repeatCount;
            if (wraps && repeat != -1 && m_cycles >= repeat)
                return false;
            index = backwards ? m_order.PeekPrevious() : m_order.PeekNext();
            return index >= 0;
        }
        if (wraps && !PassEnds())
            return false;
        if (backwards) {
            index = m_order.Previous();
        } else {
            m_order.Next();
            index = m_order.Current();
        }
        return index >= 0;
    }
    if (!backwards) {
        if (m_current < m_count - 1) {
            index = m_current + 1;
            return true;
        }
        index = 0;
    } else {
        if (m_current > 0) {
            index = m_current - 1;
            return true;
        }
        index = m_count - 1;
    }
    if (!forReal) {
        const int32_t repeat = p ? p->repeatCount : 0;
        return repeat == -1 || m_cycles < repeat;
    }
    return PassEnds();
}

bool PLXSlideshow::ShowSlide(int32_t target)
{
    // A show without slides has nothing to step to, whatever its repeats.
    if (m_count <= 0) {
        StopShow(true);
        return false;
    }
    int32_t n = target;
    if (target == kNextSlide || target == kPreviousSlide) {
        if (!NextIndex(n, target == kPreviousSlide, true)) {
            StopShow(true);
            return false;
        }
    } else if (target < 0 || target >= m_count) {
        return false;
    }
    m_nextChange = Now() + SlideDuration(n);
    PLXTransition* transition = nullptr;
    if (PLXActiveGraphicalObjectProperties* p = GetActiveProperties())
        if (PLXTransitionsInfo* info = p->GetTransitions())
            transition = info->GetTransition(DurationSlot(n) + kTransitionKeyBase);
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    if (!transition || transition->GetBlocks().empty() || transition->durationMs == 0 || !session) {
        m_current = n;
        LoadSlide();
        if (m_playing) {
            m_preloadPending = true;
            SetUpdating(true, 0, 0);
        }
        return true;
    }
    session->CaptureTransitionSource();
    m_current = n;
    LoadSlide();
    if (!transition->blocking) {
        session->StartTransition(transition, PLXTransitionKindContent, nullptr);
        m_transitionRunning = true;
        m_skipFirstTick = true;
        SetUpdating(true, 0, 0);
        return true;
    }
    session->RunTransition(transition, PLXTransitionKindContent, nullptr);
    PreloadNext();
    return true;
}

void PLXSlideshow::RestartTimer()
{
    if (!m_playing)
        return;
    m_slideStart = Now();
    m_nextChange = m_slideStart + SlideDuration(m_current);
}

void PLXSlideshow::GoToTarget(int32_t target)
{
    if (ShowSlide(target) && m_playing)
        RestartTimer();
}

void PLXSlideshow::GoToSlide(int32_t index)
{
    // A slide number below 1 names no slide, not the next or the previous one.
    if (index >= 0)
        GoToTarget(index);
}

void PLXSlideshow::NextSlide()
{
    GoToTarget(kNextSlide);
}

void PLXSlideshow::PreviousSlide()
{
    GoToTarget(kPreviousSlide);
}

bool PLXSlideshow::UpdateFiles()
{
    if (m_playing || !InFolderMode())
        return false;
    ScanFolder();
    m_count = int32_t(m_files.size());
    if (m_count != 0 && m_current >= m_count)
        m_current = m_count - 1;
    m_order.SetCount(m_count);
    return true;
}

// ---- pictures

void PLXSlideshow::LoadSlide()
{
    if (m_current != m_loaded) {
        LoadSlideImage();
        m_loaded = m_current;
    }
}

void PLXSlideshow::LoadSlideImage()
{
    m_loaded = -1;
    if (m_current < 0 || m_current >= m_count)
        return;
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    if (!session)
        return;
    const PLXResourceIdentifier id = SlideIdentifier(m_current);
    if (!m_drawable) {
        PLXObjectContext* context = session->GetObjectContext();
        if (!context ||
            !context->CreateGfxObject(CLSID_RKGfxImageObject, IID_IRKGfxImageObject, m_drawable.GetVoidAddressOf()))
            m_drawable.Release();
        if (!m_drawable)
            return;
    }
    RKInterfacePtr<IRKGfxObject> drawable;
    if (m_drawable.QueryInto(IID_IRKGfxObject, drawable) && drawable)
        drawable->Show(false);
    PLXImageManager* manager = PLXSlideshowDetail::Manager();
    if (!manager)
        return;
    struct Receiver : PLXImageVisitor {
        IRKGfxImageObject* object = nullptr;
        bool given = false;
        void Visit(IRKGfxImage* image) override
        {
            object->SetImage(image);
            given = true;
        }
    } receiver;
    receiver.object = m_drawable.Get();
    PLXSlideshowProperties* p = GetSlideshowProperties();
    const PLXImageRequest request = p ? p->request : PLXImageRequest();
    RKInterfacePtr<IRKGfxSession> gfx = PLXSlideshowDetail::PageSession(session);
    // A picture that cannot be had shows nothing, never the slide before.
    if (!manager->VisitImage(receiver, id, request, gfx.Get()) || !receiver.given)
        m_drawable->SetImage(nullptr);
    const int32_t placement = PLXPageGraphicsSession::PlacementForRequest(request);
    if (placement >= 0)
        m_drawable->SetPlacement(placement);
}

void PLXSlideshow::UnloadPreloaded()
{
    if (m_preloaded.IsEmpty())
        return;
    if (PLXImageManager* manager = PLXSlideshowDetail::Manager()) {
        PLXSlideshowProperties* p = GetSlideshowProperties();
        RKInterfacePtr<IRKGfxSession> gfx = PLXSlideshowDetail::PageSession(GetGraphicsSession());
        manager->UnloadImage(m_preloaded, p ? p->request : PLXImageRequest(), gfx.Get());
    }
    m_preloaded.SetFileName("", -1);
}

void PLXSlideshow::PreloadNext()
{
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    if (!session)
        return;
    UnloadPreloaded();
    if (!m_playing)
        return;
    int32_t n = 0;
    PLXImageManager* manager = PLXSlideshowDetail::Manager();
    if (!NextIndex(n, false, false) || !manager)
        return;
    const PLXResourceIdentifier id = SlideIdentifier(n);
    PLXSlideshowProperties* p = GetSlideshowProperties();
    RKInterfacePtr<IRKGfxSession> gfx = PLXSlideshowDetail::PageSession(session);
    if (manager->PreloadImage(id, p ? p->request : PLXImageRequest(), gfx.Get()))
        m_preloaded = id;
}

// ---- updates

bool PLXSlideshow::UpdateScheduled(uint32_t time, uint32_t& next)
{
    next = PLXSlideshowDetail::kNoTime;
    if (GetGraphicsSession()) {
        if (m_preloadPending) {
            m_preloadPending = false;
            PreloadNext();
            next = PLXSlideshowDetail::kNoTime;
        }
        if (!m_transitionRunning && m_playing) {
            // Due times compare by their signed distance: the clock wraps.
            if (int32_t(time - m_nextChange) >= 0)
                ShowSlide(kNextSlide);
            if (m_playing && !m_transitionRunning)
                next = m_preloadPending ? time : m_nextChange;
        }
    }
    uint32_t own = PLXSlideshowDetail::kNoTime;
    PLXActiveGraphicalObject::UpdateScheduled(time, own);
    if (own < next)
        next = own;
    return false;
}

void PLXSlideshow::OnUpdate(uint32_t now, bool& moreTicks)
{
    const bool wasPlaying = m_playing;
    bool keep = false;
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    if (session && m_transitionRunning) {
        keep = true;
        if (m_skipFirstTick) {
            m_skipFirstTick = false;
        } else if (!session->UpdateTransition(now)) {
            m_transitionRunning = false;
            NotifyPendingCompletion();
            PreloadNext();
        }
    }
    bool base = false;
    PLXActiveGraphicalObject::OnUpdate(now, base);
    moreTicks = keep || base || (m_playing && !wasPlaying);
}

// ---- requests and script

int32_t PLXSlideshow::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    auto* request = dynamic_cast<PLXFrameStreamObjectAction*>(action);
    if (!request)
        return PLXActiveGraphicalObject::ReceiveAction(action, context);
    using A = PLXFrameStreamObjectAction;
    const int64_t slide = int64_t(request->GetSlide()) - 1;
    const int32_t index = slide < INT32_MIN ? INT32_MIN : int32_t(slide);
    switch (request->GetActionCode()) {
    case A::kPause:
        Pause();
        return 1;
    case A::kResume:
        Continue();
        return 1;
    case A::kNext:
        NextSlide();
        return 1;
    case A::kPrevious:
        PreviousSlide();
        return 1;
    case A::kLast:
        LastSlide();
        return 1;
    case A::kFirst:
        FirstSlide();
        return 1;
    case A::kShow:
        GoToSlide(index);
        return 1;
    case A::kPlayFrom:
        Play(index, request->GetEventFlag());
        return 1;
    case A::kPlay:
        PlayFromStart(request->GetEventFlag());
        return 1;
    case A::kStop:
        StopShow(request->GetEventFlag());
        return 1;
    default:
        return PLXActiveGraphicalObject::ReceiveAction(action, context);
    }
}

namespace PLXSlideshowScript {

PLXSlideshow* This(const RKScriptValue& thisValue)
{
    return dynamic_cast<PLXSlideshow*>(thisValue.GetObjectChecked());
}

int32_t IndexArgument(const RKScriptValue& value)
{
    const int64_t v = int64_t(value.ToInteger());
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

RKScriptStatus& Answer(RKScriptStatus& status, RKScriptExecutionContext* context, const RKScriptValue& value)
{
    if (context)
        context->SetReturnValue(value);
    status.Set(RKScriptStatusReturn);
    return status;
}

template <void (*Act)(PLXSlideshow&)>
RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                     const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXSlideshow* show = This(thisValue))
        Act(*show);
    return status;
}

void DoStop(PLXSlideshow& s) { s.StopShow(true); }
void DoPause(PLXSlideshow& s) { s.Pause(); }
void DoContinue(PLXSlideshow& s) { s.Continue(); }

RKScriptStatus& Play(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                     const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXSlideshow* show = This(thisValue)) {
        if (count >= 1 && args)
            show->Play(IndexArgument(args[0]), true);
        else
            show->PlayFromStart(true);
    }
    return status;
}

RKScriptStatus& GotoSlide(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                          const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXSlideshow* show = This(thisValue)) {
        int32_t index = count >= 1 && args ? IndexArgument(args[0]) : 0;
        if (index == -1)
            index = show->GetCount() - 1;
        show->GoToSlide(index);
    }
    return status;
}

RKScriptStatus& IsPlaying(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                          const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXSlideshow* show = This(thisValue);
    return show ? Answer(status, context, RKScriptValue::MakeBoolean(show->IsPlaying())) : status;
}

RKScriptStatus& GetSlide(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                         const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXSlideshow* show = This(thisValue);
    return show ? Answer(status, context, RKScriptValue(show->GetCurrent())) : status;
}

RKScriptStatus& GetSlideCount(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                              const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXSlideshow* show = This(thisValue);
    return show ? Answer(status, context, RKScriptValue(show->GetCount())) : status;
}

RKScriptStatus& UpdateFiles(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                            const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXSlideshow* show = This(thisValue);
    return show ? Answer(status, context, RKScriptValue::MakeBoolean(show->UpdateFiles())) : status;
}

} // namespace PLXSlideshowScript

const PLXScriptMethodEntry PLXSlideshow::MethodTable[] = {
    {"Play", PLXSlideshowScript::Play, 0, 336},
    {"Stop", PLXSlideshowScript::Call<PLXSlideshowScript::DoStop>, 0, 337},
    {"Pause", PLXSlideshowScript::Call<PLXSlideshowScript::DoPause>, 0, 338},
    {"Continue", PLXSlideshowScript::Call<PLXSlideshowScript::DoContinue>, 0, 339},
    {"IsPlaying", PLXSlideshowScript::IsPlaying, 1, 340},
    {"GotoSlide", PLXSlideshowScript::GotoSlide, 0, 341},
    {"GetSlide", PLXSlideshowScript::GetSlide, 0, 342},
    {"GetSlideCount", PLXSlideshowScript::GetSlideCount, 1, 343},
    {"UpdateFiles", PLXSlideshowScript::UpdateFiles, 0, 1291},
    {nullptr, nullptr, 0, 0},
};

PLXScriptPrototypeObject* PLXSlideshow::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXActiveGraphicalObject::GetMethodTable(),
                                         PLXGraphicalObject::MethodTable, PLXObject::MethodTable,
                                         PLXContainerScriptMethods::MethodTable, PLXScriptEventHandler::MethodTable});
}
