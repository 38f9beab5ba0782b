#include "rklib2/RKGfxObject/RKGfxBackground.h"

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKDXFlipSurface.h"
#include "rklib2/RKGfxLib2/IRKDXOverlaySurface.h"
#include "rklib2/RKGfxLib2/IRKGfxPrimarySurface.h"
#include "rklib2/RKGfxLib2/RKDXSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxBrush.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/IRKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxBrushMapBase.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVector/RKPolygon.h"

#include <vector>

namespace RKGfxBackgroundDetail {

constexpr RKGUID kGraduatedFillIid = RKMakeGUID("{8B1CA82B-81D6-4E98-BDD5-B4F0798E1175}");

RKInterfacePtr<IRKGfxFillColour> ColourOf(IRKGfxFill* fill)
{
    RKInterfacePtr<IRKGfxFillColour> colour;
    if (fill)
        fill->QueryInterface(IID_IRKGfxFillColour, colour.GetVoidAddressOf());
    return colour;
}

// An off-screen DirectDraw buffer: a context given back there shows
// nothing, so one context may serve many rectangles. On the screen, a flip
// chain or an overlay each context given back is shown or marked at once.
bool KeepsContextQuiet(IRKGfxDrawTarget* target)
{
    if (!dynamic_cast<RKDXSurface*>(target))
        return false;
    for (const RKGUID& iid : {IID_IRKGfxPrimarySurface, IID_IRKDXFlipSurface, IID_IRKDXOverlaySurface}) {
        RKInterfacePtr<IRKUnknown> other;
        if (target->QueryInterface(iid, other.GetVoidAddressOf()) && other)
            return false;
    }
    return true;
}

} // namespace RKGfxBackgroundDetail

bool RKGfxBackground::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxBackground))
        return Answer(static_cast<IRKGfxBackground*>(this), out);
    return RKGfxObject::QueryInterface(iid, out);
}

void RKGfxBackground::SetFill(IRKGfxFill* fill)
{
    m_fill = fill;
    MarkChanged(0xFF);
    Invalidate();
}

void RKGfxBackground::GetColourFill(RKInterfacePtr<IRKGfxFillColour>& out)
{
    out = RKGfxBackgroundDetail::ColourOf(m_fill.Get());
    if (out)
        return;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !app->CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFillColour, out) || !out) {
        out.Release();
        return;
    }
    RKInterfacePtr<IRKGfxFill> fill;
    out->QueryInterface(IID_IRKGfxFill, fill.GetVoidAddressOf());
    m_fill = fill;
}

void RKGfxBackground::GetGraduatedFill(RKInterfacePtr<IRKUnknown>& out)
{
    out.Release();
    if (m_fill && m_fill->QueryInterface(RKGfxBackgroundDetail::kGraduatedFillIid, out.GetVoidAddressOf()) && out)
        return;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !app->CreateInstance(CLSID_RKGfxFillGraduated, RKGfxBackgroundDetail::kGraduatedFillIid, out) ||
        !out) {
        out.Release();
        return;
    }
    RKInterfacePtr<IRKGfxFill> fill;
    out->QueryInterface(IID_IRKGfxFill, fill.GetVoidAddressOf());
    m_fill = fill;
}

uint32_t RKGfxBackground::SnapTo555(uint32_t colour)
{
    return (colour & 0x00F8F8F8u) | 0x00070707u;
}

