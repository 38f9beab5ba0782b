#pragma once
// The publication's text object: an active object whose content is a rich
// text, laid out and drawn by the text drawable at layer 110, scrolled,
// acted on and, by its settings, an input field, a list or a narrated text.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXEventList.h"
#include "PLXCommon/Appearance/PLXTextAnimationSource.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Publication/IPLXAnswerTextInput.h"
#include "PLXCommon/Publication/PLXTextExpressionManager.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/RichText/PLXRTFContent.h"
#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "PLXCommon/Script/IPLXTextCounts.h"
#include "PLXCommon/Script/PLXArrayElementListener.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "PLXCommon/Script/PLXVariableChangedCallback.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "vanim/IRKVATypedMovie.h"

class IRKGfxTextObject;
class IRKPaginatedText;
class PLXActionHost;

class PLXGraphicalObjectAction;
class PLXKeyboardObjectAction;
class PLXModifyTextAppearanceElement;
class PLXScriptGlobalObject;
class PLXTrigger;

class PLXText : public PLXActiveGraphicalObject,
                public RKRichText,
                public PLXVariableChangedCallback,
                public PLXArrayElementListener,
                public PLXTextAnimationSource,
                public IPLXTextCounts,
                public PLXTextExpressionOwner,
                public IPLXAnswerTextInput {
public:
    static constexpr int32_t kTextLayer = 110;
    static constexpr int16_t kTextClassId = 4;
    static constexpr int16_t kListClassId = 32;
    // Wrap widths that are not widths.
    static constexpr float kNoWrap = -1.0f, kLinePerItem = -2.0f;
    // Input flags.
    static constexpr uint32_t kInputField = 0x1, kMultiLine = 0x40, kFocusWhenShown = 0x400, kPasswordFlag = 0x1000;
    // Rich-text flags.
    static constexpr uint32_t kLayoutOptionFlag = 0x1, kParagraphMode = 0x2, kNarrateOnStart = 0x4;
    static constexpr uint32_t kEffectsVersion = 0x5000048, kListVersion = 0x5000039, kBulletVersion = 0x5000038,
                              kExternalVersion = 0x5000008;

    // A hypertext link: its id (the run marker), its state (0 normal, 1,
    // 2 over, 3 visited) and its event list. Scripts see it as an object
    // whose mouse events they may handle.
    class PLXHypertextLink : public PLXScriptObject {
    public:
        static constexpr int32_t kPrototypeIndex = 9;
        PLXHypertextLink() = default;
        PLXHypertextLink(const PLXHypertextLink& other);
        virtual ~PLXHypertextLink() = default;
        virtual PLXHypertextLink* Clone() const { return new PLXHypertextLink(*this); }
        // One input event; inside: its point is on one of the link's characters.
        virtual bool HandleMouseEvent(PLXGraphicalObjectAction* action, bool inside, PLXText* owner);
        void FireTrigger(PLXTrigger* trigger);
        void ApplyStateStyle(PLXText* owner);
        // The text of the link's first passage, in narrow characters.
        RKString GetLinkText() const;

        RKScriptObject* GetPrototype() override;
        PLXScriptPrototypeObject* CreatePrototype() override;
        PLXScriptGlobalObject* GetScope() override;
        static const PLXScriptMethodEntry MethodTable[];

        int32_t id = 0;
        int32_t state = 0;
        PLXEventList events;
        PLXText* text = nullptr;

    private:
        void Fire(PLXGraphicalObjectAction* action, uint16_t code);
        void Enter(int32_t s, PLXText* owner);
    };

    class PLXTextProperties : public PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties {
    public:
        PLXTextProperties();
        PLXTextProperties(const PLXTextProperties& other);
        PLXTextProperties& operator=(const PLXTextProperties&) = delete;
        ~PLXTextProperties() override;
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXTextProperties(*this); }
        // The rich text's settings; list marks a list's text.
        void ApplyToRichText(RKRichText& text, bool list) const;
        // The text part alone (the base part read by the caller).
        void ReadTextPart(RKFolderFile& file);
        bool HasLetterEffects() const { return showEffect || hideEffect; }
        bool IsInputField() const { return (inputFlags & kInputField) != 0; }

        // The owner whose links are made (through NewHypertextLink); may be null.
        PLXText* owner = nullptr;

        int32_t verticalAlignment = 0;
        uint32_t richTextFlags = 0;
        int32_t defaultTabWidth = 30;
        RKPoint textMargins{3, 3};
        RKRichText::TextStyle defaultStyle;
        RKRichText::TextStyle narrationStyle;
        std::vector<int32_t> cueIds;
        std::vector<int32_t> cueTimes;
        PLXObjectCode narrationSound = PLXObjectCode::Zero();
        uint32_t inputFlags = 0xBE;
        RKString variableName;
        int32_t arrayIndex = -1;
        int32_t maxLength = 0;
        int8_t maskCharacter = '*';
        std::vector<std::unique_ptr<PLXHypertextLink>> links;
        RKRichText::TextStyle linkStyles[4]; // states 0, 2, 1, 3 as stored
        PLXResourceIdentifier externalText;
        PLXObjectCode reservedCode = PLXObjectCode::Zero();
        uint8_t reservedByte1 = 1;
        int32_t showMode = -1;
        int32_t hideMode = -1;
        RKInterfacePtr<IRKVAVectorAnimationInstance> showEffect;
        RKInterfacePtr<IRKVAVectorAnimationInstance> hideEffect;
        int32_t reservedInt1 = 4;
        PLXResourceIdentifier bulletPicture;
        int32_t bulletColour = -1;
        int32_t bulletColourValid = 0;
        int32_t margins[4] = {4, 4, 4, 4}; // left, right, top, bottom
        int32_t drawingMode = 2;
        PLXRTFContent content;
        RKRichText::TextStyle listStyle;
        uint8_t storeIndex = 0;
        RKString indexVariable;
        uint8_t storeText = 0;
        RKString textVariable;
        struct Picture {
            PLXResourceIdentifier resource;
            RKString name;
        };
        std::vector<Picture> pictures;
        int32_t reservedByte2 = 0;
        uint8_t keyboardLineMode = 0;
        uint8_t layoutOption2 = 1;
        uint8_t reservedByte3 = 1;
        int32_t answerIndex = -1;

    private:
        void CopyTextPart(const PLXTextProperties& o);
    };

    explicit PLXText(const PLXObjectCode& code);
    PLXText(const PLXText& other);
    ~PLXText() override;

    // ---- added operations, in slot order ----
    virtual bool IsTextObject() const { return true; }
    virtual void ScrollToShowCharacter(int32_t position);
    virtual PLXHypertextLink* NewHypertextLink() { return new PLXHypertextLink; }
    virtual bool OnKeyDown(int32_t key);
    using PLXActiveGraphicalObject::OnKeyDown;
    // The current record as the text's properties (null for another class).
    virtual PLXTextProperties* GetTextPropertiesOfContainer();
    virtual PLXTextProperties* GetTextProperties();

    bool MatchesChildClass(const PLXObjectCode& code) override;
    using PLXActiveGraphicalObject::GetGraphicsSession;

    // ---- life cycle ----
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Detach(PLXRecursiveObjectContainer* pageInstance) override;
    void Start() override;
    void Show(int32_t depth) override;
    void Hide(int32_t depth) override;
    void BuildGraphics() override;
    // A look with a modify-text element restyles (and may replace) the
    // stored text; other looks show it as stored.
    void ApplyAppearance(int32_t id) override;
    bool IsInitiallyVisible(bool withParents) override;
    int32_t GetActionDuration(PLXObjectAction* action, int32_t& blocking) override;
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;

    // ---- geometry ----
    void SetRect(const RKRect& rect, bool redraw) override;
    using PLXActiveGraphicalObject::SetRect;
    // The object's hit test by page point; the text's own is RKRichText::HitTestPoint.
    using PLXActiveGraphicalObject::HitTestPoint;
    void GetClientRect(RKRect& out) override;
    void OnClientRectChanged() override;
    void UpdateTextInset(bool relayout);
    // The shrink on each side for a border of the style, width and corner
    // radius (negative: percentages) on an object of that size.
    static RKPoint BorderInset(int32_t style, int32_t width, int32_t radius, int32_t objectWidth, int32_t objectHeight);
    void UpdateMargins();
    RKPoint GetInset() const { return m_inset; }

    // ---- scrolling ----
    void LineUp(int32_t n);
    void LineDown(int32_t n);
    void PageUp();
    void PageDown();
    void ParagraphUp();
    void ParagraphDown();
    void LineTo(int32_t line);
    void SetScrollPosition(const RKFloatPoint& p);
    void UpdateScrollbar();
    // The counting functions' answers: laid-out lines and words.
    int32_t GetTextLineCount() override { return GetLineCount(); }
    int32_t GetTextWordCount() override { return GetWordCount(); }

    // ---- content ----
    void LoadContent();
    void LoadExternalText();
    // Plain text from outside: CR LF and LF CR pairs become one line break.
    static RKString NormalizeLineBreaks(const char* data, size_t length);

    // ---- queries ----
    bool IsListBox() const { return GetObjectCode().classId == kListClassId; }
    bool IsInputField();
    bool HasFocus() const { return m_hasFocus; }
    IRKGfxTextObject* GetNavigation() const { return m_navigation.Get(); }
    // The answer entry a text-entry question compares with; -1 all.
    int32_t GetAnswerIndex();

    // ---- a typed answer inside a question frame ----
    bool IsAnswerInput() override { return IsInputField(); }
    int32_t GetBoundAnswer() override { return GetAnswerIndex(); }
    RKString GetAnswerText() override;
    void SetAnswerText(const char* text) override;
    void ArmAnswerInput() override;

    // Justification names of the script methods.
    static void JustificationName(int32_t value, RKString& out);
    static int32_t ParseJustification(const char* name);

    // ---- links ----
    virtual PLXHypertextLink* CreateHypertextLink();
    bool HasLinks();
    // The character position under a page point; on: it lies on a character.
    int32_t PositionAtPagePoint(const RKPoint& pagePoint, bool* on);
    void RouteToLinks(PLXGraphicalObjectAction* action);
    // The ids on the character under a page point; true when one names a link.
    bool LinkIdsAt(const RKPoint& pagePoint, IdList& ids);
    // inside: the link ids under the point (null: the point is on none).
    void DispatchToLinks(PLXGraphicalObjectAction* action, const IdList* inside);
    void FireMouseLeaveTrigger(int32_t modifiers) override;

    // ---- input ----
    void TakeFocus();
    void MoveFocus(bool next);
    void UpdateCaret(bool scroll);
    void InsertTyped(const char* text, int32_t count);
    void HideCaret();
    void BeginMouseSelection(const RKPoint& point);
    void ExtendMouseSelection(const RKPoint& point);
    void EndMouseSelection(const RKPoint& point);
    bool OnCharacter(int32_t character);
    using PLXActiveGraphicalObject::OnCharacter;
    void DeleteAtCaret(int32_t key);
    bool SkipExpressionRun(int32_t& position, bool towardStart);
    void Cut();
    void Copy();
    void Paste();
    bool CopySelectionToClipboard();
    // True: the whole text as RTF and plain text; false: the picture.
    bool CopyToClipboard(bool whole = false) override;
    void StoreToVariable();
    void LoadFromVariable();
    void VariableChanged(const RKString& name, const RKScriptValue& value) override;
    void ElementChanged(const RKString& arrayName, const RKString& elementName, const RKScriptValue& value) override;
    // Whether the field takes the character (the decimal point by the text it holds).
    static bool Accepts(uint32_t flags, int32_t character, bool textHasPoint);
    // Case folding of typed and pasted letters.
    static int32_t Fold(uint32_t flags, int32_t character);
    // Clipboard text as the field takes it.
    static std::string FilterPaste(uint32_t flags, const char* text);

    // ---- letter effects ----
    IRKPaginatedText* GetPaginatedText() override { return GetTextEngine(); }
    RKFloatRect GetAnimationRect() override;
    bool GetAnimationPageRect(RKFloatRect& rect) override;

    // ---- list ----
    void SelectListLine(int32_t line, bool highlight, bool force);
    void SetListFocusLine(int32_t line);
    int32_t GetSelectedLine() const { return m_selectedLine; }
    int32_t GetFocusLine() const { return m_focusLine; }
    int32_t GetListLineCount();

    // ---- rich-text hooks ----
    void SetDefaultTabWidth(int32_t width) override;
    void OnDisplayChanged() override;
    void OnEditModeChanged() override;
    int32_t GetTextDrawingMode() override;
    bool GetExtraLayoutOption() override;
    void OnContentChanged() override;
    void GetGraphicsSession(RKInterfacePtr<IRKUnknown>& out) override;
    void LoadEmbeddedImage(void* imageSink, const char* name) override;

