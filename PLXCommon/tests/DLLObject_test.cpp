// The library-call object's library: only the layer's own modules load.
// (The calls themselves run end to end in the player's script runs.)
#include <gtest/gtest.h>

#include "PLXCommon/Script/PLXScriptDLLObject.h"

TEST(DLLObject, OnlyTheLayersOwnModulesLoad)
{
    CRuntimeDll library;
    EXPECT_FALSE(library.Load("kernel32"));
    EXPECT_FALSE(library.Load("libc.so.6"));
    EXPECT_FALSE(library.Load("/lib/x86_64-linux-gnu/libc.so.6"));
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_TRUE(library.Load("user32.dll"));
    EXPECT_TRUE(library.IsLoaded());
    try {
        library.CallFunction("NoSuchFunction", {}, nullptr);
        ADD_FAILURE();
    } catch (const CRuntimeDllException& e) {
        EXPECT_EQ(e.GetCode(), CRuntimeDllException::kNotFound);
    }
    CRuntimeDll none;
    try {
        none.CallFunction("MessageBoxA", {}, nullptr);
        ADD_FAILURE();
    } catch (const CRuntimeDllException& e) {
        EXPECT_EQ(e.GetCode(), CRuntimeDllException::kNotLoaded);
        EXPECT_STREQ(e.GetMessage().GetText(), "Dll not loaded");
    }
}
