#include "PLXCommon/Player/PLXPlayerNavigation.h"

#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Player/IPLXNavigationViews.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageHistory.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXCommon/View/IPLXRunViewManager.h"
#include "PLXCommon/View/PLXView.h"
#include "script/RKScriptValue.h"

namespace PLXPlayerNavigationParts {

constexpr uint32_t kExitPageOption = 0x4;

// Restores the player-wide busy value on every way out.
class BusyScope {
public:
    explicit BusyScope(PLXPlayer& player) : m_player(player), m_saved(player.GetBusy()) { player.SetBusy(1); }
    ~BusyScope() { m_player.SetBusy(m_saved); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    PLXPlayer& m_player;
    int32_t m_saved;
};

PLXPage* CurrentPage(PLXView* view)
{
    PLXPageInstance* instance = view ? view->GetPageInstance() : nullptr;
    return instance ? instance->GetPage() : nullptr;
}

} // namespace PLXPlayerNavigationParts

IPLXNavigationViews* PLXPlayerNavigation::GetViews(PLXPlayer& player)
{
    return dynamic_cast<IPLXNavigationViews*>(player.GetRunViewManager());
}

bool PLXPlayerNavigation::GotoPage(PLXPlayer& player, PLXRecursiveObjectContainer* target, PLXView* view, bool start,
                                   bool record)
{
    (void)view; // the chapter decides the view
    auto* page = dynamic_cast<PLXPage*>(target);
    PLXPublication* publication = player.GetPublication();
    IPLXNavigationViews* views = GetViews(player);
    if (player.IsClosing() || !page || !publication || !views)
        return false;
    // A page of a remote publication is shown only once its file is there.
    if (!player.EnsurePageAvailable(page))
        return false;
    PLXRecursiveObjectContainer* chapter = page->GetParent();
    const PLXObjectCode refusal = publication->GetPasswordFailPage();
    if (page->GetObjectCode() != refusal && chapter && !publication->CheckChapterPassword(chapter->GetObjectCode())) {
        if (refusal == PLXObjectCode::Zero())
            return false;
        PLXPage* refusalPage = nullptr;
        if (!publication->FindPage(refusal, refusalPage) || !refusalPage)
            return false;
        return GotoPage(player, refusalPage, nullptr, start, true);
    }
    PLXView* shown = views->ResolveViewForChapter(chapter);
    PLXPlayerNavigationParts::BusyScope busy(player);
    if (!shown) {
        shown = views->CreateViewForPage(page);
    } else if (PLXPageInstance* instance = shown->GetPageInstance()) {
        // Requests still waiting for the old page must not fire on the new one.
        player.RemoveRequestsForInstances(instance, shown);
        PLXPage* old = instance->GetPage();
        const PLXObjectCode oldCode = old ? old->GetObjectCode() : instance->GetObjectCode();
        if (old)
            old->DetachView(shown);
        // Hiding runs the old page's hide events, which may queue or delay
        // requests of their own.
        player.RemoveQueuedRequests(shown->GetObjectCode(), oldCode);
        player.GetDelayedActions().CancelFor(shown->GetObjectCode(), oldCode);
    }
    if (!shown)
        return false;
    if (!page->AttachView(shown, false))
        return false;
    if (record)
        if (PLXPageHistory* history = views->GetHistory(shown))
            history->Push(page->GetObjectCode());
    int16_t pane = 0;
    auto* owner = dynamic_cast<PLXChapter*>(chapter);
    if (!owner || owner->GetDisplayTarget(pane) == PLXChapter::kMainView)
        publication->RecordStateSnapshot();
    if (start)
        views->StartPageInstance(shown);
    return true;
}

bool PLXPlayerNavigation::GotoPageByName(PLXPlayer& player, const char* name, PLXView* view)
{
    PLXPublication* publication = player.GetPublication();
    PLXPage* page = nullptr;
    if (publication && publication->FindPageByName(name, page) && page)
        return GotoPage(player, page, view, true, true);
    if (IPLXNavigationViews* views = GetViews(player))
        views->OnPageNameNotFound(name);
    return false;
}

bool PLXPlayerNavigation::NavigateToPage(PLXPlayer& player, PLXObjectAction* action, bool start)
{
    PLXPublication* publication = player.GetPublication();
    auto* go = dynamic_cast<PLXPlayerGotoPageAction*>(action);
    IPLXRunViewManager* runViews = player.GetRunViewManager();
    if (!publication || !go)
        return false;
    PLXView* view = runViews ? runViews->FindViewByCode(action->GetViewCode()) : nullptr;
    IPLXNavigationViews* views = GetViews(player);
    bool record = true;
    PLXObjectCode destination = go->GetDestination();
    PLXPage* page = nullptr;
    if (!view) {
        publication->FindPage(destination, page);
    } else {
        PLXPage* current = PLXPlayerNavigationParts::CurrentPage(view);
        const PLXObjectCode currentCode = current ? current->GetObjectCode() : PLXObjectCode::Zero();
        PLXPageHistory* history = views ? views->GetHistory(view) : nullptr;
        if (action->GetActionCode() == PLXPlayer::kNavigateByExpression && current) {
            RKScriptValue result;
            PLXScriptParser parser("Navigate Expr");
            RKString report;
            if (parser.ParseExpression(go->GetExpression().GetText(), report) &&
                PLXScriptSession(&parser, current, nullptr, 0).Evaluate(result) && result.IsString()) {
                RKString name;
                result.ToString(name);
                publication->FindPageByName(name.GetText(), page);
            }
        }
        if (!page) {
            if (destination == kBack || destination == kForward) {
                PLXObjectCode entry;
                const bool moved = history && (destination == kBack ? history->GoBack(entry) : history->GoForward(entry));
                destination = moved ? entry : PLXObjectCode::Zero();
                record = false;
            }
            auto* chapter = current ? dynamic_cast<PLXChapter*>(current->GetParent()) : nullptr;
            PLXRecursiveObjectContainer* found = nullptr;
            if (destination == kCurrent) {
                page = current;
            } else if (destination == kNext) {
                publication->FindNextPage(currentCode, page, false);
            } else if (destination == kPrevious) {
                publication->FindPreviousPage(currentCode, page);
            } else if (destination == kRandom) {
                if (chapter && chapter->StartRandomOrder(currentCode, found))
                    page = dynamic_cast<PLXPage*>(found);
            } else if (destination == kNextRandom) {
                PLXObjectCode entry;
                if (history && history->GetCurrentIndex() < history->GetTopIndex() && history->GoForward(entry)) {
                    record = false;
                    publication->FindPage(entry, page);
                } else if (chapter && chapter->GetNextRandomPage(currentCode, found)) {
                    page = dynamic_cast<PLXPage*>(found);
                }
            } else if (destination != PLXObjectCode::Zero()) {
                publication->FindPage(destination, page);
            }
        }
    }
    if (page)
        return GotoPage(player, page, view, start, record);
    if (view && view->GetPageInstance() && views)
        views->OnPageNotFound(destination);
    return false;
}

bool PLXPlayerNavigation::ExitPublication(PLXPlayer& player, PLXObjectAction* action)
{
    PLXPublication* publication = player.GetPublication();
    PLXPublicationProperties* props = publication ? publication->GetPublicationProperties() : nullptr;
    auto* go = dynamic_cast<PLXPlayerGotoPageAction*>(action);
    // The exit page and its time live in the intro page and duration fields.
    if (!props || !go || !(props->behaviourFlags & PLXPlayerNavigationParts::kExitPageOption)) {
        if (action)
            action->SetActionCode(PLXPlayer::kQuit);
        player.Quit();
        return true;
    }
    IPLXNavigationViews* views = GetViews(player);
    if (views && views->IsPageShown(props->introPage)) {
        action->SetActionCode(PLXPlayer::kQuit);
        player.Quit();
        return true;
    }
    go->SetDestination(props->introPage);
    if (!NavigateToPage(player, action, true)) {
        action->SetActionCode(PLXPlayer::kQuit);
        player.Quit();
        return true;
    }
    if (props->introDuration != -1) {
        auto* quit = new PLXPlayerGotoPageAction;
        quit->SetTarget(PLXPlayer::kPlayerCode);
        quit->SetViewCode(PLXObjectCode::Zero());
        quit->SetPageCode(PLXObjectCode::Zero());
        quit->SetSecondCode(PLXObjectCode::Zero());
        quit->SetDestination(PLXObjectCode::Zero());
        quit->SetActionCode(PLXPlayer::kQuit);
        player.ScheduleDelayed(quit, uint32_t(props->introDuration));
    }
    return true;
}
