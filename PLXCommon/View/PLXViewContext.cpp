#include "PLXCommon/View/PLXViewContext.h"

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/View/PLXView.h"

PLXViewContext::PLXViewContext(const PLXObjectAction* action) : m_application(PLXApp::GetCurrent())
{
    if (action && m_application && !action->GetViewCode().IsZero()) {
        PLXActionReceiver* found =
            m_application->FindReceiver(action->GetViewCode(), PLXObjectCode::Zero(), PLXObjectCode::Zero());
        auto* view = dynamic_cast<PLXView*>(found);
        if (view && view->IsRunView())
            m_runView = view;
    }
    TakeManagers();
}

PLXViewContext::PLXViewContext(PLXView* runView) : m_application(PLXApp::GetCurrent()), m_runView(runView)
{
    TakeManagers();
}

void PLXViewContext::TakeManagers()
{
    if (!m_application)
        return;
    m_resourceManager = m_application->GetResourceManager();
    m_soundManager = m_application->GetPlayerSoundManager();
}
