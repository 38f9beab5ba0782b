// Look elements read from writer-made records: every field, the version
// gates, the optional fields' fallbacks and damaged pen blobs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "PLXCommon/Appearance/PLXAlphaElement.h"
#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXBlurElement.h"
#include "PLXCommon/Appearance/PLXBorderAppearance.h"
#include "PLXCommon/Appearance/PLXButtonAppearanceElement.h"
#include "PLXCommon/Appearance/PLXDeformAppearance.h"
#include "PLXCommon/Appearance/PLXFlareElement.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/Appearance/PLXImageAppearance.h"
#include "PLXCommon/Appearance/PLXRotateAppearance.h"
#include "PLXCommon/Appearance/PLXShadowElement.h"
#include "PLXCommon/Appearance/PLXShearAppearance.h"
#include "PLXCommon/Appearance/PLXStretchAppearance.h"
#include "PLXCommon/Appearance/PLXSubObjectAppearanceElement.h"
#include "PLXCommon/Appearance/PLXTextureElement.h"
#include "PLXCommon/Appearance/PLXTransparencyElement.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKGfxLib2/IRKFileBuffer.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKUnknown.h"

namespace {

constexpr uint32_t kNew = 0x05000050;

template <class T>
std::unique_ptr<T> ReadOne(uint32_t version, const std::string& line, bool* failed = nullptr)
{
    PLXWrittenFolder f(version, "  " + line + "\n");
    auto e = std::make_unique<T>();
    try {
        e->Read(f.File());
        if (failed)
            *failed = false;
    } catch (const RKFileNonFatalException&) {
        if (!failed)
            ADD_FAILURE() << "read failed: " << line;
        else
            *failed = true;
    }
    return e;
}

TEST(LookElements, BorderFieldsAndVersionGate)
{
    struct Case {
        uint32_t version;
        const char* line;
        int32_t style;
        uint32_t secondColour;
        int16_t bevelAlpha;
    } cases[] = {
        // Neon in old files has no extra fields; the writer leaves them out too.
        {0x0500001E, "border style 3 width 4 second 2 colour 0xFF flag 1 edges 7", 3, 0, 0},
        {0x0500001F, "border style 3 width 4 second 2 colour 0xFF secondcolour 0xAA bevelalpha 9 flag 1 edges 7", 3,
         0xAA, 9},
        {0x0500001E, "border style 100 width 4 second 2 colour 0xFF secondcolour 0xAB bevelalpha 8 flag 1 edges 7",
         100, 0xAB, 8},
        {kNew, "border style 4 width 4 second 2 colour 0xFF flag 1 edges 7", 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto b = ReadOne<PLXBorderAppearance>(c.version, c.line);
        EXPECT_EQ(b->style, c.style);
        EXPECT_EQ(b->width, 4);
        EXPECT_EQ(b->secondSize, 2);
        EXPECT_EQ(b->colour, 0xFFu);
        EXPECT_EQ(b->secondColour, c.secondColour);
        EXPECT_EQ(b->bevelAlpha, c.bevelAlpha);
        EXPECT_EQ(b->flag, 1);
        EXPECT_EQ(b->edges, 7);
        EXPECT_TRUE(b->pen.IsNull());
    }
}

// A pen description stand-in registered under the vector pen's class id.
class RecordingPen : public RKUnknown, public virtual IRKFileBuffer {
public:
    static inline int made = 0;
    static inline size_t lastSize = 0;
    RecordingPen() { ++made; }
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKFileBuffer)
            return Answer(static_cast<IRKFileBuffer*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int32_t GetSize() override { return 0; }
    bool Write(RKByteCursor&) override { return false; }
    bool Read(RKByteCursor& cursor) override
    {
        lastSize = cursor.GetRemaining();
        return true;
    }
};
const RKGUID kPenClass = RKMakeGUID("{27169E91-BED0-4161-8D53-BE694C4A0D10}");
IRKUnknown* MakePen(void*) { return static_cast<IRKFileBuffer*>(new RecordingPen); }
const RKClassTableEntry kPenTable[] = {{&kPenClass, &MakePen}, {nullptr, nullptr}};

TEST(LookElements, BorderPenBlobs)
{
    PLXTestApp app;
    RKInterfacePtr<IRKLibraryEntryPoint> lib;
    lib.Attach(static_cast<IRKLibraryEntryPoint*>(new RKLibraryEntryPoint(kPenTable, -1)));
    app.RegisterLibrary(lib.Get());
    struct Case {
        const char* tail;
        bool pen;
        size_t blob;
        int32_t edges;
        int made;
    } cases[] = {
        {"pen 1 1 2 3 4 5 6 edges 3", true, 6, 3, 1},
        {"pen 2 1 2 3 edges 4", false, 0, 4, 0},           // another kind: read and dropped
        {"penlength 0 edges 5", false, 0, 5, 0},            // a zero length stores nothing more
        {"penlength 3 edges 6", false, 0, 15, 0},           // too short for its own header
        {"penlength 100000000 edges 6", false, 0, 15, 0},   // past the record
        {"end flag", false, 0, 15, 0},                      // ends after the flag
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        RecordingPen::made = 0;
        auto b = ReadOne<PLXBorderAppearance>(kNew, std::string("border style 1 flag 1 ") + c.tail);
        EXPECT_EQ(b->pen.IsValid(), c.pen);
        EXPECT_EQ(RecordingPen::made, c.made);
        if (c.pen) {
            EXPECT_EQ(RecordingPen::lastSize, c.blob);
        }
        EXPECT_EQ(b->edges, c.edges);
        // A copy shares the pen description.
        PLXBorderAppearance copy(*b);
        EXPECT_EQ(copy.pen.Get(), b->pen.Get());
    }
}

TEST(LookElements, ImageTextureAlphaAndFace)
{
    auto img = ReadOne<PLXImageAppearance>(kNew, "image source 1 2 3 4 placement 3 lastword -5\n    image number 4");
    EXPECT_EQ(img->image.GetResourceNumber(), 4);
    EXPECT_EQ(img->request.sourceRect.right, 3);
    EXPECT_EQ(img->request.placement, 3u);
    EXPECT_EQ(img->requestLastWord, 0);
    img = ReadOne<PLXImageAppearance>(kNew, "image lastword 9\n    image number 4");
    EXPECT_EQ(img->requestLastWord, 9);
    // An empty identifier reads nothing more; the settings keep their defaults.
    img = ReadOne<PLXImageAppearance>(kNew, "image");
    EXPECT_TRUE(img->image.IsEmpty());
    EXPECT_EQ(img->request.placement, 1u);

    auto tex = ReadOne<PLXTextureElement>(kNew, "texture imageflag 0 depth 25 invert 1\n    image number 2");
    EXPECT_EQ(tex->imageFlag, 0);
    EXPECT_FLOAT_EQ(tex->GetSignedDepth(), -2.5f);
    tex = ReadOne<PLXTextureElement>(kNew, "texture\n    image number 2 end");
    EXPECT_EQ(tex->imageFlag, 1);
    EXPECT_EQ(tex->depth, 10);
    EXPECT_EQ(tex->invert, 0);

    struct AlphaCase {
        const char* line;
        int32_t kind, start, end;
        uint8_t flag;
        bool source;
    } alphas[] = {
        {"alpha kind 3 levels 10 200 flag 1", 3, 10, 200, 1, false},
        {"alpha kind 100 flag 2\n    source number 7", 100, 0, 255, 2, true},
        {"alpha kind 0 flag 3", 0, 0, 255, 3, false},
        {"alpha kind 6 levels 1 2 end", 6, 1, 2, 0, false},
    };
    for (const AlphaCase& c : alphas) {
        SCOPED_TRACE(c.line);
        auto a = ReadOne<PLXAlphaElement>(kNew, c.line);
        EXPECT_EQ(a->kind, c.kind);
        EXPECT_EQ(a->startLevel, c.start);
        EXPECT_EQ(a->endLevel, c.end);
        EXPECT_EQ(a->sourceFlag, c.flag);
        EXPECT_EQ(a->source.HasResourceNumber(), c.source);
    }

    auto face = ReadOne<PLXButtonAppearanceElement>(
        kNew, "face edgeflag 0 face 0x111111 secondcolour 0x222222 edgecolour 0x333333 width 5 alpha 100 kind 3");
    EXPECT_EQ(face->edgeFlag, 0);
    EXPECT_EQ(face->faceColour, 0x111111u);
    EXPECT_EQ(face->secondColour, 0x222222u);
    EXPECT_EQ(face->edgeColour, 0x333333u);
    EXPECT_EQ(face->borderWidth, 5);
    EXPECT_EQ(face->edgeAlpha, 100);
    EXPECT_EQ(face->kind, 3);
    face = ReadOne<PLXButtonAppearanceElement>(kNew, "face end edgeflag");
    EXPECT_EQ(face->edgeFlag, 1);
    EXPECT_EQ(face->faceColour, 0xC0C0C0u);
    EXPECT_EQ(face->borderWidth, 2);
    EXPECT_EQ(face->edgeAlpha, 192);
    face = ReadOne<PLXButtonAppearanceElement>(kNew, "face edgeflag 0 face 5 end face");
    EXPECT_EQ(face->faceColour, 5u);
    EXPECT_EQ(face->secondColour, 0xFFFFFFu);
}

TEST(LookElements, EffectsAndTransforms)
{
    auto s = ReadOne<PLXShadowElement>(kNew, "shadow kind 1 colour 5 distance 4 direction 3");
    EXPECT_EQ(s->kind, 1);
    EXPECT_EQ(s->transparency, 75);
    EXPECT_EQ(s->softness, 2);
    EXPECT_EQ(s->direction, 3);
    EXPECT_EQ(s->GetAlpha(), 255);
    s = ReadOne<PLXShadowElement>(kNew, "shadow kind 2 transparency 40 end transparency");
    EXPECT_EQ(s->softness, 50);
    EXPECT_EQ(s->GetAlpha(), 255 - 40 * 255 / 100);
    auto fl = ReadOne<PLXFlareElement>(kNew, "flare colour 1 size 6 transparency 20 end transparency");
    EXPECT_EQ(fl->size, 6);
    EXPECT_EQ(fl->softness, 50);
    fl = ReadOne<PLXFlareElement>(kNew, "flare softness 4");
    EXPECT_EQ(fl->softness, 4);
    auto bl = ReadOne<PLXBlurElement>(kNew, "blur amounts 0 -1 passes 3");
    EXPECT_TRUE(bl->RemovesBlur());
    EXPECT_EQ(bl->passes, 3);

    struct TransCase {
        uint32_t version;
        const char* line;
        int32_t level;
    } trans[] = {
        {0x05000021, "transparency level 40", 40},
        {0x05000021, "transparency end", 128},
        {0x05000020, "transparency present 1 level 30", 30},
        {0x05000020, "transparency present 0", 128},
        {0x05000020, "transparency present 2", 128},
    };
    for (const TransCase& c : trans) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ReadOne<PLXTransparencyElement>(c.version, c.line)->level, c.level);
    }
    EXPECT_FLOAT_EQ(ReadOne<PLXRotateAppearance>(0x05000012, "rotate angle 0.5")->angle, 0.5f);
    EXPECT_EQ(ReadOne<PLXRotateAppearance>(0x05000011, "rotate degrees 90")->angle, 1.5707964f);
    EXPECT_EQ(ReadOne<PLXRotateAppearance>(0x05000011, "rotate end")->angle, 0.0f);
    auto st = ReadOne<PLXStretchAppearance>(kNew, "stretch values 500 2000");
    EXPECT_EQ(st->stretchX, 500);
    EXPECT_EQ(st->stretchY, 2000);
    EXPECT_EQ(ReadOne<PLXShearAppearance>(kNew, "shear values -3 4")->shearX, -3);
    EXPECT_EQ(ReadOne<PLXDeformAppearance>(kNew, "deform values 7 8")->deformY, 8);
    bool failed = false;
    ReadOne<PLXDeformAppearance>(kNew, "deform end", &failed);
    EXPECT_TRUE(failed);
}

