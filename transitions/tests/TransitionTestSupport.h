#pragma once
// Transition tests: the application with the graphics and transitions
// libraries, the independent Python model, and blocks made by class id.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/IRKBlockTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKSimpleTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "draw/RKDrawLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "testsupport/RKTestTempDir.h"
#include "transitions/RKTransitionsLibrary.h"

class TransitionTest : public ::testing::Test {
protected:
    TransitionTest()
    {
        for (IRKLibraryEntryPoint* e : {RKGetGfxLibraryEntryPoint(), RKGetDrawLibraryEntryPoint(),
                                        RKGetVectorLibraryEntryPoint(), RKGetTransitionsLibraryEntryPoint()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
    }
    template <class I>
    RKInterfacePtr<I> Make(const RKGUID& clsid, const RKGUID& iid)
    {
        RKInterfacePtr<I> out;
        EXPECT_TRUE(app.CreateInstance(clsid, iid, out));
        return out;
    }
    // A session over no group: the blocks are placed in rect and stepped.
    RKInterfacePtr<IRKTransitionSession> StartDetached(const std::vector<IRKTransitionBlock*>& blocks,
                                                       uint32_t duration, const RKRect& rect, int32_t kind = 1,
                                                       int32_t easing = 1)
    {
        auto s = Make<IRKTransitionSession>(CLSID_RKTransitionSession, IID_IRKTransitionSession);
        for (IRKTransitionBlock* b : blocks)
            s->AddBlock(b);
        s->Start(nullptr, nullptr, duration, kind, nullptr, -1, &rect, true, false, easing);
        return s;
    }

    RKTestApp app;
};

// Answers of the model for the command lines, one line each.
inline std::vector<std::string> RunTransitionModel(const std::vector<std::string>& commands)
{
    std::vector<std::string> answers;
    const char* source = std::getenv("RK_SOURCE_DIR");
    if (!source)
        return answers;
    RKTestTempDir dir;
    const std::string in = dir.Path() + "/in.txt", out = dir.Path() + "/out.txt";
    if (FILE* f = std::fopen(in.c_str(), "w")) {
        for (const std::string& c : commands)
            std::fprintf(f, "%s\n", c.c_str());
        std::fclose(f);
    }
    const std::string command =
        "/usr/bin/python3 " + std::string(source) + "/transitions/tests/transition_model.py < " + in + " > " + out;
    if (std::system(command.c_str()) != 0)
        return answers;
    if (FILE* f = std::fopen(out.c_str(), "r")) {
        char* line = nullptr;
        size_t size = 0;
        ssize_t n;
        while ((n = getline(&line, &size, f)) > 0) {
            std::string s(line, size_t(n));
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
                s.pop_back();
            answers.push_back(s);
        }
        std::free(line);
        std::fclose(f);
    }
    return answers;
}