protected:
    void ResetDisplayState();
    bool TakesFocusWhenShown();
    // The visible height of the text area in page units.
    float VisibleHeight();
    float ClientHeightInPageUnits();
    void ScrollBarAction(double fraction);
    void SetTextColour(uint32_t colour);
    int32_t ReceiveInputAction(PLXObjectAction* action);
    // Text coordinates of a page point.
    RKFloatPoint TextPoint(const RKPoint& pagePoint);
    // A point of the untransformed rectangle, where the object's turn and
    // scale put it on the page.
    RKPoint PageFromRectPoint(const RKPoint& point);
    int32_t PositionAt(const RKFloatPoint& point, bool clip, bool* on);
    void BindVariable();
    void UnbindVariable();
    PLXScriptGlobalObject* VariableScope();
    void MoveCaretByKey(int32_t key, bool shift, bool ctrl);
    RKString ElementName();
    bool SelectListRange(int32_t line);
    void HighlightListLine(int32_t line, TextStyle& saved);
    void RestoreListLine(int32_t line, const TextStyle& saved);
    int32_t ListLineAt(const RKPoint& pagePoint);
    bool KeyboardLineMode();
    int32_t ReceiveListMouse(PLXGraphicalObjectAction* action);
    bool ListKeyDown(int32_t key);
    bool m_bound = false;
    PLXScriptGlobalObject* m_boundScope = nullptr;

    PLXView* m_textView = nullptr;
    bool m_hasFocus = false;
    bool m_selecting = false;
    bool m_caretShown = false;
    bool m_narrating = false;
    int32_t m_cueIndex = -1;
    uint32_t m_narrationStart = 0;
    RKPoint m_inset{0, 0};
    bool m_overLink = false;
    RKInterfacePtr<IRKGfxTextObject> m_navigation;
    uint8_t m_keyboardRegistered = 0;
    int32_t m_selectedLine = -1;
    RKRichText::TextStyle m_selectedLineStyle;
    int32_t m_focusLine = -1;
    RKRichText::TextStyle m_focusLineStyle;
    // Expression number to the manager's id.
    std::map<int32_t, int32_t> m_expressionIds;
    uint8_t m_relayoutPending = 0;
    uint8_t m_hasModifyText = 0;
    bool m_paragraphMode = false;

