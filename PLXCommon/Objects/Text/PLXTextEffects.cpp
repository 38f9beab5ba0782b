// The text object's letter show and hide effects: a movie of the laid-out
// letters, built once per effect, played by the graphics session while the
// text drawable itself is hidden.
#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Appearance/PLXTextAnimationBuilder.h"
#include "PLXCommon/Objects/PLXAnimationFactory.h"
#include "PLXCommon/Objects/Text/PLXText.h"
#include "vanim/IRKVAMovie.h"

namespace PLXTextEffectsLocal {

// The effect movies' frame rate.
constexpr int32_t kEffectFrameRate = 25;
// Letters keep their runs' background boxes.
constexpr uint8_t kWithBackgrounds = 0;

} // namespace PLXTextEffectsLocal

void PLXText::ShowAtOnce()
{
    // What the text's own show does first, then the immediate show.
    if (TakesFocusWhenShown())
        TakeFocus();
    PLXTextProperties* p = GetTextProperties();
    // The text's own show may have started it already.
    if (p && (p->richTextFlags & kNarrateOnStart) && !m_narrating)
        PlayNarration();
    RestoreTextDrawable();
    if (IPLXObjectGraphicsSession* session = GetGraphicsSession())
        session->Show();
    FinishShow();
}

void PLXText::HideTextDrawable()
{
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    PLXObjectContext* context = session ? session->GetObjectContext() : nullptr;
    if (!context)
        return;
    context->HideGfxObject(kTextLayer);
    ++m_textDrawableHides;
}

void PLXText::RestoreTextDrawable()
{
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    PLXObjectContext* context = session ? session->GetObjectContext() : nullptr;
    for (; m_textDrawableHides > 0; --m_textDrawableHides)
        if (context)
            context->ShowGfxObject(kTextLayer);
}

bool PLXText::StartContentEffect(bool showing)
{
    using namespace PLXTextEffectsLocal;
    PLXTextProperties* p = GetTextProperties();
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    bool started = false;
    if (p && session && !IsInMovie()) {
        IRKVAVectorAnimationInstance* effect = showing ? p->showEffect.Get() : p->hideEffect.Get();
        EffectMovie& kept = showing ? m_showEffectMovie : m_hideEffectMovie;
        RKInterfacePtr<IRKVAMovie>& movie = kept.movie;
        // Its own movie is not playing while it starts again: safe to drop.
        if (kept.stale && movie) {
            movie->Dispose();
            movie = nullptr;
        }
        kept.stale = false;
        if (effect && !movie)
            movie = PLXTextAnimationBuilder::BuildTextAnimationMovie(this, effect, kEffectFrameRate,
                                                                     kWithBackgrounds);
        if (movie) {
            // Twice, as the show does before an effect; undone together.
            if (!showing) {
                HideTextDrawable();
                HideTextDrawable();
            }
            started = session->StartTextMovie(movie.Get());
        }
    }
    // Without an effect the text is not left hidden by the show.
    if (!started)
        RestoreTextDrawable();
    return started;
}

void PLXText::ReleaseEffectMovies()
{
    // A movie still playing keeps its cells until its effect ends.
    if (GetDisplayState() == kShowing || GetDisplayState() == kHiding)
        return;
    for (EffectMovie* kept : {&m_showEffectMovie, &m_hideEffectMovie})
        if (kept->movie) {
            kept->movie->Dispose();
            kept->movie = nullptr;
            kept->stale = false;
        }
}

void PLXText::EndContentEffect(bool showing)
{
    (void)showing;
    RestoreTextDrawable();
}

void PLXText::ShowWithAction(PLXObjectAction* action)
{
    PLXTextProperties* p = GetTextProperties();
    // A text with a show mode appears at once in the run view: no
    // transition and no letter effect.
    if (p && p->showMode != -1 && IsAttachedToRunView() && GetDisplayState() == kHidden) {
        SetPendingHide(nullptr);
        if (IPLXAnimationController* controller = GetAnimationController(false))
            controller->EndAnimations(0xFFFFFFFFu);
        PLXGraphicalObject::Show(0);
        TakePendingCompletion(action);
        ShowAtOnce();
        return;
    }
    if (p && p->showEffect && GetDisplayState() == kHidden && GetGraphicsSession()) {
        HideTextDrawable();
        HideTextDrawable();
    }
    PLXActiveGraphicalObject::ShowWithAction(action);
    // A show that is over without an effect (outside the run view, say)
    // shows the text; one still running (a transition first) keeps it hidden
    // until its effect ends.
    if (GetDisplayState() != kShowing)
        RestoreTextDrawable();
}

void PLXText::HideWithAction(PLXObjectAction* action)
{
    PLXTextProperties* p = GetTextProperties();
    // Likewise a hide mode hides the shown text at once.
    if (p && p->hideMode != -1 && IsAttachedToRunView() && GetDisplayState() == kShown) {
        if (IPLXAnimationController* controller = GetAnimationController(false))
            controller->EndAnimations(0xFFFFFFFFu);
        SetPendingHide(nullptr);
        TakePendingCompletion(action);
        RestoreTextDrawable();
        OnHidden();
        return;
    }
    PLXActiveGraphicalObject::HideWithAction(action);
    // A show effect cut short by the hide leaves no hidden text behind.
    if (GetDisplayState() != kHiding)
        RestoreTextDrawable();
}
