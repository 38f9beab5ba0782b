#pragma once
// A web page in a child window of the layer. The web engine module is
// loaded the first time a view is made (never at start-up); its pictures are
// drawn into the window like any other window's, and the window's mouse,
// wheel and keyboard messages go to the page.
//
// On the virtual clock (headless runs) every operation that can change the
// page holds the clock until the engine says its effect has settled (loads
// finished and drawn, bounded by the engine), and the window shows only
// those settled pictures, so the frames of a run are the same every time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/RKSysWindowDefs.h"

struct RKWebEngineApi;
struct RKWebEngineView;
struct RKSysWebViewMailbox;

class RKSysWebView {
public:
    // Why the engine is not there, or "" when it loads. Loads it on first call.
    static std::string EngineProblem();

    // The view's window is a child of PARENT at RECT (client coordinates of
    // the parent); null with WHY set when the engine cannot serve.
    static std::unique_ptr<RKSysWebView> Create(RKSysHWND parent, const RKSysRect& rect, std::string& why);
    ~RKSysWebView();
    RKSysWebView(const RKSysWebView&) = delete;
    RKSysWebView& operator=(const RKSysWebView&) = delete;

    RKSysHWND GetWindow() const { return m_window; }

    // Addresses of other schemes than http, https, file, about and data are
    // refused by the engine.
    void Navigate(const std::string& address);
    void GoBack();
    void GoForward();
    void Reload();
    void Stop();
    bool IsBusy() const;
    std::string GetAddress() const;

    // An address as given (with a scheme), or a local path as a file
    // address (made absolute, escaped).
    static std::string AddressOf(const std::string& text);

    // Prints the picture shown on one page of the player's printer (the
    // print dialog first when asked); false with WHY when nothing printed.
    bool Print(bool prompt, uint32_t owner, const std::string& documentName, std::string& why);

    // The picture the window shows (0x00RRGGBB, top-down).
    bool GetPicture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height);

    // A page asks to save a file: the answer is the file to write, or "" to
    // refuse. Without an asker the reader is asked in a Yes/No box (No is
    // the default) and the file goes into the downloads folder.
    using DownloadAsker = std::function<std::string(const std::string& address, const std::string& name)>;
    void SetDownloadAsker(DownloadAsker asker) { m_asker = std::move(asker); }

    // Pages of this view may read the files under FOLDER as
    // rk-local://files/... ("" ends it).
    void ShareFolder(const std::string& folder);
    // Runs SCRIPT in the page; on the virtual clock the clock waits until
    // its effect has settled (the page may hold that with a data-rk-busy
    // attribute on its root element).
    void RunScript(const std::string& script);
    // A pointer event at (X, Y) of the page (0 move, 1 press, 2 release;
    // button 1 left, 2 middle, 3 right), as the window's mouse messages
    // send them but without taking the focus or the capture: for a hidden
    // view whose picture is shown in another window.
    void Pointer(int32_t kind, int32_t x, int32_t y, int32_t button);
    // Texts the page's script posts to window.webkit.messageHandlers.rk, in
    // order, on the window's thread. Set before the first navigation.
    using MessageHandler = std::function<void(const std::string& text)>;
    void SetMessageHandler(MessageHandler handler) { m_onMessage = std::move(handler); }

    // The messages the engine's thread posts to the view's window: a new
    // frame, and operations settled (wParam: how many).
    static constexpr uint32_t kFrameMessage = 0x8000 + 0x251;
    static constexpr uint32_t kSettledMessage = 0x8000 + 0x252;

    // For the layer's window procedure.
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, bool& handled);

private:
    RKSysWebView() = default;
    void Hold();
    void TakePicture();
    void Paint();
    void Download(uint32_t id, const std::string& address, const std::string& name);

    const RKWebEngineApi* m_api = nullptr;
    RKWebEngineView* m_view = nullptr;
    std::unique_ptr<RKSysWebViewMailbox> m_mailbox; // freed after m_view
    RKSysHWND m_window = 0;
    uint32_t m_handle = 0;
    bool m_virtual = false;
    uint32_t m_holds = 0;
    std::vector<uint32_t> m_picture;
    int32_t m_pictureWidth = 0, m_pictureHeight = 0;
    int32_t m_cursor = 0;
    DownloadAsker m_asker;
    MessageHandler m_onMessage;
    // False once the view is gone: the reader's question runs a message loop
    // of its own, in which the view may be destroyed (the player quits).
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