TEST(LookElements, ChildVisibility)
{
    auto e = ReadOne<PLXSubObjectAppearanceElement>(kNew, R"(subobjects hideunlisted 1
    child 1/5/7 1
    child 1/5/8 0
    child 1/5/7 0)");
    EXPECT_EQ(e->GetChildCount(), 2);
    EXPECT_EQ(e->IsChildShown(PLXObjectCode(1, 5, 7)), 0);  // the later entry wins
    EXPECT_EQ(e->IsChildShown(PLXObjectCode(1, 5, 8)), 0);
    EXPECT_EQ(e->IsChildShown(PLXObjectCode(1, 5, 9)), 0);
    e = ReadOne<PLXSubObjectAppearanceElement>(kNew, "subobjects hideunlisted 0\n    child 1/5/7 0");
    EXPECT_EQ(e->IsChildShown(PLXObjectCode(1, 5, 9)), 1);
    // A count beyond the record fails the element.
    bool failed = false;
    ReadOne<PLXSubObjectAppearanceElement>(kNew, "subobjects count 65535\n    child 1/5/7 0", &failed);
    EXPECT_TRUE(failed);
}

TEST(LookElements, LookReadsEveryKindAndDropsDamagedOnes)
{
    PLXAppearanceClasses::Register();
    PLXWrittenFolder f(kNew, R"(  appearance id 3 parent 1
    border style 2 width 3
    image
      image number 1
    texture
    alpha kind 1 levels 0 255
    face
    shadow
    flare
    blur
    transparency level 60
    rotate angle 1.0
    shear
    stretch
    deform end
    subobjects
    modifytext mask 0x40 halfpoints 30 text "Hi"
)");
    PLXGraphicalAppearance look;
    look.Read(f.File());
    EXPECT_EQ(look.GetId(), 3);
    std::string codes;
    for (PLXAppearanceElement* e : look.GetElements())
        codes += std::to_string(e->GetObjectType()) + " ";
    // The cut deform is dropped and counted.
    EXPECT_EQ(codes, "36 37 100 101 47 44 80 127 46 40 42 41 106 124 ");
    EXPECT_EQ(f.File().GetUseCount(), 1);
    auto* t = dynamic_cast<PLXTransparencyElement*>(look.FindElement(PLXAppearanceElement::kTransparency));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->level, 60);
    std::unique_ptr<PLXGraphicalAppearance> copy(look.Clone());
    EXPECT_NE(copy->FindElement(PLXAppearanceElement::kBorder), look.FindElement(PLXAppearanceElement::kBorder));
    EXPECT_EQ(dynamic_cast<PLXBorderAppearance*>(copy->FindElement(PLXAppearanceElement::kBorder))->width, 3);
}

} // namespace
