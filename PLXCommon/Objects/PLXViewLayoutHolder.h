#pragma once
// The publication properties' owning pointer to the root of the pane tree.
#include <memory>

#include "PLXCommon/Objects/PLXViewLayout.h"

class PLXViewLayoutHolder {
public:
    // A single view, number 0, filling the window.
    PLXViewLayoutHolder();
    PLXViewLayoutHolder(const PLXViewLayoutHolder& other) { Assign(other); }
    PLXViewLayoutHolder& operator=(const PLXViewLayoutHolder& other)
    {
        Assign(other);
        return *this;
    }

    void Assign(const PLXViewLayoutHolder& other);
    void Adopt(std::unique_ptr<PLXViewLayout> root);
    PLXViewLayout* Get() const { return m_root.get(); }

    // The root from the next anonymous record; a missing record keeps the tree.
    void Read(RKFolderFile& file);

private:
    std::unique_ptr<PLXViewLayout> m_root;
};
