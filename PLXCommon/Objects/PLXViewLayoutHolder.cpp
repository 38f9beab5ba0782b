#include "PLXCommon/Objects/PLXViewLayoutHolder.h"

#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFileException.h"

PLXViewLayoutHolder::PLXViewLayoutHolder() : m_root(std::make_unique<PLXViewLayout>())
{
    m_root->SetViewNumber(0);
}

void PLXViewLayoutHolder::Assign(const PLXViewLayoutHolder& other)
{
    if (&other == this)
        return;
    m_root = other.m_root ? std::make_unique<PLXViewLayout>(*other.m_root) : nullptr;
}

void PLXViewLayoutHolder::Adopt(std::unique_ptr<PLXViewLayout> root)
{
    m_root = std::move(root);
}

void PLXViewLayoutHolder::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    try {
        scope.OpenNext();
    } catch (const RKFileFolderNotFoundException&) {
        return;
    }
    // Read into a fresh tree so that a damaged record leaves the old one.
    auto root = std::make_unique<PLXViewLayout>();
    try {
        root->Read(file);
    } catch (const RKFileNonFatalException&) {
        return; // damaged: the tree stays as it was
    }
    m_root = std::move(root);
}
