#pragma once
// Makes object graphics sessions. The application asks it through
// PLXApp::CreateObjectGraphicsSession; a test program may install a creator
// of its own (a recording session, say) and put the earlier one back after.
#include <functional>

#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"

class IPLXPageGraphicsSession;

class PLXObjectGraphicsSessionFactory {
public:
    using Creator = std::function<bool(PLXObjectGraphicsOwner* owner, IPLXPageGraphicsSession* page,
                                       IPLXObjectGraphicsSession* parent,
                                       RKInterfacePtr<IPLXObjectGraphicsSession>& out)>;

    // With the installed creator, else the standard session. The session
    // holds a reference to the page session and joins the parent's nested
    // sessions; false when nothing was made.
    static bool Create(PLXObjectGraphicsOwner* owner, IPLXPageGraphicsSession* page,
                       IPLXObjectGraphicsSession* parent, RKInterfacePtr<IPLXObjectGraphicsSession>& out);
    // Installs a creator (an empty one restores the standard session) and
    // answers the one it replaces.
    static Creator SetCreator(Creator creator);
    // The standard session's creator.
    static bool CreateStandard(PLXObjectGraphicsOwner* owner, IPLXPageGraphicsSession* page,
                               IPLXObjectGraphicsSession* parent, RKInterfacePtr<IPLXObjectGraphicsSession>& out);
};
