#pragma once
// The search plug-in's interface: a native library in the player's own
// folder with C exports. The plug-in calls the result callback with a
// record whose second 32-bit field is the unique number of the page to
// show, or with null when the searcher closes without a choice. Scripts
// enumerate its keyword index through the four enumeration exports.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"

using PLXSearchResultProc = int32_t (*)(const int32_t* record);

namespace PLXSearchPlugin {
inline constexpr const char* kFileName = "PLXSrch.so";
inline constexpr const char* kLoadDictionary = "loadDictionary";
inline constexpr const char* kLaunchSearcher = "launchSearcher";
inline constexpr const char* kIsSearcherMessage = "isSearcherMessage";
inline constexpr const char* kGetFirstKeyword = "GetFirstKeyword";
inline constexpr const char* kGetNextKeyword = "GetNextKeyword";
inline constexpr const char* kGetFirstPageName = "GetFirstPageName";
inline constexpr const char* kGetNextPageName = "GetNextPageName";
// loadDictionary(data, size): the plug-in keeps its own copy.
using LoadDictionaryProc = void (*)(const uint8_t* data, int32_t size);
// launchSearcher(owner, callback, application, value).
using LaunchSearcherProc = int32_t (*)(RKSysHWND owner, PLXSearchResultProc callback, void* application,
                                       int32_t value);
// isSearcherMessage(consumed, message): message is an RKSysMSG.
using IsSearcherMessageProc = void (*)(uint8_t* consumed, const void* message);
// The enumerations: each answers zero-terminated text the plug-in owns (to
// be copied at once), or null when there is none or no more. The plug-in
// keeps each enumeration's position.
using KeywordProc = const char* (*)();
using PageNameProc = const char* (*)(const char* keyword);
} // namespace PLXSearchPlugin
