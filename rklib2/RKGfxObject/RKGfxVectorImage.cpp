#include "rklib2/RKGfxObject/RKGfxVectorImage.h"

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/IRKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKUtil2/RKFloatRect.h"

RKGfxVectorImage::RKGfxVectorImage()
{
    if (RKApp* app = RKApp::GetCurrent())
        app->GetSingleton(CLSID_RKVectorDraw, IID_IRKVectorDraw, m_drawer, nullptr, true);
}

RKGfxVectorImage::~RKGfxVectorImage()
{
    m_elements.clear();
    m_placements.clear();
    m_drawer.Release();
}

bool RKGfxVectorImage::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxVectorImage))
        return Answer(static_cast<IRKGfxVectorImage*>(this), out);
    return RKGfxImageBase::QueryInterface(iid, out);
}

void RKGfxVectorImage::Reserve(int32_t count)
{
    m_count = 0;
    if (count <= GetCapacity())
        return;
    m_elements.clear();
    m_placements.clear();
    m_elements.resize(size_t(count));
    m_placements.resize(size_t(count));
}

void RKGfxVectorImage::AddElement(const RKVectorImageElement& element)
{
    if (m_count >= GetCapacity())
        return;
    Element& e = m_elements[size_t(m_count)];
    e.polygon = element.polygon;
    e.pen = element.pen;
    e.brush = element.brush;
    if (element.matrix)
        m_placements[size_t(m_count)].SetToMatrix(*element.matrix);
    else
        m_placements[size_t(m_count)].ResetToIdentity();
    ++m_count;
}

void RKGfxVectorImage::Close()
{
    m_elements.clear();
    m_placements.clear();
    m_count = 0;
}

void RKGfxVectorImage::Draw(IRKGfxDrawTarget* target, const RKRect&, const RKGfxTransformChain& chain,
                            const RKGfxDrawRequest& request)
{
    if (!m_drawer || !target)
        return;
    m_drawer->SetDrawTarget(RKInterfacePtr<IRKGfxDrawTarget>(target));
    for (int32_t i = 0; i < m_count; ++i) {
        Element& e = m_elements[size_t(i)];
        RKGfxTransformChain placed(m_placements[size_t(i)]);
        placed.Append(chain);
        m_drawer->SetPenProperties(e.pen);
        if (e.brush) {
            // Each shape's gradient spans that shape.
            RKInterfacePtr<IRKGfxFill> fill = e.brush->GetFill();
            RKInterfacePtr<IRKGfxFillGraduated> graduated;
            if (fill && e.polygon && fill->QueryInterface(IID_IRKGfxFillGraduated, graduated.GetVoidAddressOf()) &&
                graduated) {
                RKFloatRect bounds;
                e.polygon->GetBounds(bounds);
                RKRect box;
                graduated->Prepare(bounds.GetRect(box));
                fill->SetPolygonPreTransformed(0);
            }
        }
        m_drawer->SetBrushProperties(e.brush);
        if (e.polygon)
            m_drawer->Draw(e.polygon, &placed, &request);
    }
}

IRKUnknown* RKCreateGfxVectorImage(void*)
{
    return static_cast<IRKGfxImage*>(new RKGfxVectorImage);
}
