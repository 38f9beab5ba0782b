#include "platform/RKSysCDDisc.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>

#include "platform/RKSysAudioDecoder.h"
#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysEvent.h"
#include "platform/RKSysThread.h"
#include "platform/RKSysDebug.h"
#ifdef RK_LAZY_LIBRARIES
#include "platform/lazy/RKSysLazyLibrary.h"
extern "C" __attribute__((visibility("hidden"))) RKSysLazyLibrary rk_lazy_cdio_library;
#endif

namespace RKSysCDDiscImpl {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kCDLine = 0x1005;
// Track 1 of a pressed disc starts after the two-second lead-in.
constexpr int64_t kLeadIn = 150;
// The longest a disc can be (99 minutes): bounds a track file's length.
constexpr int64_t kMaxFrames = 99 * 60 * 75;
constexpr uint32_t kSamples = RKSysCDMedium::kSamplesPerFrame;

void Trace(const std::string& text)
{
    RKSysOutputDebugString(("CD audio: " + text + "\n").c_str());
}

std::mutex g_homeLock;
std::string g_home;

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "track07.flac", "Track7.wav": the track number, 0 for any other name.
int TrackNumberOf(const std::string& name)
{
    const std::string lower = Lower(name);
    if (lower.compare(0, 5, "track") != 0)
        return 0;
    size_t i = 5;
    int number = 0;
    while (i < lower.size() && i < 7 && std::isdigit(static_cast<unsigned char>(lower[i])))
        number = number * 10 + (lower[i++] - '0');
    if (i == 5 || (i < lower.size() && lower[i] != '.'))
        return 0;
    return number >= 1 && number <= 99 ? number : 0;
}

std::vector<std::pair<std::string, std::string>> ListFolder(const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> entries; // name, path
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir))
            entries.emplace_back(e->d_name, folder + "/" + e->d_name);
        closedir(dir);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A disc's tracks as files; a number without a file is a data track of no
// length (the first track of a mixed-mode disc usually is).
class TrackFiles final : public RKSysCDMedium {
public:
    bool Load(const std::string& folder)
    {
        m_folder = folder;
        std::vector<std::string> files(100);
        int last = 0;
        for (const auto& [name, path] : ListFolder(folder)) {
            const int number = TrackNumberOf(name);
            if (number && files[number].empty() && !IsFolder(path)) {
                files[number] = path;
                last = std::max(last, number);
            }
        }
        int64_t start = kLeadIn;
        for (int number = 1; number <= last; ++number) {
            Track track;
            track.start = start;
            track.audio = !files[number].empty();
            if (track.audio) {
                track.frames = FramesOf(files[number]);
                if (track.frames < 0) {
                    Trace("cannot decode " + files[number] + "; it plays as silence");
                    track.frames = 0;
                    track.audio = false;
                }
            }
            start += track.frames;
            m_tracks.push_back(track);
            m_files.push_back(track.audio ? files[number] : std::string());
        }
        return !m_tracks.empty();
    }

    const std::vector<Track>& GetTracks() const override { return m_tracks; }
    std::string Describe() const override { return "tracks in " + m_folder; }

    bool Seek(int64_t frame) override
    {
        m_decoder.Close();
        m_pending.clear();
        m_pendingAt = 0;
        m_index = m_tracks.size();
        for (size_t i = 0; i < m_tracks.size(); ++i) {
            if (frame >= m_tracks[i].start && frame < m_tracks[i].start + m_tracks[i].frames) {
                m_index = i;
                m_offset = (frame - m_tracks[i].start) * kSamples;
                OpenTrack();
                return true;
            }
        }
        return false;
    }

