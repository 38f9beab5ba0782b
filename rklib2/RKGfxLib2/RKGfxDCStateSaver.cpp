#include "rklib2/RKGfxLib2/RKGfxDCStateSaver.h"

RKGfxDCStateSaver::RKGfxDCStateSaver(IRKGfxDC* dc) : m_dc(dc)
{
    if (m_dc) {
        m_dc->GetOrigin(m_origin);
        m_dc->GetClipBox(m_clipBox);
    }
}

RKGfxDCStateSaver::~RKGfxDCStateSaver()
{
    if (!m_dc)
        return;
    m_dc->SetOrigin(m_origin);
    m_dc->ClearClip();
    // A saved box of (0, 0, -1, -1) leaves no clipping.
    m_dc->SetClipRect(m_clipBox);
}
