#pragma once
// What the test search plug-in keeps of the player's calls; the plug-in and
// the tests that read it share this one definition.
#include <cstdint>
#include <vector>

struct TestSearchState {
    std::vector<uint8_t> dictionary;
    int launches = 0;
    uint32_t owner = 0;
    void* application = nullptr;
    int32_t value = 0;
    int32_t (*callback)(const int32_t*) = nullptr;
};
