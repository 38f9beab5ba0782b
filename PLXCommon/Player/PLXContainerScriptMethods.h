#pragma once
// The script methods every node of the publication tree shares: walking the
// tree, finding objects by name, identifying them and reaching the
// publication's resources. The node prototypes include this table after
// their own.
#include "PLXCommon/Objects/PLXObjectCode.h"
#include "PLXCommon/Script/IPLXScriptSound.h"
#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXRecursiveObjectContainer;
class RKScriptObject;

class PLXContainerScriptMethods {
public:
    static const PLXScriptMethodEntry MethodTable[];
    // "PrintFile" makes this class through the class registry; it must be
    // an object action and an IPLXPrinterAction.
    static constexpr PLXObjectCode kPrinterActionClass = PLXObjectCode(3, 20, 0);

    // "OpenSound" and "PlaySound" make their sound objects here; none set:
    // they give no object.
    static void SetSoundFactory(IPLXScriptSound::Factory factory);

    // The script object a child stands for (a page instance: its page's
    // scope), or null when scripts cannot see it.
    static RKScriptObject* GetScriptIdentity(PLXRecursiveObjectContainer* node);
    // "Object%02X_%04X_%08X" of the node's code.
    static RKString GetUniqueObjectID(PLXRecursiveObjectContainer* node);
    static const char* GetTypeName(PLXRecursiveObjectContainer* node);
};
