// The CD player over the cdaudio device, with a test drive installed (this
// machine has none), through the sound manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysCDDisc.h"
#include "platform/RKSysMci.h"
#include "platform/RKSysMessage.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKSndLib2/RKCDAudioPlayer.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "rklib2/RKSndLib2/tests/RKSoundTestFiles.h"

namespace {

uint32_t Msf(uint32_t m, uint32_t s, uint32_t f)
{
    return m | (s << 8) | (f << 16);
}

uint32_t Tmsf(uint32_t t, uint32_t m, uint32_t s, uint32_t f = 0)
{
    return t | (m << 8) | (s << 16) | (f << 24);
}

// Ten tracks of 4:30 and 37 frames (about half a second), back to back
// after a two-second lead-in.
class TestDrive : public RKSysCDAudioDevice {
public:
    bool IsMediaPresent() override { return media; }
    int32_t GetTrackCount() override { return 10; }
    bool GetTrackStart(int32_t track, uint32_t& msf) override
    {
        if (track < 1 || track > 10)
            return false;
        const uint32_t frames = 150 + uint32_t(track - 1) * (270 * 75 + 37);
        msf = Msf(frames / 4500, frames / 75 % 60, frames % 75);
        return true;
    }
    bool GetTrackLength(int32_t track, uint32_t& msf) override
    {
        if (track < 1 || track > 10)
            return false;
        msf = Msf(4, 30, 37);
        return true;
    }
    // An open door takes the disc out; closing it puts the disc back.
    void SetDoorOpen(bool open) override
    {
        door = open;
        media = !open;
    }
    bool Play(uint32_t from, bool hasFrom, uint32_t to, bool hasTo) override
    {
        plays.push_back({hasFrom ? from : 0, hasTo ? to : 0xFFFFFFFFu});
        return true;
    }
    void Stop() override { ++stops; }

    bool media = true;
    bool door = false;
    int32_t stops = 0;
    std::vector<std::pair<uint32_t, uint32_t>> plays;
};

// The player's length of a range: the table's starts at 13 ms a frame.
int32_t StartMs(TestDrive& drive, int32_t track)
{
    uint32_t msf = 0;
    drive.GetTrackStart(track, msf);
    return RKCDAudioPlayer::TimeOfMSF(msf & 0xFF, (msf >> 8) & 0xFF, msf >> 16);
}

class CDRecorder : public RKSoundNotifyCallback {
public:
    void OnSoundEvent(int32_t code, int32_t playNumber) override { events.push_back({code, playNumber}); }
    std::vector<std::pair<int32_t, int32_t>> events;
};

void Pump()
{
    RKSysMSG msg;
    while (RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE)) {
        RKSysTranslateMessage(msg);
        RKSysDispatchMessage(msg);
    }
}

class RKCDAudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RKSysSetCDAudioDevice(&m_drive);
        m_manager = new RKSoundManager;
        m_app.SetSoundManager(m_manager);
    }
    void TearDown() override
    {
        m_app.SetSoundManager(nullptr);
        delete m_manager;
        RKSysSetCDAudioDevice(nullptr);
    }
    RKTestApp m_app;
    TestDrive m_drive;
    RKSoundManager* m_manager = nullptr;
};

TEST_F(RKCDAudioPlayerTest, MinutesSecondsAndFrames)
{
    EXPECT_EQ(RKCDAudioPlayer::TimeOfMSF(2, 50, 0), 170000);
    EXPECT_EQ(RKCDAudioPlayer::TimeOfMSF(0, 0, 75), 975); // 13 ms a frame
    // 4:30 and 37 frames is 270 whole seconds.
    EXPECT_EQ(m_manager->GetCDTrackLength(3), 270);
    EXPECT_EQ(m_manager->GetCDTrackLength(11), -1);
}

