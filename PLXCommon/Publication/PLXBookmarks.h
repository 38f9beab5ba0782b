#pragma once
// The reader's bookmarked pages of one publication (receiver 0/0/14): the
// bookmark actions add the current page, open the bookmark dialog, step
// through the list, go back to the current bookmark and clear them; the
// publication's script methods read them. Between runs the list lives in a
// bookmark file or in the registry, as the publication's properties choose.
// Player thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "PLXCommon/Objects/PLXActionReceiver.h"
#include "PLXCommon/Publication/PLXPublicationBookmarks.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXPublication;

class PLXBookmarks : public PLXActionReceiver, public PLXPublicationBookmarks {
public:
    static constexpr PLXObjectCode kCode = PLXObjectCode(0, 0, 14);
    // The storage byte of the publication properties.
    enum Storage : int32_t { kTemporaryFile = 0, kBesidePublication = 1, kRegistry = 2, kUnread = -1 };

    PLXBookmarks();
    ~PLXBookmarks() override;
    void SetPublication(PLXPublication* publication) { m_publication = publication; }

    // PLXActionReceiver and PLXPublicationBookmarks: a bookmark action is
    // performed (1, unknown codes included); any other action gives 0.
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    PLXObjectCode GetBookmark(int32_t number) override { return GetBookmarkPage(number); }
    PLXObjectCode GetFirst() override { return GetFirstBookmark(); }
    PLXObjectCode GetNext() override { return GetNextBookmark(); }
    void Save() override;
    void Clear() override { RemoveAll(); }
    void SetLoaded(bool loaded) override { m_loaded = loaded; }

    void AddBookmark(const PLXObjectCode& page);
    void RemoveAll();
    void EditInDialog(const PLXObjectCode& page, const PLXObjectCode& view);
    void GotoNext();
    void GotoPrevious();
    void GotoCurrent();
    PLXObjectCode GetFirstBookmark() const;
    PLXObjectCode GetBookmarkPage(int32_t number) const;
    PLXObjectCode GetNextBookmark();
    void EnsureLoaded();

    const std::vector<PLXObjectCode>& GetList() const { return m_list; }
    int32_t GetCurrentIndex() const { return m_current; }
    int32_t GetStorage() const { return m_storage; }

    // The stored forms, for the readers and writers here and their tests.
    // The bookmark file: a count and 8-byte records, with the text-mode line
    // ends of the original (0A stored as 0D 0A); empty for an empty list.
    static std::string EncodeFile(const std::vector<PLXObjectCode>& list);
    // The whole records; a cut record ends the list.
    static std::vector<PLXObjectCode> DecodeFile(const std::string& bytes);
    // A registry value's text; false for one that gives nothing (all zero).
    static std::string EncodeValue(const PLXObjectCode& code);
    static bool DecodeValue(const char* data, size_t length, PLXObjectCode& code);
    // The key under the current user, from the publication's GUID.
    static RKString GetRegistryKey(const uint8_t guid[16]);
    // The paths the bookmark file is looked for at: beside the publication
    // (mode 1 only, "" when there is no folder), then the temporary one.
    void GetFilePaths(RKString& beside, RKString& temporary);
    // The longest registry value read; longer ones end the reading.
    static constexpr uint32_t kMaxValueLength = 64;
    // A larger bookmark file is not one of ours.
    static constexpr size_t kMaxFileSize = 8u << 20;

private:
    bool Several() const;
    void GoTo(const PLXObjectCode& page);
    void ReadFile();
    void WriteFile();
    void ReadRegistry();
    void WriteRegistry();

    std::vector<PLXObjectCode> m_list;
    int32_t m_current = 0;
    PLXPublication* m_publication = nullptr;
    int32_t m_storage = kUnread;
    bool m_loaded = false;
};
