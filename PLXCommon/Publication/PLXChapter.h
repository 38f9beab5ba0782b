#pragma once
// A group of pages and where they are shown: the main view, one pane of it,
// or a window of its own with size limits, frame style, title, monitor and
// initial position. Keeps a random order of its pages for random
// navigation.
#include <cstdint>
#include <memory>

#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXRandomOrder;

class PLXChapter : public PLXRecursiveObjectContainer, public PLXScriptObject {
public:
    enum Flags : uint32_t {
        kCaption = 0x2, kSystemMenu = 0x4, kMinimizeBox = 0x8, kMaximizeBox = 0x10, kTopmost = 0x20,
        kFramed = 0x40, kSizingFrame = 0x80, kClientIsPage = 0x100, kScaleToWindow = 0x200,
        kWidthChanges = 0x400, kHeightChanges = 0x800, kNoMaximumWidth = 0x1000, kNoMaximumHeight = 0x2000,
        kNoMinimumWidth = 0x4000, kNoMinimumHeight = 0x8000, kViewOption = 0x10000, kLayered1 = 0x20000,
        kLayered2 = 0x40000,
    };
    enum DisplayMode : int32_t { kMainView = 0, kPane = 1, kOwnWindow = 2 };
    static constexpr int32_t kPrototypeIndex = 2;
    // The script's initial position: exact offsets are stored plus this.
    static constexpr int32_t kExactOffset = 200;

    class PLXChapterProperties : public PLXRecursiveObjectContainer::PLXRecursiveObjectContainerProperties {
    public:
        PLXChapterProperties();
        PLXChapterProperties(const PLXChapterProperties& other);
        // Anonymous record: required fields, then optional ones, then "ADDR".
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXChapterProperties(*this); }

        int32_t maxWidth = 1024;
        int32_t maxHeight = 768;
        int32_t minWidth = 1024;
        int32_t minHeight = 768;
        uint32_t option = 1; // where an oversized page is first scrolled to
        uint32_t displayMode = kMainView;
        int16_t paneIndex = 0;
        uint32_t flags = 0x1DE;
        int32_t xPercent = 50;
        int32_t yPercent = 50;
        int32_t windowWidth = 1024;
        int32_t windowHeight = 768;
        uint8_t monitor = 255; // taken as signed: -1 the primary screen
        RKString title;
        int32_t pageWidth = 1024;
        int32_t pageHeight = 768;

    private:
        void CopyFields(const PLXChapterProperties& other);
    };

    explicit PLXChapter(const PLXObjectCode& code);
    ~PLXChapter() override;

    // Properties, the title as the chapter's name, then the pages.
    void Read(RKFolderFile& file) override;
    bool MatchesChildClass(const PLXObjectCode& code) override { return code.HasClass(0, 4); }
    virtual bool IsChapter() const { return PLXCodedObject::GetObjectType() == 2; }
    virtual PLXChapterProperties* GetChapterProperties();
    virtual PLXChapterProperties* GetChapterPropertiesFromSet();
    PLXObjectProperties* CreateProperties() override { return new PLXChapterProperties; }

    void GetMaximumWindowSize(RKRect& out);
    void GetMinimumWindowSize(RKRect& out);
    bool ScalesToWindow();
    bool IsResizable();
    bool HasOwnWindow();
    void GetWindowStyle(uint32_t& style, uint32_t& exStyle);
    void GetWindowTitle(RKString& text, bool& hasTitle);
    // The display mode; the pane index through the argument.
    int32_t GetDisplayTarget(int16_t& paneIndex);
    // Only for a chapter in a window of its own: the outer window rectangle
    // on its monitor.
    bool GetWindowRect(RKRect& out);
    // Random navigation: the current page pinned first in a fresh shuffle.
    bool StartRandomOrder(const PLXObjectCode& currentPage, PLXRecursiveObjectContainer*& page);
    bool GetNextRandomPage(const PLXObjectCode& currentPage, PLXRecursiveObjectContainer*& page);
    // Opens the chapter's own record and has the page load its objects.
    void LoadPage(RKFolderFile& file, PLXRecursiveObjectContainer* page);
    void Reset();

    int32_t GetInitialX() const { return m_initialX; }
    int32_t GetInitialY() const { return m_initialY; }
    void SetInitialPositionPercent(int32_t x, int32_t y);
    void SetInitialPositionExact(int32_t x, int32_t y);
    PLXRandomOrder* GetRandomOrder() const { return m_random.get(); }

    // Script object.
    RKScriptObject* GetPrototype() override;
    PLXScriptGlobalObject* GetScope() override;
    PLXScriptPrototypeObject* CreatePrototype() override;
    static const PLXScriptMethodEntry MethodTable[];

    // What the window rectangle needs of the machine: frame metrics by
    // system-metric index and the rectangle of a monitor (-1 the primary).
    static int32_t GetFrameMetric(int32_t index);
    static RKRect GetMonitorRect(int32_t monitor);

private:
    // The eligible pages in child order; the current one's position.
    int32_t CountEligible(const PLXObjectCode& current, int32_t& position);
    PLXRecursiveObjectContainer* EligibleAt(int32_t index);

    std::unique_ptr<PLXRandomOrder> m_random;
    int32_t m_initialX = -1;
    int32_t m_initialY = -1;
};
