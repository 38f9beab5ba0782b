#pragma once
// The discs the "cdaudio" device plays here: an audio CD in a drive, or an
// image of one (read through libcdio, whose image drivers answer as a
// drive), or the disc's tracks copied as sound files into a folder, one
// "trackNN" file a track in any format the audio decoder reads. Either way
// the tracks' samples go into the process's mixer on its compact-disc line.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/RKSysMci.h"

// A disc's table of contents and samples. Positions are disc frames of
// 1/75 s from the start of the disc (MSF 00:00:00); a frame holds 588
// stereo sample frames at 44,100 Hz.
class RKSysCDMedium {
public:
    static constexpr uint32_t kSamplesPerFrame = 588;

    struct Track {
        int64_t start = 0;  // disc frames
        int64_t frames = 0; // length in disc frames
        bool audio = true;  // data tracks play as silence
    };

    virtual ~RKSysCDMedium() = default;
    // Tracks 1..N in order; a number with no track is an empty data track.
    virtual const std::vector<Track>& GetTracks() const = 0;
    virtual bool IsPresent() { return true; }
    virtual void SetDoorOpen(bool) {}
    // Positions the reading at a disc frame of an audio track.
    virtual bool Seek(int64_t frame) = 0;
    // Appends up to the given number of interleaved stereo sample frames from
    // the reading position; false once nothing more can be read there.
    virtual bool Read(std::vector<int16_t>& out, uint32_t sampleFrames) = 0;
    virtual std::string Describe() const = 0;
};

// The medium of a "trackNN" folder; null when the folder holds no track.
std::unique_ptr<RKSysCDMedium> RKSysOpenCDTrackFolder(const std::string& folder);
// A drive or disc image by path ("/dev/cdrom", "disc.cue"), or the default
// drive for an empty path; null without a disc there.
std::unique_ptr<RKSysCDMedium> RKSysOpenCDDrive(const std::string& path);

// The "cdaudio" device over a medium: plays ranges into the mixer and
// reports each finished play to the device layer.
std::unique_ptr<RKSysCDAudioDevice> RKSysMakeCDAudioDevice(std::unique_ptr<RKSysCDMedium> medium);

// The folder of the publication being played: its "CD" or "cdaudio" folder
// holds a disc's tracks when no other disc is found. The links in its path
// are followed when a disc is looked for, so a caller whose current folder
// may change gives it whole.
void RKSysSetCDTracksHome(const std::string& folder);

// The disc the device opens when none is installed: RK_CD_DEVICE (a drive
// or image), RK_CD_TRACKS (a folder of tracks), a disc in the default
// drive, then the publication's own "CD" or "cdaudio" folder; null for none.
std::unique_ptr<RKSysCDAudioDevice> RKSysFindCDAudioDisc();
