#pragma once
// A further view's instance of a page already shown elsewhere: its own
// copies of the page's objects and property sets, scaled to a rectangle of
// its own.
#include "PLXCommon/Publication/PLXPageInstance.h"
class RKScriptObject;

class PLXPageInstanceCopy : public PLXPageInstance {
public:
    // Copies the source's page, objects and property sets.
    explicit PLXPageInstanceCopy(PLXPageInstance* source);
    ~PLXPageInstanceCopy() override;

    void ScaleToRect(const RKRect& rect) override;
    void RegisterEvents() override;
    void UnregisterEvents() override;
    void FireTrigger(PLXTrigger* probe) override;
    PLXObjectProperties* CreateProperties() override;
    PLXPageProperties* GetInstancePageProperties() override { return GetPageProperties(); }

    PLXPageProperties* GetPageProperties();
    // The script object of the page this copy shows.
    RKScriptObject* GetPageScriptObject();

private:
    bool m_eventsRegistered = false;
};
