#include "rklib2/RKGfxObject/RKGfxTextObject.h"

#include <cmath>
#include <new>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxObject/IRKGfxObjectSize.h"
#include "rklib2/RKGfxLib2/IRKGfxTransformOwner.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKText/IRKTextFontMan.h"
#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKUtil2/RKSaturate.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "rklib2/RKVector/RKPolygon.h"

namespace {

// The chain with the extra scale, one per drawing thread.
RKGfxTransformChain& RKTextObjectScratchChain()
{
    thread_local RKGfxTransformChain chain;
    return chain;
}

// The third row and column are those of the identity: nothing leaves the plane.
bool RKTextObjectPlanar(const RKMatrix4x4& m)
{
    static const float kThird[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
        if (m[8 + i] != kThird[i] || m[4 * i + 2] != kThird[i])
            return false;
    return true;
}

} // namespace

RKGfxTextObject::RKGfxTextObject(IRKTextFontMan* fonts)
{
    if (RKApp* app = RKApp::GetCurrent()) {
        app->CreateInstance(CLSID_RKPaginatedText, IID_IRKPaginatedText, m_document, static_cast<IRKUnknown*>(fonts));
        app->CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, m_framePolygon);
    }
}

IRKUnknown* RKCreateGfxTextObject(void* argument)
{
    IRKTextFontMan* fonts = nullptr;
    if (argument)
        RKQueryInterface(static_cast<IRKUnknown*>(argument), IID_IRKTextFontMan, &fonts);
    if (!fonts) {
        RKTRACE("Oi! - need the font manager to create one of these.\n");
        return nullptr;
    }
    auto* object = new (std::nothrow) RKGfxTextObject(fonts);
    fonts->Release();
    if (!object)
        return nullptr;
    void* unknown = nullptr;
    object->QueryInterface(IID_IRKUnknown, &unknown);
    object->Release();
    return static_cast<IRKUnknown*>(unknown);
}

bool RKGfxTextObject::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxTextObject))
        return Answer(static_cast<IRKGfxTextObject*>(this), out);
    if (out && IsEqualGUID(iid, IID_IRKGfxTransformChangeNotify))
        return Answer(static_cast<IRKGfxTransformChangeNotify*>(this), out);
    return RKGfxObject::QueryInterface(iid, out);
}

bool RKGfxTextObject::Init(IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* sizeSource)
{
    bool attached = RKGfxObject::Init(group, sizeSource);
    if (attached && GetHost()) {
        RKInterfacePtr<IRKGfxTransformOwner> owner;
        if (GetHost()->QueryInterface(IID_IRKGfxTransformOwner, owner.GetVoidAddressOf()) && owner)
            owner->SetTransformChangeNotify(static_cast<IRKGfxTransformChangeNotify*>(this));
    }
    return attached;
}

void RKGfxTextObject::Close()
{
    if (GetHost()) {
        RKInterfacePtr<IRKGfxTransformOwner> owner;
        if (GetHost()->QueryInterface(IID_IRKGfxTransformOwner, owner.GetVoidAddressOf()) && owner)
            owner->RemoveTransformChangeNotify(static_cast<IRKGfxTransformChangeNotify*>(this));
    }
    RKGfxObject::Close();
}

void RKGfxTextObject::UpdateCacheMode()
{
    bool cache = false;
    RKGfxTransformChain* chain = GetHost() ? GetHost()->GetTransformChain() : nullptr;
    if (chain) {
        RKMatrix4x4 combined;
        chain->GetCombinedMatrix(combined);
        const uint32_t kinds = chain->GetKindFlags();
        if (m_cachePolicy == 1)
            cache = kinds > 2 && !RKTextObjectPlanar(combined);
        else if (m_cachePolicy == 2)
            cache = kinds > 1;
    }
    SetCacheMode(cache ? kCacheWhole : kNoCache);
}

void RKGfxTextObject::OnTransformChanged(uint32_t changes)
{
    if (changes & 0xE)
        UpdateCacheMode();
    if (changes && m_document)
        m_document->Refresh(false);
}

IRKPaginatedText* RKGfxTextObject::GetDocument()
{
    if (m_document)
        m_document->AddRef();
    return m_document.Get();
}

float RKGfxTextObject::AreaWidth()
{
    const RKFloatRect& r = GetArea().GetRect();
    return r.right - r.left;
}

float RKGfxTextObject::AreaHeight()
{
    const RKFloatRect& r = GetArea().GetRect();
    return r.bottom - r.top;
}

void RKGfxTextObject::After(bool changed)
{
    if (changed)
        RKGfxObject::Invalidate();
}

void RKGfxTextObject::ScrollUpLines(int32_t count)
{
    if (m_document)
        After(m_document->ScrollUpLines(count));
}

void RKGfxTextObject::ScrollDownLines(int32_t count, bool clamp)
{
    if (m_document)
        After(m_document->ScrollDownLines(count, clamp ? AreaHeight() : 0.0f));
}

