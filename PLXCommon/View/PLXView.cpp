#include "PLXCommon/View/PLXView.h"

#include <algorithm>

#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"

#include "rklib2/RKGfxLib2/IRKGfxCaret.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"

namespace PLXViewCaret {

RKInterfacePtr<IRKGfxCaret> Find(IPLXPageGraphicsSession* session)
{
    if (!session)
        return {};
    RKInterfacePtr<IRKGfxSession> gfx = session->GetGfxSession();
    if (!gfx)
        return {};
    return gfx->GetCaret();
}

} // namespace PLXViewCaret

PLXView::PLXView(const PLXObjectCode& classCode) : PLXActionReceiver(classCode) {}

PLXView::~PLXView() = default;

RKInterfacePtr<IPLXPageGraphicsSession> PLXView::GetGraphicsSession()
{
    return RKInterfacePtr<IPLXPageGraphicsSession>(m_session);
}

void PLXView::ShowCaret()
{
    if (RKInterfacePtr<IRKGfxCaret> caret = PLXViewCaret::Find(m_session))
        caret->Show(true);
}

void PLXView::HideCaret()
{
    if (RKInterfacePtr<IRKGfxCaret> caret = PLXViewCaret::Find(m_session))
        caret->Hide(true);
}

void PLXView::SetCaretLine(const RKPoint& top, const RKPoint& bottom)
{
    RKInterfacePtr<IRKGfxCaret> caret = PLXViewCaret::Find(m_session);
    if (!caret)
        return;
    RKPoint oldTop, oldBottom;
    caret->GetLine(oldTop, oldBottom);
    if (oldTop == top && oldBottom == bottom)
        return;
    caret->SetLine(top, bottom);
}

void PLXView::SetCaretPosition(const RKPoint& position, const RKPoint& size)
{
    SetCaretLine(position, RKPoint(position.x, position.y + std::max(size.y, 1) - 1));
}

PLXScriptGlobalObject* PLXView::GetScope()
{
    PLXPageInstance* instance = GetPageInstance();
    if (!instance)
        return nullptr;
    PLXScriptGlobalObject* pageScope = instance->GetScriptGlobalObject();
    if (!pageScope)
        return nullptr;
    // The page's scope lies in its publication's, which is the view's.
    PLXScriptGlobalObject* publication = pageScope;
    while (publication->GetParentScope())
        publication = publication->GetParentScope();
    return publication;
}
