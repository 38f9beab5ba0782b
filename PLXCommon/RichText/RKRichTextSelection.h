#pragma once
// The caret and selection of a rich text, as the engine document holds
// them: the one place that names the engine's own operations, so the model
// reads the same whatever the engine calls them.
#include <cstdint>

#include "rklib2/RKText/IRKPaginatedText.h"

class RKRichTextSelection {
public:
    explicit RKRichTextSelection(IRKPaginatedText* engine) : m_engine(engine) {}
    bool IsValid() const { return m_engine != nullptr; }

    // Anchor and caret at p, no selection.
    void SetAnchor(int32_t p) { m_engine->SetCaret(p); }
    void ExtendSelection(int32_t p) { m_engine->ExtendSelection(p); }
    void ClearSelection() { m_engine->ClearSelection(); }
    bool GetSelection(int32_t* start, int32_t* end) { return m_engine->GetSelection(start, end) != 0; }
    bool GetAnchor(int32_t* p) { return m_engine->GetCaret(p) != 0; }
    bool GetMovingEnd(int32_t* p) { return m_engine->GetSelectionActiveEnd(p) != 0; }
    bool HasSelection() { return m_engine->HasSelection() != 0; }
    bool HasCaret() { return m_engine->HasInsertionPoint() != 0; }
    // Caret at p, the anchor kept, no selection.
    void SetCaretPosition(int32_t p) { m_engine->SetInsertionPoint(p); }
    void ClearCaret() { m_engine->ClearInsertionPoint(); }
    bool GetCaret(int32_t* p) { return m_engine->GetInsertionPoint(p) != 0; }
    bool IsUpdateLocked() { return m_engine->IsSelectionLocked(); }
    void SaveSelectionState(int32_t* anchor, int32_t* a, int32_t* b, bool keepUnlocked)
    {
        m_engine->SaveSelection(anchor, a, b, keepUnlocked);
    }
    void RestoreSelectionState(int32_t anchor, int32_t a, int32_t b, bool keepUnlocked)
    {
        m_engine->RestoreSelection(anchor, a, b, keepUnlocked);
    }

private:
    IRKPaginatedText* m_engine;
};
