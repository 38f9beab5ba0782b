#pragma once
// The editable rich-text document behind every text object: a chain of
// styled runs over a style store, driving an engine document that lays the
// text out and holds the caret and the selection. Positions are edge
// positions, two per character (2i leading, 2i + 1 trailing edge).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKPoint.h"

class IRKPaginatedText;
class IRKTextItem2;
class IRKTextParagraphItem;
class IRKUnknown;
class RKString;
class RKRichTextSelection;
class RKRichTextRTFReader;

class RKRichText {
public:
    class TextStyle;
    class BulletInfo;
    class TabList;
    class IdList;
    struct Run;

    enum EditMode : int32_t { kMultiLine = 0, kSingleLine = 1, kPassword = 2, kList = 3 };

    RKRichText();
    RKRichText(const RKRichText&) = delete;
    RKRichText& operator=(const RKRichText&) = delete;
    virtual ~RKRichText();

    // ---- hooks, in slot order ----
    virtual void SetDefaultTabWidth(int32_t width);
    virtual BulletInfo* GetDefaultBullet();
    virtual bool SplitRun(Run* run, int32_t index, bool keepExpressions);
    virtual void OnDisplayChanged() {}
    virtual void LoadEmbeddedImage(void* imageSink, const char* name)
    {
        (void)imageSink;
        (void)name;
    }
    virtual void SetTextEngine(IRKPaginatedText* engine);
    // An 8-bit text the caller frees with delete[]; null keeps the stored text.
    virtual char* GetRunDisplayText(const Run* run)
    {
        (void)run;
        return nullptr;
    }
    virtual void OnSelectionChanged() {}
    virtual void OnEditModeChanged() {}
    virtual int32_t GetTextDrawingMode() { return 2; }
    virtual bool GetExtraLayoutOption() { return false; }
    virtual int32_t QueryDrawableValue() { return 0; }
    virtual void OnTextChanged(int32_t position, int32_t removed, int32_t inserted)
    {
        (void)position;
        (void)removed;
        (void)inserted;
    }
    virtual void OnParagraphsChanged(int32_t position) { (void)position; }
    virtual void OnLayoutRebuilt() {}
    virtual void OnContentChanged() {}
    virtual int32_t QueryHookValue() { return 0; }
    virtual void GetGraphicsSession(RKInterfacePtr<IRKUnknown>& out);

    // ---- settings ----
    void SetVerticalAlignment(int32_t alignment);
    int32_t GetVerticalAlignment() const { return m_verticalAlignment; }
    void SetLayoutOption(bool on);
    bool GetLayoutOption() const;
    int32_t GetDefaultTabWidth() const { return m_defaultTabWidth; }
    void SetTextMargins(const RKPoint& margins) { m_textMargins = margins; }
    RKPoint GetTextMargins() const { return m_textMargins; }
    // Taken only from a style that sets every attribute.
    void SetDefaultStyle(const TextStyle& style);
    void GetDefaultStyle(TextStyle& out) const;
    TextStyle* GetDefaultStyleRecord() const { return m_namedStyles.front().get(); }
    void SetEditMode(int32_t mode);
    int32_t GetEditMode() const { return m_editMode; }
    void SetMaskText(bool clear);
    void SetMaskCharacter(char16_t c) { m_maskCharacter = c; }
    char16_t GetMaskCharacter() const { return m_maskCharacter; }
    void SetCodePage(uint32_t codePage) { m_codePage = codePage; }
    uint32_t GetCodePage() const { return m_codePage; }
    void SetLayoutFrozen(bool frozen) { m_layoutFrozen = frozen; }
    bool IsLayoutValid() const { return m_layoutValid; }
    void SetIncrementalLayout(bool on) { m_incrementalLayout = on; }
    static int32_t GetPixelDensityX();
    static int32_t GetPixelDensityY();
    IRKPaginatedText* GetTextEngine() const { return m_engine.Get(); }

