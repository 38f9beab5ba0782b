// Fuzz target: INI text of any bytes (no sections, long lines, zero bytes,
// unmatched brackets and quotes) read by value, key list, section list and
// section, and changed, with buffer sizes and names taken from the input.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RKSysProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint32_t bufferSize = 1 + uint32_t(data[0]) * 9;
    // The names: up to the first two line feeds of the input's start.
    const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t first = all.find('\n');
    const std::string section(all.substr(0, first == std::string_view::npos ? 0 : first));
    const std::string_view rest = first == std::string_view::npos ? all : all.substr(first + 1);
    const size_t second = rest.find('\n');
    const std::string key(rest.substr(0, second == std::string_view::npos ? 0 : second));
    std::vector<char> buffer(bufferSize);
    RKSysProfileGetString(all, section.c_str(), key.c_str(), "default", buffer.data(), bufferSize);
    RKSysProfileGetString(all, section.c_str(), nullptr, "", buffer.data(), bufferSize);
    RKSysProfileGetString(all, nullptr, nullptr, "", buffer.data(), bufferSize);
    RKSysProfileGetSection(all, section.c_str(), buffer.data(), bufferSize);
    std::string changed;
    RKSysProfileWrite(all, section.c_str(), key.c_str(), "value", changed);
    RKSysProfileWrite(all, section.c_str(), key.c_str(), nullptr, changed);
    RKSysProfileWrite(all, section.c_str(), nullptr, nullptr, changed);
    // What was written reads back.
    RKSysProfileWrite(all, section.c_str(), key.empty() ? "k" : key.c_str(), "v", changed);
    RKSysProfileGetString(changed, section.c_str(), key.empty() ? "k" : key.c_str(), "", buffer.data(), bufferSize);
    return 0;
}
