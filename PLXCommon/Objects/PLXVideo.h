#pragma once
// The object that shows a video on a page: in a window player of its own,
// through a stream shown on an overlay, or through a stream drawn into the
// page by an image drawable of its graphics. It opens, plays, stops, seeks
// and loops, and tells the page when playback starts (700) and stops (701).
#include <cstdint>
#include <memory>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/Resources/PLXVirtualResourceIdentifier.h"
#include "PLXCommon/Resources/PLXVirtualResourceIdentifierCallback.h"
#include "PLXCommon/View/PLXRunView.h"
#include "rklib2/RKGfxLib2/IRKGfxWindowPositionChangeNotify.h"
#include "rklib2/RKVideoLib/IRKVideoStreamCallback.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxImageObject;
class IRKGfxSession;
class IRKGfxVideoStreamImage;
class IRKVideoStream;
class IRKWndVideoPlayer;
class PLXPublicationFileHandle;

class PLXVideo : public PLXActiveGraphicalObject,
                 public PLXRunView::ChildWindowCallback,
                 public PLXVirtualResourceIdentifierCallback {
public:
    static constexpr int32_t kPrototypeIndex = 10;
    static constexpr uint32_t kExtraBytesVersion = 0x5000021; // above: the two extra bytes
    static constexpr int32_t kStartEvent = 700;
    static constexpr int32_t kStopEvent = 701;

    enum Flag : uint16_t {
        kScaleMask = 0x0003,
        kKeepAspect = 0x0004,
        kAutoPlay = 0x0008,
        kWindowPresentation = 0x0010,
        kColourKey = 0x0020,
        kCloseOnStop = 0x0080,
        kRewindAtEnd = 0x0100,
        kDrawnStream = 0x0200,
        kNoOverlay = 0x0400,
    };
    enum Presentation : int32_t { kWindowPlayer = 0, kOverlayStream = 1, kDrawnStreamPresentation = 2 };
    enum SeekMode : int32_t { kAbsolute = 0, kRelative = 1, kFromEnd = 2 };

    class PLXVideoProperties : public PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties {
    public:
        PLXVideoProperties() = default;
        PLXVideoProperties(const PLXVideoProperties& other) = default;
        PLXVideoProperties& operator=(const PLXVideoProperties&) = delete;
        // Own fields first, in the set's record, then the active level.
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXVideoProperties(*this); }

        uint16_t flags = kWindowPresentation;
        int16_t loopCount = 0;
        int32_t keyLow = -1;
        uint8_t silent = 0;
        uint8_t extra1 = 255;
        uint8_t extra2 = 255;
        PLXResourceIdentifier file;
        int32_t keyHigh = 0;
        uint32_t extraWord = 0x00080008;
        uint8_t online = 0;
        uint8_t onlineEmbedded = 1;
    };

    explicit PLXVideo(const PLXObjectCode& code);
    // The same properties, nothing open.
    PLXVideo(const PLXVideo& other);
    ~PLXVideo() override;

    virtual PLXVideoProperties* GetVideoProperties();
    int32_t GetPrototypeIndex() const override { return kPrototypeIndex; }

    // Life on a page.
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Detach(PLXRecursiveObjectContainer* pageInstance) override;
    void Start() override;
    void Hide(int32_t depth) override;
    void SetRect(const RKRect& rect, bool redraw) override;
    using PLXActiveGraphicalObject::SetRect;
    bool AcceptsInput() override { return true; }
    bool MatchesChildClass(const PLXObjectCode& code) override;
    void ShowCompleted() override;
    void HideWithAction(PLXObjectAction* action) override;
    void OnHidden() override;
    void OnGraphicsSessionCreated() override;
    void BuildGraphics() override;
    void GetContentRect(RKRect& out) override;
    void OnClientRectChanged() override;
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;

    // Players and streams.
    void Open();
    void Close();
    virtual bool OpenStream(const PLXResourceIdentifier& identifier);
    // The address to give the player for an online-service page; the video
    // id comes back for the stream that plays it by id.
    RKString ConvertOnlineVideoUrl(const RKString& url, RKString& videoId);
    // The host of the online service's pages.
    static const char* OnlineHost() { return "www.youtube.com"; }

    // Playback. A start of -1 plays on from where the video stands, an end
    // of -1 to the end.
    void Play(int32_t startMs, int32_t endMs, bool event);
    void Stop(bool keep, bool rewind, bool event);
    void Seek(int32_t mode, int32_t ms);
    // The seek target clamped to 0 and the length.
    static int32_t SeekTarget(int32_t mode, int32_t ms, int32_t position, int32_t length);
    bool UpdateScheduled(uint32_t now, uint32_t& next) override;

    // The window player's child window: its messages go to the player; a
    // placement the view recorded places the window again.
    bool FilterMessage(uint32_t message, uint32_t word, uint32_t data) override;
    void OnPositionRecorded() override { PositionWindow(); }
    // The window player reached its end: loop or stop.
    void OnPlayerFinished();
    // Places the child window and the player's picture inside it.
    void PositionWindow();
    RKSysHWND GetChildWindow() const { return m_childWindow; }
    IRKWndVideoPlayer* GetWindowPlayer() const { return m_windowPlayer.Get(); }

    // Told by the stream: code 0 turns the updates on.
    void Notify(int32_t code, bool flag);
    // The session's window moved: an overlay follows it.
    void OnWindowMoved();
    // A variable in the file name changed: the video reopens, and plays on
    // when it was playing.
    void OnResourceIdentifierChanged(PLXVirtualResourceIdentifier* identifier) override;
    PLXScriptGlobalObject* GetScope() override { return PLXActiveGraphicalObject::GetScope(); }

    // The window player's place for a scale mode: target (relative to the
    // area's origin) and inner (the picture inside the window), then the
    // window cut to the area with how much was cut at the left and top.
    static void PlaceInArea(int32_t scaleMode, bool keepAspect, const RKRect& video, const RKRect& area,
                            RKRect& target, RKRect& inner, int32_t& clipLeft, int32_t& clipTop);
    // The rectangle moved so that from's centre is the origin, scaled by to's
    // size over from's (multiplied first) and moved back by to's centre.
    static void ScaleAboutCentres(RKRect& rect, const RKRect& from, const RKRect& to);
    // The drawable's placement for the stored scale mode.
    static int32_t DrawModeFor(uint16_t flags);
    // The presentation chosen at attach.
    static int32_t ChoosePresentation(const PLXVideoProperties& p);

    bool IsOpened() const { return m_opened != 0; }
    bool IsPlaying() const { return m_playing != 0; }
    int32_t GetPresentation() const { return m_presentation; }
    int32_t GetLoopsLeft() const { return m_loopsLeft; }
    IRKVideoStream* GetStream() const { return m_stream.Get(); }
    IRKGfxImageObject* GetFrameDrawable() const { return m_frameDrawable.Get(); }
    const RKRect& GetFrameRect() const { return m_frameRect; }
    // Position and length in milliseconds; -1 without a stream or player.
    int32_t GetPositionMs();
    int32_t GetLengthMs();
    int32_t GetLengthBytes();
    int32_t GetBufferLength();
    // The script's "Seek": forward, backward, to, start, end (any letter case).
    void SeekByKeyword(const char* keyword, double seconds);

    static const PLXScriptMethodEntry MethodTable[];
    PLXScriptPrototypeObject* CreatePrototype() override;