    bool Read(std::vector<int16_t>& out, uint32_t sampleFrames) override
    {
        uint32_t produced = 0;
        while (produced < sampleFrames && m_index < m_tracks.size()) {
            const int64_t trackSamples = m_tracks[m_index].frames * kSamples;
            if (m_offset >= trackSamples) {
                ++m_index;
                m_offset = 0;
                m_decoder.Close();
                m_pending.clear();
                m_pendingAt = 0;
                if (m_index < m_tracks.size())
                    OpenTrack();
                continue;
            }
            const uint32_t want = uint32_t(std::min<int64_t>(sampleFrames - produced, trackSamples - m_offset));
            uint32_t got = 0;
            if (m_pendingAt >= m_pending.size()) {
                m_pending.clear();
                m_pendingAt = 0;
                if (!m_decoder.IsOpen() || !m_decoder.Decode(m_pending) || m_pending.empty())
                    m_decoder.Close();
            }
            if (m_pendingAt < m_pending.size()) {
                got = std::min<uint32_t>(want, uint32_t((m_pending.size() - m_pendingAt) / 2));
                out.insert(out.end(), m_pending.begin() + ptrdiff_t(m_pendingAt),
                           m_pending.begin() + ptrdiff_t(m_pendingAt + 2 * size_t(got)));
                m_pendingAt += 2 * size_t(got);
            } else if (!m_decoder.IsOpen()) {
                // A data track, or a file shorter than its last frame: silence.
                got = want;
                out.insert(out.end(), 2 * size_t(got), 0);
            }
            m_offset += got;
            produced += got;
        }
        return produced > 0;
    }

private:
    static int64_t FramesOf(const std::string& path)
    {
        RKSysAudioDecoder decoder;
        if (!decoder.OpenFile(path.c_str(), kRate, 2))
            return -1;
        int64_t samples = decoder.GetDuration() * int64_t(kRate) / 10000000;
        if (samples <= 0) {
            // The container does not tell: count the decoded frames.
            std::vector<int16_t> block;
            samples = 0;
            while (samples < kMaxFrames * kSamples && decoder.Decode(block)) {
                samples += int64_t(block.size() / 2);
                block.clear();
            }
        }
        return std::min<int64_t>((samples + kSamples - 1) / kSamples, kMaxFrames);
    }

    void OpenTrack()
    {
        if (m_files[m_index].empty() || !m_decoder.OpenFile(m_files[m_index].c_str(), kRate, 2))
            return;
        if (m_offset > 0)
            m_decoder.Seek(m_offset * 10000000 / int64_t(kRate));
    }

    std::string m_folder;
    std::vector<Track> m_tracks;
    std::vector<std::string> m_files;
    RKSysAudioDecoder m_decoder;
    std::vector<int16_t> m_pending;
    size_t m_pendingAt = 0;
    size_t m_index = 0;
    int64_t m_offset = 0; // sample frames into the track
};

// A drive, or a disc image libcdio's image drivers read.
class Drive final : public RKSysCDMedium {
public:
    ~Drive() override
    {
        if (m_cdio)
            cdio_destroy(m_cdio);
    }

    bool Open(const std::string& path)
    {
        m_path = path;
        m_image = !path.empty() && !IsDevice(path);
        m_cdio = cdio_open(path.empty() ? nullptr : path.c_str(), path.empty() ? DRIVER_DEVICE : DRIVER_UNKNOWN);
        if (!m_cdio)
            return false;
        if (m_path.empty()) {
            if (char* name = cdio_get_default_device(m_cdio)) {
                m_path = name;
                std::free(name);
            }
        }
        return ReadContents();
    }

    const std::vector<Track>& GetTracks() const override { return m_tracks; }
    bool IsPresent() override { return m_cdio && !m_tracks.empty(); }
    std::string Describe() const override { return (m_image ? "disc image " : "drive ") + m_path; }

