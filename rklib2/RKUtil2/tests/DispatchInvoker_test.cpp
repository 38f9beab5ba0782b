#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rklib2/RKUtil2/RKDispatchInvoker.h"
#include "rklib2/RKUtil2/RKDispatchObject.h"

namespace {

// A player control's automation surface, built on the project's dispatch
// object; it also records the raw arguments of every call.
class PlayerControl : public RKDispatchObject {
public:
    std::vector<std::string> log;
    std::vector<std::vector<int32_t>> rawArguments; // I4 values in dispatch order
    int32_t scaleMode = 0;
    int32_t frame = 0;
    bool* destroyed = nullptr;

    PlayerControl()
    {
        AddMethod(u"Play", [this](std::span<const RKVariant>, RKVariant*) {
            log.push_back("Play");
            return RK_DISP_S_OK;
        });
        AddMethod(u"GotoFrame", [this](std::span<const RKVariant> a, RKVariant*) {
            if (a.size() != 1 || a[0].GetType() != RK_VT_I4)
                return RK_DISP_E_BADPARAMCOUNT;
            frame = a[0].GetInt();
            return RK_DISP_S_OK;
        });
        AddMethod(u"SetVariable", [this](std::span<const RKVariant> a, RKVariant*) {
            if (a.size() != 2)
                return RK_DISP_E_BADPARAMCOUNT;
            log.push_back("SetVariable " + std::to_string(a[0].GetInt()) + " " + std::to_string(a[1].GetInt()));
            return RK_DISP_S_OK;
        });
        AddMethod(u"Sum3", [](std::span<const RKVariant> a, RKVariant* result) {
            *result = RKVariant::FromInt(a[0].GetInt() * 100 + a[1].GetInt() * 10 + a[2].GetInt());
            return RK_DISP_S_OK;
        });
        AddMethod(u"Types", [this](std::span<const RKVariant> a, RKVariant*) {
            for (const RKVariant& v : a)
                log.push_back("type " + std::to_string(v.GetType()) + " " + std::to_string(v.GetInt()));
            return RK_DISP_S_OK;
        });
        AddMethod(u"Fails", [](std::span<const RKVariant>, RKVariant*) { return int32_t(0x80040200u); });
        AddProperty(
            u"ScaleMode",
            [this](RKVariant* r) {
                *r = RKVariant::FromInt(scaleMode);
                return RK_DISP_S_OK;
            },
            [this](const RKVariant& v) {
                scaleMode = v.GetInt();
                return RK_DISP_S_OK;
            });
    }
    ~PlayerControl() override
    {
        if (destroyed)
            *destroyed = true;
    }

