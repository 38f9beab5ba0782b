#pragma once
// A style record of an RKDraw's engine as a draw object. The style keeps a
// plain pointer to its owner, and a style that outlives its owner
// no longer reaches an engine.
#include <cstdint>
#include <memory>

#include "draw/IRKDrawStyle.h"
#include "rklib2/RKUtil2/RKDrawObject.h"

class RKDraw;

class RKDrawStyle : public RKDrawObject, public virtual IRKDrawStyle {
public:
    // A new style's interface (reference added), or null when the owner's
    // engine refused the record.
    static IRKDrawStyle* Create(RKDraw* owner, const int16_t* kind, const int16_t* value, const uint32_t* colour,
                                const int16_t* extra);
    ~RKDrawStyle() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // Pushes a modified style to the engine: its old record is freed and a
    // new one added (the id may change). Nothing for an unmodified style.
    void ClearModified() override { Commit(); }
    void Commit();
    bool IsEqual(IRKDrawObject* other) override;
    // Makes the engine use the style's record.
    IRKDrawObject* Select() override;
    void Apply() { Select(); }

    void GetKindAndValue(int16_t* kind, int16_t* value) override;
    int16_t* GetKindRef() override { return &m_kind; }
    int16_t* GetValueRef() override { return &m_value; }
    uint32_t* GetColourRef() override { return &m_colour; }
    void GetColour(uint32_t* out) override { *out = m_colour; }
    int16_t* GetExtraRef() override { return &m_extra; }
    void GetExtra(int16_t* out) override { *out = m_extra; }
    void SetKindAndValue(const int16_t* kind, const int16_t* value) override;
    void SetKind(const int16_t* kind) override;
    void SetValue(const int16_t* value) override;
    void SetColour(const uint32_t* colour) override;
    void SetExtra(const int16_t* extra) override;

private:
    explicit RKDrawStyle(std::shared_ptr<RKDraw*> owner) : m_owner(std::move(owner)) {}
    int16_t AddRecord();

    int16_t m_kind = 0;
    int16_t m_value = 0;
    int16_t m_extra = 0;
    uint32_t m_colour = 0;
    std::shared_ptr<RKDraw*> m_owner; // cleared when the owner goes
};