    void SetDoorOpen(bool open) override
    {
        if (m_image || m_path.empty())
            return;
        if (open) {
            if (m_cdio)
                cdio_destroy(m_cdio);
            m_cdio = nullptr;
            m_tracks.clear();
            cdio_eject_media_drive(m_path.c_str());
        } else {
            driver_id_t driver = DRIVER_DEVICE;
            cdio_close_tray(m_path.c_str(), &driver);
            if (!m_cdio)
                m_cdio = cdio_open(m_path.c_str(), DRIVER_DEVICE);
            if (m_cdio)
                ReadContents();
        }
    }

    bool Seek(int64_t frame) override
    {
        m_frame = frame;
        m_pending.clear();
        m_pendingAt = 0;
        return IsPresent() && frame >= kLeadIn && frame < End();
    }

    bool Read(std::vector<int16_t>& out, uint32_t sampleFrames) override
    {
        uint32_t produced = 0;
        while (produced < sampleFrames) {
            if (m_pendingAt >= m_pending.size() && !Fill())
                break;
            const uint32_t got =
                std::min<uint32_t>(sampleFrames - produced, uint32_t((m_pending.size() - m_pendingAt) / 2));
            out.insert(out.end(), m_pending.begin() + ptrdiff_t(m_pendingAt),
                       m_pending.begin() + ptrdiff_t(m_pendingAt + 2 * size_t(got)));
            m_pendingAt += 2 * size_t(got);
            produced += got;
        }
        return produced > 0;
    }

private:
    static bool IsDevice(const std::string& path)
    {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && (S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode));
    }

    bool ReadContents()
    {
        m_tracks.clear();
        const track_t first = cdio_get_first_track_num(m_cdio);
        const track_t count = cdio_get_num_tracks(m_cdio);
        if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0)
            return false;
        const int last = std::min(int(first) + int(count) - 1, 99);
        for (int number = 1; number <= last; ++number) {
            Track track;
            if (number < first) {
                track.start = m_tracks.empty() ? kLeadIn : m_tracks.back().start + m_tracks.back().frames;
                track.audio = false;
            } else {
                const lsn_t start = cdio_get_track_lsn(m_cdio, track_t(number));
                const lsn_t end = cdio_get_track_last_lsn(m_cdio, track_t(number));
                if (start == CDIO_INVALID_LSN || end == CDIO_INVALID_LSN || end < start)
                    return false;
                track.start = int64_t(start) + kLeadIn;
                track.frames = int64_t(end) - start + 1;
                track.audio = cdio_get_track_format(m_cdio, track_t(number)) == TRACK_FORMAT_AUDIO;
            }
            m_tracks.push_back(track);
        }
        return true;
    }

    int64_t End() const { return m_tracks.empty() ? 0 : m_tracks.back().start + m_tracks.back().frames; }

    // The next sectors at the reading position; data sectors and sectors
    // the drive cannot read come as silence, so a play keeps its length.
    bool Fill()
    {
        constexpr int64_t kSectors = 25;
        const int64_t end = End();
        if (m_frame >= end)
            return false;
        const int64_t count = std::min(kSectors, end - m_frame);
        m_pending.assign(size_t(count) * kSamples * 2, 0);
        m_pendingAt = 0;
        bool audio = false;
        for (const Track& t : m_tracks)
            if (m_frame >= t.start && m_frame < t.start + t.frames)
                audio = t.audio;
        if (audio) {
            std::vector<uint8_t> raw(size_t(count) * CDIO_CD_FRAMESIZE_RAW);
            if (cdio_read_audio_sectors(m_cdio, raw.data(), lsn_t(m_frame - kLeadIn), uint32_t(count)) ==
                DRIVER_OP_SUCCESS) {
                // Disc samples are little-endian 16-bit stereo.
                for (size_t i = 0; i < m_pending.size(); ++i)
                    m_pending[i] = int16_t(uint16_t(raw[2 * i]) | uint16_t(raw[2 * i + 1]) << 8);
            }
        }
        m_frame += count;
        return true;
    }

    CdIo_t* m_cdio = nullptr;
    std::string m_path;
    bool m_image = false;
    std::vector<Track> m_tracks;
    int64_t m_frame = 0;
    std::vector<int16_t> m_pending;
    size_t m_pendingAt = 0;
};

