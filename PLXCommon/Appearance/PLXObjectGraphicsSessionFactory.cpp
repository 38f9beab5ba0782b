#include "PLXCommon/Appearance/PLXObjectGraphicsSessionFactory.h"

#include <utility>

namespace PLXObjectGraphicsSessionFactoryLocal {
// Installed once per program by tests; the player never changes it.
PLXObjectGraphicsSessionFactory::Creator& InstalledCreator()
{
    static PLXObjectGraphicsSessionFactory::Creator creator;
    return creator;
}
}

bool PLXObjectGraphicsSessionFactory::Create(PLXObjectGraphicsOwner* owner, IPLXPageGraphicsSession* page,
                                             IPLXObjectGraphicsSession* parent,
                                             RKInterfacePtr<IPLXObjectGraphicsSession>& out)
{
    out.Release();
    const Creator& creator = PLXObjectGraphicsSessionFactoryLocal::InstalledCreator();
    if (creator)
        return creator(owner, page, parent, out) && out.IsValid();
    return CreateStandard(owner, page, parent, out);
}

PLXObjectGraphicsSessionFactory::Creator PLXObjectGraphicsSessionFactory::SetCreator(Creator creator)
{
    return std::exchange(PLXObjectGraphicsSessionFactoryLocal::InstalledCreator(), std::move(creator));
}

bool PLXObjectGraphicsSessionFactory::CreateStandard(PLXObjectGraphicsOwner* owner, IPLXPageGraphicsSession* page,
                                                     IPLXObjectGraphicsSession* parent,
                                                     RKInterfacePtr<IPLXObjectGraphicsSession>& out)
{
    // The standard session joins here once it is built.
    (void)owner;
    (void)page;
    (void)parent;
    out.Release();
    return false;
}
