#pragma once
// The tab stops of one paragraph: explicit stops in the order they were
// added (not sorted), and default stops at multiples of a width.
#include <cstdint>
#include <memory>
#include <vector>

class RKTextTab {
public:
    enum Kind : int32_t { kLeft = 0, kRight = 1, kCentre = 2, kDecimal = 3 };

    RKTextTab();
    // A copy is a new stop: it takes a new id.
    RKTextTab(const RKTextTab& other);
    RKTextTab& operator=(const RKTextTab&) = delete;
    virtual ~RKTextTab() = default;

    void SetPosition(float position) { m_position = position; }
    float GetPosition() const { return m_position; }
    void SetKind(int32_t kind) { m_kind = kind; }
    int32_t GetKind() const { return m_kind; }
    int32_t GetId() const { return m_id; }

private:
    int32_t m_id;
    float m_position = 0.0f;
    int32_t m_kind = kLeft;
};

class RKTextTabManager {
public:
    RKTextTabManager() = default;
    virtual ~RKTextTabManager() = default;

    // Replaces a stop at the same position; takes the tab and nulls the
    // caller's pointer.
    void AddTab(RKTextTab** tab);
    void RemoveTabAt(float position);
    void RemoveTab(const RKTextTab* tab);
    void RemoveTabById(int32_t id);
    void RemoveAll() { m_tabs.clear(); }
    // The first stop in list order that lies after x (right and centre
    // stops: at or after); x moves to it. Without one, x moves to the next
    // default stop and the answer is null.
    RKTextTab* FindNextTab(float* x);
    // A width of 0 or less (or not a number) would put every default stop at
    // one place: such values are ignored.
    void SetDefaultWidth(float width);
    float GetDefaultWidth() const { return m_defaultWidth; }
    int32_t GetTabCount() const { return int32_t(m_tabs.size()); }

private:
    std::vector<std::unique_ptr<RKTextTab>> m_tabs;
    float m_defaultWidth = 30.0f;
};
