#include "uninstaller/RKUninstallCollector.h"

#include <cstring>

#include "platform/RKSysCodePage.h"
#include "rklib2/RKUtil2/RKSplitPath.h"

RKUninstallCollector::RKUninstallCollector(RKStringList& files, RKStringList& folders,
                                           RKUninstallFailureList& failures, const RKString& tooLongText)
    : m_files(files), m_folders(folders), m_failures(failures), m_tooLongText(tooLongText)
{
    for (const RKStringList::Node* node = folders.GetHead(); node; node = node->next)
        m_seenFolders.insert(FoldedKey(node->element));
}

bool RKUninstallCollector::IsFileValue(const char* name)
{
    return name && RKSysStrNCmpNoCase(name, "File", 4) == 0 && std::strlen(name) >= 4;
}

RKString RKUninstallCollector::FolderOf(const char* path)
{
    RKSplitPath split;
    if (!split.Split(path))
        return RKString();
    RKString folder = split.GetFolder();
    folder.RemoveSuffix("\\", true);
    return folder;
}

std::string RKUninstallCollector::FoldedKey(const char* text)
{
    std::string key(text ? text : "");
    for (char& c : key)
        c = static_cast<char>(RKSysCharLower(static_cast<unsigned char>(c)));
    return key;
}

void RKUninstallCollector::AddValue(const char* name, const void* data, uint32_t size)
{
    if (!IsFileValue(name))
        return;
    const char* bytes = static_cast<const char*>(data);
    size_t length = bytes ? strnlen(bytes, size) : 0;
    if (length > kMaxPath) {
        // Recorded (cut to a sane size) so the user sees which file it was.
        RKString shown(bytes, static_cast<int32_t>(length > kMaxShown ? kMaxShown : length));
        m_failures.AddHead(RKUninstallFailure(shown, m_tooLongText));
        return;
    }
    RKString path = length ? RKString(bytes, static_cast<int32_t>(length)) : RKString();
    m_files.AddHead(path);
    RKString folder = FolderOf(path);
    if (folder.IsEmpty())
        return;
    if (m_seenFolders.insert(FoldedKey(folder)).second)
        m_folders.AddHead(folder);
}
