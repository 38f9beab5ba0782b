#include "PLXCommon/Appearance/PLXTextAnimationBuilder.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "rklib2/RKText/IRKLineItem2.h"
#include "rklib2/RKText/IRKTextToMovieConverter.h"
#include "rklib2/RKText/IRKPaginatedText.h"
#include "rklib2/RKText/IRKTextItem2.h"
#include "rklib2/RKText/IRKTextParagraphItem.h"
#include "PLXCommon/Appearance/PLXTextAnimationSource.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKQueryInterface.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "vanim/IRKVADescriptions.h"
#include "vanim/RKTextToMovieConverter.h"
#include "vanim/IRKVATimeMovie.h"
#include "vanim/IRKVATypedMovie.h"
#include "vanim/RKVAClassIds.h"

namespace PLXTextAnimationBuilderLocal {

// Laying out "without limits".
constexpr float kFar = 1073741823.0f;

struct Node {
    std::vector<std::unique_ptr<Node>> children;
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() { RKReleaseDrawObjectList(letters); }
    RKFloatRect bounds;
    RKList<IRKVADrawObject*> letters;
    IRKTextItem2* bullet = nullptr;
};

RKFloatPoint Centre(const RKFloatRect& r)
{
    return RKFloatPoint((r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f);
}

RKInterfacePtr<IRKVATimeMovie> NewMovie(RKApp* app)
{
    RKInterfacePtr<IRKVATimeMovie> movie;
    if (!app->CreateInstance(CLSID_RKVATimeMovie, IID_IRKVATimeMovie, movie) || !movie)
        throw 0;
    // Paragraph, line and letter layers.
    movie->SetLayerCount(3);
    return movie;
}

// The levels with a description, in index order; index 4 always.
struct Level {
    int32_t index;
    RKInterfacePtr<IRKVAVectorAnimationDescription> description;
};

class Chain {
public:
    void Add(int32_t index, IRKVAVectorAnimationDescription* d)
    {
        m_levels.push_back({index, RKInterfacePtr<IRKVAVectorAnimationDescription>(d)});
    }
    IRKVAVectorAnimationDescription* At(int32_t index) const
    {
        for (const Level& l : m_levels)
            if (l.index == index)
                return l.description.Get();
        return nullptr;
    }
    // The description of the next present level after the index.
    IRKVAVectorAnimationDescription* After(int32_t index) const
    {
        for (const Level& l : m_levels)
            if (l.index > index)
                return l.description.Get();
        return nullptr;
    }
    const std::vector<Level>& Levels() const { return m_levels; }
    // The descriptions live with the publication's effect: whatever way the
    // build ends, no group of it stays in them.
    ~Chain()
    {
        for (const Level& l : m_levels)
            l.description->DropGroups();
    }

private:
    std::vector<Level> m_levels;
};

// Runs keep what they were last prepared under: the text drawable's chain
// once the text has been drawn. Unprepared, they are placed anew, here
// about the text's centre and later again under the drawable's chain.
void UnprepareRuns(IRKPaginatedText* text)
{
    for (IRKTextParagraphItem* p = text->GetFirstParagraph(); p; p = p->GetNext()) {
        if (p->HasBullet())
            if (IRKTextItem2* bullet = p->GetBullet())
                bullet->InvalidatePrepared();
        for (IRKLineItem2* l = p->GetFirstLine(); l; l = l->GetNextLine())
            for (IRKTextItem2* i = l->GetFirstItem(); i; i = i->GetNextInLine())
                i->InvalidatePrepared();
    }
}

struct RunsUnpreparedAtExit {
    IRKPaginatedText* text;
    ~RunsUnpreparedAtExit() { UnprepareRuns(text); }
};

// A sub-movie for one object of a level: added to the level, the next level
// groups into it, placed at the centre relative to the parent's.
RKFloatPoint Place(RKApp* app, const Chain& chain, int32_t index, const RKFloatRect& bounds,
                   const RKFloatPoint& parent)
{
    IRKVAVectorAnimationDescription* level = chain.At(index);
    IRKVAVectorAnimationDescription* next = chain.After(index);
    if (!level || !next)
        return parent;
    RKInterfacePtr<IRKVATimeMovie> sub = NewMovie(app);
    auto object = RKQueryInterface<IRKVAObject>(sub.Get(), IID_IRKVAObject);
    if (!object)
        throw 0;
    level->AddObject(object);
    next->BeginGroup(sub);
    const RKFloatPoint at = Centre(bounds);
    object->SetPosition(RKFloatPoint(at.x - parent.x, at.y - parent.y));
    return at;
}

} // namespace PLXTextAnimationBuilderLocal

RKInterfacePtr<IRKVAMovie> PLXTextAnimationBuilder::BuildTextAnimationMovie(PLXObject* object,
                                                                            IRKVAVectorAnimationInstance* instance,
                                                                            int32_t frameRate, uint8_t converterFlag)
{
    using namespace PLXTextAnimationBuilderLocal;
    RKInterfacePtr<IRKVAMovie> out;
    RKApp* app = RKApp::GetCurrent();
    if (!instance || !app)
        return out;
    try {
        RKInterfacePtr<IRKVATimeMovie> movie = NewMovie(app);
        auto* text = dynamic_cast<PLXTextAnimationSource*>(object);
        const RKFloatRect rect = text ? text->GetAnimationRect() : RKFloatRect();
        const RKFloatPoint c = Centre(rect);
        const RKFloatRect centred = rect.Offset(-c.x, -c.y);
        IRKPaginatedText* paginated = text ? text->GetPaginatedText() : nullptr;
        if (paginated) {
            RKInterfacePtr<IRKTextToMovieConverter> converter;
            if (!app->CreateInstance(CLSID_RKTextToMovieConverter, IID_IRKTextToMovieConverter, converter) ||
                !converter)
                return out;
            movie->SetFrameRate(frameRate);
            UnprepareRuns(paginated);
            const RunsUnpreparedAtExit unprepareAtExit{paginated};
            paginated->Reserved(0);
            const RKGfxTransformChain identity;
            paginated->Prepare(&identity, RKRect(-int32_t(kFar), -int32_t(kFar), int32_t(kFar), int32_t(kFar)), 0);
            paginated->Reserved(0);

            RKInterfacePtr<IRKVAVectorAnimationGlobalDescription> global = instance->GetDescription();
            if (!global)
                return out;
            Chain chain;
            for (int32_t index = 1; index <= 4; ++index) {
                RKInterfacePtr<IRKVAVectorAnimationDescription> d;
                global->GetDescription(&d, index);
                if (!d && index == 4 &&
                    (!app->CreateInstance(CLSID_RKVAVectorAnimationDescription, IID_IRKVAVectorAnimationDescription,
                                          d) ||
                     !d))
                    return out;
                if (d)
                    chain.Add(index, d.Get());
            }
            chain.Levels().front().description->BeginGroup(movie);

            // Only lines wholly inside the window are animated.
            const float top = paginated->GetScrollPosition().y;
            const float bottom = top + rect.Height();
            float y = 0.0f;
            IRKTextParagraphItem *firstParagraph = nullptr, *lastParagraph = nullptr;
            IRKLineItem2 *firstLine = nullptr, *lastLine = nullptr;
            bool done = false;
            for (IRKTextParagraphItem* p = paginated->GetFirstParagraph(); p && !done; p = p->GetNext())
                for (IRKLineItem2* l = p->GetFirstLine(); l; l = l->GetNextLine()) {
                    if (!firstLine && y >= top)
                        firstLine = l, firstParagraph = p;
                    float above = 0.0f, below = 0.0f;
                    l->GetSpacedExtents(&above, &below);
                    y += above;
                    y += below;
                    if (y > bottom) {
                        done = true;
                        break;
                    }
                    lastLine = l, lastParagraph = p;
                }
            if (!lastLine || !firstLine)
                return out;

            Node root;
            bool inParagraphs = false;
            bool inLines = false;
            for (IRKTextParagraphItem* p = paginated->GetFirstParagraph(); p; p = p->GetNext()) {
                if (p == firstParagraph)
                    inParagraphs = true;
                if (!inParagraphs)
                    continue;
                auto paragraph = std::make_unique<Node>();
                paragraph->bullet = p->HasBullet() ? p->GetBullet() : nullptr;
                bool lastDone = false;
                for (IRKLineItem2* l = p->GetFirstLine(); l; l = l->GetNextLine()) {
                    if (l == firstLine)
                        inLines = true;
                    if (!inLines)
                        continue;
                    auto line = std::make_unique<Node>();
                    // One group a word; the converter moves on through the
                    // word's runs and takes the bullet with the first word.
                    const RKInterfacePtr<IRKPolygon> noTemplate;
                    for (IRKTextItem2* i = l->GetFirstItem(); i;) {
                        auto word = std::make_unique<Node>();
                        converter->Convert(&i, &paragraph->bullet, word->letters, word->bounds, noTemplate, 1,
                                           converterFlag);
                        line->bounds.Union(word->bounds, true);
                        line->children.push_back(std::move(word));
                        if (i)
                            i = i->GetNextInLine();
                    }
                    paragraph->bounds.Union(line->bounds, true);
                    paragraph->children.push_back(std::move(line));
                    if (l == lastLine) {
                        lastDone = true;
                        break;
                    }
                }
                root.children.push_back(std::move(paragraph));
                if (p == lastParagraph || lastDone)
                    break;
            }

            IRKVAVectorAnimationDescription* letters = chain.At(4);
            for (auto& paragraph : root.children) {
                const RKFloatPoint p1 = Place(app, chain, 1, paragraph->bounds, RKFloatPoint(0.0f, 0.0f));
                for (auto& line : paragraph->children) {
                    const RKFloatPoint p2 = Place(app, chain, 2, line->bounds, p1);
                    for (auto& item : line->children) {
                        const RKFloatPoint p3 = Place(app, chain, 3, item->bounds, p2);
                        for (auto pos = item->letters.GetHeadPosition(); pos;) {
                            IRKVADrawObject* letter = item->letters.GetNext(pos);
                            if (!letter)
                                continue;
                            const RKFloatPoint at = *letter->GetPosition();
                            letter->SetPosition(RKFloatPoint(at.x - p3.x, at.y - p3.y));
                            letters->AddObject(RKInterfacePtr<IRKVAObject>(letter));
                        }
                    }
                }
            }

            // What the display data may measure against: the text and its
            // page, both centred on the text.
            RKFloatRect textRect = centred, pageRect;
            RKFloatRect page;
            if (text->GetAnimationPageRect(page))
                pageRect = page.Offset(-c.x, -c.y);
            RKVAObjectPlacement placement;
            placement.rects[0] = &textRect;
            placement.rects[1] = &pageRect;
            for (int32_t index = 4; index >= 1; --index)
                if (IRKVAVectorAnimationDescription* d = chain.At(index))
                    d->Apply(&placement);

            const float total = movie->ComputeTimes();
            const float wanted = instance->GetValue();
            // A movie of no length, or a length that is not a number, keeps its own time.
            float scale = total > 0.0f ? wanted / total : 1.0f;
            if (!std::isfinite(scale) || scale <= 0.0f)
                scale = 1.0f;
            out = movie->Compile(&scale);
            if (out)
                out->SetOptionFlag(global->GetFlag());
        }
        RKRect stage;
        movie->SetRect(centred.GetRect(stage));
    } catch (...) {
        out.Release();
    }
    return out;
}
