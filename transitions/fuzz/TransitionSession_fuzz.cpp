// Sessions of random blocks with random settings (negative, huge and zero
// spans included), started on groups of random size and depth, then
// resized, re-attached, updated at random times and drawn. Every Update
// must return, and drawing must stay inside its surfaces (the sanitizers
// watch the rest).
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/IRK3DTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKBlindTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKGradientMaskRevealTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKJigsawTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKPageCurlTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKShapeTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKBlockTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKPixelTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKScrollAngleTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKSlideTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
#include "rklib2/RKGfxLib2/IRKGfxObjectSizeNotify.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/IRKSimpleTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKGfxLib2/tests/TreeSession.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "transitions/RKMaskedRevealTransitionBlock.h"
#include "transitions/RKSimpleTransitionBlock.h"
#include "transitions/RKTransitionsLibrary.h"

namespace {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint16_t U16() { return uint16_t(U8() | (U8() << 8)); }
    uint32_t U32() { return uint32_t(U16()) | (uint32_t(U16()) << 16); }
    // Mostly small values, now and then one from anywhere in the range.
    int32_t Value()
    {
        const uint8_t kind = U8();
        if (kind < 160)
            return int32_t(int8_t(U8())) * 16;
        if (kind < 230)
            return int32_t(int16_t(U16()));
        return int32_t(U32());
    }
    RKRect Rect() { return RKRect(Value(), Value(), Value(), Value()); }
    // Usual values, the edges of the float range, or any bit pattern.
    float Float()
    {
        static const float kFloats[] = {0.0f, 1.0f, -1.0f, 10.0f, 0.5f, 2.0f, -0.001f, 1000.0f, 360.0f, 1e30f,
                                        std::numeric_limits<float>::quiet_NaN(),
                                        std::numeric_limits<float>::infinity(),
                                        -std::numeric_limits<float>::infinity()};
        const uint8_t kind = U8();
        if (kind < 200)
            return kFloats[kind % (sizeof kFloats / sizeof kFloats[0])];
        if (kind < 240)
            return float(int32_t(int16_t(U16()))) / 64.0f;
        return std::bit_cast<float>(U32());
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A masked reveal whose mask is a band of the area the input chooses.
class BandMaskBlock : public RKMaskedRevealTransitionBlock {
public:
    bool Update(uint32_t elapsed) override
    {
        if (m_mask) {
            m_mask->FillRect(m_newArea, 0);
            RKRect band = m_newArea;
            const int64_t w = int64_t(band.right) - band.left;
            if (w > 0 && w < (int64_t(1) << 30))
                band.right = band.left + int32_t(w * int64_t(elapsed % 1001) / 1000);
            m_mask->FillRect(band, 255);
        }
        return elapsed < 1000;
    }
};

RKTestApp& App()
{
    static RKTestApp* app = [] {
        auto* a = new RKTestApp;
        for (IRKLibraryEntryPoint* e : {RKGetGfxLibraryEntryPoint(), RKGetDrawLibraryEntryPoint(),
                                        RKGetVectorLibraryEntryPoint(), RKGetTransitionsLibraryEntryPoint()}) {
            a->RegisterLibrary(e);
            e->Release();
        }
        return a;
    }();
    return *app;
}

int32_t Depth(uint8_t b)
{
    static const int32_t kDepths[] = {15, 16, 24, 32};
    return kDepths[b % 4];
}

// A size the surfaces can hold without exhausting memory: 0 to 255 a side.
RKRect SmallRect(Bytes& in)
{
    const int32_t x = int32_t(int8_t(in.U8())), y = int32_t(int8_t(in.U8()));
    return RKRect(x, y, x + in.U8(), y + in.U8());
}

RKInterfacePtr<IRKTransitionBlock> MakeBlock(Bytes& in)
{
    RKInterfacePtr<IRKTransitionBlock> block;
    const uint8_t kind = in.U8() % 15;
    static const RKGUID* const kClasses[] = {&CLSID_RKRevealTransitionBlock,
                                             &CLSID_RKScrollTransitionBlock,
                                             &CLSID_RKZoomTransitionBlock,
                                             &CLSID_RKBlockTransitionBlock,
                                             nullptr,
                                             nullptr,
                                             &CLSID_RKBlindTransitionBlock,
                                             &CLSID_RKSlideTransitionBlock,
                                             &CLSID_RKPixelTransitionBlock,
                                             &CLSID_RKScrollAngleTransitionBlock,
                                             &CLSID_RKGradientMaskRevealTransitionBlock,
                                             &CLSID_RKShapeTransitionBlock,
                                             &CLSID_RK3DTransitionBlock,
                                             &CLSID_RKJigsawTransitionBlock,
                                             &CLSID_RKPageCurlTransitionBlock};
    if (kClasses[kind]) {
        if (!App().CreateInstance(*kClasses[kind], IID_IRKTransitionBlock, block))
            std::abort(); // every class of the table makes its block
    } else if (kind == 4) {
        block.Attach(static_cast<IRKTransitionBlock*>(new RKSimpleTransitionBlock));
    } else {
        block.Attach(static_cast<IRKTransitionBlock*>(new BandMaskBlock));
    }
    block->SetArea(in.Rect());
    block->SetStart(in.Value());
    block->SetEnd(in.Value());
    block->SetClipToArea(in.U8() & 1);
    RKInterfacePtr<IRKSimpleTransitionBlock> simple;
    if (block->QueryInterface(IID_IRKSimpleTransitionBlock, simple.GetVoidAddressOf())) {
        const uint8_t set = in.U8();
        if (set & 1)
            simple->SetStartRect(in.Rect());
        if (set & 2)
            simple->SetEndRect(in.Rect());
        if (set & 4)
            simple->SetOpacity(in.Value(), in.Value(), in.Value());
        if (set & 8) {
            // Radii as publications give them; the blur clamps its window.
            simple->SetBlurX(in.Value(), in.Value(), in.Value());
            simple->SetBlurY(in.Value(), in.Value(), in.Value());
            simple->SetBlurPasses(in.U8() % 5, in.U8() % 5, in.Value());
        }
        if (set & 16)
            simple->SetMix(in.Value(), in.Value(), in.Value());
        simple->SetOption(set & 32);
        if (set & 64)
            simple->Prepare();
    }
    RKInterfacePtr<IRKBlockTransitionBlock> grid;
    if (block->QueryInterface(IID_IRKBlockTransitionBlock, grid.GetVoidAddressOf())) {
        // Counts as stored; grids past a million cells switch nothing.
        int32_t columns = in.Value(), rows = in.Value();
        if (in.U8() & 1)
            columns = in.U8(), rows = in.U8();
        grid->SetGrid(columns, rows);
        const int32_t pattern = int32_t(int8_t(in.U8()));
        grid->SetPattern(&pattern);
    }
    RKInterfacePtr<IRKBlindTransitionBlock> blind;
    if (block->QueryInterface(IID_IRKBlindTransitionBlock, blind.GetVoidAddressOf())) {
        // Slat counts and styles as stored, huge and negative ones too.
        blind->SetSlatCount(in.U8() & 1 ? in.Value() : in.U8());
        blind->SetStyle(int32_t(int8_t(in.U8())));
        blind->SetInPlace(in.U8() & 1);
        blind->SetAcross(in.U8() & 1);
    }
    RKInterfacePtr<IRKPixelTransitionBlock> pixel;
    if (block->QueryInterface(IID_IRKPixelTransitionBlock, pixel.GetVoidAddressOf())) {
        const int32_t pattern = int32_t(int8_t(in.U8()));
        pixel->SetPattern(&pattern);
    }
    RKInterfacePtr<IRKScrollAngleTransitionBlock> angled;
    if (block->QueryInterface(IID_IRKScrollAngleTransitionBlock, angled.GetVoidAddressOf())) {
        // Any angle, at or past a turn and near right angles; blurs kept to
        // what a frame can afford, fades of any size.
        angled->SetAngle(in.U8() & 1 ? in.Value() : int32_t(in.U8()) * 3);
        angled->SetBlurStart(in.U8() % 12, in.U8() % 12);
        angled->SetBlurEnd(in.U8() % 12, in.U8() % 12);
        angled->SetFade(in.Value());
    }
    RKInterfacePtr<IRKSlideTransitionBlock> slide;
    if (block->QueryInterface(IID_IRKSlideTransitionBlock, slide.GetVoidAddressOf())) {
        const int32_t direction = int32_t(int8_t(in.U8()));
        slide->SetDirection(&direction);
    }
    RKInterfacePtr<IRKGradientMaskRevealTransitionBlock> gradient;
    if (block->QueryInterface(IID_IRKGradientMaskRevealTransitionBlock, gradient.GetVoidAddressOf())) {
        // A picture of any small size and depth, or none; feathers as stored.
        gradient->SetFeather(in.U8() & 1 ? in.Value() : int32_t(int8_t(in.U8())));
        RKInterfacePtr<RKDIBSurface> picture;
        picture.Attach(new RKDIBSurface(nullptr, nullptr));
        const RKRect r = SmallRect(in);
        if (!r.IsEmpty() && picture->CreateWithDepth(r, Depth(in.U8()))) {
            picture->FillRect(r, in.U32());
            picture->FillRect(SmallRect(in), in.U32());
            gradient->SetGradient(picture.Get());
        }
    }
    RKInterfacePtr<IRKShapeTransitionBlock> shape;
    if (block->QueryInterface(IID_IRKShapeTransitionBlock, shape.GetVoidAddressOf())) {
        const int32_t which = int32_t(int8_t(in.U8())) % 4;
        shape->SetShape(&which);
        shape->SetGeometry(int16_t(in.U16()), int16_t(in.U8() & 1 ? in.U16() : in.U8() % 12), in.Value());
        // Borders in thousandths of the width: thin, wide and absurd.
        shape->SetBorder(in.U8() & 1 ? in.Value() : in.U8(), int32_t(in.U32()));
        shape->SetOptions(in.U8() & 1, in.U8() & 1);
    }
    RKInterfacePtr<IRK3DTransitionBlock> card;
    if (block->QueryInterface(IID_IRK3DTransitionBlock, card.GetVoidAddressOf())) {
        const float zooms[3] = {in.Float(), in.Float(), in.Float()};
        const float angles[3] = {in.Float(), in.Float(), in.Float()};
        card->SetZoom(&zooms[0], &zooms[1], &zooms[2]);
        card->SetAngles(&angles[0], &angles[1], &angles[2]);
        card->SetValues(in.Value(), in.Value(), in.Value());
        card->SetFlipMode(int32_t(int8_t(in.U8())));
        card->SetCentre(RKFloatPoint(in.Float(), in.Float()));
    }
    RKInterfacePtr<IRKJigsawTransitionBlock> jigsaw;
    if (block->QueryInterface(IID_IRKJigsawTransitionBlock, jigsaw.GetVoidAddressOf())) {
        // Grids as stored (huge and negative too) or small ones; any order.
        if (in.U8() & 1)
            jigsaw->SetGrid(in.Value(), in.Value());
        else
            jigsaw->SetGrid(in.U8() % 40, in.U8() % 40);
        const int32_t order = int32_t(int8_t(in.U8()));
        jigsaw->SetOrder(&order);
    }
    RKInterfacePtr<IRKPageCurlTransitionBlock> curl;
    if (block->QueryInterface(IID_IRKPageCurlTransitionBlock, curl.GetVoidAddressOf())) {
        // Any radius and angle: tiny, huge, negative, a quarter turn.
        const uint8_t set = in.U8();
        curl->SetRadius(in.Float(), set & 1);
        curl->SetAngle(in.Float());
        curl->SetShading(set & 2);
    }
    return block;
}

void DrawRoot(RKGfxDrawContextGroup* root, Bytes& in)
{
    RKInterfacePtr<RKDIBSurface> target;
    target.Attach(new RKDIBSurface(nullptr, nullptr));
    const RKRect r = SmallRect(in);
    if (r.IsEmpty() || !target->CreateWithDepth(r, Depth(in.U8())))
        return;
    RKGfxDrawRequest request(RKGfxRegion(in.U8() & 1 ? r : SmallRect(in)), 255);
    try {
        static_cast<IRKGfxDrawContext*>(root)->Draw(static_cast<IRKGfxDrawTarget*>(target.Get()), request);
    } catch (RKException* e) {
        delete e;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    Bytes in(data, size);
    App();
    RKInterfacePtr<TreeSession> gfx;
    gfx.Attach(new TreeSession(Depth(in.U8())));
    RKInterfacePtr<TestSizeSource> rootSize, pageSize;
    rootSize.Attach(new TestSizeSource(SmallRect(in)));
    pageSize.Attach(new TestSizeSource(SmallRect(in)));
    RKInterfacePtr<RKGfxDrawContextGroup> root, page;
    root.Attach(new RKGfxDrawContextGroup(nullptr, gfx.Get()));
    root->SetSizeSource(rootSize.Get());
    root->SetMode(in.U8() % 4);
    page.Attach(new RKGfxDrawContextGroup(root.Get(), gfx.Get()));
    page->SetSizeSource(pageSize.Get());
    page->SetMode(in.U8() % 4);
    // Either the page group (with a parent to stand in) or the root.
    RKGfxDrawContextGroup* started = (in.U8() & 1) ? root.Get() : page.Get();

    RKInterfacePtr<RKDIBSurface> old;
    old.Attach(new RKDIBSurface(nullptr, gfx.Get()));
    const RKRect oldRect = SmallRect(in);
    if (oldRect.IsEmpty() || !old->CreateWithDepth(oldRect, Depth(in.U8())))
        old.Release();
    else
        old->FillRect(oldRect, in.U32());

    RKInterfacePtr<IRKTransitionSession> session;
    if (!App().CreateInstance(CLSID_RKTransitionSession, IID_IRKTransitionSession, session))
        std::abort();
    const int32_t blocks = 1 + in.U8() % 3;
    for (int32_t i = 0; i < blocks; ++i)
        session->AddBlock(MakeBlock(in).Get());
    static const int32_t kKinds[] = {1, 2, 4, 8, 16, 0, -1, 3};
    const int32_t kind = kKinds[in.U8() % 8];
    const uint32_t duration = (in.U8() & 1) ? in.U32() : in.U16();
    const RKRect area = in.Rect();
    const uint8_t flags = in.U8();
    try {
        session->Start(static_cast<IRKGfxDrawContextGroup*>(started), old.Get(), duration, kind, nullptr,
                       (flags & 1) ? -1 : int32_t(in.U32()), (flags & 2) ? &area : nullptr, flags & 4, flags & 8,
                       int32_t(int8_t(in.U8())));
        uint32_t now = in.U32();
        for (int32_t step = 0; step < 64 && !in.Empty(); ++step) {
            switch (in.U8() % 6) {
            case 0:
            case 1:
                now += (in.U8() & 1) ? in.U16() : in.U32();
                session->Update(now);
                break;
            case 2:
                DrawRoot(root.Get(), in);
                break;
            case 3:
                ((in.U8() & 1) ? rootSize : pageSize)->Resize(SmallRect(in));
                break;
            case 4:
                session->SetKind(kKinds[in.U8() % 8]);
                break;
            case 5:
                session->AttachDrawContext(static_cast<IRKGfxDrawContextGroup*>(started), old.Get(), in.U8() & 1,
                                           kKinds[in.U8() % 8]);
                break;
            }
        }
        // Past the duration the blocks run to their ends.
        for (int32_t i = 0; i < 3 && session->Update(now + duration + 1 + uint32_t(i)); ++i)
            now += duration;
        DrawRoot(root.Get(), in);
    } catch (RKException* e) {
        delete e;
    }
    session->End();
    static_cast<IRKGfxDrawContext*>(page.Get())->Close();
    static_cast<IRKGfxDrawContext*>(root.Get())->Close();
    return 0;
}
