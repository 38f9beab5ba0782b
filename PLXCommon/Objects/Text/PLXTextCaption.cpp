// A text that captions a button: the button hands it its timed-highlight
// actions and restyles it with each look.
#include <cstdint>
#include <cstring>

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Appearance/PLXModifyTextAppearanceElement.h"
#include "PLXCommon/Objects/Text/PLXText.h"

bool PLXText::HasTimedRanges()
{
    PLXTextProperties* p = GetTextProperties();
    return p && !p->cueIds.empty() && !p->cueTimes.empty();
}

int32_t PLXText::ReceiveCaptionAction(PLXObjectAction* action)
{
    switch (action ? action->GetActionCode() : 0) {
    case 370:
        PlayNarration();
        return 1;
    case 371:
        StopNarration();
        return 1;
    case 510:
        StepNarration();
        return 1;
    default:
        return 0;
    }
}

void PLXText::ResetCaptionText()
{
    if (PLXTextProperties* p = GetTextProperties())
        p->content.Reload(*this);
}

void PLXText::ApplyCaptionStyle(const PLXModifyTextAppearanceElement& element)
{
    SelectAll();
    ApplyCharacterStyle(element.textStyle, false);
    if (const char* text = element.text.GetText(); text && *text)
        ReplaceSelectionAnsi(text, int32_t(std::strlen(text)));
    ClearSelection();
    InvalidateLayout();
    RebuildLayout();
    OnDisplayChanged();
}