    int32_t Invoke(int32_t id, RKREFIID iid, uint32_t locale, uint16_t flags, RKDispatchParams* params,
                   RKVariant* result, RKDispatchExceptionInfo* exception, uint32_t* argumentError) override
    {
        std::vector<int32_t> raw;
        for (uint32_t i = 0; params && i < params->argumentCount; ++i)
            raw.push_back(params->arguments[i].GetInt());
        rawArguments.push_back(raw);
        EXPECT_EQ(locale, RK_LOCALE_SYSTEM_DEFAULT);
        EXPECT_TRUE(IsEqualGUID(iid, IID_RKNull));
        EXPECT_EQ(exception, nullptr);
        EXPECT_EQ(argumentError, nullptr);
        return RKDispatchObject::Invoke(id, iid, locale, flags, params, result, exception, argumentError);
    }
};

struct InvokerFixture : ::testing::Test {
    PlayerControl* control = new PlayerControl;
    RKDispatchInvoker invoker;
    InvokerFixture() { invoker.SetDispatch(control); }
    ~InvokerFixture() override { control->Release(); }
};

TEST_F(InvokerFixture, UnknownMembersFailAndAreNotCached)
{
    RKVariant result;
    EXPECT_EQ(invoker.Call("Rewind", &result), RK_DISP_E_FAIL);
    EXPECT_EQ(invoker.GetCacheCount(), 0);
    EXPECT_EQ(invoker.Call("Rewind", &result), RK_DISP_E_FAIL);
    EXPECT_EQ(control->GetNameLookupCount(), 2) << "the object is asked again";
    EXPECT_TRUE(control->rawArguments.empty()) << "nothing was invoked";
}

TEST_F(InvokerFixture, EachNameIsLookedUpOnce)
{
    EXPECT_EQ(invoker.CallNoResult("Play"), RK_DISP_S_OK);
    EXPECT_EQ(invoker.CallNoResult("Play"), RK_DISP_S_OK);
    EXPECT_EQ(control->GetNameLookupCount(), 1);
    EXPECT_EQ(control->log, (std::vector<std::string>{"Play", "Play"}));
    EXPECT_EQ(invoker.GetCacheCount(), 1);

    // The cache compares names byte for byte; the object ignores case.
    EXPECT_EQ(invoker.CallNoResult("play"), RK_DISP_S_OK);
    EXPECT_EQ(invoker.GetCacheCount(), 2);
    EXPECT_EQ(invoker.GetDispID("play"), invoker.GetDispID("Play"));
    EXPECT_EQ(control->GetNameLookupCount(), 2);

    // Many names spread over the buckets and all stay found.
    const char* names[] = {"Play", "GotoFrame", "SetVariable", "Sum3", "Types", "Fails", "ScaleMode"};
    std::vector<int32_t> ids;
    for (const char* n : names)
        ids.push_back(invoker.GetDispID(n));
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(invoker.GetDispID(names[i]), ids[i]);
    EXPECT_EQ(control->GetNameLookupCount(), 2 + 6);
}

TEST_F(InvokerFixture, ArgumentsGoLastFirst)
{
    RKVariant a = RKVariant::FromInt(1), b = RKVariant::FromInt(2), c = RKVariant::FromInt(3), result;
    EXPECT_EQ(invoker.Call("SetVariable", &result, &a, &b), RK_DISP_S_OK);
    ASSERT_EQ(control->rawArguments.back(), (std::vector<int32_t>{2, 1}))
        << "the first argument in the last position";
    EXPECT_EQ(control->log.back(), "SetVariable 1 2");
    EXPECT_EQ(invoker.Call("Sum3", &result, &a, &b, &c), RK_DISP_S_OK);
    EXPECT_EQ(result.GetInt(), 123);
    EXPECT_EQ(control->rawArguments.back(), (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(invoker.Call("GotoFrame", &result, &c), RK_DISP_S_OK);
    EXPECT_EQ(control->frame, 3);
    EXPECT_EQ(invoker.Call("GotoFrame", &result), RK_DISP_E_BADPARAMCOUNT) << "the object's own status";
    EXPECT_EQ(invoker.Call("Fails", &result), int32_t(0x80040200u));
}

TEST_F(InvokerFixture, PropertiesAndUncopyableArguments)
{
    EXPECT_EQ(invoker.PutProperty("ScaleMode", RKVariant::FromInt(2)), RK_DISP_S_OK);
    EXPECT_EQ(control->scaleMode, 2);
    RKVariant value;
    EXPECT_EQ(invoker.GetProperty("ScaleMode", &value), RK_DISP_S_OK);
    EXPECT_EQ(value.GetType(), RK_VT_I4);
    EXPECT_EQ(value.GetInt(), 2);
    // A property put without the put flag's named argument is refused by the object.
    RKVariant three = RKVariant::FromInt(3);
    EXPECT_NE(invoker.Call("ScaleMode", &value, &three), RK_DISP_S_OK);

    RKVariant odd = RKVariant::WithRawType(0x4242), fine = RKVariant::FromInt(9);
    RKVariant result;
    EXPECT_EQ(invoker.Call("Types", &result, &odd, &fine), RK_DISP_S_OK);
    EXPECT_EQ(control->log[0], "type " + std::to_string(RK_VT_ERROR) + " " + std::to_string(RK_DISP_E_BADVARTYPE))
        << "an argument that cannot be copied arrives as an error value";
    EXPECT_EQ(control->log[1], "type 3 9");
}

TEST(DispatchInvoker, WithoutAnObjectEveryCallFails)
{
    RKDispatchInvoker invoker;
    RKVariant v = RKVariant::FromInt(1), result;
    EXPECT_EQ(invoker.GetDispID("Play"), -1);
    EXPECT_EQ(invoker.Call("Play", &result), RK_DISP_E_FAIL);
    EXPECT_EQ(invoker.Call("Play", &result, &v, &v), RK_DISP_E_FAIL);
    EXPECT_EQ(invoker.CallNoResult("Play"), RK_DISP_E_FAIL);
    EXPECT_EQ(invoker.GetProperty("ScaleMode", &result), RK_DISP_E_FAIL);
    EXPECT_EQ(invoker.PutProperty("ScaleMode", v), RK_DISP_E_FAIL);
}

TEST(DispatchInvoker, HoldsOneReferenceToTheObject)
{
    bool destroyed = false;
    auto* control = new PlayerControl;
    control->destroyed = &destroyed;
    {
        RKDispatchInvoker invoker;
        invoker.SetDispatch(control);
        control->Release(); // the invoker's reference keeps it alive
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(invoker.CallNoResult("Play"), RK_DISP_S_OK);
    }
    EXPECT_TRUE(destroyed);
}

TEST(Variant, CopyAndClear)
{
    auto* control = new PlayerControl;
    bool destroyed = false;
    control->destroyed = &destroyed;
    {
        RKVariant d = RKVariant::FromDispatch(control);
        RKVariant copy;
        EXPECT_EQ(RKVariant::Copy(copy, d), RK_DISP_S_OK);
        control->Release();
        d.Clear();
        EXPECT_FALSE(destroyed) << "the copy holds a reference";
        EXPECT_EQ(copy.GetDispatch(), control);
    }
    EXPECT_TRUE(destroyed);
    RKVariant s = RKVariant::FromAnsi("caf\xE9");
    EXPECT_EQ(s.GetString(), u"caf\u00E9");
    RKVariant bad = RKVariant::WithRawType(77), target = RKVariant::FromInt(5);
    EXPECT_EQ(RKVariant::Copy(target, bad), RK_DISP_E_BADVARTYPE);
    EXPECT_EQ(target.GetType(), RK_VT_EMPTY);
    EXPECT_EQ(RKVariant::FromBool(true).GetInt(), -1);
}

} // namespace
