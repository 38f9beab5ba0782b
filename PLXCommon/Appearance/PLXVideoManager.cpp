#include "PLXCommon/Appearance/PLXVideoManager.h"

#include <utility>

#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/Resources/PLXResourceType.h"
#include "PLXCommon/Video/PLXInternalVideoStream.h"

namespace PLXVideoManagerLocal {
PLXVideoManager::InternalStreamCreator& Creator()
{
    static PLXVideoManager::InternalStreamCreator creator;
    return creator;
}
} // namespace PLXVideoManagerLocal

void PLXVideoManager::SetInternalStreamCreator(InternalStreamCreator creator)
{
    PLXVideoManagerLocal::Creator() = std::move(creator);
}

bool PLXVideoManager::OpenInternalVideoStream(RKInterfacePtr<IRKVideoStream>& out,
                                              const PLXResourceIdentifier& identifier, IRKGfxSession* session)
{
    const RKString name = identifier.GetName();
    if (!identifier.GetType().Is(PLXResourceType::InternalVideo))
        return false;
    auto& creator = PLXVideoManagerLocal::Creator();
    RKInterfacePtr<IRKVideoStream> stream;
    if (creator)
        stream = creator(identifier, 1);
    else
        stream.Attach(new PLXInternalVideoStream(identifier));
    out = stream;
    if (!out)
        return false;
    RKRect unset;
    unset.SetInvalid();
    return out->Open(name.GetText(), session, unset, -1, 0);
}