void RKGfxBackground::DrawRequest(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                                  const RKGfxDrawRequest& request)
{
    if (!m_fill)
        return;
    if (RKGfxBackgroundDetail::ColourOf(m_fill.Get())) {
        RKGfxObject::DrawRequest(target, chain, request);
        return;
    }
    RKInterfacePtr<IRKGfxFillGraduated> graduated;
    if (!m_fill->QueryInterface(IID_IRKGfxFillGraduated, graduated.GetVoidAddressOf()) || !graduated)
        return; // no other fill kind paints a background
    // The gradient runs over the untransformed area; the brush maps it
    // through the chain with the polygon.
    const RKRect box = GetArea().GetOuterRect();
    graduated->Prepare(box);
    RKInterfacePtr<IRKGfxBrush> brush;
    m_fill->CreateBrush(brush);
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKPolygon> polygon;
    if (!brush || !app || !app->CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, polygon) || !polygon)
        return;
    RKInterfacePtr<IRKGfxBrushMapBase> map;
    if (brush->QueryInterface(IID_IRKGfxBrushMapBase, map.GetVoidAddressOf()) && map) {
        map->SetPolygonPreTransformed(0);
        map->SetSourceRect(box);
    }
    const RKFloatRect area(float(box.left), float(box.top), float(box.right), float(box.bottom));
    polygon->AddRectangle(&area, true);
    brush->FillTransformed(target, polygon.Get(), 0, &chain, &request, nullptr, nullptr);
}

void RKGfxBackground::DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect,
                               int32_t)
{
    m_workArea = GetArea();
    m_workArea.Transform(chain);
    RKRect box = m_workArea.GetOuterRect();
    RKRect clip;
    if (!clip.Intersect(rect, box) || clip.IsEmpty())
        return;
    auto colourFill = RKGfxBackgroundDetail::ColourOf(m_fill.Get());
    if (colourFill) {
        uint32_t colour = TargetColour(target, colourFill->GetColour());
        if (RKGfxDC* dc = target->GetDC(false)) {
            dc->FillRectClippedToIt(clip, colour);
            target->ReleaseDC();
        }
    }
    RKInterfacePtr<IRKAlphaSurface> plane;
    target->GetAlphaSurface(plane);
    if (plane)
        plane->FillRect(clip, m_fill->GetOpacity());
}

uint32_t RKGfxBackground::TargetColour(IRKGfxDrawTarget* target, uint32_t colour)
{
    RKGfxPixelFormat format;
    target->GetPixelFormat(format);
    return format.GetDepth() == 15 ? SnapTo555(colour) : colour & 0x00FFFFFFu;
}

void RKGfxBackground::DrawRegion(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                                 const RKGfxRegion& region, int32_t layer)
{
    int32_t n = 0;
    const RKRect* rects = region.GetRects(&n);
    if (n <= 1 || !RKGfxBackgroundDetail::KeepsContextQuiet(target)) {
        RKGfxObject::DrawRegion(target, chain, region, layer);
        return;
    }
    // As DrawRect rectangle by rectangle, with one context for all of them.
    // The rectangles do not overlap, so every pixel still gets its colour
    // before its opacity.
    m_workArea = GetArea();
    m_workArea.Transform(chain);
    const RKRect box = m_workArea.GetOuterRect();
    std::vector<RKRect> clips;
    clips.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        RKRect clip;
        if (clip.Intersect(rects[i], box) && !clip.IsEmpty())
            clips.push_back(clip);
    }
    if (clips.empty())
        return;
    if (auto colourFill = RKGfxBackgroundDetail::ColourOf(m_fill.Get())) {
        uint32_t colour = TargetColour(target, colourFill->GetColour());
        if (RKGfxDC* dc = target->GetDC(false)) {
            struct Release {
                IRKGfxDrawTarget* target;
                ~Release() { target->ReleaseDC(); }
            } release{target};
            for (const RKRect& clip : clips)
                dc->FillRectClippedToIt(clip, colour);
        }
    }
    RKInterfacePtr<IRKAlphaSurface> plane;
    target->GetAlphaSurface(plane);
    if (plane)
        for (const RKRect& clip : clips)
            plane->FillRect(clip, m_fill->GetOpacity());
}

void RKGfxBackground::UpdateDrawState(RKGfxDrawContextState& state)
{
    if (!m_fill || m_fill->GetOpacity() != 255 || !GetHost())
        return;
    m_workArea = GetArea();
    if (RKGfxTransformChain* chain = GetHost()->GetTransformChain())
        m_workArea.Transform(*chain);
    state.coverage.SetToRect(m_workArea.GetInnerRect());
}

IRKUnknown* RKCreateGfxBackground(void*)
{
    return static_cast<IRKGfxObject*>(new RKGfxBackground);
}
