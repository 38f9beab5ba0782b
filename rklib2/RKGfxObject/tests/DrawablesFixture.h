#pragma once
// A compositing-tree fixture with the drawables module registered: object
// sizes, colour backgrounds and 32-bit targets, closed at the end.
#include <gtest/gtest.h>

#include <vector>

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/tests/TreeFixture.h"
#include "rklib2/RKGfxObject/RKGfxBackground.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectSize.h"

class DrawablesTest : public TreeTest {
protected:
    DrawablesTest()
    {
        IRKLibraryEntryPoint* entry = RKGetGfxObjectLibraryEntryPoint();
        app.RegisterLibrary(entry);
        entry->Release();
    }
    RKInterfacePtr<IRKGfxObjectSize> MakeSize(const RKRect& r)
    {
        RKInterfacePtr<IRKGfxObjectSize> size;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxObjectSize, IID_IRKGfxObjectSize, size));
        if (size) {
            RKGfxObjectRect area;
            area.SetRect(r);
            size->SetObjectRect(area);
        }
        return size;
    }
    RKInterfacePtr<IRKGfxBackground> MakeBackground(IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* size,
                                                    uint32_t colour, uint8_t opacity, int32_t depth)
    {
        RKInterfacePtr<IRKGfxObject> object;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxBackground, IID_IRKGfxObject, object));
        RKInterfacePtr<IRKGfxBackground> bg;
        if (!object)
            return bg;
        object->SetDepth(depth);
        EXPECT_TRUE(object->Init(group, size));
        object.QueryInto(IID_IRKGfxBackground, bg);
        RKInterfacePtr<IRKGfxFillColour> fill;
        bg->GetColourFill(fill);
        EXPECT_TRUE(fill);
        fill->SetColour(colour);
        RKInterfacePtr<IRKGfxFill> base;
        fill.QueryInto(IID_IRKGfxFill, base);
        base->SetOpacity(opacity);
        bg->SetFill(base.Get());
        closeDrawables.push_back(object);
        return bg;
    }
    RKInterfacePtr<RKDIBSurface> MakeTarget(int32_t w, int32_t h, bool alpha, int32_t depth = 32)
    {
        RKInterfacePtr<RKDIBSurface> t;
        t.Attach(new RKDIBSurface(nullptr, session.Get()));
        if (alpha)
            t->SetAlphaMode(1);
        EXPECT_TRUE(t->CreateWithDepth(RKRect(0, 0, w, h), depth));
        targets.push_back(t);
        return t;
    }
    ~DrawablesTest() override
    {
        for (auto& o : closeDrawables)
            o->Close();
        for (auto& t : targets)
            t->Close();
    }
    std::vector<RKInterfacePtr<IRKGfxObject>> closeDrawables;
    std::vector<RKInterfacePtr<RKDIBSurface>> targets;
};

// 0x00RRGGBB of a 32-bit surface pixel from a 0x00BBGGRR colour.
inline uint32_t Stored(uint32_t colour)
{
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