uint32_t PackMSF(int64_t frames)
{
    return uint32_t(frames / 4500) | uint32_t(frames / 75 % 60) << 8 | uint32_t(frames % 75) << 16;
}

// Plays a medium's ranges into the mixer. The mixer takes the samples a
// reading thread keeps ahead of it; the thread also reports a finished play,
// outside the mixer's lock, as a drive's completion.
class Device final : public RKSysCDAudioDevice, public RKSysAudioMixerSource {
public:
    explicit Device(std::unique_ptr<RKSysCDMedium> medium) : m_medium(std::move(medium))
    {
        // A play can end in the mix at once; the mixer waits for the end's
        // consumer only once that consumer has waited, so the thread must be
        // in its wait before the device is handed out.
        if (m_thread.Start([this] { Body(); }))
            m_wake.WaitForWaiter(RK_SYS_INFINITE);
    }

    ~Device() override
    {
        {
            std::lock_guard<std::recursive_mutex> lock(RKSysAudioMixer::Get().GetLock());
            m_quit = true;
            m_playing = false;
        }
        m_wake.Set();
        m_thread.Join();
        RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
        if (m_added)
            mixer.RemoveSource(this);
        mixer.ForgetEvent(&m_wake);
    }

    bool IsMediaPresent() override
    {
        std::lock_guard<std::mutex> lock(m_readLock);
        return m_medium->IsPresent();
    }

    int32_t GetTrackCount() override
    {
        std::lock_guard<std::mutex> lock(m_readLock);
        return int32_t(m_medium->GetTracks().size());
    }

    bool GetTrackStart(int32_t track, uint32_t& msf) override
    {
        std::lock_guard<std::mutex> lock(m_readLock);
        const auto& tracks = m_medium->GetTracks();
        if (track < 1 || size_t(track) > tracks.size())
            return false;
        msf = PackMSF(tracks[size_t(track) - 1].start);
        return true;
    }

    bool GetTrackLength(int32_t track, uint32_t& msf) override
    {
        std::lock_guard<std::mutex> lock(m_readLock);
        const auto& tracks = m_medium->GetTracks();
        if (track < 1 || size_t(track) > tracks.size())
            return false;
        msf = PackMSF(tracks[size_t(track) - 1].frames);
        return true;
    }

    void SetDoorOpen(bool open) override
    {
        Stop();
        std::lock_guard<std::mutex> lock(m_readLock);
        m_medium->SetDoorOpen(open);
    }

    bool Play(uint32_t from, bool hasFrom, uint32_t to, bool hasTo) override
    {
        // The play starts at the present frame (the reading thread may need
        // the lock below for the render to go on).
        RKSysAudioMixer::Get().CatchUp();
        std::lock_guard<std::mutex> lock(m_readLock);
        const auto& tracks = m_medium->GetTracks();
        if (tracks.empty())
            return false;
        const int64_t discEnd = tracks.back().start + tracks.back().frames;
        int64_t start = m_resume;
        if (hasFrom || start < tracks.front().start || start >= discEnd) {
            uint32_t track = from & 0xFF;
            if (track == 0)
                track = 1;
            if (track > tracks.size())
                return false;
            start = tracks[track - 1].start + OffsetOf(from);
        }
        int64_t end = discEnd;
        if (hasTo && (to & 0xFF) >= 1 && (to & 0xFF) <= tracks.size())
            end = std::min(discEnd, tracks[(to & 0xFF) - 1].start + OffsetOf(to));
        else if (hasTo && (to & 0xFF) == 0)
            return false;
        if (start > end)
            return false;
        RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
        mixer.Start();
        const int64_t samples = (end - start) * kSamples;
        m_lengthMs = (samples * 1000 + kRate - 1) / kRate;
        std::vector<int16_t> ahead;
        if (samples > 0 && m_medium->Seek(start))
            m_medium->Read(ahead, uint32_t(std::min<int64_t>(samples, kAhead)));
        std::lock_guard<std::recursive_mutex> mix(mixer.GetLock());
        if (!m_added) {
            mixer.AddSource(this);
            m_added = true;
        }
        ++m_generation;
        m_buffer = std::move(ahead);
        m_bufferAt = 0;
        m_start = start;
        m_played = 0;
        m_total = samples;
        m_unread = samples - int64_t(m_buffer.size() / 2);
        m_asked = false;
        m_playing = true;
        m_finished = false;
        if (samples == 0) {
            // An empty range ends at once, as the drive reports it.
            m_playing = false;
            m_finished = true;
            mixer.Signal(&m_wake);
        }
        return true;
    }

