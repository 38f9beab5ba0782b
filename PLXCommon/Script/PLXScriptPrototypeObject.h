#pragma once
// The prototype shared by every object of one script class: the rows of the
// class's method tables (most-derived first, the first row of a name wins),
// with each name's expression-safe flag and method number. The application's
// prototype cache owns it; a final release leaves it alive.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptBuiltInObject.h"

class PLXScriptPrototypeObject : public RKScriptBuiltInObject {
public:
    static constexpr int32_t BucketCount = 11;

    // A null-ended list of tables, most-derived first.
    explicit PLXScriptPrototypeObject(const PLXScriptMethodEntry* const* tables);
    PLXScriptPrototypeObject(std::initializer_list<const PLXScriptMethodEntry*> tables);
    ~PLXScriptPrototypeObject() override;

    RKScriptObject* CreateBuiltInFunction(RKScriptNativeMethod callback, const RKString& name) override;
    void FinalRelease() override;

    // 0 when no table lists the name.
    uint8_t GetExpressionSafe(const RKString& name) const;
    // 0 when no table lists the name.
    int32_t GetMethodNumber(const RKString& name) const;

private:
    struct NameEntry {
        RKString name;
        int32_t value;
    };
    using NameTable = std::vector<NameEntry>[BucketCount];
    struct Layout;

    // Every prototype of the same rows reads one layout made for the
    // process: a page's and the publication's prototypes are made again for
    // every player, with the same rows.
    static const Layout* LayoutOf(const PLXScriptMethodEntry* const* tables, size_t count);
    static const NameEntry* FindName(const NameTable& table, const RKString& name);
    static int32_t BucketOf(const RKString& name);

    const Layout* m_layout = nullptr;
};