    // ---- runs and text ----
    Run* GetFirstRun() const { return m_firstRun; }
    Run* FindRun(int32_t position, int32_t* runStart) const;
    Run* FindPreviousRun(const Run* run) const;
    void RemoveEmptyRuns(bool keepFinalStyle);
    // until: where the walk may stop (it and the runs after it already hold
    // the invariants); none walks to the end.
    void NormalizeRuns(Run* from, bool splitAtTabs, const Run* until = nullptr);
    bool IsExpressionRun(const Run* run) const;
    // The ids of the first style of the run's chain that sets them.
    bool GetRunLinkIds(const Run* run, IdList& out) const;
    int32_t GetDisplayLength(const Run* run) const;
    int32_t GetTextLength() const;
    void ReplaceSelection(const char16_t* text, int32_t count);
    void ReplaceSelectionAnsi(const char* text, int32_t count);
    void InsertText(const char* text, int32_t count);
    void InsertWideText(const char16_t* text, int32_t count);

    // ---- styles ----
    bool ApplyCharacterStyle(const TextStyle& style, bool splitExpressions);
    bool ApplyParagraphStyle(const TextStyle& style, bool update);
    void GetSelectionStyle(TextStyle& out);
    void GetParagraphStyle(TextStyle& out, bool fromFirstRun);
    TextStyle* FindStyle(const TextStyle& style, bool namedOnly) const;
    TextStyle* AddStyle(const TextStyle& style);
    TextStyle* FindOrAddStyle(TextStyle& style, const TextStyle* basedOn = nullptr);
    TextStyle* AddNamedStyle(const TextStyle& style);
    TextStyle* AddNamedStyleBasedOn(const TextStyle& style);
    int32_t GetRunStyleCount() const { return int32_t(m_runStyles.size()); }
    // Newest first.
    TextStyle* GetRunStyle(int32_t index) const { return m_runStyles[m_runStyles.size() - 1 - size_t(index)].get(); }
    int32_t GetNamedStyleCount() const { return int32_t(m_namedStyles.size()); }
    TextStyle* GetNamedStyle(int32_t index) const { return m_namedStyles[size_t(index)].get(); }
    BulletInfo* FindBullet(const BulletInfo& bullet) const;
    BulletInfo* AddBullet(const BulletInfo& bullet);
    int32_t GetBulletCount() const { return int32_t(m_bullets.size()); }

    // ---- links ----
    TextStyle* GetLinkStyle(int32_t linkId) const;
    bool SetLinkStyle(int32_t linkId, const TextStyle& style);
    void RemoveLinkStyle(int32_t linkId);
    void RemoveAllLinkStyles();
    void CollectLinkIds(IdList& out) const;
    Run* FindLinkRun(int32_t linkId, int32_t* runStart) const;
    bool SelectLinkRuns(int32_t linkId);

    // ---- RTF and plain text out ----
    // The whole document; 0 (out unchanged) without an engine.
    int32_t WriteRTF(RKString& out, bool linkMode, bool withoutPictures, bool expand);
    // The engine's selection, with the attributes of mask; answers 1.
    int32_t WriteSelectionRTF(RKString& out, bool linkMode, bool withoutPictures, bool expand, uint32_t mask);
    void GetPlainText(RKString& out) const;
    void GetPlainText(std::u16string& out) const;
    // As shown: expression runs give their values (GetRunDisplayText).
    void GetSelectedPlainText(RKString& out, bool asShown = false);
    void GetSelectedPlainText(std::u16string& out, bool asShown = false);

    // ---- RTF in ----
    // Replaces the whole content; answers InsertRTF's result.
    int32_t LoadRTF(const char* rtf, bool convertSpacing);
    // At the caret (the selection replaced first); 0 for text that is not RTF.
    int32_t InsertRTF(const char* rtf, bool linkMode, bool convertSpacing, uint32_t mask);

    // ---- layout (the engine's paragraphs from the runs) ----
    // Nothing while the layout is valid or frozen.
    void RebuildLayout();
    // An edit rebuilds the engine paragraphs it touched, the rest kept.
    void UpdateLayout(int32_t start, int32_t removed, int32_t inserted, bool notify);
    // The lines filled again after the width changed.
    void ReflowLayout();
    // Each item's scale: its size times factor, whole, over its size.
    void ScaleItems(float factor);
    void InvalidateLayout() { m_layoutValid = false; }