    void Stop() override
    {
        RKSysAudioMixer::Get().CatchUp();
        std::lock_guard<std::mutex> lock(m_readLock);
        std::lock_guard<std::recursive_mutex> mix(RKSysAudioMixer::Get().GetLock());
        if (m_playing)
            m_resume = m_start + m_played / kSamples;
        m_playing = false;
        m_finished = false;
        m_buffer.clear();
        m_bufferAt = 0;
        ++m_generation;
    }

    void MixInto(int32_t* acc, uint32_t frames) override
    {
        if (!m_playing)
            return;
        const int64_t available = int64_t(m_buffer.size() - m_bufferAt) / 2;
        const uint32_t n = uint32_t(std::min<int64_t>({int64_t(frames), available, m_total - m_played}));
        const int16_t* samples = m_buffer.data() + m_bufferAt;
        for (uint32_t i = 0; i < 2 * n; ++i)
            acc[i] += samples[i];
        m_bufferAt += 2 * size_t(n);
        m_played += n;
        RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
        if (m_played >= m_total || (available <= n && m_unread <= 0)) {
            m_playing = false;
            m_finished = true;
            m_resume = m_start + m_played / kSamples;
            mixer.Signal(&m_wake);
        } else if (!m_asked && m_unread > 0 && available - n < kAhead / 2) {
            m_asked = true;
            mixer.Signal(&m_wake);
        }
    }

    uint32_t GetLine() const override { return kCDLine; }
    int64_t GetPlayLength() const override { return m_lengthMs; }

private:
    static constexpr int64_t kAhead = 2 * kRate; // sample frames kept ahead of the mix

    static int64_t OffsetOf(uint32_t tmsf)
    {
        return (int64_t((tmsf >> 8) & 0xFF) * 60 + ((tmsf >> 16) & 0xFF)) * 75 + ((tmsf >> 24) & 0xFF);
    }

    void Body()
    {
        RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
        for (;;) {
            m_wake.Wait();
            bool finished = false;
            {
                std::lock_guard<std::recursive_mutex> mix(mixer.GetLock());
                if (m_quit)
                    return;
                finished = m_finished;
                m_finished = false;
            }
            if (finished) {
                RKSysCDAudioPlayDone();
                continue;
            }
            std::lock_guard<std::mutex> lock(m_readLock);
            uint64_t generation = 0;
            int64_t want = 0;
            {
                std::lock_guard<std::recursive_mutex> mix(mixer.GetLock());
                if (!m_playing || m_unread <= 0)
                    continue;
                generation = m_generation;
                want = std::min(m_unread, kAhead - int64_t(m_buffer.size() - m_bufferAt) / 2);
            }
            std::vector<int16_t> more;
            if (want > 0 && !m_medium->Read(more, uint32_t(want)))
                more.clear();
            std::lock_guard<std::recursive_mutex> mix(mixer.GetLock());
            if (generation != m_generation || !m_playing)
                continue;
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + ptrdiff_t(m_bufferAt));
            m_bufferAt = 0;
            m_buffer.insert(m_buffer.end(), more.begin(), more.end());
            // A medium that ends early ends the play where it ends.
            m_unread = more.empty() ? 0 : m_unread - int64_t(more.size() / 2);
            m_asked = false;
        }
    }

    std::unique_ptr<RKSysCDMedium> m_medium;
    std::mutex m_readLock; // the medium and the play's range
    RKSysEvent m_wake{false};
    RKSysThread m_thread;
    // Under the mixer's lock.
    std::vector<int16_t> m_buffer;
    size_t m_bufferAt = 0;
    int64_t m_start = 0;  // disc frame the play began at
    int64_t m_played = 0; // sample frames mixed
    int64_t m_total = 0;  // sample frames of the range
    int64_t m_unread = 0; // sample frames of the range not yet read
    int64_t m_resume = 0; // disc frame a play without a start resumes at
    uint64_t m_generation = 0;
    int64_t m_lengthMs = -1;
    bool m_playing = false;
    bool m_finished = false;
    bool m_asked = false;
    bool m_added = false;
    bool m_quit = false;
};

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace RKSysCDDiscImpl