public:
    // ---- script ----
    static constexpr int32_t kPrototypeIndex = 8;
    PLXScriptPrototypeObject* CreatePrototype() override;
    int32_t GetPrototypeIndex() const override { return kPrototypeIndex; }
    static const PLXScriptMethodEntry MethodTable[];
    // The character index of a laid-out line's first character and the
    // line's character count (its paragraph's newline counted on its last
    // line); false when there is no such line.
    bool GetLineRange(int32_t line, int32_t* first, int32_t* count);
    // Shows the first character of a laid-out line (the text's end beyond the last).
    void ScrollToShowLine(int32_t line);
    // Every link goes; the link ids stay on the runs.
    void RemoveAllHypertextLinks();

    // ---- expressions shown in the text ----
    void RegisterExpressions();
    void UnregisterExpressions();
    // The shown values laid out again after the manager re-evaluated them.
    void UpdateExpressionText();
    char* GetRunDisplayText(const Run* run) override;
    PLXObject* GetExpressionObject() override { return this; }
    void RefreshExpressionValues() override { UpdateExpressionText(); }
    // Whether the view evaluates expressions: the run view, or a view of kind 2
    // (a render view only when it asks for them).
    bool ViewShowsExpressions();

    // ---- narration ----
    void PlayNarration();
    void StopNarration();
    bool IsNarrating() const { return m_narrating; }
    // One narration step (action 510): the next cue highlighted, or the end.
    void StepNarration();
    // Actions 370, 371 and 510 for this object, and the narration sound's
    // start and end; true when the action is used up.
    bool ReceiveNarrationAction(PLXObjectAction* action);

    // ---- as a button's caption ----
    // At least one timed range (a narration cue) in the properties.
    bool HasTimedRanges();
    // The button's timed-highlight actions 370, 371 and 510, whoever they
    // name as target; 1 when used.
    int32_t ReceiveCaptionAction(PLXObjectAction* action);
    // Back to the text stored in the properties.
    void ResetCaptionText();
    // The whole text in the element's style, its text in place of the
    // text's own when it has one; laid out again.
    void ApplyCaptionStyle(const PLXModifyTextAppearanceElement& element);