    // ---- caret, selection and navigation (positions checked against the text) ----
    bool GetSelection(int32_t* start, int32_t* end) const;
    bool GetSelectionAnchor(int32_t* anchor) const;
    bool GetSelectionMovingEnd(int32_t* end) const;
    bool HasSelection() const;
    bool HasCaret() const;
    bool GetCaret(int32_t* position) const;
    void ClearCaret();
    bool SetAnchor(int32_t position);
    bool ExtendSelection(int32_t position);
    // -1: the end of the text; answers the position, -1 when refused.
    int32_t SetCaret(int32_t position);
    void ClearSelection();
    void SelectAll();
    struct SelectionState {
        int32_t anchor = 0, first = -1, second = -1, keepUnlocked = 0;
    };
    void SaveSelectionState(SelectionState& state, bool keepUnlocked);
    void RestoreSelectionState(const SelectionState& state);
    void LockDisplayUpdates();
    void UnlockDisplayUpdates();
    bool StepBack(int32_t* position) const;
    bool StepForward(int32_t* position) const;
    bool GoToStart(int32_t* position) const;
    bool GoToEnd(int32_t* position) const;
    bool WordLeft(int32_t* position, bool skipSpaceBefore) const;
    bool WordRight(int32_t* position, bool stopAfterWord, bool skipSpaceFirst) const;
    bool SelectWordAtCaret();
    int32_t GetWordCount() const;
    int32_t GetParagraphCount() const;
    int32_t ParagraphFromCharacter(int32_t index) const;
    bool GetParagraphRange(int32_t n, int32_t* start, int32_t* end) const;
    void SelectParagraph(int32_t n);

    // ---- on the laid-out text (layout coordinates) ----
    // The position under a point; the text's last trailing edge when none.
    int32_t PositionFromCoordinates(float x, float y) const;
    int32_t PositionFromPoint(RKFloatPoint point) const { return PositionFromCoordinates(point.x, point.y); }
    // In exact mode: onText when an item is under the point, result the engine's hit answer.
    int32_t HitTestPoint(int32_t x, int32_t y, bool* onText, int32_t* result) const;
    int32_t SetAnchorAtPoint(int32_t x, int32_t y);
    int32_t ExtendSelectionToPoint(int32_t x, int32_t y);
    void GetCharacterRect(RKFloatRect* out, int32_t position, bool fullHeight, bool withWidth) const;
    float GetLayoutHeight();
    void GetLayoutOrigin(RKFloatPoint* out) const;
    bool LineStart(int32_t* position) const;
    bool LineEnd(int32_t* position) const;
    bool MoveLineUp(int32_t* position);
    bool MoveLineDown(int32_t* position);
    // The remembered caret point moved by offset: the position under it.
    int32_t MoveByOffset(RKFloatPoint offset);
    int32_t GetLineCount() const;
    // -1: the caret's line; -1 for a position beyond the text.
    int32_t LineFromPosition(int32_t position) const;
    void GetParagraphRect(int32_t n, RKFloatRect* out) const;