std::unique_ptr<RKSysCDMedium> RKSysOpenCDTrackFolder(const std::string& folder)
{
    if (!RKSysCDDiscImpl::IsFolder(folder))
        return nullptr;
    auto medium = std::make_unique<RKSysCDDiscImpl::TrackFiles>();
    if (!medium->Load(folder))
        return nullptr;
    return medium;
}

std::unique_ptr<RKSysCDMedium> RKSysOpenCDDrive(const std::string& path)
{
    // libcdio reports a missing drive on standard error; a machine without
    // one is the usual case here.
#ifdef RK_LAZY_LIBRARIES
    *static_cast<cdio_log_level_t*>(RKSysLazyDataAddress(&rk_lazy_cdio_library, "cdio_loglevel_default")) =
        CDIO_LOG_ERROR;
#else
    cdio_loglevel_default = CDIO_LOG_ERROR;
#endif
    auto medium = std::make_unique<RKSysCDDiscImpl::Drive>();
    if (!medium->Open(path))
        return nullptr;
    return medium;
}

std::unique_ptr<RKSysCDAudioDevice> RKSysMakeCDAudioDevice(std::unique_ptr<RKSysCDMedium> medium)
{
    if (!medium)
        return nullptr;
    RKSysCDDiscImpl::Trace("playing the " + medium->Describe());
    return std::make_unique<RKSysCDDiscImpl::Device>(std::move(medium));
}

void RKSysSetCDTracksHome(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(RKSysCDDiscImpl::g_homeLock);
    RKSysCDDiscImpl::g_home = folder;
}

std::unique_ptr<RKSysCDAudioDevice> RKSysFindCDAudioDisc()
{
    using namespace RKSysCDDiscImpl;
    const std::string device = Env("RK_CD_DEVICE");
    if (!device.empty())
        return RKSysMakeCDAudioDevice(RKSysOpenCDDrive(device));
    const std::string tracks = Env("RK_CD_TRACKS");
    if (!tracks.empty())
        return RKSysMakeCDAudioDevice(RKSysOpenCDTrackFolder(tracks));
    if (auto drive = RKSysOpenCDDrive(""))
        return RKSysMakeCDAudioDevice(std::move(drive));
    std::string home;
    {
        std::lock_guard<std::mutex> lock(g_homeLock);
        home = g_home;
    }
    if (home.empty())
        return nullptr;
    if (char* absolute = realpath(home.c_str(), nullptr)) {
        home = absolute;
        std::free(absolute);
    }
    for (const auto& [name, path] : ListFolder(home)) {
        const std::string lower = Lower(name);
        if ((lower == "cd" || lower == "cdaudio") && IsFolder(path))
            if (auto folder = RKSysOpenCDTrackFolder(path))
                return RKSysMakeCDAudioDevice(std::move(folder));
    }
    return nullptr;
}