void RKGfxTextObject::ScrollToParagraphStart()
{
    if (m_document)
        After(m_document->ScrollToParagraphStart());
}

void RKGfxTextObject::ScrollToNextParagraph(bool clamp)
{
    if (m_document)
        After(m_document->ScrollToNextParagraph(clamp ? AreaHeight() : 0.0f));
}

void RKGfxTextObject::PageUp()
{
    if (m_document)
        After(m_document->PageUp(AreaHeight()));
}

void RKGfxTextObject::PageDown()
{
    if (m_document)
        After(m_document->PageDown(AreaHeight()));
}

void RKGfxTextObject::ScrollIntoView(int32_t position)
{
    if (m_document)
        After(m_document->ScrollIntoView(position, AreaHeight(), AreaWidth()));
}

void RKGfxTextObject::ScrollToLine(int32_t line, bool clamp)
{
    if (line < 0)
        line = 0;
    if (m_document)
        After(m_document->ScrollToLine(line, clamp && line != 0 ? AreaHeight() : 0.0f));
}

void RKGfxTextObject::SetScrollPosition(RKFloatPoint position)
{
    if (!m_document)
        return;
    RKFloatPoint now = m_document->GetScrollPosition();
    if (now.x == position.x && now.y == position.y)
        return;
    m_document->SetScrollPosition(position);
    RKGfxObject::Invalidate();
}

void RKGfxTextObject::InvalidateTextRect(const RKFloatRect& rect)
{
    IRKGfxDrawContextHost* host = GetHost();
    if (!host)
        return;
    if (GetCacheMode() == kCacheWhole) {
        RKGfxObject::Invalidate(); // the whole cache is stale
        return;
    }
    const RKFloatRect& area = GetArea().GetRect();
    host->InvalidateFloatRect(rect.Offset(area.left, area.top));
}

void RKGfxTextObject::SetCachePolicy(int32_t policy)
{
    if (policy == m_cachePolicy)
        return;
    m_cachePolicy = policy;
    UpdateCacheMode();
    RKGfxObject::Invalidate();
}

void RKGfxTextObject::SetScale(float scale)
{
    m_scale = scale;
    RKGfxObject::Invalidate();
}

RKRect RKGfxTextObject::ComputeFrame(RKFloatRect* textRect)
{
    const RKGfxObjectRect& area = GetArea();
    const RKRect box = area.GetOuterRect();
    RKFloatRect text = area.GetRect();
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    float wrap = -1.0f;
    if (m_document) {
        wrap = m_document->GetWrapWidth();
        m_document->GetMargins(&left, &right, &top, &bottom);
    }
    if (wrap != -1.0f && wrap != -2.0f) {
        // The frame is the wrap width less the margins whatever the area's width.
        right = RKSaturate(double(right) + (double(box.right) - box.left - double(wrap)));
    } else if (wrap == -2.0f && m_document) {
        right = RKSaturate(double(right) - m_document->GetReservedWidth());
    }
    text.left += float(left);
    text.top += float(top);
    text.right -= float(right);
    text.bottom -= float(bottom);
    RKRect frame;
    text.GetRect(frame);
    frame = RKRect(RKSaturate(double(frame.left) - box.left), RKSaturate(double(frame.top) - box.top),
                   RKSaturate(double(frame.right) - box.left),
                   RKSaturate(double(frame.bottom) - box.top));
    if (textRect)
        *textRect = text;
    return frame;
}

void RKGfxTextObject::DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect,
                               int32_t)
{
    if (!m_document)
        return;
    const RKGfxTransformChain* effective = &chain;
    if (m_scale != 1.0f) {
        RKGfxTransformChain& scratch = RKTextObjectScratchChain();
        scratch = chain;
        RKGfxTransform scale;
        scale.Scale(m_scale, m_scale, 1.0f);
        RKGfxTransformChain scaled;
        scale.GetChain(scaled);
        scratch.Append(scaled);
        effective = &scratch;
    }
    // Compared with the scale applied: runs prepared under the old scale
    // would otherwise keep their masks.
    RKMatrix4x4 combined;
    effective->GetCombinedMatrix(combined);
    if (!(combined == m_lastMatrix)) {
        m_lastMatrix = combined;
        m_document->InvalidateAll();
        m_document->Refresh(false);
    }
    RKFloatRect text;
    const RKRect frame = ComputeFrame(&text);
    m_lastFrame = frame;
    m_document->Prepare(effective, frame, 0);
    if (m_framePolygon) {
        m_framePolygon->RemoveAllContours();
        m_framePolygon->AddRectangle(&text, true);
        m_framePolygon->Transform(effective);
    }
    m_document->DrawContent(target, m_framePolygon.Get(), effective, rect);
    if (m_drawSelection)
        m_document->DrawSelection(target, effective, rect, frame);
    if (m_drawMarks)
        m_document->DrawMarks(target, frame, effective, rect);
}
