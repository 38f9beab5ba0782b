// The animation actions' curves against the independent model
// (testsupport/easingmodel.py, run by ctest as a fixture) and the points a
// reader can check by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "PLXCommon/Animation/PLXAnimationBase.h"
#include "PLXCommon/Animation/PLXEasingCurves.h"

TEST(EasingCurves, EveryCurveEqualsTheModelOnItsGrid)
{
    const char* file = std::getenv("RK_EASING_MODEL");
    if (!file)
        GTEST_SKIP() << "RK_EASING_MODEL is set by ctest's curve model fixture";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    int64_t id, t, d, v, flag, expected;
    int lines = 0, wrong = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ASSERT_TRUE(fields >> id >> t >> d >> v >> flag >> expected) << line;
        ++lines;
        const int64_t got = PLXAnimationBase::FindEasing(int32_t(id))(uint32_t(t), uint32_t(d), v, uint32_t(flag));
        if (got != expected && ++wrong <= 10)
            ADD_FAILURE() << "curve " << id << " t " << t << " d " << d << " v " << v << " flag " << flag << ": "
                          << got << ", model " << expected;
    }
    EXPECT_GT(lines, 30000);
    EXPECT_EQ(wrong, 0);
}

TEST(EasingCurves, PointsOfTheCurves)
{
    struct Case {
        int32_t id;
        uint32_t t, d;
        int64_t v;
        uint32_t flag;
        int64_t expected;
    } cases[] = {
        {1, 1000, 1000, 700, 0, 700}, {1, 5, 0, 700, 0, 700},       {1, 1, 3, 100, 0, 33},
        {1, 1, 2, -5, 0, -3},         {2, 500, 1000, 999, 0, 249},  {3, 500, 1000, 999, 0, 749},
        {4, 0, 1000, 999, 0, 0},      {5, 1000, 1000, 999, 0, 999}, {6, 1000, 1000, 999, 0, 999},
        {7, 0, 1000, 1000, 0, 0},     {7, 1000, 1000, 1000, 0, 1000}, {7, 500, 1000, 1000, 0, 234},
        {8, 1000, 1000, 1000, 0, 1000}, {42, 1, 3, 100, 0, 33},     {0, 1, 3, 100, 0, 33},
        {9, 250, 0, 321, 0, 321},     {14, 0, 0, 17, 0, 17},       {2, 3, 4, 0, 1, 0},
        {3, 3, 4, 0, 1, 0},           {2, 2, 3, 1, 1, 36},          {3, 7, 100, 10, 1, 100u * (1u - 100u / 40u)},
        {1, 7, 9, 5, 1, 63},          {13, 5, 9, 123, 1, 1},        {4, 99, 1, 0, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PLXEasingCurves::Find(c.id)(c.t, c.d, c.v, c.flag), c.expected)
            << "curve " << c.id << " t " << c.t << " d " << c.d << " v " << c.v << " flag " << c.flag;
    EXPECT_EQ(PLXEasingCurves::Find(7), PLXAnimationBase::FindEasing(7));
    EXPECT_NE(PLXEasingCurves::Find(7), PLXEasingCurves::Find(8));
}
