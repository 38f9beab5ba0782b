#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "draw/RKDrawLibrary.h"
#include "rklib2/RKFile2/RKFileModule.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/tests/SurfaceFixture.h"
#include "rklib2/RKVector/RKTemplateVectorManager.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "testsupport/RKTestTempDir.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"

namespace RKTemplateLibraryTest {

class TemplateLibraryTest : public SurfaceTest {
protected:
    TemplateLibraryTest()
    {
        app.RegisterThread();
        for (IRKLibraryEntryPoint* e : {RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint(), RKFileModuleGetter()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
        const std::string command = "PYTHONPATH=" + RKTestSourceDir() + "/tools /usr/bin/python3 " +
                                    RKTestSourceDir() + "/rklib2/RKVector/tests/pold_fixture.py " + dir.Path();
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_TRUE(app.CreateInstance(CLSID_RKTemplateVectorManager, IID_IRKTemplateVectorManager, library));
    }
    ~TemplateLibraryTest() override
    {
        library.Release();
        app.UnregisterThread();
    }
    std::string Root() const { return dir / "library"; }
    static uint32_t Pixel(IRKGfxSurface* s, int x, int y)
    {
        auto* dib = dynamic_cast<RKDIBSurface*>(s);
        RKGfxPixelBuffer* b = dib->LockDib(dib->GetRect(), 1);
        uint32_t v = 0;
        std::memcpy(&v, b->GetPixelAddress(x, y), 3);
        dib->UnlockDib();
        return v;
    }

    RKTestTempDir dir;
    RKInterfacePtr<IRKTemplateVectorManager> library;
};

TEST_F(TemplateLibraryTest, CategoriesFromTheFolders)
{
    library->ScanFolder(Root().c_str(), 5);
    ASSERT_EQ(library->GetCategoryCount(), 2);
    RKString name;
    library->GetCategoryName(0, name);
    EXPECT_STREQ(name.GetText(), "Default");
    library->GetCategoryName(1, name);
    EXPECT_STREQ(name.GetText(), "Animals");
    library->GetCategoryName(2, name);
    EXPECT_STREQ(name.GetText(), "");
    // ".hidden" is no category, "deeper" is not searched, the broken file is skipped.
    EXPECT_EQ(library->CountTemplates(0), 2);
    EXPECT_EQ(library->CountTemplates(1), 3);
    EXPECT_EQ(library->CountTemplates(-1), 5);

    // Names are the joined paths; ".Plv" matches without case.
    RKInterfacePtr<IRKTemplateVector> found;
    library->FindTemplate(found, (Root() + "\\Animals\\eel.Plv").c_str());
    ASSERT_TRUE(found);
    library->FindTemplate(found, (Root() + "/Animals/eel.Plv").c_str());
    EXPECT_FALSE(found);
    // Sorted listings: the same index names the same file on every scan.
    RKInterfacePtr<IRKTemplateVector> first;
    library->GetTemplate(first, 2);
    first->GetName(name);
    EXPECT_STREQ(name.GetText(), (Root() + "\\Animals\\cat.plv").c_str());
    library->GetTemplate(first, 5);
    EXPECT_FALSE(first);

    // Centred on load, with the block's offset cleared.
    library->GetTemplate(first, 0);
    RKFloatRect b;
    first->GetBounds(b);
    EXPECT_NEAR(b.left + b.right, 0.0f, 1e-3f);
    EXPECT_NEAR(b.top + b.bottom, 0.0f, 1e-3f);
    EXPECT_EQ(*first->GetOffset(), RKFloatPoint(0, 0));

    library->SetCurrentTemplate(3);
    library->SetCurrentTemplate(99);
    RKInterfacePtr<IRKTemplateVector> current, third;
    library->GetCurrentTemplate(current);
    library->GetTemplate(third, 3);
    EXPECT_EQ(current.Get(), third.Get());
}

TEST_F(TemplateLibraryTest, OnlySubFoldersGiveCategoriesFromZero)
{
    library->ScanFolder((Root() + "\\Animals").c_str(), 5);
    // Animals' own files are Default; "deeper" becomes the next category.
    EXPECT_EQ(library->GetCategoryCount(), 2);
    std::filesystem::create_directories(dir / "shapes-only/Shapes");
    std::filesystem::copy_file(Root() + "/a.plv", dir / "shapes-only/Shapes/s.plv");
    RKInterfacePtr<IRKTemplateVectorManager> other;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKTemplateVectorManager, IID_IRKTemplateVectorManager, other));
    other->ScanFolder((dir / "shapes-only").c_str(), 5);
    ASSERT_EQ(other->GetCategoryCount(), 1);
    RKString name;
    other->GetCategoryName(0, name);
    EXPECT_STREQ(name.GetText(), "Shapes");
    EXPECT_EQ(other->CountTemplates(0), 1);
}

TEST_F(TemplateLibraryTest, DamagedOrMissingFilesLoadNothing)
{
    RKInterfacePtr<IRKTemplateVector> out;
    library->LoadFile((Root() + "/Animals/broken.plv").c_str(), out, 5);
    EXPECT_FALSE(out);
    library->LoadFile((dir / "none.plv").c_str(), out, 5);
    EXPECT_FALSE(out);
    library->LoadFile((Root() + "/notes.txt").c_str(), out, 5);
    EXPECT_FALSE(out);
    library->LoadFile((Root() + "/a.plv").c_str(), out, 5);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetSubVectorCount(), 3);
    library->AddTemplate(RKInterfacePtr<IRKTemplateVector>(), 0); // ignored
    EXPECT_EQ(library->CountTemplates(-1), 0);
}

TEST_F(TemplateLibraryTest, ThumbnailsAreCachedUntilThePaletteChanges)
{
    library->ScanFolder(Root().c_str(), 5);
    library->SetThumbnailSize(48, 32);
    auto* own = dynamic_cast<RKTemplateVectorManager*>(library.Get());
    RKInterfacePtr<IRKGfxSurface> a, b, lit;
    library->GetThumbnail(a, 0, false);
    ASSERT_TRUE(a);
    library->GetThumbnail(b, 0, false);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(own->GetThumbnailsDrawn(), 1);
    // White around the picture, the picture in the middle.
    EXPECT_EQ(Pixel(a.Get(), 0, 0), 0xFFFFFFu);
    EXPECT_NE(Pixel(a.Get(), 24, 16), 0xFFFFFFu);
    library->SetHighlightColour(0x00FF00);
    library->GetThumbnail(lit, 0, true);
    EXPECT_EQ(Pixel(lit.Get(), 0, 0), 0x00FF00u);
    EXPECT_EQ(own->GetThumbnailsDrawn(), 2);

    const uint32_t palette[2] = {0x0000FF, 0xFF0000};
    library->SetPalette(palette, 2);
    library->GetThumbnail(b, 0, false);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(own->GetThumbnailsDrawn(), 3);
    library->GetThumbnail(b, 7, false);
    EXPECT_FALSE(b);
}

} // namespace RKTemplateLibraryTest
