#pragma once
// A graphics session without a window, answering a screen of one depth:
// enough for bitmap surfaces made for it.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKTestPlainSession : public RKUnknown, public virtual IRKGfxSession {
public:
    explicit RKTestPlainSession(int32_t depth = 32) : m_depth(depth) {}
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKGfxSession)
            return Answer(static_cast<IRKGfxSession*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int32_t GetUserValue() override { return 0; }
    void GetScreenFormat(RKGfxPixelFormat& format) override { format.SetDepth(m_depth, m_depth == 16); }
    RKSysDC* GetWindowDC() override { return nullptr; }
    void ReleaseWindowDC(RKSysDC*) override {}

private:
    int32_t m_depth;
};
