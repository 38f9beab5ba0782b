#pragma once
// Recording stand-ins for the transition module, registered by class id in
// the test program: a session that keeps the blocks added to it and blocks
// that log every call made on them.
#include <string>
#include <vector>

#include "rklib2/RKGfxLib2/IRK3DTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKBlindTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKBlockTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKGradientMaskRevealTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKJigsawTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKPageCurlTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKPixelTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKScrollAngleTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKShapeTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKSlideTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class PLXRecordingBlock : public RKUnknown,
                          public virtual IRKPageCurlTransitionBlock,
                          public virtual IRK3DTransitionBlock,
                          public virtual IRKGradientMaskRevealTransitionBlock,
                          public virtual IRKShapeTransitionBlock,
                          public virtual IRKBlindTransitionBlock,
                          public virtual IRKBlockTransitionBlock,
                          public virtual IRKJigsawTransitionBlock,
                          public virtual IRKPixelTransitionBlock,
                          public virtual IRKScrollAngleTransitionBlock,
                          public virtual IRKSlideTransitionBlock {
public:
    // Which block class it stands for; which interfaces it refuses.
    explicit PLXRecordingBlock(std::string cls) : name(std::move(cls)) {}
    std::string name;
    std::vector<std::string> calls;
    static inline std::vector<std::string> refused; // interface names refused by every block

    bool QueryInterface(RKREFIID iid, void** out) override
    {
        struct Row {
            const RKGUID* id;
            const char* name;
        };
        static const Row rows[] = {{&IID_IRKTransitionBlock, "base"},
                                   {&IID_IRKSimpleTransitionBlock, "simple"},
                                   {&IID_IRK3DTransitionBlock, "3d"},
                                   {&IID_IRKGradientMaskRevealTransitionBlock, "mask"},
                                   {&IID_IRKShapeTransitionBlock, "shape"},
                                   {&IID_IRKBlindTransitionBlock, "blind"},
                                   {&IID_IRKBlockTransitionBlock, "block"},
                                   {&IID_IRKJigsawTransitionBlock, "jigsaw"},
                                   {&IID_IRKPixelTransitionBlock, "pixel"},
                                   {&IID_IRKScrollAngleTransitionBlock, "angle"},
                                   {&IID_IRKSlideTransitionBlock, "slide"},
                                   {&IID_IRKPageCurlTransitionBlock, "curl"}};
        for (const Row& r : rows) {
            if (!(iid == *r.id))
                continue;
            for (const std::string& n : refused)
                if (n == r.name) {
                    *out = nullptr;
                    return false;
                }
            void* p = nullptr;
            switch (&r - rows) {
            case 0: p = static_cast<IRKTransitionBlock*>(this); break;
            case 1: p = static_cast<IRKSimpleTransitionBlock*>(this); break;
            case 2: p = static_cast<IRK3DTransitionBlock*>(this); break;
            case 3: p = static_cast<IRKGradientMaskRevealTransitionBlock*>(this); break;
            case 4: p = static_cast<IRKShapeTransitionBlock*>(this); break;
            case 5: p = static_cast<IRKBlindTransitionBlock*>(this); break;
            case 6: p = static_cast<IRKBlockTransitionBlock*>(this); break;
            case 7: p = static_cast<IRKJigsawTransitionBlock*>(this); break;
            case 8: p = static_cast<IRKPixelTransitionBlock*>(this); break;
            case 9: p = static_cast<IRKScrollAngleTransitionBlock*>(this); break;
            case 10: p = static_cast<IRKSlideTransitionBlock*>(this); break;
            default: p = static_cast<IRKPageCurlTransitionBlock*>(this); break;
            }
            AddRef();
            *out = p;
            return true;
        }
        return RKUnknown::QueryInterface(iid, out);
    }

    void Log(const std::string& s) { calls.push_back(s); }
    static std::string N(double v)
    {
        char b[32];
        std::snprintf(b, sizeof b, "%.7g", v);
        return b;
    }
    static std::string R(const RKRect& r)
    {
        return N(r.left) + "," + N(r.top) + "," + N(r.right) + "," + N(r.bottom);
    }
    static std::string N3(double a, double b, double c) { return N(a) + "," + N(b) + "," + N(c); }

    // The session's calls are not logged: the tests read what the creators set.
    void Begin(const RKRect&, const RKRect&, int32_t) override {}
    void Draw(IRKGfxSurface*, IRKGfxSurface*, IRKGfxDrawTarget*, const RKGfxRegion&, bool) override {}
    bool Update(uint32_t) override { return false; }
    void SetRects(const RKRect&, const RKRect&) override {}
    void SetKind(int32_t) override {}
    int32_t GetStartTime() override { return 0; }
    int32_t GetEndTime() override { return 0; }
    void SetSession(IRKTransitionSession*) override {}
    bool IsFinished() override { return true; }
    void DrawFinal(IRKGfxSurface*, IRKGfxDrawTarget*, const RKGfxRegion&, int32_t) override {}
    void SetEndRect(const RKRect& r) override { Log("EndRect(" + R(r) + ")"); }
    void SetOption(bool o) override { Log("Option(" + N(o) + ")"); }
    void Prepare() override { Log("Prepare"); }
    void SetArea(const RKRect& r) override { Log("Area(" + R(r) + ")"); }
    void SetStart(int32_t v) override { Log("Start(" + N(v) + ")"); }
    void SetEnd(int32_t v) override { Log("End(" + N(v) + ")"); }
    void SetClipToArea(bool c) override { Log("Clip(" + N(c) + ")"); }
    void SetStartRect(const RKRect& r) override { Log("StartRect(" + R(r) + ")"); }
    void SetOpacity(int32_t a, int32_t b, int32_t c) override { Log("Opacity(" + N3(a, b, c) + ")"); }
    void SetBlurX(int32_t a, int32_t b, int32_t c) override { Log("BlurX(" + N3(a, b, c) + ")"); }
    void SetBlurY(int32_t a, int32_t b, int32_t c) override { Log("BlurY(" + N3(a, b, c) + ")"); }
    void SetBlurPasses(int32_t a, int32_t b, int32_t c) override { Log("Passes(" + N3(a, b, c) + ")"); }
    void SetMix(int32_t a, int32_t b, int32_t c) override { Log("Mix(" + N3(a, b, c) + ")"); }
    void SetZoom(const float* a, const float* b, const float* c) override { Log("Zoom(" + N3(*a, *b, *c) + ")"); }
    void SetAngles(const float* a, const float* b, const float* c) override
    {
        Log("Angles(" + N3(*a, *b, *c) + ")");
    }
    void SetValues(int32_t a, int32_t b, int32_t c) override { Log("Values(" + N3(a, b, c) + ")"); }
    void SetFlipMode(int32_t m) override { Log("Flip(" + N(m) + ")"); }
    void SetCentre(const RKFloatPoint& p) override { Log("Centre(" + N(p.x) + "," + N(p.y) + ")"); }
    void SetGradient(IRKGfxSurface*) override { Log("Gradient"); }
    void SetFeather(int32_t f) override { Log("Feather(" + N(f) + ")"); }
    void SetShape(const int32_t* s) override { Log("Shape(" + N(*s) + ")"); }
    void SetGeometry(int16_t a, int16_t b, int32_t c) override { Log("Geometry(" + N3(a, b, c) + ")"); }
    void SetBorder(int32_t a, int32_t b) override { Log("Border(" + N(a) + "," + N(b) + ")"); }
    void SetOptions(uint8_t a, uint8_t b) override { Log("Options(" + N(a) + "," + N(b) + ")"); }
    void SetSlatCount(int32_t v) override { Log("Slats(" + N(v) + ")"); }
    void SetStyle(int32_t v) override { Log("Style(" + N(v) + ")"); }
    void SetAcross(int32_t v) override { Log("Across(" + N(v) + ")"); }
    void SetInPlace(int32_t v) override { Log("InPlace(" + N(v) + ")"); }
    void SetGrid(int32_t c, int32_t r) override { Log("Grid(" + N(c) + "," + N(r) + ")"); }
    void SetPattern(const int32_t* p) override { Log("Pattern(" + N(*p) + ")"); }
    void SetOrder(const int32_t* o) override { Log("Order(" + N(*o) + ")"); }
    void SetAngle(int32_t a) override { Log("Angle(" + N(a) + ")"); }
    void SetBlurStart(int32_t x, int32_t y) override { Log("BlurStart(" + N(x) + "," + N(y) + ")"); }
    void SetBlurEnd(int32_t x, int32_t y) override { Log("BlurEnd(" + N(x) + "," + N(y) + ")"); }
    void SetFade(int32_t f) override { Log("Fade(" + N(f) + ")"); }
    void SetDirection(const int32_t* d) override { Log("Direction(" + N(*d) + ")"); }
    void SetRadius(const float& r, bool rel) override { Log("Radius(" + N(r) + "," + N(rel) + ")"); }
    void SetAngle(const float& a) override { Log("CurlAngle(" + N(a) + ")"); }
    void SetShading(bool s) override { Log("Shading(" + N(s) + ")"); }

    std::string Joined() const
    {
        std::string s;
        for (const std::string& c : calls)
            s += (s.empty() ? "" : " ") + c;
        return s;
    }
};

