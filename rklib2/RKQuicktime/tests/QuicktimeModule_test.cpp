// The QuickTime module's class table and the start-up guard its players
// share: one start of the movie layer for all started players, a stop with
// the last, failures that leave nothing held, and one thread at a time.
#include <gtest/gtest.h>

#include <thread>

#include "platform/RKSysMovies.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKDSVideo/IRKWndVideoPlayer.h"
#include "rklib2/RKDSVideo/tests/VideoFixtures.h"
#include "rklib2/RKQuicktime/RKQuicktimeModule.h"
#include "rklib2/RKQuicktime/RKQuicktimeVideoStream.h"
#include "rklib2/RKQuicktime/RKQuicktimeWndPlayer.h"
#include "rklib2/RKQuicktime/tests/MovieFixtures.h"

TEST(QuicktimeModule, TheTableHoldsThreeRowsAndCreatesByClassId)
{
    const RKClassTableEntry* t = RKQuicktimeModule::GetClassTable();
    EXPECT_EQ(*t[0].classId, RKMakeGUID("{EE810270-5694-4A53-AD4C-07CBE09DB1AB}"));
    EXPECT_EQ(*t[1].classId, RKMakeGUID("{72F8DE06-CEE0-431C-8C09-1E8795BB7937}"));
    EXPECT_EQ(*t[2].classId, RKMakeGUID("{9B8977A0-E892-46A5-B685-67D561FB2F64}"));
    EXPECT_EQ(t[3].classId, nullptr);
    EXPECT_EQ(t[3].creator, nullptr);

    RKTestApp app;
    IRKLibraryEntryPoint* entry = RKQuicktimeModule::GetEntryPoint();
    ASSERT_NE(entry, nullptr);
    IRKLibraryEntryPoint* again = RKQuicktimeModule::GetEntryPoint();
    EXPECT_EQ(again, entry) << "one entry point for the process";
    again->Release();
    app.RegisterLibrary(entry);
    entry->Release();
    RKInterfacePtr<IRKVideoStream> stream;
    EXPECT_TRUE(app.CreateInstance(CLSID_RKQuicktimeVideoStream, IID_IRKVideoStream, stream));
    EXPECT_TRUE(stream);
    RKInterfacePtr<IRKDXVideoStream> dx;
    EXPECT_TRUE(stream->QueryInterface(IID_IRKDXVideoStream, dx.GetVoidAddressOf()));
    RKInterfacePtr<IRKWndVideoPlayer> player;
    EXPECT_TRUE(app.CreateInstance(CLSID_RKQuicktimeWndPlayer, IID_IRKWndVideoPlayer, player));
    EXPECT_TRUE(player);
    RKInterfacePtr<IRKUnknown> unknown;
    EXPECT_TRUE(player->QueryInterface(IID_IRKUnknown, unknown.GetVoidAddressOf()));
    RKInterfacePtr<IRKVideoStream> notAStream;
    EXPECT_FALSE(player->QueryInterface(IID_IRKVideoStream, notAStream.GetVoidAddressOf()));
    EXPECT_FALSE(notAStream);
    // The panorama player is made and starts over the movie layer's own runtime.
    RKInterfacePtr<IRKQuicktimeVR> panorama;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKQuicktimeVR, IID_IRKQuicktimeVR, panorama) && panorama);
    EXPECT_TRUE(panorama->Initialize());
}

TEST(QuicktimeGuard, TheLayerRunsFromTheFirstStartedPlayerToTheLast)
{
    VideoWindow window;
    ASSERT_TRUE(window.ok);
    const RKSysMovies::Counts before = RKSysMovies::GetCounts();
    ASSERT_EQ(RKQuicktimePlayer::GetStartCount(), 0);
    {
        RKQuicktimeVideoStream unused; // never opened: nothing is touched
    }
    EXPECT_EQ(RKSysMovies::GetCounts().initialised, before.initialised);
    auto* first = new RKQuicktimeVideoStream;
    auto* second = new RKQuicktimeWndPlayer;
    ASSERT_TRUE(first->Open(MovieFixture("movie.mov").c_str(), window.gfx.Get(), RKRect(0, 0, 160, 120), -1, 0));
    ASSERT_TRUE(second->Open(MovieFixture("long.mov").c_str(), window.window, RKRect(0, 0, 32, 24), false));
    // A second open of a started player does not start again.
    ASSERT_TRUE(first->Open(MovieFixture("movie.mp4").c_str(), window.gfx.Get(), RKRect(0, 0, 160, 120), -1, 0));
    EXPECT_EQ(RKQuicktimePlayer::GetStartCount(), 2);
    RKSysMovies::Counts c = RKSysMovies::GetCounts();
    EXPECT_EQ(c.initialised - before.initialised, 1);
    EXPECT_EQ(c.entered - before.entered, 1);
    // Another thread waits for the guard's mutex and gives up.
    bool started = true;
    std::thread([&] {
        RKQuicktimePlayer other;
        started = other.StartQuickTime(20);
    }).join();
    EXPECT_FALSE(started);
    // Closing lets the session go, which holds the stream while it listens.
    first->Close();
    first->Release();
    c = RKSysMovies::GetCounts();
    EXPECT_EQ(c.exited, before.exited) << "the second player still runs";
    EXPECT_TRUE(RKSysMovies::IsEntered());
    second->Release();
    c = RKSysMovies::GetCounts();
    EXPECT_EQ(c.exited - before.exited, 1);
    EXPECT_EQ(c.terminated - before.terminated, 1);
    EXPECT_FALSE(RKSysMovies::IsEntered());
    EXPECT_EQ(RKQuicktimePlayer::GetStartCount(), 0);
    // Now another thread can start it.
    std::thread([&] {
        RKQuicktimePlayer other;
        started = other.StartQuickTime(20);
    }).join();
    EXPECT_TRUE(started);
}

TEST(QuicktimeGuard, AFailedStartFailsEveryOpenAndALaterOpenTriesAgain)
{
    VideoWindow window;
    ASSERT_TRUE(window.ok);
    RKSysMovies::SetInitialiseFails(true);
    RKInterfacePtr<RKQuicktimeVideoStream> stream;
    stream.Attach(new RKQuicktimeVideoStream);
    RKInterfacePtr<RKQuicktimeWndPlayer> player;
    player.Attach(new RKQuicktimeWndPlayer);
    EXPECT_FALSE(stream->Open(MovieFixture("movie.mov").c_str(), window.gfx.Get(), RKRect(0, 0, 160, 120), -1, 0));
    EXPECT_FALSE(player->Open(MovieFixture("movie.mov").c_str(), window.window, RKRect(0, 0, 160, 120), false));
    EXPECT_FALSE(stream->IsQuickTimeStarted());
    EXPECT_EQ(RKQuicktimePlayer::GetStartCount(), 0);
    // The mutex is not held: another thread's start gets through at once.
    RKSysMovies::SetInitialiseFails(false);
    bool started = false;
    std::thread([&] {
        RKQuicktimePlayer other;
        started = other.StartQuickTime(0);
    }).join();
    EXPECT_TRUE(started);
    EXPECT_TRUE(stream->Open(MovieFixture("movie.mov").c_str(), window.gfx.Get(), RKRect(0, 0, 160, 120), -1, 0));
    EXPECT_TRUE(stream->IsQuickTimeStarted());
    stream->Close();
}
