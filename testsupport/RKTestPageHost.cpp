#include "testsupport/RKTestPageHost.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/Resources/PLXResourceManager.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXPageLayout.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysFrameWriter.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "testsupport/RKTestWindowPixels.h"
#include "rklib2/RKFile2/tests/TestMemoryFile.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "draw/RKDrawLibrary.h"

namespace RKTestPageHostDetail {

RKSysLRESULT HostProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    return RKSysDefWindowProc(h, m, w, l);
}

constexpr const char* kClass = "RKTestPageHost";

} // namespace RKTestPageHostDetail

namespace RKTestPageHostDetail {

// An application serving one publication's resources through the
// player's own pool and resource manager.
class ResourceApp : public PLXTestApp {
public:
    explicit ResourceApp(const std::string& path)
    {
        PLXResourceIdentifier publication;
        publication.SetFileName(path.c_str(), -1);
        m_pool = std::make_unique<PLXCompiledFilePool>(publication, &m_files);
        SetCompiledFile(m_pool.get());
        SetFileManager(&m_files);
        m_resources = std::make_unique<PLXResourceManager>(this);
    }
    ~ResourceApp() override
    {
        m_resources.reset();
        SetCompiledFile(nullptr);
        m_pool.reset();
    }
    PLXResourceManager* GetResourceManager() override { return m_resources.get(); }

private:
    PLXFileManager m_files;
    std::unique_ptr<PLXCompiledFilePool> m_pool;
    std::unique_ptr<PLXResourceManager> m_resources;
};

} // namespace RKTestPageHostDetail

RKTestPageHost::RKTestPageHost(int32_t width, int32_t height) : RKTestPageHost(width, height, std::string()) {}

RKTestPageHost::RKTestPageHost(int32_t width, int32_t height, const std::string& publication)
    : m_width(width), m_height(height), m_layout(std::make_unique<PLXPageLayout>())
{
    RKApp* app = RKApp::GetCurrent();
    if (!app) {
        if (publication.empty())
            m_app = std::make_unique<RKTestApp>();
        else
            m_app = std::make_unique<RKTestPageHostDetail::ResourceApp>(publication);
        app = m_app.get();
    }
    // In start-up's order; scaled pictures need the drawing and vector modules.
    for (IRKLibraryEntryPoint* e : {RKGetGfxLibraryEntryPoint(), RKGetGfxObjectLibraryEntryPoint(),
                                    RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint()}) {
        app->RegisterLibrary(e);
        e->Release();
    }
    RKSysUseVirtualClock(true, 1000);
    if (RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend())
        backend->SetFramesFolder("");
    RKSysWndClass wc;
    wc.className = RKTestPageHostDetail::kClass;
    wc.proc = RKTestPageHostDetail::HostProc;
    wc.background = 0x00FFFFFF;
    RKSysRegisterClass(wc);
    m_window = RKSysCreateWindowEx(0, RKTestPageHostDetail::kClass, "Page", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, width,
                                   height, 0, 0);
    if (m_window)
        m_session.Attach(new PLXPageGraphicsSession(m_window));
}

RKTestPageHost::~RKTestPageHost()
{
    if (m_session)
        m_session->Close();
    m_session.Release();
    if (m_window)
        RKSysDestroyWindow(m_window);
    RKSysUseVirtualClock(false);
}

bool RKTestPageHost::ShowPage(const std::string& path, uint32_t content, const Chapter& chapter)
{
    RKInterfacePtr<IRKFile> file;
    file.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
    return ShowPageFile(file.Get(), content, chapter);
}

bool RKTestPageHost::ShowPageBytes(const std::vector<uint8_t>& bytes, uint32_t content, const Chapter& chapter)
{
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile(bytes));
    return ShowPageFile(file.Get(), content, chapter);
}

bool RKTestPageHost::ShowPageFile(IRKFile* file, uint32_t content, const Chapter& chapter)
{
    m_error.clear();
    if (!m_session) {
        m_error = "no window";
        return false;
    }
    RKInterfacePtr<RKCompiledFile> box;
    box.Attach(new RKCompiledFile(file, 0, RKFileSignature("plxc")));
    auto props = std::make_unique<PLXPageProperties>();
    bool open = false;
    try {
        if (!box->Open(false, false)) {
            m_error = "not a container";
            return false;
        }
        open = true;
        uint8_t key[4] = {uint8_t(content), uint8_t(content >> 8), uint8_t(content >> 16), uint8_t(content >> 24)};
        box->OpenFolder(key, 4, false, false, true);
        // Newer files hold a list of property sets, older ones the record.
        const bool sets = box->GetVersion() >= 0x5000000;
        if (sets) {
            box->OpenFolder(nullptr, 0, false, false, true);
            uint8_t head[6];
            box->Read(head, 6);
        }
        props->Read(*box.Get());
        if (sets)
            box->CloseFolder();
        box->CloseFolder();
        box->Close();
    } catch (const RKFileException& e) {
        m_error = std::string("page not readable: ") + e.GetName();
        if (open) {
            try {
                box->Close();
            } catch (const RKFileException&) {
            }
        }
        return false;
    }
    m_props = std::move(props);
    return Show(*m_props, chapter);
}

bool RKTestPageHost::Show(const PLXPageProperties& props, const Chapter& chapter)
{
    RKRect design(0, 0, props.rect.Width(), props.rect.Height());
    if (!m_session->GetGfxSession() && !m_session->Open(design, 1, -1)) {
        m_error = "the page graphics session did not open";
        return false;
    }
    m_session->SetPageRect(design);
    if (props.backgroundColour != -1)
        m_session->SetBackgroundColour(props.backgroundColour);
    if (!m_session->SetPageAppearance(props.background.get(), props.image.get(), props.border.get(),
                                      props.texture.get(), nullptr)) {
        m_error = "a page drawable could not be made";
        return false;
    }
    m_layout->SetDesignRect(design);
    m_layout->SetMaximumRect(chapter.maximum);
    m_layout->SetWindowLimits(chapter.minimumWindow, chapter.maximumWindow);
    m_layout->SetScaleToFit(chapter.scaleToFit);
    m_layout->SetOffsets(0, 0);
    RKSysRect client{0, 0, 0, 0};
    RKSysGetClientRect(m_window, client);
    if (m_layout->Resize(client.right - client.left, client.bottom - client.top, true)) {
        m_session->ZoomToFit(m_layout->GetPageRect());
        m_session->Relayout();
        m_session->SetPageOffset(RKFloatPoint(float(m_layout->GetOffsetX()), float(m_layout->GetOffsetY())));
    }
    m_session->ShowPageObjects(true);
    m_session->Update(false);
    return true;
}

void RKTestPageHost::RunPasses(int32_t count, uint32_t stepMs)
{
    for (int32_t i = 0; i < count; ++i) {
        RKSysAdvanceVirtualClock(stepMs);
        if (m_session)
            m_session->Update(false);
    }
}

std::vector<uint32_t> RKTestPageHost::GetFrame() const
{
    if (!m_window)
        return std::vector<uint32_t>(size_t(m_width) * size_t(m_height), 0);
    return RKTestWindowPixels(m_window, m_width, m_height);
}

bool RKTestPageHost::WritePng(const std::string& path) const
{
    std::vector<uint32_t> frame = GetFrame();
    std::string error;
    return RKSysFrameWriter::WritePng(path, frame.data(), m_width, m_height, m_width * 4, error);
}
