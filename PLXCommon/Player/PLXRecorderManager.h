#pragma once
// Keeps the replay of recorded input going: while active, asks every run
// view on each update to replay what is due, and sleeps until the earliest
// time any view asks for.
#include <cstdint>

#include "rklib2/RKUtil2/RKUpdateTarget.h"

class IPLXRunViewManager;

class PLXRecorderManager : public RKUpdateTarget {
public:
    explicit PLXRecorderManager(IPLXRunViewManager* views = nullptr) : m_views(views) {}
    void SetRunViewManager(IPLXRunViewManager* views) { m_views = views; }

    void SetActive(bool active);
    bool IsActive() const { return m_active != 0; }
    // A view started a newly shown page.
    void Reschedule();
    bool UpdateScheduled(uint32_t time, uint32_t& next) override;

private:
    IPLXRunViewManager* m_views;
    uint8_t m_active = 0;
};
