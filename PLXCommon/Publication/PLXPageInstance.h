#pragma once
// A page shown in one view: the receiver of the actions delivered to the
// page and of the view's input, which it turns into triggers and script
// events. Instances of one view form a stack: each may lie on an instance
// below it (its master page's). The page object itself is the instance of
// its first view; further views get copies.
#include <cstdint>
#include <memory>
#include <vector>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "rklib2/RKUtil2/RKRect.h"

class PLXObject;
class PLXPage;
class PLXPageProperties;
class PLXPageResourceManager;
class PLXScriptGlobalObject;
class PLXTrigger;
class PLXView;

class PLXPageInstance : public PLXRecursiveObjectContainer, public PLXActionHost {
public:
    // Script event ids the instance raises.
    enum ScriptEvent : int32_t {
        kLMouseDown = 3, kLMouseUp = 4, kLClick = 5, kLDClick = 6, kRMouseDown = 7, kRMouseUp = 8, kRClick = 9,
        kRDClick = 10, kMouseMove = 11, kKeyDown = 13, kKeyUp = 14, kKeyPress = 15, kMouseWheelDown = 39,
        kMouseWheelUp = 40,
    };
    static constexpr int32_t kGotoPageAction = 101;
    static constexpr uint32_t kAutoStartShown = 0x800100;
    static constexpr uint32_t kKeyDownTrigger = 0x800401;
    static constexpr uint32_t kKeyUpTrigger = 0x800402;

    // page: the page object shown; null for a page object, which shows itself.
    PLXPageInstance(const PLXObjectCode& code, PLXPageInstance* page);
    // Deletes every child still held (one child's failure does not stop the rest).
    ~PLXPageInstance() override;

    bool IsPageInstance() const override { return true; }
    PLXPageInstance* AsPageInstance() override { return this; }
    virtual void OnShow(PLXView* view);
    virtual void OnHide(PLXView* view);
    // Copies scale their objects to a rectangle of their own; the page
    // object keeps its design rectangle.
    virtual void ScaleToRect(const RKRect& rect) { (void)rect; }
    virtual void StartAutoStart();
    virtual void Refresh();
    // The page's event list on this instance as action host.
    virtual void RegisterEvents() = 0;
    virtual void UnregisterEvents() = 0;
    // The script scope of the page of the active instance.
    virtual PLXScriptGlobalObject* GetScriptGlobalObject();

    // PLXActionReceiver.
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    PLXObjectCode GetViewCode() const override;
    PLXObjectCode GetPageCode() const override;

    // PLXRecursiveObjectContainer's hooks for page instances.
    PLXRecursiveObjectContainer* GetInstancePage() override;
    PLXView* GetInstanceView() override { return m_view; }
    bool IsInRunView() override;

    // PLXActionHost.
    PLXRecursiveObjectContainer* GetPageInstance() override { return this; }
    PLXObjectCode GetHostObjectCode() override { return GetObjectCode(); }
    void FireTrigger(PLXTrigger* probe) override = 0;

    PLXView* GetView() const { return m_view; }
    PLXPage* GetPage() const;
    // The page object as the instance it is of itself.
    PLXPageInstance* GetPageObject() const { return m_page; }
    // The instance below (null at the bottom) and above (null on top).
    PLXPageInstance* GetNextInstance() const { return m_below; }
    void SetNextInstance(PLXPageInstance* below) { m_below = below; }
    PLXPageInstance* GetAboveInstance() const { return m_above; }
    void SetAboveInstance(PLXPageInstance* above) { m_above = above; }
    const RKRect& GetRect() const { return m_rect; }
    void SetRect(const RKRect& rect) { m_rect = rect; }
    bool IsLeftPressed() const { return m_leftPressed != 0; }
    bool IsRightPressed() const { return m_rightPressed != 0; }
    // The images its objects preload while it is shown; null while hidden.
    PLXPageResourceManager* GetPageResourceManager() const { return m_resources.get(); }

    // The page rectangle of the page properties.
    void GetPageSize(RKRect& out);
    // The page's setting, or the publication's when the page's is -1.
    int32_t GetPageSetting(int32_t& out);
    // The window size limits of the page's chapter (empty without one).
    void GetMaximumWindowSize(RKRect& out);
    void GetMinimumWindowSize(RKRect& out);
    PLXRecursiveObjectContainer* FindObjectByCode(const PLXObjectCode& code, bool recursive);
    PLXPageInstance* GetTopInstance();
    // The instance on top of the run view this page shows in, else itself.
    PLXPageInstance* GetActiveInstance();
    // The first active graphical object among the direct children after
    // `after` (from the start when null), optionally looking on in the
    // instances below whose page puts its objects in front.
    PLXObject* FindNextActiveObject(PLXObject* after, bool includeBelow);

    void AddPath(PLXObject* path);
    void RemovePath(PLXObject* path);
    PLXObject* FindPath(const PLXObjectCode& code);
    void RemoveAllPaths();

    // The page properties the instance runs with (a copy keeps its own).
    virtual PLXPageProperties* GetInstancePageProperties();

protected:
    // The scope of the page this instance shows (the copy asks its page).
    PLXScriptGlobalObject* GetPageScope();
    // Scales the enabled graphical objects from the page rectangle to the
    // given one, then the instances below, and takes the rectangle.
    void ScaleContentsTo(const RKRect& page, const RKRect& rect);

private:
    void RaiseMouseEvent(int32_t eventId, PLXObjectAction* action);
    void FireMouseTrigger(int32_t value);
    void RefreshBehind();
    void RefreshInFront();
    void RecreateSessions();

    PLXView* m_view = nullptr;
    PLXPageInstance* m_page = nullptr;
    RKRect m_rect;
    PLXPageInstance* m_below = nullptr;
    PLXPageInstance* m_above = nullptr;
    uint8_t m_leftPressed = 0;
    uint8_t m_rightPressed = 0;
    std::unique_ptr<PLXPageResourceManager> m_resources;
    std::vector<PLXObject*> m_paths;
};
