// A slideshow's change of slide at 1024 x 768, headless: the next picture
// (a PNG or a JPEG that ImageMagick made) asked of the image manager, given
// to the slideshow's image drawable, decoded when the page display draws
// and presented, as the slideshow does it; beside libpng's simplified API
// or TurboJPEG decoding the same file to BGRA and pixman copying it onto a
// 1024 x 768 screen (goal: at most 1.3). Two pictures of each kind take
// turns, and the one let go leaves the image manager's cache, so every
// change decodes. Prints the ratios after the runs.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Appearance/PLXObjectGraphicsOwner.h"
#include "PLXCommon/Appearance/PLXObjectGraphicsSession.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Resources/PLXExternalImage.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "bench/RKBenchCompare.h"
#include "bench/RKBenchReadFile.h"
#include "bench/RKBenchSummaryReporter.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxObject/IRKGfxImageObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "testsupport/RKTestGraphicsLibraries.h"
#include "testsupport/RKTestTempDir.h"

namespace SlideChangeBench {

constexpr int32_t kW = 1024, kH = 768;
constexpr double kGoal = 1.3;

const bool g_headless = [] {
    setenv("RK_DISPLAY", "headless", 0);
    setenv("RK_TEST_MODE", "1", 0);
    return true;
}();

double& RatioOf(int64_t jpeg)
{
    static std::map<int64_t, double> ratios;
    return ratios[jpeg];
}

// The publication's application as the slideshow sees it: the graphics
// libraries, a file manager and the image manager.
class SlideApp : public PLXTestApp {
public:
    SlideApp()
    {
        RKTestRegisterGraphicsLibraries(*this);
        SetFileManager(&files);
        PLXImageManager::SetKindConstructor(PLXImageKind::External, &PLXExternalImage::Create);
        manager.Attach(new PLXImageManager);
    }
    PLXImageManager* GetImageManager() override { return manager.Get(); }
    PLXFileManager files;
    RKInterfacePtr<PLXImageManager> manager;
};

class SlideOwner : public PLXObjectGraphicsOwner {
public:
    void GetGraphicsRect(RKFloatRect& r, RKFloatPoint& c) override
    {
        r = RKFloatRect(0.0f, 0.0f, float(kW), float(kH));
        c.Set(kW / 2.0f, kH / 2.0f);
    }
    int32_t GetGraphicsObjectType() override { return 1; }
};

RKSysLRESULT SlideProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    return RKSysDefWindowProc(h, m, w, l);
}

