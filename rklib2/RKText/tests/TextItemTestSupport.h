#pragma once
// What the run tests share: a line that records what its runs ask of it,
// the fixture fonts loaded into an open drawing object, and runs made on
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKText/IRKLineItem2.h"
#include "rklib2/RKText/RKInvalidRect.h"
#include "rklib2/RKText/RKTextFont.h"
#include "rklib2/RKText/RKTextItem2.h"
#include "rklib2/RKText/tests/TextFontTestSupport.h"
#include "rklib2/RKUtil2/RKUnknown.h"

// A line without a paragraph: extents, character count and underline
// metrics are plain values; the calls are counted.
class FakeTextLine : public RKUnknown, public virtual IRKLineItem2, public RKInvalidRect {
public:
    ~FakeTextLine() override
    {
        if (m_first)
            m_first->Release();
    }
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKLineItem2))
            return Answer(static_cast<IRKLineItem2*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void SetExtents(float a, float d) override { ascent = a, descent = d; }
    float GetAscent() override { return ascent; }
    float GetDescent() override { return descent; }
    void GetSpacedExtents(float* above, float* below) override { *above = ascent, *below = descent; }
    float MeasureWidth(bool) override { return 0.0f; }
    float GetAlignOffset() override { return 0.0f; }
    float GetStartX() override { return 0.0f; }
    void SetFlag(uint8_t) override {}
    bool Prepare(float, float*, const RKGfxTransformChain*, const RKRect*, RKNamedPolygonArray*) override { return false; }
    void DrawText(IRKGfxDrawTarget*, IRKPolygon*, int32_t, const RKRect&) override {}
    bool DrawSelection(IRKGfxDrawTarget*, const RKGfxTransformChain*, const RKRect*, const RKRect*, int32_t, int32_t,
                       float, float*, int32_t*, float) override
    {
        return false;
    }
    bool FillFromItems(IRKTextItem2**) override { return false; }
    void SetParagraph(IRKTextParagraphItem*) override {}
    IRKTextParagraphItem* GetParagraph() override { return nullptr; }
    IRKLineItem2* GetNextLine() override { return next; }
    IRKLineItem2* GetPreviousLine() override { return previous; }
    IRKLineItem2* GetNextLineInText() override { return next; }
    IRKLineItem2* GetPreviousLineInText() override { return previous; }
    IRKTextItem2* GetFirstItem() override { return m_first; }
    // Takes one reference to the chain and gives every item the line.
    void SetItems(IRKTextItem2* first) override
    {
        if (first)
            first->AddRef();
        if (m_first)
            m_first->Release();
        m_first = first;
        for (IRKTextItem2* item = first; item; item = item->GetNextInLine())
            item->SetLine(this);
    }
    void InsertBefore(IRKLineItem2*) override {}
    void InsertAfter(IRKLineItem2*) override {}
    void Remove() override {}
    IRKTextItem2* HitTest(const RKFloatPoint*, int32_t*, int32_t*, float, float*, bool, bool) override { return nullptr; }
    void InvalidateParagraphArea() override { ++paragraphInvalidations; }
    void IncludeExtents(float a, float d) override
    {
        ascent = std::max(ascent, a);
        descent = std::max(descent, -d);
        ++includes;
    }
    void MoveToParagraph(IRKTextParagraphItem*) override {}
    void InvalidateLayout(bool) override {}
    void RecomputeExtents() override {}
    bool CollectDirtyRect(float, float*, RKFloatRect*, const RKFloatRect*) override { return false; }
    bool InvalidateRange(int32_t, int32_t, int32_t*) override { return false; }
    void Align(bool) override {}
    void MeasureContent() override { ++contentMeasures; }
    void SetContentWidth(float) override {}
    float GetContentWidth() override { return 0.0f; }
    float GetFullWidth() override { return 0.0f; }
    float GetUnderlineOffset() override { return underlineOffset; }
    float GetUnderlineThickness() override { return underlineThickness; }
    int32_t GetRightExtent() override { return 0; }
    void AddCharacterCount(int32_t count) override { characters += count; }
    int32_t GetCharacterCount() override { return characters; }

    float ascent = 0.0f, descent = 0.0f;
    float underlineOffset = 2.0f, underlineThickness = 1.0f;
    int32_t characters = 0, includes = 0, paragraphInvalidations = 0, contentMeasures = 0;
    FakeTextLine* next = nullptr;
    FakeTextLine* previous = nullptr;

private:
    IRKTextItem2* m_first = nullptr;
};

inline RKInterfacePtr<RKTextFont> LoadTextTestFont(IRKDrawText* draw, const std::string& path)
{
    RKInterfacePtr<RKTextFont> font;
    font.Attach(new RKTextFont(draw));
    const int16_t option = 2;
    EXPECT_TRUE(font->LoadFromFile(path.c_str(), &option)) << path;
    return font;
}

// A run on the font at the size and resolution.
inline RKInterfacePtr<RKTextItem2> NewTextRun(IRKTextFont* font, float points = 12.0f, int32_t dpi = 96)
{
    RKInterfacePtr<RKTextItem2> run;
    run.Attach(new RKTextItem2);
    run->SetFont(font);
    run->SetPointSize(&points);
    run->SetResolution(&dpi);
    return run;
}

// The chain a scaled, turned (radians) and moved page passes its text.
inline RKGfxTransformChain TextTestChain(float scale, float angle, float dx, float dy)
{
    RKGfxTransform t;
    t.Scale(scale, scale, 1.0f);
    if (angle != 0.0f)
        t.Rotate(0.0f, 0.0f, angle, false);
    t.Offset(dx, dy, 0.0f);
    RKGfxTransformChain chain;
    t.GetChain(chain);
    return chain;
}
