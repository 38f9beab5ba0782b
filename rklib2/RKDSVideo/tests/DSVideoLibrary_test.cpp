// The module's class table: nine rows in their stored order, the classes
// built here made by class id, the others answering no object.
#include <gtest/gtest.h>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKDSVideo/IRKDSVideoStream.h"
#include "rklib2/RKDSVideo/RKDSVideoLibrary.h"
#include "rklib2/RKDSVideo/IRKWndVideoPlayer.h"
#include "rklib2/RKDSVideo/RKDSVideoExportStream.h"
#include "rklib2/RKDSVideo/RKReferenceClock.h"
#include "rklib2/RKVideoLib/IRKDXVideoStream.h"
#include "rklib2/RKVideoLib/IRKDummyDXVideoStream.h"
#include "rklib2/RKVideoLib/IRKVideoStream.h"

TEST(DSVideoLibrary, NineRowsInOrder)
{
    const RKClassTableEntry* table = RKGetDSVideoLibraryClassTable();
    const RKGUID* order[] = {&CLSID_RKDSVideoStream,   &CLSID_RKReferenceClock,     &CLSID_RKAudioCaptureFilter,
                             &CLSID_RKVideoCaptureFilter, &CLSID_RKDSVideoExportStream, &CLSID_RKAMovie,
                             &CLSID_RKDummyDXVideoStream, &CLSID_RKFlashVideoStream,  &CLSID_RKFlashWndPlayer};
    for (size_t i = 0; i < std::size(order); ++i) {
        ASSERT_NE(table[i].classId, nullptr) << i;
        EXPECT_EQ(*table[i].classId, *order[i]) << i;
        EXPECT_NE(table[i].creator, nullptr) << i;
    }
    EXPECT_EQ(table[9].classId, nullptr);
    EXPECT_EQ(table[9].creator, nullptr);

    RKTestApp app;
    IRKLibraryEntryPoint* entry = RKGetDSVideoLibraryEntryPoint();
    app.RegisterLibrary(entry);
    entry->Release();
    struct {
        const RKGUID* classId;
        const RKGUID* iid;
        bool made;
    } rows[] = {{&CLSID_RKDSVideoStream, &IID_IRKDSVideoStream, true},
                {&CLSID_RKDSVideoStream, &IID_IRKDXVideoStream, true},
                {&CLSID_RKDummyDXVideoStream, &IID_IRKDummyDXVideoStream, true},
                {&CLSID_RKDummyDXVideoStream, &IID_IRKVideoStream, true},
                {&CLSID_RKAMovie, &IID_IRKWndVideoPlayer, true},
                {&CLSID_RKDSVideoExportStream, &IID_IRKDSVideoExportStream, true},
                {&CLSID_RKDSVideoExportStream, &IID_IRKVideoStream, true},
                {&CLSID_RKReferenceClock, &IID_IRKReferenceClock, false},
                {&CLSID_RKFlashVideoStream, &IID_IRKVideoStream, false}};
    for (auto r : rows) {
        RKInterfacePtr<IRKUnknown> object;
        EXPECT_EQ(app.CreateInstance(*r.classId, *r.iid, object.GetVoidAddressOf()) && object, r.made);
    }
}