// A window, its page display, and one object whose session holds the
// slideshow's image drawable over the whole page.
class Stage {
public:
    Stage()
    {
        RKSysUseVirtualClock(true, 1000);
        if (RKSysHeadlessBackend* b = RKSysGetHeadlessBackend())
            b->SetFramesFolder("");
        RKSysWndClass wc;
        wc.className = "SlideChangeBench";
        wc.proc = &SlideProc;
        RKSysRegisterClass(wc);
        m_window = RKSysCreateWindowEx(0, "SlideChangeBench", "Bench", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, kW, kH, 0, 0);
        m_page.Attach(new PLXPageGraphicsSession(m_window));
        m_page->Open(RKRect(0, 0, kW, kH), 1, -1);
        m_page->ShowPageObjects(true);
        m_session.Attach(new PLXObjectGraphicsSession(&m_owner, m_page.Get(), nullptr));
        m_session->ApplyAppearanceElements(&m_look);
        m_session->Attach();
        m_session->SelectSet(1);
        if (PLXObjectContext* context = m_session->GetObjectContext())
            context->CreateGfxObject(CLSID_RKGfxImageObject, IID_IRKGfxImageObject, m_drawable.GetVoidAddressOf());
        m_session->GetGfxSession(m_gfx);
        m_page->Update(false);
    }
    ~Stage()
    {
        if (m_drawable)
            m_drawable->SetImage(nullptr);
        m_drawable.Release();
        m_gfx.Release();
        m_session->Detach();
        m_session.Release();
        m_page->Close();
        m_page.Release();
        RKSysDestroyWindow(m_window);
        RKSysUseVirtualClock(false);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    bool Ready() const { return bool(m_drawable); }

    // The slideshow's change: the picture from the manager to the drawable,
    // then the page drawn and presented.
    bool Change(const std::string& path)
    {
        struct Receiver : PLXImageVisitor {
            IRKGfxImageObject* object = nullptr;
            bool given = false;
            void Visit(IRKGfxImage* image) override
            {
                object->SetImage(image);
                given = image != nullptr;
            }
        } receiver;
        receiver.object = m_drawable.Get();
        PLXResourceIdentifier id;
        id.SetFileName(path.c_str(), -1);
        const bool visited = m_app.manager->VisitImage(receiver, id, PLXImageRequest(), m_gfx.Get());
        const bool ok = visited && receiver.given;
        m_page->Update(false);
        // The picture let go leaves the cache, so the next change to it
        // decodes again, as a change to a slide not seen before does.
        m_app.manager->TrimOne();
        m_app.manager->TrimOne();
        return ok;
    }

private:
    SlideApp m_app;
    SlideOwner m_owner;
    PLXGraphicalAppearance m_look{1, 0};
    uint32_t m_window = 0;
    RKInterfacePtr<PLXPageGraphicsSession> m_page;
    RKInterfacePtr<PLXObjectGraphicsSession> m_session;
    RKInterfacePtr<IRKGfxImageObject> m_drawable;
    RKInterfacePtr<IRKGfxSession> m_gfx;
};

void BM_SlideChange(benchmark::State& state)
{
    const bool jpeg = state.range(0) == 1;
    RKTestTempDir dir;
    std::string files[2];
    for (int k = 0; k < 2; ++k) {
        files[k] = dir / ("slide" + std::to_string(k) + (jpeg ? ".jpg" : ".png"));
        const std::string command = "convert -seed " + std::to_string(k + 1) + " -size 1024x768 plasma:fractal " +
                                    (jpeg ? "-quality 90 '" : "'") + files[k] + "'";
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ImageMagick made no picture");
            return;
        }
    }
    Stage stage;
    if (!stage.Ready()) {
        state.SkipWithError("no image drawable");
        return;
    }
    std::vector<uint32_t> pixels(size_t(kW) * kH), screen(size_t(kW) * kH);
    pixman_image_t* source =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(pixels.data()), kW * 4);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(screen.data()), kW * 4);
    tjhandle handle = tjInitDecompress();
    int ours = 0, theirs = 0;
    bool ok = true;
    RKBench::Compare(
        state, [&] { ok = stage.Change(files[ours++ & 1]) && ok; },
        [&] {
            const std::vector<uint8_t> file = RKBench::ReadWholeFile(files[theirs++ & 1]);
            if (jpeg) {
                tjDecompress2(handle, file.data(), file.size(), reinterpret_cast<uint8_t*>(pixels.data()), kW, 0, kH,
                              TJPF_BGRA, 0);
            } else {
                png_image image{};
                image.version = PNG_IMAGE_VERSION;
                if (png_image_begin_read_from_memory(&image, file.data(), file.size())) {
                    image.format = PNG_FORMAT_BGRA;
                    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
                }
            }
            pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, kW, kH);
            benchmark::DoNotOptimize(screen.data());
        },
        kGoal);
    tjDestroy(handle);
    pixman_image_unref(source);
    pixman_image_unref(target);
    RatioOf(jpeg) = state.counters["ratio"];
    if (!ok)
        state.SkipWithError("a slide's picture was not had");
}
BENCHMARK(BM_SlideChange)->Arg(0)->Arg(1)->ArgName("jpeg")->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace SlideChangeBench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RKBenchSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int64_t jpeg : {0, 1})
        std::printf("slide change to a 1024x768 %s: ours / %s plus pixman %.2f (goal <= %.1f)\n",
                    jpeg ? "JPEG" : "PNG", jpeg ? "TurboJPEG" : "libpng", SlideChangeBench::RatioOf(jpeg),
                    SlideChangeBench::kGoal);
    benchmark::Shutdown();
    return 0;
}
