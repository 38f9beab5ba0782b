#include "PLXCommon/Actions/PLXShuffleAction.h"

#include <cmath>
#include <utility>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXDisplayData.h"
#include "rklib2/RKUtil2/RKRand.h"

int32_t PLXShuffleAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return PLXObjectAction::Attach(host);
}

void PLXShuffleAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    PLXMultiObjectAction::Detach(host);
}

int32_t PLXShuffleAction::GetDuration(PLXRecursiveObjectContainer*, int32_t& kind)
{
    kind = 1;
    return 0;
}

PLXProlongedObjectAction* PLXShuffleAction::CloneForTarget(const PLXObjectCode& code)
{
    auto* copy = new PLXShuffleAction(*this);
    copy->SetTarget(code);
    return copy;
}

std::vector<int32_t> PLXShuffleAction::DrawPermutation(int32_t n)
{
    std::vector<int32_t> slots(size_t(n > 0 ? n : 0), 0);
    if (n <= RK_RAND_MAX) {
        for (int32_t c = 0; c < n;) {
            const int64_t d = int64_t(RKRand()) * n / RK_RAND_MAX;
            if (d < n && slots[size_t(d)] == 0)
                slots[size_t(d)] = ++c;
        }
        return slots;
    }
    for (int32_t i = 0; i < n; ++i)
        slots[size_t(i)] = i + 1;
    // Two draws make 30 bits, enough for any count of objects.
    for (int32_t i = n - 1; i > 0; --i) {
        const int64_t r = int64_t(RKRand()) << 15 | RKRand();
        std::swap(slots[size_t(i)], slots[size_t(r % (i + 1))]);
    }
    return slots;
}

int32_t PLXShuffleAction::Execute(PLXActionNotifyCallback*, int32_t)
{
    auto* under = dynamic_cast<PLXRecursiveObjectContainer*>(m_host);
    if (!under)
        under = m_host ? m_host->GetPageInstance() : nullptr;
    if (!under)
        return 1;
    std::vector<PLXActiveGraphicalObject*> objects;
    std::vector<RKPoint> places;
    for (const PLXObjectCode& code : GetTargets()) {
        auto* object = dynamic_cast<PLXActiveGraphicalObject*>(under->FindChildByCode(code, true));
        if (!object)
            continue;
        RKRect r;
        object->GetDesignRect(r);
        // The place includes where the object has been moved to.
        const PLXDisplayData* data = object->GetDisplayData();
        const int32_t dx = data ? int32_t(std::trunc(data->GetX())) : 0;
        const int32_t dy = data ? int32_t(std::trunc(data->GetY())) : 0;
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
        objects.push_back(object);
        places.push_back(r.Center());
    }
    const std::vector<int32_t> slots = DrawPermutation(int32_t(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i) {
        RKRect own;
        objects[i]->GetDesignRect(own);
        const RKPoint target = places[size_t(slots[i] - 1)], from = own.Center();
        PLXDisplayData record;
        record.SetX(float(target.x - from.x));
        record.SetY(float(target.y - from.y));
        objects[i]->SetDisplayData(record);
    }
    return 1;
}