class PLXRecordingTransitionSession : public RKUnknown, public virtual IRKTransitionSession {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKTransitionSession)
            return Answer(static_cast<IRKTransitionSession*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void Start(IRKGfxDrawContextGroup* g, IRKGfxSurface* old, uint32_t duration, int32_t kind, IRKUnknown*,
               int32_t background, const RKRect* rect, bool clip, bool noOld, int32_t easing) override
    {
        started++;
        startGroup = g;
        startOld = old;
        startDuration = duration;
        startKind = kind;
        startBackground = background;
        startRect = rect != nullptr;
        startClip = clip;
        startNoOld = noOld;
        startEasing = easing;
    }
    void AttachDrawContext(IRKGfxDrawContextGroup* g, IRKGfxSurface*, bool, int32_t k) override
    {
        attached++;
        attachGroup = g;
        attachKind = k;
        kind = k;
    }
    void End() override { ended++; }
    bool Update(uint32_t now) override
    {
        updates.push_back(now);
        return int32_t(updates.size()) < framesToRun;
    }
    bool NeedsRedraw() override { return needsIndirect; }
    void AddBlock(IRKTransitionBlock* block) override
    {
        blocks.emplace_back(block);
    }
    void InvalidateRect(const RKRect&) override {}
    uint32_t GetDuration() override { return startDuration; }
    int32_t GetKind() override { return kind; }
    void SetKind(int32_t k) override { kind = k; }
    IRKGfxDrawContextHost* GetDrawContextHost() override { return nullptr; }
    int32_t GetOpacity() override { return 255; }
    IRKGfxSurface* GetOldPicture(RKInterfacePtr<IRKGfxSurface>& out) override
    {
        out.Release();
        return nullptr;
    }
    IRKAlphaSurface* GetAlphaSurface(RKInterfacePtr<IRKAlphaSurface>& out) override
    {
        out.Release();
        return nullptr;
    }

    std::vector<RKInterfacePtr<IRKTransitionBlock>> blocks;
    PLXRecordingBlock* Block(size_t i) { return dynamic_cast<PLXRecordingBlock*>(blocks.at(i).Get()); }
    int started = 0, attached = 0, ended = 0;
    IRKGfxDrawContextGroup* startGroup = nullptr;
    IRKGfxDrawContextGroup* attachGroup = nullptr;
    IRKGfxSurface* startOld = nullptr;
    uint32_t startDuration = 0;
    int32_t startKind = 0, startBackground = 0, startEasing = 0, attachKind = 0, kind = 1;
    bool startRect = false, startClip = false, startNoOld = true;
    std::vector<uint32_t> updates;
    int32_t framesToRun = 3;
    bool needsIndirect = false;
};

