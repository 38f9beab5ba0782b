#pragma once
// The host of one Flash control, embedded in place, and the command
// protocol with the player movie that plays FLV videos and the online
// site's videos inside it: four variables written and read by name, one
// command at a time, polled every millisecond while a command waits and
// every ten otherwise. The video stream and the window player derive from
// it virtually; the object's reference count is theirs.
#include <cstdint>

#include "platform/RKSysFlash.h"
#include "rklib2/RKDSVideo/RKFlashProbe.h"
#include "rklib2/RKUtil2/IRKDispatch.h"
#include "rklib2/RKUtil2/RKDispatchInvoker.h"
#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

struct RKFlashCommand {
    RKString command, param1, param2;
};

class RKFlashPlayer : public virtual RKSysOleClientSite,
                      public virtual RKSysOleInPlaceSiteEx,
                      public virtual RKSysOleInPlaceFrame,
                      public virtual RKSysComDispatch,
                      public RKUpdateTarget {
public:
    enum : int32_t {
        SourceFLV = RKFlashMovieInfo::kSourceFLV,
        SourceMovie = RKFlashMovieInfo::kSourceMovie,
        SourceVideoSite = RKFlashMovieInfo::kSourceVideoSite
    };
    static constexpr int32_t kScaleExactFit = 2;
    static constexpr int32_t kFSCommandId = 150;

    RKFlashPlayer() = default;
    ~RKFlashPlayer() override;
    RKFlashPlayer(const RKFlashPlayer&) = delete;
    RKFlashPlayer& operator=(const RKFlashPlayer&) = delete;

    // Own operations, in their order.
    virtual void Close();
    virtual bool Play(int32_t startMs, int32_t extra);
    virtual void Stop();
    virtual void Seek(int32_t origin, int32_t ms);
    virtual void GetMovieRect(RKRect& out);
    virtual int32_t GetLength();
    virtual int32_t GetPosition();
    virtual int32_t GetBytesTotal();
    virtual int32_t GetBytesLoaded();
    virtual bool ReservedAnswer() { return false; }
    virtual void ReservedA(int32_t) {}
    virtual void ReservedB(int32_t) {}
    virtual void OnMovieStopped() {}

    bool ProbeMovie(const char* name);
    bool ConnectEvents();
    void DisconnectEvents();
    RKSysHRESULT LoadPlayerMovie();
    void SendCommand(const char* command, const char* param1, const char* param2);
    void SetVariable(const char* name, const char* value);
    void GetVariable(const char* name, RKString& out);

    // RKUpdateTarget: the protocol poll.
    bool UpdateScheduled(uint32_t now, uint32_t& next) override;

    // COM side.
    RKSysHRESULT QueryInterface(const RKSysGUID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // IOleClientSite
    RKSysHRESULT SaveObject() override { return RKSysCom::kNotImpl; }
    RKSysHRESULT GetMoniker(uint32_t, uint32_t, void** moniker) override;
    RKSysHRESULT GetContainer(void** container) override;
    RKSysHRESULT ShowObject() override { return RKSysCom::kNotImpl; }
    RKSysHRESULT OnShowWindow(bool) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT RequestNewObjectLayout() override { return RKSysCom::kNotImpl; }
    // IOleWindow
    RKSysHRESULT GetWindow(RKSysHWND* window) override;
    RKSysHRESULT ContextSensitiveHelp(bool) override { return RKSysCom::kNotImpl; }
    // IOleInPlaceSite
    RKSysHRESULT CanInPlaceActivate() override { return RKSysCom::kOk; }
    RKSysHRESULT OnInPlaceActivate() override;
    RKSysHRESULT OnUIActivate() override { return RKSysCom::kNotImpl; }
    RKSysHRESULT GetWindowContext(RKSysOleInPlaceFrame** frame, RKSysOleInPlaceUIWindow** document,
                                  RKSysRect* position, RKSysRect* clip, RKSysOleInPlaceFrameInfo* info) override;
    RKSysHRESULT Scroll(int32_t, int32_t) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT OnUIDeactivate(bool) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT OnInPlaceDeactivate() override;
    RKSysHRESULT DiscardUndoState() override { return RKSysCom::kNotImpl; }
    RKSysHRESULT DeactivateAndUndo() override { return RKSysCom::kNotImpl; }
    RKSysHRESULT OnPosRectChange(const RKSysRect*) override { return RKSysCom::kNotImpl; }
    // IOleInPlaceSiteEx
    RKSysHRESULT OnInPlaceActivateEx(bool* noRedraw, uint32_t flags) override;
    RKSysHRESULT OnInPlaceDeactivateEx(bool) override { return RKSysCom::kOk; }
    RKSysHRESULT RequestUIActivate() override { return RKSysCom::kFail; }
    // IOleInPlaceUIWindow, IOleInPlaceFrame
    RKSysHRESULT GetBorder(RKSysRect*) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT RequestBorderSpace(const RKSysRect*) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT SetBorderSpace(const RKSysRect*) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT SetActiveObject(void*, const char*) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT InsertMenus(void*, void*) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT SetMenu(void*, void*, RKSysHWND) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT RemoveMenus(void*) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT SetStatusText(const char*) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT EnableModeless(bool) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT TranslateAccelerator(void*, uint16_t) override { return RKSysCom::kNotImpl; }
    // The control's events.
    RKSysHRESULT GetTypeInfoCount(uint32_t*) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT GetTypeInfo(uint32_t, uint32_t, void**) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT GetIDsOfNames(const char* const*, uint32_t, int32_t*) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT Invoke(int32_t id, uint16_t flags, const RKSysComValue* arguments, uint32_t count,
                        RKSysComValue* result) override;
    RKSysHRESULT OnReadyStateChange(int32_t) { return RKSysCom::kNotImpl; }
    RKSysHRESULT OnProgress(int32_t) { return RKSysCom::kNotImpl; }
    // The movie's calls are ignored; the last one is kept for tests.
    RKSysHRESULT FSCommand(const std::string& command, const std::string& arguments)
    {
        m_lastFSCommand = command + "(" + arguments + ")";
        return RKSysCom::kNotImpl;
    }

    // State, for the derived classes and tests.
    int32_t GetSourceKind() const { return m_sourceKind; }
    int32_t GetFrameRate() const { return m_frameRate; }
    int32_t GetFrameCount() const { return m_frameCount; }
    bool IsInPlaceActive() const { return m_inPlaceActive; }
    bool IsPlayRequested() const { return m_playRequested; }
    bool IsMoviePlaying() const { return m_moviePlaying; }
    bool IsCommandPending() const { return m_commandPending; }
    const std::string& GetLastFSCommand() const { return m_lastFSCommand; }
    int32_t GetQueuedCommands() const { return m_commandQueue.GetCount(); }
    RKSysHWND GetHostWindow() const { return m_hostWindow; }
    RKSysOleObject* GetControl() const { return m_control; }
    RKDispatchInvoker& GetDispatchClient() { return m_dispatch; }
    const RKString& GetPlayerMoviePath() const { return m_playerMoviePath; }
    const RKString& GetOnlinePlayer() const { return m_onlinePlayer; }

protected:
    // The object's own reference count and its program-side query.
    virtual IRKUnknown* GetOuter() = 0;

    // The embedding steps the derived opens share.
    bool CreateControl();
    bool EmbedControl(int32_t verb, RKSysHWND parent, const RKRect& position);
    // Loads the source into the embedded control: the movie itself, or the
    // player movie with the load command; false when the load failed.
    bool LoadSource(const char* name, const char* siteCommand, const char* siteParam2);
    // Releases the dispatch client's interface, closes and releases the control.
    void ReleaseControl();
    // SetObjectRects with the rectangle as position and clip, then Update.
    void PlaceControl(const RKSysRect& rect);

    int32_t m_frameCount = 0;
    int32_t m_frameRate = 25;
    RKRect m_movieRect{0, 0, 320, 240};
    int32_t m_durationMs = 0;
    int32_t m_bytesTotal = 0;
    RKString m_playerMoviePath;
    RKString m_onlinePlayer;
    RKSysOleObject* m_control = nullptr;
    bool m_inPlaceActive = false;
    RKSysHWND m_hostWindow = 0;
    int32_t m_sourceKind = SourceFLV;
    bool m_playRequested = false;
    bool m_moviePlaying = false;
    RKSysConnectionPointContainer* m_pointContainer = nullptr;
    RKSysConnectionPoint* m_point = nullptr;
    uint32_t m_cookie = 0;
    bool m_commandPending = false;
    std::string m_lastFSCommand;
    RKList<RKFlashCommand*> m_commandQueue;
    RKDispatchInvoker m_dispatch;

private:
    int32_t ReadMs(const char* variable);
    int32_t ReadCount(const char* variable);
    void WriteCommand(const char* command, const char* param1, const char* param2);
};

// The control's late-bound members as the project's automation interface.
IRKDispatch* RKFlashWrapDispatch(RKSysComDispatch* control);
// Registers the built-in player movie among the program's resources (once).
void RKFlashRegisterPlayerMovie();
