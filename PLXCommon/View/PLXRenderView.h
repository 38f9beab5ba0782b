#pragma once
// A view that draws a page without showing it: a hidden pop-up window of
// the page's size and an off-screen page graphics session, one page
// instance at a time. Printing takes the page's picture from it, the
// clipboard copy one object's.
#include <cstdint>

#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKGfxBitmapImage;
class IPLXPageGraphicsSession;

class PLXRenderView : public PLXView {
public:
    static constexpr const char* kWindowClass = "PLX_RENDER";
    // Codes given to the application's error report.
    static constexpr int32_t kClassNotRegistered = 1;
    static constexpr int32_t kWindowNotCreated = 2;

    // flag: 1 when printing, 0 for the clipboard; text objects in the view
    // show their expressions only with it set.
    PLXRenderView(int32_t pixelDepth, uint8_t flag);
    ~PLXRenderView() override;

    bool ProcessPendingUpdates() override;
    bool ShowPageInstance(PLXPageInstance* instance) override;
    bool HidePageInstance(PLXPageInstance* instance) override;
    int32_t GetViewKind() override { return kRenderView; }
    PLXPageInstance* GetPageInstance() override { return m_pageInstance; }
    RKSysHWND GetWindow() override { return m_window; }
    bool RefreshPage() override;
    bool IsShowingPage() const { return false; }

    // One object of the shown page drawn into a new image: through the
    // group's own buffer (mode 3 with the flag, else 5); background -1 keeps
    // an alpha plane, any other colour is drawn under the object.
    bool RenderObject(const PLXObjectCode& code, RKInterfacePtr<IRKGfxBitmapImage>& out, bool modeFlag,
                      int32_t background);

    int32_t GetPixelDepth() const { return m_pixelDepth; }
    uint8_t GetKeptFlag() const { return m_keptFlag; }
    IPLXPageGraphicsSession* GetSession() const { return m_session.Get(); }

private:
    void CloseSession();

    RKInterfacePtr<IPLXPageGraphicsSession> m_session;
    RKSysHWND m_window = 0;
    int32_t m_pixelDepth;
    PLXPageInstance* m_pageInstance = nullptr;
    uint8_t m_keptFlag;
    uint32_t m_handle = 0; // the view in the window's user data
};
