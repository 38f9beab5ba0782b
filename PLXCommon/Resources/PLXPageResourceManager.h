#pragma once
// The images one shown page instance asks for ahead of use. Its objects
// hand it their preload lists as they attach; it asks the image cache to
// start loading each one and, when the instance is hidden and deletes it,
// asks the cache to unload every image it preloaded. An update target for
// as long as it lives; its updates do nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class IRKGfxSession;
class PLXView;

class PLXPageResourceManager : public RKUpdateTarget {
public:
    struct Request {
        PLXResourceIdentifier identifier;
        int32_t value1 = 0;
        uint32_t requestTime = 0;
        int32_t value2 = 0;
        uint8_t preloaded = 0;
    };

    // Keeps the graphics session of the view's page graphics session, or
    // none when the view shows nothing.
    explicit PLXPageResourceManager(PLXView* view);
    // Unloads every preloaded image, in the order of the requests.
    ~PLXPageResourceManager() override;

    // Records the request; with a graphics session the image cache is asked
    // to preload the image and its answer is given. Without one the cache
    // cannot build the image's key: the answer is false.
    bool PreloadResource(const PLXResourceIdentifier& identifier, int32_t value1, int32_t value2);

    IRKGfxSession* GetGfxSession() const { return m_graphicsSession.Get(); }
    const std::vector<std::unique_ptr<Request>>& GetRequests() const { return m_requests; }

private:
    RKInterfacePtr<IRKGfxSession> m_graphicsSession;
    std::vector<std::unique_ptr<Request>> m_requests;
};