protected:
    void QueueNarrationSound(int32_t code);
    void RefreshNarrationRange();
    // Links removed while their handlers run are kept until the handling ends.
    int32_t m_linkDispatch = 0;
    std::vector<std::unique_ptr<PLXHypertextLink>> m_removedLinks;

    // ---- letter effects ----
public:
    void ShowWithAction(PLXObjectAction* action) override;
    void HideWithAction(PLXObjectAction* action) override;
    // The show of a text with a show mode: focus and narration, then the
    // children and the completion as after a show without transition.
    void ShowAtOnce();
    // The show or hide effect's movie, built once from the laid-out text,
    // played in the graphics session while the text drawable is hidden.
    bool StartContentEffect(bool showing) override;
    void EndContentEffect(bool showing) override;

    // Built movies go, so that the next effect shows the current text.
    void ReleaseEffectMovies();

private:
    void HideTextDrawable();
    // Undoes every hide of the text drawable still outstanding.
    void RestoreTextDrawable();
    // A built effect movie, disposed with the text: its cells hold it, so
    // releasing it alone would keep it for ever. A copied text builds its own.
    struct EffectMovie {
        EffectMovie() = default;
        EffectMovie(const EffectMovie&) {}
        EffectMovie& operator=(const EffectMovie&) = delete;
        ~EffectMovie()
        {
            if (movie)
                movie->Dispose();
        }
        RKInterfacePtr<IRKVAMovie> movie;
        // Built from letters the content has since replaced.
        bool stale = false;
    };
    EffectMovie m_showEffectMovie;
    EffectMovie m_hideEffectMovie;
    int32_t m_textDrawableHides = 0;
};
