// Fuzz target: the frame, shape and picture drawables with random settings
// and random picture bytes, drawn into a 64 x 48 target with an alpha plane
// under a random move, scale or turn. The first byte picks the kind: a
// border (style, widths and radii as raw floats, sides, opacity, mask), a
// polygon (points with NaN and huge values, pen, brush, own transform), an
// icon or cursor (bytes through the real reader, rates, steps, scale,
// clock), a metafile (bytes through the real readers, any rectangle), the
// GDI text (cell, offset, text) or the chequered board.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "platform/RKSysCursor.h"
#include "platform/RKSysIcon.h"
#include "platform/RKSysMetaFileHandle.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContext.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/IRKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
#include "rklib2/RKGfxLib2/IRKGfxObjectSizeNotify.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/IRKGfxTransformOwner.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxLib2/tests/TreeSession.h"
#include "rklib2/RKGfxObject/RKGfxBorder.h"
#include "rklib2/RKGfxObject/RKGfxGDIText.h"
#include "rklib2/RKGfxObject/RKGfxIconImage.h"
#include "rklib2/RKGfxObject/RKGfxMetaFileImage.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxObject/RKGfxPolygon.h"
#include "rklib2/RKGfxObject/RKGfxVectorImage.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKQueryInterface.h"
#include "rklib2/RKVector/IRKContour.h"
#include "rklib2/RKVector/IRKVectorDraw.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKVectorLibrary.h"

