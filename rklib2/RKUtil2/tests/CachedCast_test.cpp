#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "rklib2/RKUtil2/RKCachedCast.h"

namespace {

struct Base {
    virtual ~Base() = default;
    int base = 0;
};
struct Target : Base {
    int target = 1;
};
struct Plain : Base {};
struct Other {
    virtual ~Other() = default;
    int other = 2;
};
// The base part at an offset of its own.
struct Mixed : Other, Target {};
// Two base parts: through the left one a static_cast reaches the target,
// through the right one only a cross-cast does.
struct Left : Target {};
struct Right : Base {};
struct Both : Left, Right {};

// Objects of several classes, and one class seen through two of its parts,
// in turn: every answer is dynamic_cast's, whatever was asked before.
TEST(CachedCast, AgreesWithDynamicCastAcrossClassesAndParts)
{
    Target target;
    Plain plain;
    Mixed mixed1, mixed2;
    Both both1, both2;
    struct Case {
        std::string what;
        Base* object;
    };
    const std::vector<Case> cases = {
        {"target", &target},
        {"plain", &plain},
        {"mixed 1", static_cast<Base*>(&mixed1)},
        {"mixed 2", static_cast<Base*>(&mixed2)},
        {"both 1 left", static_cast<Base*>(static_cast<Left*>(&both1))},
        {"both 1 right", static_cast<Base*>(static_cast<Right*>(&both1))},
        {"both 2 right", static_cast<Base*>(static_cast<Right*>(&both2))},
        {"both 2 left", static_cast<Base*>(static_cast<Left*>(&both2))},
        {"null", nullptr},
    };
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < cases.size(); ++i) {
            // Forwards, then backwards, then each twice in a row.
            const Case& c = cases[round == 1 ? cases.size() - 1 - i : i];
            for (int repeat = 0; repeat < (round == 2 ? 2 : 1); ++repeat)
                EXPECT_EQ(RKCachedCast<Target>(c.object), dynamic_cast<Target*>(c.object)) << c.what;
        }
    EXPECT_EQ(RKCachedCast<Target>(static_cast<Base*>(static_cast<Right*>(&both1))), static_cast<Target*>(&both1));
}

// More classes in turn than the cast remembers at once: the ones let go are
// cast again, never answered from another class's entry.
template <int N>
struct Numbered : std::conditional_t<N % 2 == 0, Target, Plain> {};

TEST(CachedCast, MoreClassesThanItKeeps)
{
    Numbered<0> n0;
    Numbered<1> n1;
    Numbered<2> n2;
    Numbered<3> n3;
    Numbered<4> n4;
    Numbered<5> n5;
    Numbered<6> n6;
    Numbered<7> n7;
    Numbered<8> n8;
    Numbered<9> n9;
    Numbered<10> n10;
    Base* const objects[] = {&n0, &n1, &n2, &n3, &n4, &n5, &n6, &n7, &n8, &n9, &n10};
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < std::size(objects); ++i) {
            Base* object = objects[(i * (round + 1)) % std::size(objects)];
            EXPECT_EQ(RKCachedCast<Target>(object), dynamic_cast<Target*>(object)) << round << " " << i;
        }
}

} // namespace