    // The caret point remembered for vertical movement.
    bool HasRememberedCaretPoint() const { return m_hasCaretPoint; }
    void ForgetCaretPoint() { m_hasCaretPoint = false; }

protected:
    friend class RKRichTextRTFReader;
    // The remembered caret point, taken from the character at position
    // (its middle or its bottom) when there is none.
    RKFloatPoint RememberedCaretPoint(int32_t position, bool middle);
    bool MoveLine(int32_t* position, bool up);
    RKRichTextSelection Selection() const;
    static Run* NewRun(TextStyle* style, const char16_t* text, int32_t length);
    static void FreeRun(Run* run);
    static void SetRunText(Run* run, const char16_t* text, int32_t length);
    static bool EndsWith(const Run* run, char16_t c);
    static bool EndsParagraphOrTab(const Run* run);
    static bool HasNewline(const char16_t* text, int32_t length);
    // The run after the paragraph mark at or after run: where normalising
    // an edit of that paragraph may stop.
    static const Run* AfterParagraph(const Run* run);
    void ClearRuns();
    // The run's style with its own link ids cleared, from the store.
    TextStyle* StyleWithoutOwnLinkIds(const TextStyle* style);
    // Text in its own run with style after (or before) a run kept whole.
    Run* InsertRunBeside(Run* run, bool before, const char16_t* text, int32_t length);
    // Engine items of a run from offset, of a paragraph's bullet, and a
    // paragraph's attributes from its first run.
    IRKTextItem2* BuildTextItem(const Run* run, int32_t offset);
    IRKTextItem2* BuildBulletItem(const Run* run);
    // A continuation (the lines after a forced break) takes no space before,
    // no bullet, and the other lines' indent on its first line.
    void ApplyParagraphAttributes(IRKTextParagraphItem* paragraph, const Run* run, bool continuation = false);
    IRKTextItem2* BuildParagraphItems(const Run*& cursor);
    // A laid-out engine paragraph of the runs from cursor (moved past it).
    IRKTextParagraphItem* BuildEngineParagraph(const Run*& cursor);
    // Replaces the engine paragraphs that an edit at position touched
    // (inserted characters there) with ones built from the runs; false when
    // the engine's paragraphs cannot match the runs'.
    bool UpdateParagraphsAt(int32_t position, int32_t inserted);
    // Numbers the engine's numbered bullets in runs and lays out again the
    // paragraphs whose number changed; the first of them, or null.
    IRKTextParagraphItem* NumberEngineBullets();
    // The paragraph's items taken again by its lines from the first.
    void RefillParagraph(IRKTextParagraphItem* paragraph);
    // Text colours share their fills, newest first.
    RKInterfacePtr<IRKGfxFill> CachedTextFill(uint32_t colour);
    static constexpr size_t kFillCacheSize = 10;
    struct FillCacheEntry {
        RKInterfacePtr<IRKGfxFill> fill;
        uint32_t colour;
    };
    std::vector<FillCacheEntry> m_fillCache;

    int32_t m_defaultTabWidth = 30;
    int32_t m_verticalAlignment = 0;
    RKPoint m_textMargins{3, 3};
    int32_t m_editMode = kMultiLine;
    Run* m_firstRun = nullptr;
    struct LinkStyle {
        int32_t id;
        std::unique_ptr<TextStyle> style;
    };
    std::vector<LinkStyle> m_linkStyles;
    bool m_layoutValid = false;
    bool m_incrementalLayout = true;
    // A line feed in an expression's shown value breaks the line: the engine
    // paragraph ends there and the rest of the value starts the next, which
    // continues the same paragraph of runs.
    struct ForcedBreak {
        const Run* run = nullptr;       // the expression's run
        const Run* paragraph = nullptr; // the first run of its paragraph
        std::u16string rest;            // what follows the line feed
        bool endsParagraph = false;     // the run ends its paragraph
    };
    ForcedBreak m_forcedBreak;
    // The engine holds more paragraphs than the runs (edits then rebuild).
    bool m_hasForcedBreaks = false;
    std::vector<std::unique_ptr<TextStyle>> m_runStyles; // oldest first; found newest first
    std::vector<std::unique_ptr<TextStyle>> m_namedStyles;
    std::vector<std::unique_ptr<BulletInfo>> m_bullets;
    RKInterfacePtr<IRKPaginatedText> m_engine;
    bool m_hasCaretPoint = false;
    float m_caretPointX = 0, m_caretPointY = 0;
    char16_t m_maskCharacter = u'*';
    bool m_layoutFrozen = false;
    uint32_t m_codePage = 0;
    bool m_layoutOption = true; // kept here until the engine holds it
};

// One run of text in the document's chain of runs: its own buffer (always
// terminated), a style of the store, and the next run.
struct RKRichText::Run {
    char16_t* text = nullptr;
    TextStyle* style = nullptr;
    Run* next = nullptr;
    int32_t length = 0;
    int32_t expression = 0;
    uint8_t pageBreak = 0;
};
