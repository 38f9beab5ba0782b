#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Resources/PLXVectorImage.h"
#include "PLXCommon/tests/PLXTestCountingImage.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "rklib2/RKFile2/RKFileModule.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/IRKGfxVectorImage.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "testsupport/RKTestTempDir.h"

namespace PLXVectorImageTest {

// A vector drawable that keeps what it is given.
class RecordingVector : public PLXTestCountingImage, public virtual IRKGfxVectorImage {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxVectorImage))
            return Answer(static_cast<IRKGfxVectorImage*>(this), out);
        if (out && IsEqualGUID(iid, IID_IRKGfxImage))
            return Answer(static_cast<IRKGfxImage*>(this), out);
        return PLXTestCountingImage::QueryInterface(iid, out);
    }
    void Reserve(int32_t count) override
    {
        reserved = count;
        elements.clear();
    }
    void AddElement(const RKVectorImageElement& e) override
    {
        elements.push_back({e.polygon, e.pen, e.brush, (*e.matrix)[3], (*e.matrix)[7], e.matrix->GetFlags()});
    }
    void Reset() override {}
    void SetSize(const RKPoint& s) override { size = s; }
    void SetFlag(int32_t) override {}

    struct Kept {
        RKInterfacePtr<IRKPolygon> polygon;
        RKInterfacePtr<IRKVectorPenProperties> pen;
        RKInterfacePtr<IRKVectorBrushProperties> brush;
        float dx, dy;
        uint32_t flags;
    };
    int32_t reserved = -1;
    std::vector<Kept> elements;
    RKPoint size;
};

IRKUnknown* MakeVector(void*)
{
    return static_cast<IRKGfxVectorImage*>(new RecordingVector);
}
const RKClassTableEntry kDrawables[] = {{&CLSID_RKGfxVectorImage, &MakeVector}, {nullptr, nullptr}};

struct VectorImages : ::testing::Test {
    VectorImages()
    {
        app.SetFileManager(&files);
        for (IRKLibraryEntryPoint* e : {RKGetGfxLibraryEntryPoint(), RKGetVectorLibraryEntryPoint(), RKFileModuleGetter()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
        const std::string command = "PYTHONPATH=" + RKTestSourceDir() + "/tools /usr/bin/python3 " +
                                    RKTestSourceDir() + "/rklib2/RKVector/tests/pold_fixture.py " + dir.Path();
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    RKInterfacePtr<PLXVectorImage> Image(const std::string& path)
    {
        PLXResourceIdentifier id;
        id.SetFileName(path.c_str(), -1);
        RKInterfacePtr<PLXVectorImage> image;
        image.Attach(new PLXVectorImage(id));
        return image;
    }
    void RegisterDrawables()
    {
        RKInterfacePtr<IRKLibraryEntryPoint> lib;
        lib.Attach(static_cast<IRKLibraryEntryPoint*>(new RKLibraryEntryPoint(kDrawables, -1)));
        app.RegisterLibrary(lib.Get());
    }

    RKTestTempDir dir;
    PLXFileManager files;
    PLXTestApp app;
};

TEST_F(VectorImages, TemplateFileGivesTheDrawableItsElementsAndSize)
{
    auto image = Image(dir / "library/a.plv");
    RKInterfacePtr<IRKGfxImage> none;
    image->CreateDrawable(none);
    EXPECT_FALSE(none); // no drawable library: none
    ASSERT_TRUE(image->GetTemplateVector()); // but the file was read
    RegisterDrawables();
    RKInterfacePtr<IRKGfxImage> drawable;
    image->CreateDrawable(drawable);
    ASSERT_TRUE(drawable);
    auto* recording = dynamic_cast<RecordingVector*>(drawable.Get());
    ASSERT_NE(recording, nullptr);
    ASSERT_EQ(recording->reserved, 3);
    ASSERT_EQ(recording->elements.size(), 3u);
    // Sub-vector origins as translations; the second has neither pen nor brush.
    EXPECT_EQ(recording->elements[0].dx, 10.0f);
    EXPECT_EQ(recording->elements[0].dy, 20.0f);
    EXPECT_EQ(recording->elements[0].flags, uint32_t(RK_MATRIX_TRANSLATE_XY));
    EXPECT_TRUE(recording->elements[0].pen && recording->elements[0].brush);
    EXPECT_FALSE(recording->elements[1].pen || recording->elements[1].brush);
    EXPECT_EQ(recording->elements[2].dx, -3.0f);
    RKFloatRect b;
    image->GetTemplateVector()->GetBounds(b);
    EXPECT_EQ(recording->size, RKPoint(int32_t(std::ceil(b.right) - std::floor(b.left)),
                                       int32_t(std::ceil(b.bottom) - std::floor(b.top))));
    EXPECT_GE(recording->size.x, 100);

    // Attaching again hands the elements over again.
    image->Reload();
    image->AttachDrawable(drawable.Get());
    EXPECT_EQ(recording->elements.size(), 3u);
}

TEST_F(VectorImages, MissingOrDamagedFilesGiveNoDrawable)
{
    RegisterDrawables();
    for (const std::string& path : {dir / "none.plv", dir / "library/Animals/broken.plv", dir / "v256.pold"}) {
        SCOPED_TRACE(path);
        auto image = Image(path);
        EXPECT_FALSE(image->Load());
        RKInterfacePtr<IRKGfxImage> drawable;
        image->CreateDrawable(drawable);
        EXPECT_FALSE(drawable);
    }
    // Bytes in hand: a block that is not "POLD" loads nothing.
    auto image = Image("");
    const uint8_t junk[40] = {'J', 'U', 'N', 'K'};
    EXPECT_FALSE(image->LoadFrom(junk, sizeof junk));
    // Without a resource manager, a resource loads nothing.
    PLXResourceIdentifier resource;
    resource.SetResource(7, -1);
    RKInterfacePtr<PLXVectorImage> internal;
    internal.Attach(new PLXVectorImage(resource));
    EXPECT_FALSE(internal->Load());
}

} // namespace PLXVectorImageTest
