#pragma once
// Going from page to page: destinations (codes, back, forward, next,
// previous, random, names), the view a page shows in, the page history, and
// leaving through the exit page.
#include <cstdint>

#include "PLXCommon/Objects/PLXObjectCode.h"

class IPLXNavigationViews;
class PLXObjectAction;
class PLXPage;
class PLXPlayer;
class PLXRecursiveObjectContainer;
class PLXView;

class PLXPlayerNavigation {
public:
    static constexpr PLXObjectCode kCurrent = PLXObjectCode(0, 0, 7);
    static constexpr PLXObjectCode kNext = PLXObjectCode(0, 0, 8);
    static constexpr PLXObjectCode kPrevious = PLXObjectCode(0, 0, 9);
    static constexpr PLXObjectCode kBack = PLXObjectCode(0, 0, 10);
    static constexpr PLXObjectCode kForward = PLXObjectCode(0, 0, 11);
    static constexpr PLXObjectCode kRandom = PLXObjectCode(0, 0, 15);
    static constexpr PLXObjectCode kNextRandom = PLXObjectCode(0, 0, 16);

    // The run-view manager's navigation side, when it has one.
    static IPLXNavigationViews* GetViews(PLXPlayer& player);

    static bool GotoPage(PLXPlayer& player, PLXRecursiveObjectContainer* page, PLXView* view, bool start, bool record);
    static bool GotoPageByName(PLXPlayer& player, const char* name, PLXView* view);
    static bool NavigateToPage(PLXPlayer& player, PLXObjectAction* action, bool start);
    static bool ExitPublication(PLXPlayer& player, PLXObjectAction* action);
};
