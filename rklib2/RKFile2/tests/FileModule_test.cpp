#include <gtest/gtest.h>

#include <string>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKFile2/IRKCompiledFile.h"
#include "rklib2/RKFile2/IRKFileExternal.h"
#include "rklib2/RKFile2/IRKFileRead.h"
#include "rklib2/RKFile2/IRKStreamingFile.h"
#include "rklib2/RKFile2/IRKVectorFile.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKEmbeddedFile.h"
#include "rklib2/RKFile2/RKFileModule.h"
#include "rklib2/RKFile2/RKIEInternetFile.h"
#include "rklib2/RKFile2/RKVectorFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "testsupport/RKTestTempDir.h"

TEST(FileModule, GetterAnswersOneEntryPointWithAReferencePerCall)
{
    IRKLibraryEntryPoint* a = RKFileModuleGetter();
    int32_t before = dynamic_cast<RKLibraryEntryPoint*>(a)->GetReferenceCount();
    IRKLibraryEntryPoint* b = RKFileModuleGetter();
    EXPECT_EQ(a, b);
    EXPECT_EQ(dynamic_cast<RKLibraryEntryPoint*>(a)->GetReferenceCount(), before + 1);
    EXPECT_EQ(dynamic_cast<RKLibraryEntryPoint*>(a)->GetPairCount(), RKFileModuleClassCount());
    b->Release();
    a->Release();
}

TEST(FileModule, EveryFileClassIsMadeByItsClassId)
{
    RKTestTempDir dir;
    std::string path = dir.Write("data.bin", "12345");
    RKTestApp app;
    IRKLibraryEntryPoint* module = RKFileModuleGetter();
    app.RegisterLibrary(module);
    module->Release();

    RKString name(path.c_str());
    RKInterfacePtr<IRKFileExternal> disk;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKWin32File, IID_IRKFileExternal, disk, &name));
    EXPECT_EQ(disk->GetSize(0), 5u);

    RKInterfacePtr<IRKVectorFile> vector;
    EXPECT_TRUE(app.CreateInstance(CLSID_RKVectorFile, IID_IRKVectorFile, vector));
    RKInterfacePtr<IRKStreamingFile> internet;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKIEInternetFile, IID_IRKStreamingFile, internet));
    EXPECT_EQ(internet->GetState(), RK_DOWNLOAD_STARTED); // waits for its URL
    RKInterfacePtr<IRKFileRead> embedded;
    EXPECT_TRUE(app.CreateInstance(CLSID_RKEmbeddedFile, IID_IRKFileRead, embedded));

    RKInterfacePtr<IRKCompiledFile> container;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKCompiledFile, IID_IRKCompiledFile, container));
    EXPECT_FALSE(container->Open(false, false)); // no file until Init
    RKInterfacePtr<IRKFile> file;
    file.Attach(static_cast<IRKFile*>(new RKWin32File((dir / "new.plx").c_str())));
    container->Init(file.Get(), 0, RKFileSignature("plxc"));
    EXPECT_TRUE(container->Open(true, true));
    container->Close();
}
