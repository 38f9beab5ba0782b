// Runs of a text that show the value of a script expression: the run's own
// text is "<" expression ">", its style carries the marker -k of expression
// number k, and while the text is attached the player's expression manager
// keeps the value that is laid out in its place.
#include <climits>
#include <cstring>
#include <string>

#include "PLXCommon/Objects/Text/PLXText.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXTextExpressionManager.h"
#include "PLXCommon/RichText/RKRichTextIdList.h"
#include "PLXCommon/View/PLXRenderView.h"
#include "PLXCommon/View/PLXView.h"
#include "platform/RKSysCodePage.h"

namespace PLXTextExpressionsLocal {

PLXTextExpressionManager* Manager()
{
    PLXApp* app = PLXApp::GetCurrent();
    return app ? app->GetTextExpressionManager() : nullptr;
}

// The expression number a run shows, 0 for none. The lowest marker has no
// number (its negation does not exist) and is left alone.
int32_t ExpressionNumber(const RKRichText& text, const RKRichText::Run* run)
{
    RKRichText::IdList ids;
    if (!text.GetRunLinkIds(run, ids))
        return 0;
    for (int32_t id : ids.Ids())
        if (id < 0 && id != INT32_MIN)
            return -id;
    return 0;
}

// The run's text without a final paragraph mark.
std::u16string RunText(const RKRichText::Run* run)
{
    std::u16string text(run->text, size_t(run->length));
    if (!text.empty() && text.back() == u'\n')
        text.pop_back();
    return text;
}

// Only a run written "<" expression ">" shows an expression. The marker
// alone is not enough: the text's final paragraph mark takes the style of the
// run before it, marker and all, and must not stand for a second, empty
// expression of the same number.
bool IsExpressionText(const std::u16string& text)
{
    return text.size() > 2 && text.front() == u'<' && text.back() == u'>';
}

char* NewText(const std::string& text)
{
    char* out = new char[text.size() + 1];
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

} // namespace PLXTextExpressionsLocal

bool PLXText::ViewShowsExpressions()
{
    PLXView* view = GetView();
    if (!view)
        return false;
    const int32_t kind = view->GetViewKind();
    if (kind == PLXView::kRunView)
        return true;
    if (kind != PLXView::kRenderView)
        return false;
    auto* render = dynamic_cast<PLXRenderView*>(view);
    return !render || render->GetKeptFlag() != 0;
}

void PLXText::RegisterExpressions()
{
    using namespace PLXTextExpressionsLocal;
    PLXTextExpressionManager* manager = Manager();
    if (!manager || !ViewShowsExpressions())
        return;
    for (const Run* r = GetFirstRun(); r; r = r->next) {
        const int32_t k = ExpressionNumber(*this, r);
        if (k == 0)
            continue;
        const std::u16string text = RunText(r);
        if (!IsExpressionText(text))
            continue;
        const std::string inner = RKSysUtf16ToAnsi(std::u16string_view(text).substr(1, text.size() - 2));
        m_expressionIds[k] = manager->AddExpression(this, inner.c_str());
    }
}

void PLXText::UnregisterExpressions()
{
    if (m_expressionIds.empty())
        return;
    if (PLXTextExpressionManager* manager = PLXTextExpressionsLocal::Manager())
        manager->RemoveExpressions(this);
    m_expressionIds.clear();
}

char* PLXText::GetRunDisplayText(const Run* run)
{
    using namespace PLXTextExpressionsLocal;
    PLXView* view = GetView();
    if (!view || (view->GetViewKind() != PLXView::kRunView && view->GetViewKind() != PLXView::kRenderView))
        return nullptr;
    // Runs that show no expression keep their own text.
    // The layout's pieces of a shown value (marked with their expression)
    // no longer hold the "<" expression ">" text.
    const bool shows = run && (run->expression != 0 || IsExpressionText(RunText(run)));
    const int32_t k = shows ? ExpressionNumber(*this, run) : 0;
    if (k == 0)
        return nullptr;
    auto found = m_expressionIds.find(k);
    PLXTextExpressionManager* manager = Manager();
    if (found == m_expressionIds.end() || !manager)
        return NewText("");
    const RKScriptValue& value = manager->GetValue(found->second);
    // Not evaluated yet: nothing rather than the word "undefined".
    if (value.GetKind() == RKScriptKindUndefined)
        return NewText("");
    return NewText(PLXTextExpressionManager::ValueText(value, IsListBox()));
}

void PLXText::UpdateExpressionText()
{
    if (!IsLayoutValid() && !GetTextEngine())
        return;
    InvalidateLayout();
    RebuildLayout();
    UpdateScrollbar();
    OnDisplayChanged();
    if (IsListBox())
        SelectListLine(m_selectedLine, true, true);
    // Effects built from the old values are built again; a text without
    // expressions keeps its effects (the session may be playing them).
    if (!m_expressionIds.empty())
        ReleaseEffectMovies();
}
