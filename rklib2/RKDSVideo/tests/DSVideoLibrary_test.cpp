// The module's class table: nine rows in their stored order, the classes
// built here made by class id, the others answering no object; the export
// stream's parts made so work as the stream uses them.
#include <gtest/gtest.h>

#include <cstring>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKDSVideo/IRKDSVideoStream.h"
#include "rklib2/RKDSVideo/RKDSVideoLibrary.h"
#include "rklib2/RKDSVideo/IRKWndVideoPlayer.h"
#include "rklib2/RKDSVideo/RKDSVideoExportStream.h"
#include "rklib2/RKDSVideo/RKAudioCaptureFilter.h"
#include "rklib2/RKDSVideo/RKReferenceClock.h"
#include "rklib2/RKDSVideo/RKVideoCaptureFilter.h"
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
                {&CLSID_RKReferenceClock, &IID_IRKReferenceClock, true},
                {&CLSID_RKAudioCaptureFilter, &IID_IRKAudioCaptureFilter, true},
                {&CLSID_RKVideoCaptureFilter, &IID_IRKVideoCaptureFilter, true},
                {&CLSID_RKAudioCaptureFilter, &IID_IRKVideoCaptureFilter, false},
                {&CLSID_RKReferenceClock, &IID_IRKDSVideoExportStream, false},
                {&CLSID_RKFlashVideoStream, &IID_IRKVideoStream, true},
                {&CLSID_RKFlashWndPlayer, &IID_IRKWndVideoPlayer, true},
                {&CLSID_RKFlashVideoStream, &IID_IRKWndVideoPlayer, false}};
    for (auto r : rows) {
        RKInterfacePtr<IRKUnknown> object;
        EXPECT_EQ(app.CreateInstance(*r.classId, *r.iid, object.GetVoidAddressOf()) && object, r.made);
    }
}

TEST(DSVideoLibrary, TheCaptureFiltersAndTheClockMadeByClassIdWork)
{
    RKTestApp app;
    IRKLibraryEntryPoint* entry = RKGetDSVideoLibraryEntryPoint();
    app.RegisterLibrary(entry);
    entry->Release();
    void* made = nullptr;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKReferenceClock, IID_IRKReferenceClock, &made));
    auto* clock = dynamic_cast<RKReferenceClock*>(static_cast<IRKUnknown*>(made));
    ASSERT_NE(clock, nullptr);
    clock->SetTime(1500);
    int64_t t = 0;
    EXPECT_EQ(clock->GetTime(&t), RKReferenceClock::kOk);
    EXPECT_EQ(t, 15000000);

    ASSERT_TRUE(app.CreateInstance(CLSID_RKAudioCaptureFilter, IID_IRKAudioCaptureFilter, &made));
    auto* audio = dynamic_cast<RKAudioCaptureFilter*>(static_cast<IRKUnknown*>(made));
    ASSERT_NE(audio, nullptr);
    // 16-bit stereo PCM at 44.1 kHz, as a media type's format block.
    const uint8_t pcm[18] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0, 0, 0};
    EXPECT_EQ(audio->CheckMediaType(RKFormatWaveFormatEx, pcm, 18), RKAudioCaptureFilter::kOk);
    const uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(audio->DoRenderSample(block, 8), RKAudioCaptureFilter::kOk);
    audio->EndOfStream();
    const uint8_t* data = nullptr;
    uint32_t count = 8;
    const RKSysWaveFormatEx* format = nullptr;
    audio->ReadData(nullptr, &data, &count, &format);
    ASSERT_EQ(count, 8u);
    EXPECT_EQ(std::memcmp(data, block, 8), 0);
    audio->SetClock(clock);

    ASSERT_TRUE(app.CreateInstance(CLSID_RKVideoCaptureFilter, IID_IRKVideoCaptureFilter, &made));
    auto* video = dynamic_cast<RKVideoCaptureFilter*>(static_cast<IRKUnknown*>(made));
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->IsActive());
    video->SetClock(clock);
    // Each holds the clock: the clock outlives the filters' own references.
    video->Release();
    audio->Release();
    EXPECT_EQ(clock->GetReferenceCount(), 1);
    clock->Release();
}
