// A search plug-in for the tests: it keeps what the player hands it, and
// tells the test through one more export.
#include <cstdint>
#include <cstring>

#include "player/tests/plugin/TestSearchState.h"

static TestSearchState g_state;

extern "C" {
__attribute__((visibility("default"))) void loadDictionary(const uint8_t* data, int32_t size)
{
    g_state.dictionary.assign(data, data + (size > 0 ? size : 0));
}
__attribute__((visibility("default"))) int32_t launchSearcher(uint32_t owner, int32_t (*callback)(const int32_t*),
                                                              void* application, int32_t value)
{
    ++g_state.launches;
    g_state.owner = owner;
    g_state.callback = callback;
    g_state.application = application;
    g_state.value = value;
    return value + 1000;
}
// Takes the messages whose number is 0x7F00.
__attribute__((visibility("default"))) void isSearcherMessage(uint8_t* consumed, const void* message)
{
    uint32_t number = 0;
    // RKSysMSG: the window handle (32 bits), then the message number.
    std::memcpy(&number, static_cast<const char*>(message) + 4, 4);
    *consumed = number == 0x7F00 ? 1 : 0;
}
__attribute__((visibility("default"))) TestSearchState* searchTestState()
{
    return &g_state;
}
}
