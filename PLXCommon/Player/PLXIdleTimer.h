#pragma once
// Ends a period of inactivity: when nobody touches the player for the
// publication's time-out, it goes to the time-out page (or leaves the
// publication when the options say so), and keeps doing so every period.
#include <cstdint>

class IPLXRunViewManager;
class PLXApp;
struct PLXObjectCode;

class PLXIdleTimer {
public:
    static constexpr uint32_t kNoTime = 0xFFFFFFFFu;
    static constexpr uint32_t kCheckInterval = 1000;

    // The views are asked whether they saw input; null: never.
    explicit PLXIdleTimer(PLXApp& app, IPLXRunViewManager* views = nullptr) : m_app(app), m_views(views) {}
    void SetRunViewManager(IPLXRunViewManager* views) { m_views = views; }

    void Start(uint32_t period);
    void Restart();
    // Called by the message loop once the next check time is reached.
    void Update();
    void Fire();
    void GotoTimeoutPage(const PLXObjectCode& page);
    void ExitOnTimeout();

    bool IsRunning() const { return m_running != 0; }
    uint32_t GetPeriod() const { return m_period; }
    uint32_t GetNextCheckTime() const { return m_nextCheck; }
    uint32_t GetDeadline() const { return m_deadline; }

private:
    void Post(int32_t actionCode, const PLXObjectCode& destination);

    PLXApp& m_app;
    IPLXRunViewManager* m_views;
    int32_t m_running = 0;
    uint32_t m_period = 0;
    uint32_t m_nextCheck = kNoTime;
    uint32_t m_deadline = 0;
};
