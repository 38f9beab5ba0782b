#pragma once
// The player's run-view manager: when the last view closes, the message
// loop is told to end.
#include "PLXCommon/View/PLXRunViewManager.h"

class PLXPlayerRunViewManager : public PLXRunViewManager {
public:
    ~PLXPlayerRunViewManager() override;

protected:
    void OnViewRemoved() override;
};