namespace {

struct PeripheryReader {
    const uint8_t* p;
    size_t n;
    uint32_t Byte()
    {
        if (!n)
            return 0;
        --n;
        return *p++;
    }
    int16_t Short() { return int16_t(Byte() | Byte() << 8); }
    uint32_t Word() { return Byte() | Byte() << 8 | Byte() << 16 | Byte() << 24; }
    float Float()
    {
        uint32_t w = Word();
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }
    std::vector<uint8_t> Rest()
    {
        std::vector<uint8_t> out(p, p + n);
        p += n;
        n = 0;
        return out;
    }
};

class PeripheryIconSource : public RKUnknown, public virtual IRKGfxIconImageSource {
public:
    uint32_t GetIcon() override { return icon; }
    uint32_t icon = 0;
};

class PeripheryMetaSource : public RKUnknown, public virtual IRKGfxMetaFileImageSrc {
public:
    void* GetMetaFile(uint8_t* flag) override
    {
        *flag = enhanced;
        return handle;
    }
    void GetBounds(RKRect& out) override { out = bounds; }
    void* handle = nullptr;
    uint8_t enhanced = 0;
    RKRect bounds;
};

float PeripherySane(float v, float limit)
{
    return std::isfinite(v) ? std::fmax(-limit, std::fmin(limit, v)) : 0.0f;
}

RKGfxTransform PeripheryTransform(PeripheryReader& in)
{
    RKGfxTransform t;
    switch (in.Byte() % 4) {
    case 1:
        t.Offset(PeripherySane(in.Float(), 1e5f), PeripherySane(in.Float(), 1e5f), 0.0f);
        break;
    case 2:
        t.Scale(PeripherySane(in.Float(), 64.0f), PeripherySane(in.Float(), 64.0f), 1.0f);
        t.Offset(PeripherySane(in.Float(), 1e4f), PeripherySane(in.Float(), 1e4f), 0.0f);
        break;
    case 3:
        t.Rotate(0.0f, 0.0f, PeripherySane(in.Float(), 100.0f), false);
        t.Offset(32.0f, 24.0f, 0.0f);
        break;
    default:
        break;
    }
    return t;
}

RKInterfacePtr<IRKGfxFill> PeripheryColour(RKTestApp* app, uint32_t colour)
{
    RKInterfacePtr<IRKGfxFillColour> f;
    app->CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFillColour, f);
    if (f)
        f->SetColour(colour);
    return RKQueryInterface<IRKGfxFill>(f.Get(), IID_IRKGfxFill);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RKTestApp* app = [] {
        auto* a = new RKTestApp;
        a->RegisterThread();
        for (IRKLibraryEntryPoint* e : {RKGetGfxLibraryEntryPoint(), RKGetGfxObjectLibraryEntryPoint(),
                                        RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint()}) {
            a->RegisterLibrary(e);
            e->Release();
        }
        return a;
    }();
    PeripheryReader in{data, size};
    RKInterfacePtr<TreeSession> session;
    session.Attach(new TreeSession);
    RKInterfacePtr<RKGfxDrawContextGroup> root;
    root.Attach(new RKGfxDrawContextGroup(nullptr, session.Get()));
    root->SetMode(in.Byte() & 1 ? RKGfxGroupDirect : RKGfxGroupBuffered);
    RKInterfacePtr<TestSizeSource> area;
    area.Attach(new TestSizeSource(RKRect()));
    const uint32_t kind = in.Byte() % 6;
    int16_t edges[4];
    for (int16_t& e : edges)
        e = in.Short();
    area->area.SetRect(RKRect(edges[0], edges[1], edges[2], edges[3]));
    RKInterfacePtr<RKDIBSurface> target;
    target.Attach(new RKDIBSurface(nullptr, session.Get()));
    target->SetAlphaMode(1);
    if (!target->CreateWithDepth(RKRect(0, 0, 64, 48), 32))
        return 0;
    const RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 64, 48)), 255);
    RKInterfacePtr<IRKGfxObject> object;
    RKInterfacePtr<IRKGfxImage> image;
    std::vector<uint8_t> bytes;
    RKSysHICON icon = 0;
    void* metaFile = nullptr;
    bool enhanced = false;
    switch (kind) {
    case 0: { // border
        app->CreateInstance(CLSID_RKGfxBorder, IID_IRKGfxObject, object);
        auto* border = dynamic_cast<RKGfxBorder*>(object.Get());
        if (!border)
            break;
        object->Init(root.Get(), area.Get());
        static const int32_t styles[] = {0, 1, 2, 3, 4, 5, 6, 100, 101, 7, -1};
        const int32_t style = styles[in.Byte() % 11];
        const float width = in.Float(), radius = in.Float();
        border->SetBorder(style, int32_t(in.Byte() & 1), width, radius, in.Word(), in.Word(), in.Short(),
                          (in.Byte() & 1) != 0, int32_t(in.Byte() & 15));
        if (style == 6) {
            RKInterfacePtr<IRKVectorDraw> drawer;
            app->GetSingleton(CLSID_RKVectorDraw, IID_IRKVectorDraw, drawer, nullptr, true);
            RKInterfacePtr<IRKVectorPenProperties> pen;
            if (drawer)
                drawer->CreatePenProperties(pen);
            border->SetPen(pen.Get());
        }
        if (style == 5) {
            RKInterfacePtr<IRKGfxVectorImage> vector;
            app->CreateInstance(CLSID_RKGfxVectorImage, IID_IRKGfxVectorImage, vector);
            const int32_t n = int32_t(in.Byte() % 4);
            vector->Reserve(n);
            for (int32_t i = 0; i < n; ++i) {
                RKVectorImageElement e;
                app->CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, e.polygon);
                const RKFloatRect r(in.Float(), in.Float(), in.Float(), in.Float());
                if (e.polygon)
                    e.polygon->AddRectangle(&r, true);
                RKInterfacePtr<IRKVectorDraw> drawer;
                app->GetSingleton(CLSID_RKVectorDraw, IID_IRKVectorDraw, drawer, nullptr, true);
                if (drawer)
                    drawer->CreateBrushProperties(e.brush);
                if (e.brush)
                    e.brush->SetFill(PeripheryColour(app, in.Byte() & 1 ? 0xFF00FF : in.Word()));
                vector->AddElement(e);
            }
            vector->SetSize(RKPoint(in.Short(), in.Short()));
            border->SetVectorImage(vector.Get());
        }
        std::vector<RKVectorImageElement>* elements = nullptr;
        RKVectorImageElement* outline = nullptr;
        border->GetShape(&elements, &outline, RKFloatRect(in.Float(), in.Float(), in.Float(), in.Float()));
        static_cast<IRKGfxDrawContextClient*>(border)->Draw(target.Get(), request);
        border->IsShaped();
        break;
    }
    case 1: { // polygon
        app->CreateInstance(CLSID_RKGfxPolygon, IID_IRKGfxObject, object);
        auto* shape = dynamic_cast<RKGfxPolygon*>(object.Get());
        if (!shape)
            break;
        object->Init(root.Get(), area.Get());
        RKInterfacePtr<IRKPolygon> p;
        app->CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, p);
        RKInterfacePtr<IRKContour> c;
        if (p)
            p->AddNewContour(c, true);
        const int32_t points = int32_t(in.Byte() % 40);
        for (int32_t i = 0; c && i < points; ++i) {
            const uint32_t how = in.Byte();
            float x = how & 1 ? in.Float() : float(in.Short()) / 4.0f, y = how & 2 ? in.Float() : float(in.Short()) / 4.0f;
            c->AddPoint(x, y, i == 0 ? RK_POINT_CLOSED_START : (how & 4) ? RK_POINT_CONTROL : RK_POINT_LINE);
        }
        shape->SetPolygon(p.Get());
        RKInterfacePtr<IRKVectorDraw> drawer;
        app->GetSingleton(CLSID_RKVectorDraw, IID_IRKVectorDraw, drawer, nullptr, true);
        if (drawer && (in.Byte() & 1)) {
            RKInterfacePtr<IRKVectorPenProperties> pen;
            drawer->CreatePenProperties(pen);
            const float w = PeripherySane(in.Float(), 200.0f);
            pen->SetWidth(w);
            pen->SetFill(PeripheryColour(app, in.Word()));
            shape->SetPen(pen.Get());
        }
        if (drawer && (in.Byte() & 1)) {
            RKInterfacePtr<IRKVectorBrushProperties> brush;
            drawer->CreateBrushProperties(brush);
            if (in.Byte() & 1) {
                brush->SetFill(PeripheryColour(app, in.Word()));
            } else {
                RKInterfacePtr<IRKGfxFillGraduated> g;
                app->CreateInstance(CLSID_RKGfxFillGraduated, IID_IRKGfxFillGraduated, g);
                const uint32_t colours[2] = {in.Word(), in.Word()};
                const int32_t positions[2] = {0, 255};
                if (g) {
                    g->SetColours(colours, 2);
                    g->SetPositions(positions);
                    g->SetShape(int32_t(in.Byte() % 10));
                }
                brush->SetFill(RKQueryInterface<IRKGfxFill>(g.Get(), IID_IRKGfxFill));
            }
            shape->SetBrush(brush.Get());
        }
        shape->SetTransform(RKGfxTransformChain(PeripheryTransform(in).GetMatrix()));
        shape->UpdateArea(true);
        break;
    }
    case 2: { // icon or cursor
        auto* ic = new RKGfxIconImage;
        image.Attach(static_cast<IRKGfxImage*>(ic));
        const int32_t frames = int32_t(in.Byte() % 6);
        std::vector<uint32_t> rates(static_cast<size_t>(frames)), steps(static_cast<size_t>(frames));
        for (int32_t i = 0; i < frames; ++i) {
            rates[size_t(i)] = in.Word();
            steps[size_t(i)] = in.Byte() % 8;
        }
        ic->SetFrames(frames, rates.data(), steps.data());
        ic->SetScale(PeripherySane(in.Float(), 8.0f), PeripherySane(in.Float(), 8.0f));
        bytes = in.Rest();
        icon = RKSysLoadCursorFromMemory(bytes.data(), bytes.size());
        RKInterfacePtr<PeripheryIconSource> source;
        source.Attach(new PeripheryIconSource);
        source->icon = icon;
        ic->SetSource(source.Get());
        ic->AddUser();
        for (uint32_t t : {0u, 96u, 0x7FFFFFFFu, 0xFFFFFFFFu})
            ic->Advance(t);
        break;
    }
    case 3: { // metafile
        auto* meta = new RKGfxMetaFileImage;
        image.Attach(static_cast<IRKGfxImage*>(meta));
        enhanced = in.Byte() & 1;
        RKInterfacePtr<PeripheryMetaSource> source;
        source.Attach(new PeripheryMetaSource);
        source->bounds = RKRect(in.Short(), in.Short(), in.Short(), in.Short());
        bytes = in.Rest();
        if (enhanced)
            metaFile = RKSysSetEnhMetaFileBits(uint32_t(bytes.size()), bytes.data());
        else
            metaFile = RKSysSetMetaFileBitsEx(uint32_t(bytes.size()), bytes.data());
        source->handle = metaFile;
        source->enhanced = enhanced ? 1 : 0;
        meta->SetSource(source.Get());
        break;
    }
    case 4: { // GDI text
        app->CreateInstance(CLSID_RKGfxGDIText, IID_IRKGfxObject, object);
        auto* text = dynamic_cast<RKGfxGDIText*>(object.Get());
        if (!text)
            break;
        object->Init(root.Get(), area.Get());
        if (in.Byte() & 1)
            text->SetCell(RKRect(in.Short(), in.Short(), in.Short(), in.Short()));
        text->SetOffset(RKPoint(int32_t(in.Word()), int32_t(in.Word())), true);
        text->SetColour(int32_t(in.Word()));
        std::string s;
        for (uint32_t i = 0, n = in.Byte() % 12; i < n; ++i)
            s.push_back(char(in.Byte() | 1));
        text->SetText(s.c_str());
        break;
    }
    default:
        app->CreateInstance(CLSID_RKGfxChequeredBackground, IID_IRKGfxObject, object);
        if (object)
            object->Init(root.Get(), area.Get());
        break;
    }
    const RKGfxTransform t = PeripheryTransform(in);
    if (object) {
        RKInterfacePtr<IRKGfxTransformOwner> owner;
        if (object->QueryInterface(IID_IRKGfxTransformOwner, owner.GetVoidAddressOf()))
            owner->SetTransform(t);
        root->Draw(target.Get(), request);
        RKGfxDrawContextState state(nullptr);
        if (auto* client = dynamic_cast<IRKGfxDrawContextClient*>(object.Get()))
            client->UpdateDrawState(state);
        object->Close();
    }
    if (image) {
        RKRect r;
        image->GetRect(r);
        image->Draw(target.Get(), r, RKGfxTransformChain(t.GetMatrix()), request);
        RKGfxRegion opaque;
        image->GetOpaqueRegion(opaque);
        image->Close();
    }
    if (icon)
        RKSysDestroyCursor(icon);
    if (metaFile) {
        if (enhanced)
            RKSysDeleteEnhMetaFile(static_cast<RKSysHENHMETAFILE>(metaFile));
        else
            RKSysDeleteMetaFile(static_cast<RKSysHMETAFILE>(metaFile));
    }
    target->Close();
    static_cast<IRKGfxDrawContext*>(root.Get())->Close();
    return 0;
}
