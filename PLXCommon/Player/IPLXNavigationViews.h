#pragma once
// What navigation needs of the run views beyond the run-view list: the view
// a chapter shows in, each view's page history, starting a shown page, the
// application's view for a page that has none, and the not-found reports.
#include "PLXCommon/Objects/PLXObjectCode.h"

class PLXPage;
class PLXPageHistory;
class PLXRecursiveObjectContainer;
class PLXView;

class IPLXNavigationViews {
public:
    virtual PLXView* ResolveViewForChapter(PLXRecursiveObjectContainer* chapter) = 0;
    virtual bool IsPageShown(const PLXObjectCode& page) = 0;
    virtual PLXPageHistory* GetHistory(PLXView* view) = 0;
    // The auto-start trigger, pending requests and the page's objects.
    virtual void StartPageInstance(PLXView* view) = 0;
    // The application's view for a page whose chapter has none (or null).
    virtual PLXView* CreateViewForPage(PLXPage* page) = 0;
    virtual void OnPageNotFound(const PLXObjectCode& code) { (void)code; }
    virtual void OnPageNameNotFound(const char* name) { (void)name; }

protected:
    ~IPLXNavigationViews() = default;
};
