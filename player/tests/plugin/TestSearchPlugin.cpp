// A search plug-in for the tests: it keeps what the player hands it, and
// tells the test through one more export. Its keyword index is the loaded
// dictionary read as lines "keyword=page,page"; other lines are ignored.
// Built a second time without the enumeration exports, as an older
// plug-in that only runs the searcher.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "player/tests/plugin/TestSearchState.h"

static TestSearchState g_state;

namespace TestSearchIndex {

std::vector<std::pair<std::string, std::vector<std::string>>> g_index;
size_t g_keyword = 0;
std::map<std::string, size_t> g_pages;
std::string g_answer;

void Read(const std::vector<uint8_t>& data)
{
    g_index.clear();
    g_pages.clear();
    g_keyword = 0;
    const std::string text(data.begin(), data.end());
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::vector<std::string> pages;
        for (size_t p = equals + 1; p <= line.size();) {
            size_t comma = line.find(',', p);
            if (comma == std::string::npos)
                comma = line.size();
            if (comma > p)
                pages.push_back(line.substr(p, comma - p));
            p = comma + 1;
        }
        g_index.emplace_back(line.substr(0, equals), std::move(pages));
    }
}

const char* Keyword(size_t at)
{
    g_keyword = at;
    if (at >= g_index.size())
        return nullptr;
    g_answer = g_index[at].first;
    return g_answer.c_str();
}

const char* Page(const char* keyword, bool first)
{
    if (!keyword)
        return nullptr;
    for (const auto& [word, pages] : g_index) {
        if (word != keyword)
            continue;
        // A "next" before any "first" starts the enumeration.
        const bool started = g_pages.count(word) != 0;
        size_t& at = g_pages[word];
        at = first || !started ? 0 : at + 1;
        if (at >= pages.size()) {
            at = pages.size();
            return nullptr;
        }
        g_answer = pages[at];
        return g_answer.c_str();
    }
    return nullptr;
}

} // namespace TestSearchIndex

extern "C" {
__attribute__((visibility("default"))) void loadDictionary(const uint8_t* data, int32_t size)
{
    g_state.dictionary.assign(data, data + (size > 0 ? size : 0));
    TestSearchIndex::Read(g_state.dictionary);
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
#ifndef RK_TEST_SEARCH_WITHOUT_ENUMERATION
__attribute__((visibility("default"))) const char* GetFirstKeyword()
{
    return TestSearchIndex::Keyword(0);
}
__attribute__((visibility("default"))) const char* GetNextKeyword()
{
    return TestSearchIndex::Keyword(TestSearchIndex::g_keyword + 1);
}
__attribute__((visibility("default"))) const char* GetFirstPageName(const char* keyword)
{
    return TestSearchIndex::Page(keyword, true);
}
__attribute__((visibility("default"))) const char* GetNextPageName(const char* keyword)
{
    return TestSearchIndex::Page(keyword, false);
}
#endif
}
