#pragma once
// The browser the class registry creates.
#include "PLXCommon/Objects/PLXBrowser.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"

class PLXPlayerBrowser : public PLXPlayerKind<PLXBrowser, PLXBrowser::PLXBrowserProperties> {
public:
    using PLXPlayerKind::PLXPlayerKind;
    PLXPlayerBrowser(const PLXPlayerBrowser& other) = default;
    PLXObject* Clone() const override { return new PLXPlayerBrowser(*this); }
    PLXBrowserProperties* GetBrowserProperties() override { return GetKindProperties(); }
};