private:
    // A callback whose references do not count: it lives as long as the
    // object, which its owner keeps.
    template <class Interface>
    class UncountedCallback : public virtual Interface {
    public:
        explicit UncountedCallback(PLXVideo& video) : m_video(video) {}
        bool QueryInterface(RKREFIID, void** out) override
        {
            if (out)
                *out = nullptr;
            return false;
        }
        int32_t AddRef() override { return 1; }
        int32_t Release() override { return 1; }
        int32_t GetReferenceTag() override { return 0; }
        void SetReferenceTag(int32_t) override {}

    protected:
        PLXVideo& m_video;
    };
    // The stream's callback.
    class StreamCallback : public UncountedCallback<IRKVideoStreamCallback> {
    public:
        using UncountedCallback::UncountedCallback;
        void Notify(int32_t value, bool flag) override { m_video.Notify(value, flag); }
    };

    void OpenStreamPresentation();
    // Detaches the stream image from its users and its stream and lets it go.
    void ReleaseStreamImage();
    void OpenWindowPresentation(const PLXResourceIdentifier& file);
    bool OpenDirectShowPlayer(const PLXResourceIdentifier& file, const RKString& name);
    void DestroyChildWindow();
    PLXRunView* GetRunView();
    // The object's page rectangle in the view's window, less its scroll bars.
    void GetWindowArea(RKRect& area);
    void ScaleRectForView(RKRect& rect);
    void PrepareFrameDrawable();
    bool OpenDirectShowStream(const PLXResourceIdentifier& identifier);
    bool OpenQuicktimeStream(const PLXResourceIdentifier& identifier);
    bool OpenFlcStream(const PLXResourceIdentifier& identifier);
    bool OpenInternalStream(const PLXResourceIdentifier& identifier);
    bool OpenFlashStream(const PLXResourceIdentifier& identifier);
    void KeepStream(IRKVideoStream* stream);
    void InvalidateFrame();
    bool InRunView();
    int32_t KeyLow() const;
    int32_t KeyHigh() const;

    // Registered with the graphics session while open.
    class WindowMoveNotify : public UncountedCallback<IRKGfxWindowPositionChangeNotify> {
    public:
        using UncountedCallback::UncountedCallback;
        void OnWindowPositionChanged(const RKPoint&, bool) override { m_video.OnWindowMoved(); }
    };
    void RegisterWindowMoves();
    void UnregisterWindowMoves();
    // The source identifier resolved from the stored file name.
    void ResolveSource(const PLXResourceIdentifier& file);

    StreamCallback m_callback{*this};
    WindowMoveNotify m_moveNotify{*this};
    RKInterfacePtr<IRKGfxSession> m_moveSession;
    PLXVirtualResourceIdentifier m_sourceName{this};
    RKInterfacePtr<IRKVideoStream> m_stream;
    RKInterfacePtr<IRKGfxVideoStreamImage> m_streamImage;
    RKInterfacePtr<IRKGfxImageObject> m_frameDrawable;
    RKInterfacePtr<IRKWndVideoPlayer> m_windowPlayer;
    std::unique_ptr<PLXPublicationFileHandle> m_embeddedHandle;
    PLXResourceIdentifier m_source;
    RKRect m_frameRect{0, 0, -1, -1};
    int32_t m_frameCount = 0;
    int32_t m_frameTime = 0;
    int32_t m_loopsLeft = 0;
    int32_t m_opened = 0;
    int32_t m_playing = 0;
    int32_t m_presentation = kDrawnStreamPresentation;
    int32_t m_startPosition = 0;
    int32_t m_endPosition = -1;
    RKSysHWND m_childWindow = 0;
};