// The class table of the stand-ins: every block class, and the session.
namespace PLXRecordingTransitionsLocal {
template <const RKGUID* Id>
IRKUnknown* MakeBlock(void*)
{
    static const char* names[] = {"reveal", "scroll", "zoom", "mask", "3d", "shape", "blind",
                                  "block", "jigsaw", "pixel", "angle", "slide", "curl"};
    static const RKGUID* ids[] = {&CLSID_RKRevealTransitionBlock, &CLSID_RKScrollTransitionBlock,
                                  &CLSID_RKZoomTransitionBlock, &CLSID_RKGradientMaskRevealTransitionBlock,
                                  &CLSID_RK3DTransitionBlock, &CLSID_RKShapeTransitionBlock,
                                  &CLSID_RKBlindTransitionBlock, &CLSID_RKBlockTransitionBlock,
                                  &CLSID_RKJigsawTransitionBlock, &CLSID_RKPixelTransitionBlock,
                                  &CLSID_RKScrollAngleTransitionBlock, &CLSID_RKSlideTransitionBlock,
                                  &CLSID_RKPageCurlTransitionBlock};
    const char* name = "?";
    for (int i = 0; i < 13; ++i)
        if (ids[i] == Id)
            name = names[i];
    return static_cast<IRKTransitionBlock*>(new PLXRecordingBlock(name));
}
inline IRKUnknown* MakeSession(void*)
{
    return static_cast<IRKTransitionSession*>(new PLXRecordingTransitionSession);
}
inline const RKClassTableEntry kTable[] = {
    {&CLSID_RKRevealTransitionBlock, &MakeBlock<&CLSID_RKRevealTransitionBlock>},
    {&CLSID_RKScrollTransitionBlock, &MakeBlock<&CLSID_RKScrollTransitionBlock>},
    {&CLSID_RKZoomTransitionBlock, &MakeBlock<&CLSID_RKZoomTransitionBlock>},
    {&CLSID_RKGradientMaskRevealTransitionBlock, &MakeBlock<&CLSID_RKGradientMaskRevealTransitionBlock>},
    {&CLSID_RK3DTransitionBlock, &MakeBlock<&CLSID_RK3DTransitionBlock>},
    {&CLSID_RKShapeTransitionBlock, &MakeBlock<&CLSID_RKShapeTransitionBlock>},
    {&CLSID_RKBlindTransitionBlock, &MakeBlock<&CLSID_RKBlindTransitionBlock>},
    {&CLSID_RKBlockTransitionBlock, &MakeBlock<&CLSID_RKBlockTransitionBlock>},
    {&CLSID_RKJigsawTransitionBlock, &MakeBlock<&CLSID_RKJigsawTransitionBlock>},
    {&CLSID_RKPixelTransitionBlock, &MakeBlock<&CLSID_RKPixelTransitionBlock>},
    {&CLSID_RKScrollAngleTransitionBlock, &MakeBlock<&CLSID_RKScrollAngleTransitionBlock>},
    {&CLSID_RKSlideTransitionBlock, &MakeBlock<&CLSID_RKSlideTransitionBlock>},
    {&CLSID_RKPageCurlTransitionBlock, &MakeBlock<&CLSID_RKPageCurlTransitionBlock>},
    {&CLSID_RKTransitionSession, &MakeSession},
    {nullptr, nullptr}};
}

// Registers the stand-ins with the application for the object's life.
inline RKInterfacePtr<IRKLibraryEntryPoint> PLXRegisterRecordingTransitions(RKApp& app)
{
    RKInterfacePtr<IRKLibraryEntryPoint> entry;
    entry.Attach(static_cast<IRKLibraryEntryPoint*>(new RKLibraryEntryPoint(PLXRecordingTransitionsLocal::kTable, -1)));
    app.RegisterLibrary(entry.Get());
    return entry;
}
