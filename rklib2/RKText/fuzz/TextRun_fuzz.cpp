// Runs built from random bytes: text in code pages 1252, 932 and 42 (or as
// 16-bit units), any size including 0, NaN and huge ones, negative spacing,
// tracking, kerning table names with odd bytes, underline styles and fills,
// on the stand-in faces. Each input measures, hit-tests, breaks, splits and
// merges its runs in a line, prepares them (plain and under a transform)
// and draws the three passes into a small target.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "draw/RKDraw.h"
#include "draw/RKDrawLibrary.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxLib2/RKNamedPolygonArray.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKText/IRKTextKern.h"
#include "rklib2/RKText/RKGDITextItem.h"
#include "rklib2/RKText/RKLineItem2.h"
#include "rklib2/RKText/RKTextFont.h"
#include "rklib2/RKText/RKTextItem2.h"
#include "rklib2/RKText/RKTextLibrary.h"
#include "rklib2/RKText/RKVariableItem.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"
#include "rklib2/RKVector/RKVectorLibrary.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    uint8_t Byte() { return size ? (--size, *data++) : 0; }
    uint16_t Word() { return uint16_t(Byte() | Byte() << 8); }
    uint32_t Long() { return uint32_t(Word()) | uint32_t(Word()) << 16; }
    float Float()
    {
        // Mostly small values; some raw bit patterns (NaN, infinities, huge).
        const uint8_t kind = Byte();
        if (kind < 200)
            return float(int8_t(Byte())) / 4.0f;
        const uint32_t bits = Long();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
};

struct Session : RKUnknown, virtual IRKGfxSession {
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxSession))
            return Answer(static_cast<IRKGfxSession*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int32_t GetUserValue() override { return 0; }
    void GetScreenFormat(RKGfxPixelFormat& format) override { format.SetDepth(32, false); }
    RKSysDC* GetWindowDC() override { return nullptr; }
    void ReleaseWindowDC(RKSysDC*) override {}
};

