#include "PLXCommon/Publication/PLXApp.h"

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Appearance/PLXObjectGraphicsSessionFactory.h"
#include "rklib2/RKUtil2/RKCachedCast.h"

PLXApp* PLXApp::GetCurrent()
{
    return RKCachedCast<PLXApp>(RKApp::GetCurrent());
}

bool PLXApp::CreateObjectGraphicsSession(PLXObjectGraphicsOwner* owner, IPLXPageGraphicsSession* page,
                                         IPLXObjectGraphicsSession* parent,
                                         RKInterfacePtr<IPLXObjectGraphicsSession>& out)
{
    return PLXObjectGraphicsSessionFactory::Create(owner, page, parent, out);
}

void PLXApp::Discard(PLXObjectAction* action)
{
    if (!action)
        return;
    action->Abort();
    action->Release();
}

IRKTemplateVectorManager* PLXApp::GetTemplateVectorLibrary()
{
    if (!m_templateLibrary)
        CreateInstance(CLSID_RKTemplateVectorManager, IID_IRKTemplateVectorManager, m_templateLibrary);
    return m_templateLibrary.Get();
}
