#pragma once
// HTML Help: a compiled help file (.chm) read with libchm and shown in a
// help window of the player's own, on the web engine. The file's topics go
// into a private folder once per file, so links between topics are plain
// links between files; the reader's own files are never touched.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/RKSysWindowDefs.h"

enum : uint32_t {
    RK_HH_DISPLAY_TOPIC = 0,
    RK_HH_DISPLAY_INDEX = 2,
    RK_HH_HELP_CONTEXT = 15,
};

// What a help file holds that the help window needs.
struct RKSysHelpFile {
    std::string title;
    std::string defaultTopic;          // "/one.htm"
    std::vector<std::pair<uint32_t, std::string>> contexts; // context number, topic
    std::string indexFile, contentsFile;                    // sitemaps, "" when absent
    std::vector<std::pair<std::string, std::string>> entries; // index (or contents): name, topic
};

// Reads the help file's map, title, default topic and index. False with WHY.
bool RKSysReadHelpFile(const std::string& path, RKSysHelpFile& file, std::string& why);

// The topic a context number names ("" when the map has none).
std::string RKSysHelpTopic(const RKSysHelpFile& file, uint32_t context);

// The file's topics in a private folder, once a run for each file: every
// file of the help file whose name stays inside the folder, within bounds
// of count and size. False with WHY.
bool RKSysUnpackHelpFile(const std::string& path, std::string& folder, std::string& why);

// Shows the help window: HH_HELP_CONTEXT at the topic of the context number,
// HH_DISPLAY_INDEX with the index (or the contents), HH_DISPLAY_TOPIC at the
// default topic. False with WHY when nothing could be shown.
bool RKSysHtmlHelp(RKSysHWND owner, const std::string& path, uint32_t command, uint32_t data, std::string& why);

// The help window (0 when none is open), and its page's address.
RKSysHWND RKSysGetHelpWindow();
std::string RKSysGetHelpAddress();
