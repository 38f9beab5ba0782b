#pragma once
// The page the player makes for every stored page. Only its index record
// lives in the publication's main record (content folder and part, the
// last folder of the page, name, master, variables used, object index,
// recorded input, question frames); its properties and objects lie in a
// top-level folder of their own, read when first needed and given up when
// the player is idle.
#include <cstdint>
#include <list>
#include <memory>

#include "PLXCommon/Objects/PLXObjectCode.h"
#include "PLXCommon/Publication/PLXPage.h"

class PLXCBTOwnerOptions;
class PLXCompiledFilePool;

class PLXPlayerPage : public PLXPage {
public:
    // Damage, not a real page: longer lists in an index record are refused.
    static constexpr uint32_t kMaxRecordedInputs = 0x100000;
    static constexpr uint32_t kMaxQuestions = 0x10000;
    static constexpr uint32_t kVariablesVersion = 0x500001E;

    struct Question {
        PLXObjectCode code;
        std::unique_ptr<PLXCBTOwnerOptions> options;
    };

    explicit PLXPlayerPage(const PLXObjectCode& code);
    PLXPlayerPage() : PLXPlayerPage(PLXObjectCode(0, 4, 0)) {}
    ~PLXPlayerPage() override;

    // The page index record: the entry keyed by the page's code in the open folder.
    void Read(RKFolderFile& file) override;
    void ReadObject(RKFolderFile& file) { Read(file); }
    // Reads the content folder; called by the page manager. The pool is the
    // application's unless one is given.
    bool LoadContent(PLXCompiledFilePool* pool = nullptr);
    // The content folder at the top level of the open part.
    void ReadContent(RKFolderFile& file);

    PLXPageProperties* GetPageProperties() override;
    PLXObjectProperties* GetProperties() override;
    PLXObjectProperties* CreateProperties() override { return new PLXPageProperties; }
    void AddLoadReference() override;
    void ReleaseLoadReference() override;
    bool IsContentAvailable() override;
    bool IsDownloaded() override;
    void ResizeTo(const RKRect& rect) override;

    // Download progress of the page's part: the position (done tells whether
    // the download has ended; -1 and done when the part is not downloading,
    // 0 and done when it cannot be opened),
    // and the position where the page's data ends (0 when unknown).
    int32_t GetDownloadPosition(bool& done);
    uint32_t GetDownloadTotal();

    intptr_t HasQuestionFrames() override;
    PLXObjectCode GetNextQuestionFrame(PLXCBTOwnerOptions& options, intptr_t& position) override;

    uint32_t GetContentFolder() const { return m_contentFolder; }
    int32_t GetFilePart() const { return m_filePart; }
    uint32_t GetLastFolder() const { return m_lastFolder; }
    bool ArePropertiesRead() const { return m_propertiesRead; }
    const std::list<Question>& GetQuestions() const { return m_questions; }

    // Tests and tools: the pool pages read through when the application has none.
    static void SetDefaultPool(PLXCompiledFilePool* pool);

private:
    PLXCompiledFilePool* Pool() const;

    uint32_t m_contentFolder = 0;
    int32_t m_filePart = 0;
    uint32_t m_lastFolder = 0;
    bool m_propertiesRead = false;
    std::list<Question> m_questions;
};
