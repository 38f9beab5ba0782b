#include "platform/RKSysBeep.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysDisplayBackend.h"

namespace RKSysBeepImpl {

std::mutex g_lock;
std::vector<uint32_t> g_recorded;

int32_t FrequencyOf(uint32_t type)
{
    switch (type) {
    case 16: return 440;
    case 32: return 660;
    case 48: return 550;
    case 64: return 880;
    case 0: return 750;
    default: return 1000;
    }
}

// One tone in the mixer from the present frame; it leaves the mixer and
// deletes itself once played.
class Tone : public RKSysAudioMixerSource {
public:
    Tone(int32_t frequency, int32_t milliseconds)
        : m_count(int32_t(RKSysAudioMixer::kRate) * milliseconds / 1000),
          m_step(2.0 * 3.14159265358979323846 * frequency / RKSysAudioMixer::kRate)
    {
    }

    void MixInto(int32_t* accumulator, uint32_t frames) override
    {
        for (uint32_t i = 0; i < frames && m_at < m_count; ++i, ++m_at) {
            // Short fades at both ends keep the tone from clicking.
            const double envelope = std::min(1.0, std::min(m_at, m_count - 1 - m_at) / 200.0);
            const int32_t v = int32_t(std::sin(m_step * m_at) * 8000.0 * envelope);
            accumulator[2 * i] += v;
            accumulator[2 * i + 1] += v;
        }
        if (m_at >= m_count) {
            RKSysAudioMixer::Get().RemoveSource(this);
            delete this;
        }
    }

private:
    int32_t m_count;
    int32_t m_at = 0;
    double m_step;
};

bool PlayTone(int32_t frequency, int32_t milliseconds)
{
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    if (!mixer.Start())
        return false;
    mixer.CatchUp();
    mixer.AddSource(new Tone(frequency, milliseconds));
    return true;
}

} // namespace RKSysBeepImpl

bool RKSysMessageBeep(uint32_t type)
{
    using namespace RKSysBeepImpl;
    if (RKSysGetDisplayBackend().IsHeadless()) {
        {
            std::lock_guard<std::mutex> lock(g_lock);
            g_recorded.push_back(type);
        }
        PlayTone(FrequencyOf(type), 150);
        return true;
    }
    return PlayTone(FrequencyOf(type), 150);
}

std::vector<uint32_t> RKSysGetRecordedBeeps()
{
    using namespace RKSysBeepImpl;
    std::lock_guard<std::mutex> lock(g_lock);
    return g_recorded;
}
