#pragma once
// A run of animated letters: letter render items (newest first) sharing one
// fill that the colour morphs rewrite before each letter is drawn.
#include "vanim/RKVAClassIds.h"
#include <list>

#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKText/IRKLetterRenderItem.h"
#include "vanim/IRKVADrawables.h"
#include "vanim/RKVADrawObject.h"


class RKVALetterObject : public RKVADrawObject, public virtual IRKVALetterObject, public virtual IRKVAFillObject {
public:
    bool QueryInterface(RKREFIID iid, void** out) override;

    void AddLetter(const RKInterfacePtr<IRKLetterRenderItem>& letter) override;
    void SetFill(const RKInterfacePtr<IRKGfxFill>& fill) override { m_fill = fill; }
    RKVAPosition GetFirstLetterPosition() override { return m_letters.empty() ? 0 : 1; }
    RKInterfacePtr<IRKLetterRenderItem>* GetNextLetter(RKInterfacePtr<IRKLetterRenderItem>* out,
                                                       RKVAPosition* position) override;
    RKInterfacePtr<IRKGfxFill>* GetFillSlot() override { return &m_fill; }

    void Draw(IRKGfxDrawTarget* target, const RKGfxTransformChain* local, const RKGfxTransformChain* parent,
              float ratio, RKGfxPolygonDrawData* data) override;
    void GetObjectRect(RKGfxObjectRect* out) override;

    int32_t GetLetterCount() const { return int32_t(m_letters.size()); }

private:
    std::list<RKInterfacePtr<IRKLetterRenderItem>> m_letters;
    RKInterfacePtr<IRKGfxFill> m_fill;
};

IRKUnknown* RKCreateVALetterObject(void* argument);
