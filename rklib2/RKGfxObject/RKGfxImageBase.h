#pragma once
// The bookkeeping every image kind shares: users, nested loads, listeners
// and reload. The kinds draw, size, load and answer the capability
// questions; the base is never made on its own.
#include <cstdint>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKGfxImageBase : public RKUnknown, public virtual IRKGfxImage {
public:
    bool QueryInterface(RKREFIID iid, void** out) override;

    void AddUser() override { ++m_userCount; }
    void RemoveUser() override
    {
        if (m_userCount > 0)
            --m_userCount;
    }
    bool HasUsers() override { return m_userCount > 0; }
    bool IsLoaded() override { return m_loadCount > 0; }
    int32_t GetFlag() override { return 0; }
    // The same listener added twice is held twice.
    void AddListener(IRKGfxImageObject* listener) override;
    void RemoveListener(IRKGfxImageObject* listener) override;
    // However many loads there were, the image ends loaded once.
    void Reload() override;
    // Tells every listener that the picture has a new frame to show.
    void NotifyFrame(int32_t value);

    int32_t GetUserCount() const { return m_userCount; }
    int32_t GetLoadCount() const { return m_loadCount; }
    const std::vector<IRKGfxImageObject*>& GetListeners() const { return m_listeners; }

protected:
    RKGfxImageBase() = default;
    ~RKGfxImageBase() override;

    // For the kinds' Load and Unload, after their own work.
    bool AddLoad()
    {
        ++m_loadCount;
        return true;
    }
    void RemoveLoad()
    {
        if (m_loadCount > 0)
            --m_loadCount;
    }

private:
    std::vector<IRKGfxImageObject*> m_listeners; // each holds a reference
    int32_t m_userCount = 0;
    int32_t m_loadCount = 0;
};
