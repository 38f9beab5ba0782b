#pragma once
// Pictures shown one at a time in the object's rectangle: a stored list of
// images with a time each, or every picture file a wildcard path finds.
// The show runs in order or in a random order for the authored number of
// passes, changes slides at once or through the slide's transition, and
// loads the next picture while the present one stands.
#include <cstdint>
#include <vector>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Resources/PLXImageRequest.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/Script/PLXRandomOrder.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKString.h"

class IRKGfxImageObject;
class IPLXPageGraphicsSession;

class PLXSlideshow : public PLXActiveGraphicalObject {
public:
    static constexpr int32_t kPrototypeIndex = 7;
    enum : uint32_t { kAutoPlay = 1, kRandomOrder = 2, kFromFolder = 4 };
    // The transition of slide i is stored under this key plus i.
    static constexpr int32_t kTransitionKeyBase = 10;
    // A slide of no time stands this long.
    static constexpr int32_t kZeroDurationMs = 200;
    // The target of ShowSlide for the next and the previous slide.
    static constexpr int32_t kNextSlide = -1;
    static constexpr int32_t kPreviousSlide = -2;
    static const PLXScriptMethodEntry MethodTable[];

    class PLXSlideshowProperties : public PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties {
    public:
        PLXSlideshowProperties() = default;
        PLXSlideshowProperties(const PLXSlideshowProperties& other);
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXSlideshowProperties(*this); }

        int32_t GetSlideCount() const { return int32_t(images.size()); }

        uint32_t flags = kAutoPlay;
        int32_t repeatCount = 0;
        std::vector<int32_t> durations;
        std::vector<PLXResourceIdentifier> images;
        PLXImageRequest request;
    };

    explicit PLXSlideshow(const PLXObjectCode& code);
    PLXSlideshow(const PLXSlideshow& other);
    ~PLXSlideshow() override;

    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    bool MatchesChildClass(const PLXObjectCode& code) override;
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Detach(PLXRecursiveObjectContainer* pageInstance) override;
    void Start() override;
    void Hide(int32_t depth) override;
    void CreateGraphicsSession(IPLXPageGraphicsSession* page) override;
    void ShowCompleted() override;
    void HideWithAction(PLXObjectAction* action) override;
    bool UpdateScheduled(uint32_t time, uint32_t& next) override;
    void OnUpdate(uint32_t now, bool& moreTicks) override;
    PLXScriptPrototypeObject* CreatePrototype() override;
    int32_t GetPrototypeIndex() const override { return kPrototypeIndex; }

    virtual PLXSlideshowProperties* GetSlideshowProperties()
    {
        return dynamic_cast<PLXSlideshowProperties*>(GetProperties());
    }

    void Play(int32_t index, bool sync);
    void PlayFromStart(bool sync);
    void StopShow(bool sync);
    void Pause();
    void Continue();
    bool ShowSlide(int32_t target);
    void GoToSlide(int32_t index);
    void NextSlide();
    void PreviousSlide();
    void FirstSlide() { GoToSlide(0); }
    void LastSlide() { GoToSlide(m_count - 1); }
    bool UpdateFiles();

    bool IsPlaying() const { return m_playing; }
    bool IsTransitionRunning() const { return m_transitionRunning; }
    int32_t GetCurrent() const { return m_current; }
    int32_t GetCount() const { return m_count; }
    int32_t GetCycles() const { return m_cycles; }
    int32_t GetLoaded() const { return m_loaded; }
    uint32_t GetNextChange() const { return m_nextChange; }
    const std::vector<RKString>& GetFiles() const { return m_files; }
    const PLXRandomOrder& GetOrder() const { return m_order; }
    const PLXResourceIdentifier& GetPreloaded() const { return m_preloaded; }
    IRKGfxImageObject* GetDrawable() const { return m_drawable.Get(); }

private:
    bool InFolderMode();
    bool InRunView();
    PLXResourceIdentifier SlideIdentifier(int32_t index);
    int32_t DurationSlot(int32_t index);
    // The slide's time in milliseconds; no time counts as the short default.
    uint32_t SlideDuration(int32_t index);
    void ScanFolder();
    bool NextIndex(int32_t& index, bool backwards, bool forReal);
    // One more pass was completed: false when the show has run out.
    bool PassEnds();
    void RestartTimer();
    void GoToTarget(int32_t target);
    void LoadSlide();
    void LoadSlideImage();
    void PreloadNext();
    void UnloadPreloaded();
    void StopTransition();
    void AutoPlay();

    bool m_playing = false;
    bool m_transitionRunning = false;
    bool m_skipFirstTick = false;
    int32_t m_current = 0;
    int32_t m_cycles = 0;
    int32_t m_loaded = -1;
    int32_t m_count = 0;
    PLXRandomOrder m_order;
    std::vector<RKString> m_files;
    uint32_t m_slideStart = 0;
    uint32_t m_nextChange = 0;
    RKInterfacePtr<IRKGfxImageObject> m_drawable;
    PLXResourceIdentifier m_preloaded;
    bool m_preloadPending = false;
};