struct RunWorld {
    RunWorld()
    {
        for (IRKLibraryEntryPoint* e : {RKGetGfxLibraryEntryPoint(), RKGetDrawLibraryEntryPoint(),
                                        RKGetVectorLibraryEntryPoint(), RKGetTextLibraryEntryPoint()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
        session.Attach(new Session);
        draw.Attach(new RKDraw);
        const int32_t value = 0;
        draw->Open(&value, nullptr);
        for (const char* path : {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf"}) {
            RKInterfacePtr<RKTextFont> font;
            font.Attach(new RKTextFont(draw.Get()));
            const int16_t option = 2;
            if (font->LoadFromFile(path, &option))
                fonts.push_back(font);
        }
        app.GetSingleton(CLSID_RKTextKern, IID_IRKTextKern, kern, nullptr, true);
    }
    RKTestApp app;
    RKInterfacePtr<Session> session;
    RKInterfacePtr<RKDraw> draw;
    std::vector<RKInterfacePtr<RKTextFont>> fonts;
    RKInterfacePtr<IRKTextKern> kern;
};

RKInterfacePtr<IRKGfxFill> Colour(uint32_t colour)
{
    RKInterfacePtr<RKGfxFillColour> fill;
    fill.Attach(new RKGfxFillColour);
    fill->SetColour(colour);
    RKInterfacePtr<IRKGfxFill> out(fill.Get());
    return out;
}

RKTextItem2* MakeRun(RunWorld& world, Reader& in)
{
    const uint8_t kind = in.Byte() % 4;
    RKTextItem2* run = kind == 0   ? new RKTextItem2
                       : kind == 1 ? static_cast<RKTextItem2*>(new RKGDITextItem)
                       : kind == 2 ? static_cast<RKTextItem2*>(new RKVariableItem)
                                   : static_cast<RKTextItem2*>(new RKGDIVariableItem);
    if (!world.fonts.empty())
        run->SetFont(world.fonts[in.Byte() % world.fonts.size()].Get());
    const float points = in.Float();
    run->SetPointSize(&points);
    const uint8_t flags = in.Byte();
    // Scales and odd resolutions only now and then: they make sizes huge.
    if (flags & 0x80) {
        run->SetScale(in.Float());
        const int32_t dpi = int32_t(in.Word()) - 100;
        run->SetResolution(&dpi);
        const float widthScale = in.Float();
        run->SetWidthScale(&widthScale);
    } else {
        const int32_t dpi = 96;
        run->SetResolution(&dpi);
    }
    const bool bold = flags & 1, italic = flags & 2, outline = flags & 4;
    run->SetBold(&bold);
    run->SetItalic(&italic);
    run->SetOutline(&outline);
    run->SetBaselineMode(int16_t((flags >> 3) % 3));
    run->SetTracking(int32_t(int16_t(in.Word())));
    if (flags & 0x20) {
        std::string name;
        for (int n = in.Byte() % 6; n > 0; --n)
            name.push_back(char(in.Byte() | 0x20));
        name.push_back(char(0xA3));
        if (world.kern)
            world.kern->SetPair(name.c_str(), int32_t(in.Long()), int32_t(int8_t(in.Byte())) * 4);
        run->SetKerning(true, name.c_str());
    }
    static const int32_t pages[] = {1252, 932, 42, 0};
    run->SetCodePage(pages[in.Byte() % 4]);
    const size_t length = in.Byte() % 40;
    if (flags & 0x40) {
        std::u16string text;
        for (size_t i = 0; i < length; ++i)
            text.push_back(char16_t(in.Byte() < 128 ? 0x20 + in.Byte() % 96 : in.Word()));
        run->SetTextW(text.c_str());
    } else {
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text.push_back(char(in.Byte() | 1));
        run->SetText(text.c_str());
    }
    run->SetLetterSpacing(in.Float());
    run->SetWordSpacing(in.Float());
    run->SetUnderline(int32_t(in.Byte() % 4));
    run->SetTab(in.Byte() & 1);
    run->SetTabWidth(in.Float());
    const uint8_t fills = in.Byte();
    if (fills & 1)
        run->SetTextFill(Colour(in.Long()).Get());
    if (fills & 2)
        run->SetBackgroundFill(Colour(in.Long()).Get());
    if (fills & 4)
        run->SetShadowFill(Colour(in.Long()).Get());
    const float ox = in.Float(), oy = in.Float();
    run->SetOffset(&ox, &oy);
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RunWorld world;
    if (size > 4096)
        return 0;
    Reader in{data, size};
    RKInterfacePtr<RKDIBSurface> surface;
    surface.Attach(new RKDIBSurface(nullptr, world.session.Get()));
    surface->SetAlphaMode(1);
    IRKGfxDrawTarget* target =
        surface->CreateWithDepth(RKRect(0, 0, 64, 32), 32) ? static_cast<IRKGfxDrawTarget*>(surface.Get()) : nullptr;
    RKInterfacePtr<RKLineItem2> line;
    line.Attach(new RKLineItem2);
    RKTextItem2* first = MakeRun(world, in);
    line->SetItems(first);
    first->Release();
    for (int n = in.Byte() % 3; n > 0; --n) {
        RKTextItem2* next = MakeRun(world, in);
        IRKTextItem2* last = first;
        while (last->GetNextInLine())
            last = last->GetNextInLine();
        if (!last->MergeWith(next))
            last->InsertAfter(next);
        next->Release();
    }
    for (IRKTextItem2* item = line->GetFirstItem(); item; item = item->GetNextInLine()) {
        item->Measure();
        item->GetWidth();
        item->GetCharacterX(int32_t(in.Byte()) - 3);
        int32_t position = 0, offset = 0;
        float pen = 0.0f;
        item->HitTest(in.Float() * 8.0f, &position, &offset, &pen);
        item->FindBreak(in.Float() * 8.0f, in.Byte() & 1);
        RKRect ink;
        item->GetInkRect(ink);
    }
    // Split the first run's head into a new one and merge it back.
    RKInterfacePtr<IRKTextItem2> head;
    head.Attach(line->GetFirstItem()->Clone(false));
    if (line->GetFirstItem()->SplitHead(head.Get(), in.Float() * 8.0f, in.Byte() & 1, in.Byte() & 1) > 0)
        head->MergeWith(line->GetFirstItem());
    const RKRect clip(0, 0, 64, 32);
    RKFloatRect crop(0.0f, 0.0f, in.Float(), in.Float());
    RKNamedPolygonArray exports;
    const uint8_t pass = in.Byte();
    float pen = in.Float();
    RKGfxTransformChain chain;
    if (pass & 4) {
        RKMatrix4x4 m;
        m[0] = in.Float();
        m[1] = in.Float();
        m[4] = in.Float();
        m[5] = in.Float();
        m[3] = in.Float() * 10.0f;
        m.SetFlags(RK_MATRIX_LINEAR_XY | RK_MATRIX_TRANSLATE_XY);
        chain.SetToMatrix(m);
    }
    for (IRKTextItem2* item = line->GetFirstItem(); item; item = item->GetNextInLine()) {
        if (pass & 4)
            item->PrepareTransformed(&pen, 20.0f, &chain, clip, crop, in.Float(), pass & 8);
        else
            item->Prepare(&pen, 20.0f, clip, crop, (pass & 2) ? &exports : nullptr, in.Float(), pass & 8);
        item->DrawBackground(target, nullptr, 0, clip);
        item->DrawShadow(target, nullptr, 0, clip);
        item->DrawText(target, nullptr, 0, clip);
    }
    line->SetItems(nullptr);
    // The surface and its alpha plane hold each other until closed.
    surface->Close();
    return 0;
}
