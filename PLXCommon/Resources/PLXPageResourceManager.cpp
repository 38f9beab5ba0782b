#include "PLXCommon/Resources/PLXPageResourceManager.h"

#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXView.h"
#include "platform/RKSysClock.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"

PLXPageResourceManager::PLXPageResourceManager(PLXView* view)
{
    if (!view)
        return;
    if (RKInterfacePtr<IPLXPageGraphicsSession> page = view->GetGraphicsSession())
        m_graphicsSession = page->GetGfxSession();
}

PLXPageResourceManager::~PLXPageResourceManager()
{
    PLXApp* app = PLXApp::GetCurrent();
    PLXImageManager* images = app ? app->GetImageManager() : nullptr;
    // A request the cache declined is unloaded too: the cache acts only on
    // images it holds with a drawable.
    for (std::unique_ptr<Request>& request : m_requests)
        if (request->preloaded && images)
            images->UnloadImage(request->identifier, PLXImageRequest(), m_graphicsSession.Get());
    m_requests.clear();
    m_graphicsSession.Release();
}

bool PLXPageResourceManager::PreloadResource(const PLXResourceIdentifier& identifier, int32_t value1, int32_t value2)
{
    auto request = std::make_unique<Request>();
    request->identifier = identifier;
    request->value1 = value1;
    request->requestTime = RKSysTimeGetTime();
    request->value2 = value2;
    Request& made = *request;
    m_requests.push_back(std::move(request));
    if (!m_graphicsSession)
        return false;
    PLXApp* app = PLXApp::GetCurrent();
    PLXImageManager* images = app ? app->GetImageManager() : nullptr;
    const bool answer = images && images->PreloadImage(made.identifier, PLXImageRequest(), m_graphicsSession.Get());
    made.preloaded = 1;
    return answer;
}
