#pragma once
// The player's run views as the player core walks them: in the manager's
// order, found by object code, updated once per pass of the main loop.
#include <cstdint>

#include "PLXCommon/Objects/PLXObjectCode.h"

class PLXView;

class IPLXRunViewManager {
public:
    virtual ~IPLXRunViewManager() = default;

    virtual int32_t GetViewCount() = 0;
    virtual PLXView* GetViewAt(int32_t index) = 0;
    // The run view with that object code (0/3/n), or null.
    virtual PLXView* FindViewByCode(const PLXObjectCode& code) = 0;
    // Every run view processes its pending updates.
    virtual void UpdateViews() = 0;
    virtual void CloseViews() = 0;
    // True when no run view had input since the previous question.
    virtual bool IsInputIdle() = 0;
    // The player-wide busy value: each run view updates its cursor.
    virtual void SetBusy(int32_t value) = 0;
};