TEST_F(RKCDAudioPlayerTest, RangesAndTheirLengths)
{
    int32_t play = 0;
    // Track 3 to "the end" (−1) plays track 3 alone: to becomes track 4.
    EXPECT_EQ(m_manager->PlayCD(&play, 0, 3, -1, 100, nullptr), StartMs(m_drive, 4) - StartMs(m_drive, 3));
    EXPECT_EQ(play, 11);
    EXPECT_EQ(m_manager->GetCDPlayer()->GetTo(), 4u);
    ASSERT_EQ(m_drive.plays.size(), 1u);
    EXPECT_EQ(m_drive.plays[0], (std::pair{3u, 4u}));
    // 2:50 to 3:10 of track 2: twenty seconds.
    EXPECT_EQ(m_manager->PlayCD(&play, 0, int32_t(Tmsf(2, 2, 50)), int32_t(Tmsf(2, 3, 10)), 100, nullptr), 20000);
    EXPECT_EQ(play, 12);
    // The last track to the end of the disc.
    EXPECT_EQ(m_manager->PlayCD(&play, 0, 10, -1, 100, nullptr), 270000 + 37 * 13); // start + length
    EXPECT_EQ(m_drive.plays.back(), (std::pair{10u, 0xFFFFFFFFu}));
    // Repeats multiply; for ever is −1.
    EXPECT_EQ(m_manager->PlayCD(&play, 2, int32_t(Tmsf(2, 2, 50)), int32_t(Tmsf(2, 3, 10)), 100, nullptr), 60000);
    EXPECT_EQ(m_manager->PlayCD(&play, -1, 3, -1, 100, nullptr), -1);
    m_manager->StopCD(play);
    EXPECT_FALSE(m_manager->GetCDPlayer()->IsOpen());
}

TEST_F(RKCDAudioPlayerTest, RepeatTwoPlaysThreeTimesAndEndsOnce)
{
    CDRecorder recorder;
    int32_t play = 0;
    ASSERT_GT(m_manager->PlayCD(&play, 2, 5, -1, 100, &recorder), 0);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0], (std::pair{RK_SOUND_CD_STARTED, play}));
    for (int pass = 1; pass <= 3; ++pass) {
        EXPECT_EQ(m_drive.plays.size(), size_t(pass));
        EXPECT_TRUE(m_manager->GetCDPlayer()->IsOpen());
        RKSysCDAudioPlayDone();
        Pump();
    }
    EXPECT_EQ(m_drive.plays.size(), 3u);
    EXPECT_FALSE(m_manager->GetCDPlayer()->IsOpen());
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[1], (std::pair{RK_SOUND_CD_FINISHED, play}));
    // A late completion finds no play.
    RKSysCDAudioPlayDone();
    Pump();
    EXPECT_EQ(m_drive.plays.size(), 3u);
}

TEST_F(RKCDAudioPlayerTest, NoDriveNoDiscAndTheDoor)
{
    // The eject opens the door while a disc is in, and closes it when not.
    m_manager->EjectCD();
    EXPECT_TRUE(m_drive.door);
    m_manager->EjectCD();
    EXPECT_FALSE(m_drive.door);
    m_drive.media = false;
    int32_t play = 0;
    EXPECT_EQ(m_manager->PlayCD(&play, 0, 1, -1, 100, nullptr), 0);
    EXPECT_FALSE(m_manager->GetCDPlayer()->IsMediaPresent());
    // This machine: no drive at all.
    RKSysSetCDAudioDevice(nullptr);
    EXPECT_EQ(m_manager->PlayCD(&play, 0, 1, -1, 100, nullptr), 0);
    EXPECT_EQ(m_manager->GetCDTrackLength(1), -1);
    RKSysMciParms p;
    p.deviceType = "cdaudio";
    EXPECT_EQ(RKSysMciSendCommand(0, RKSYS_MCI_OPEN, RKSYS_MCI_OPEN_TYPE, &p), RKSYS_MCIERR_DEVICE_NOT_READY);
}

// A device is made when the disc is first opened, and a short track can end
// in the mix before the device's own thread has first run: its end must
// still be reported before the clock moves on past it.
TEST_F(RKCDAudioPlayerTest, AShortPlayOnAFreshDeviceEndsBeforeTheClockMovesOn)
{
    const std::filesystem::path folder = testing::TempDir() + "rk-cd-fresh-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(RKSysWriteWaveFile((folder / "track01.wav").string(), std::vector<int16_t>(4410 * 2, 8000)));
    RKSysAudioMixer::Get().SetCapture(true);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<RKSysCDAudioDevice> device = RKSysMakeCDAudioDevice(RKSysOpenCDTrackFolder(folder.string()));
        ASSERT_TRUE(device);
        RKSysSetCDAudioDevice(device.get());
        CDRecorder recorder;
        int32_t play = 0;
        ASSERT_GT(m_manager->PlayCD(&play, 0, 1, -1, 100, &recorder), 0);
        RKSoundAdvance(300);
        Pump();
        ASSERT_EQ(recorder.events.size(), 2u);
        EXPECT_EQ(recorder.events[1], (std::pair{RK_SOUND_CD_FINISHED, play}));
        m_manager->StopCD(play);
        RKSysSetCDAudioDevice(&m_drive);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
