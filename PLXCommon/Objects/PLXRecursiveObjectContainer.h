#pragma once
// The node of the object tree (publication, chapters, pages, page
// instances, placed objects): ordered children with a parent link, a name,
// property sets, and up to five iterations over the children at once,
// optionally descending into grandchildren (pre-order).
//
// Removing or moving a child while an iteration stands on it moves that
// iteration on: the next step continues from the child's old neighbours.
#include <cstdint>
#include <cstring>
#include <memory>

#include "PLXCommon/Objects/PLXActionReceiver.h"
#include "PLXCommon/Objects/PLXObjectProperties.h"
#include "PLXCommon/Objects/PLXPropertiedObject.h"
#include "PLXCommon/Objects/PLXPropertySetList.h"
#include "PLXCommon/Resources/PLXNamedResourceList.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXActiveGraphicalObject;
class PLXGraphicalObject;
class PLXPage;
class PLXPageInstance;
class PLXScrollbar;
class PLXView;
class RKFolderFile;

class PLXRecursiveObjectContainer : public PLXActionReceiver, public PLXPropertiedObject {
public:
    static constexpr int32_t kIterationSlots = 5;
    // Trees nested deeper than this are damaged data.
    static constexpr int32_t kMaxReadDepth = 64;

    // The properties level every node's properties build on: the node's
    // named resources ("ADDR").
    class PLXRecursiveObjectContainerProperties : public PLXObjectProperties {
    public:
        PLXRecursiveObjectContainerProperties() = default;
        PLXRecursiveObjectContainerProperties(const PLXRecursiveObjectContainerProperties& other);
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXRecursiveObjectContainerProperties(*this); }
        // The "ADDR" record inside the caller's record.
        void ReadObject(RKFolderFile& file);
        PLXNamedResourceList* GetNamedResources() const { return m_resources.get(); }
        void SetNamedResources(std::unique_ptr<PLXNamedResourceList> list) { m_resources = std::move(list); }

    private:
        std::unique_ptr<PLXNamedResourceList> m_resources;
    };

    explicit PLXRecursiveObjectContainer(const PLXObjectCode& code);
    // The code and the name of the other node; no children.
    PLXRecursiveObjectContainer(const PLXRecursiveObjectContainer& other);
    PLXRecursiveObjectContainer& operator=(const PLXRecursiveObjectContainer&) = delete;
    ~PLXRecursiveObjectContainer() override;

    // Iteration; a sixth concurrent iteration raises an assertion failure.
    virtual void BeginIteration(int32_t& slot);
    virtual void EndIteration(int32_t slot);
    virtual PLXRecursiveObjectContainer* GetFirstChild(int32_t slot, bool descend, int32_t extra = 0);
    virtual PLXRecursiveObjectContainer* GetNextChild(int32_t slot, bool descend, int32_t extra = 0);
    virtual PLXRecursiveObjectContainer* GetLastChild(int32_t slot, bool descend, int32_t extra = 0);
    virtual PLXRecursiveObjectContainer* GetPreviousChild(int32_t slot, bool descend, int32_t extra = 0);

    // Children.
    virtual void InsertChild(PLXRecursiveObjectContainer* child, PLXRecursiveObjectContainer* before);
    virtual void AddChild(PLXRecursiveObjectContainer* child, PLXRecursiveObjectContainer* after);
    virtual int32_t RemoveChild(PLXRecursiveObjectContainer* child, bool deep);
    virtual int32_t MoveChild(PLXRecursiveObjectContainer* child, int32_t newIndex);
    virtual int32_t IndexOfChild(PLXRecursiveObjectContainer* child);
    virtual PLXRecursiveObjectContainer* GetChildAt(int32_t index);
    virtual bool MatchesChildClass(const PLXObjectCode& code) { (void)code; return false; }
    // The node as the kinds walks over children ask for most, as a
    // dynamic_cast answers (which searches the whole class tree each time).
    virtual PLXGraphicalObject* AsGraphicalObject() { return nullptr; }
    virtual PLXActiveGraphicalObject* AsActiveObject() { return nullptr; }
    virtual PLXScrollbar* AsScrollbar() { return nullptr; }
    PLXObjectProperties* GetProperties() override { return m_propertySets.GetCurrent(); }
    virtual int32_t GetNumberChildren() { return m_numberChildren; }
    virtual const char* GetTypeName() { return "Unknown"; }
    virtual void EnsureChildrenLoaded() {}
    virtual bool IsPageInstance() const { return false; }
    // The node as a page, or null: a cheap stand-in for a cast.
    virtual PLXPage* AsPageObject() { return nullptr; }
    // The node as a page instance (pages included), or null, likewise.
    virtual PLXPageInstance* AsPageInstance() { return nullptr; }
    // For a page instance, the page it shows; for a page, the page its
    // properties name as base page; null otherwise.
    virtual PLXRecursiveObjectContainer* GetInstancePage() { return nullptr; }
    virtual PLXRecursiveObjectContainer* GetBasePage() { return nullptr; }
    // For a page instance: the view that shows it, and whether that view is
    // the on-screen run view.
    virtual PLXView* GetInstanceView() { return nullptr; }
    virtual bool IsInRunView() { return false; }

    bool IsDescendant(PLXRecursiveObjectContainer* object, bool deep);
    PLXRecursiveObjectContainer* FindChildByCode(const PLXObjectCode& code, bool deep);
    PLXRecursiveObjectContainer* GetParent() const { return m_parent; }
    void SetParent(PLXRecursiveObjectContainer* parent) { m_parent = parent; }
    RKString GetName() const { return m_shortName[0] ? RKString(m_shortName) : m_name; }
    void SetName(const char* name)
    {
        const size_t n = name ? std::strlen(name) : 0;
        if (n > 0 && n < sizeof m_shortName) {
            std::memmove(m_shortName, name, n + 1);
            m_name.Empty();
            return;
        }
        m_shortName[0] = 0;
        m_name = name ? name : "";
    }
    void ReadName(RKFolderFile& file);
    // Creates, reads and adds the children stored in the open record.
    void ReadChildren(RKFolderFile& file);
    PLXRecursiveObjectContainerProperties* GetContainerProperties();
    // Looks the name up in the named resources from the container upwards.
    static bool ResolveResourceName(PLXRecursiveObjectContainer* container, const char* name,
                                    PLXResourceIdentifier& out);

    // Unlinks and deletes every child, first child first.
    void DeleteChildren();

    // PLXPropertiedObject, over the property-set list.
    PLXObjectProperties* SelectPropertySet(const PLXOptionalString& name, const PLXOptionalString& fallback) override;
    PLXObjectProperties* ReplaceCurrentProperties(PLXObjectProperties* record) override;
    PLXObjectProperties* ReplacePropertySet(const PLXOptionalString& name, PLXObjectProperties* record) override;
    void CopyPropertySet(const PLXOptionalString& newName, const PLXOptionalString& existing) override;
    void AddPropertySet(const PLXOptionalString& name, PLXObjectProperties* record) override;
    PLXObjectProperties* RemovePropertySet(const PLXOptionalString& name) override;
    int32_t GetPropertySetCount() override { return m_propertySets.GetCount(); }
    PLXObjectProperties* FindPropertySet(const PLXOptionalString& name) override;
    PLXObjectProperties* GetPropertySetAt(int32_t index, PLXOptionalString& name) override;
    PLXPropertySetList& GetPropertySets() { return m_propertySets; }

    int32_t GetOpenIterationCount() const { return m_openIterations; }

    // Calls f on each child, first to last (or last to first), until it
    // answers true; answers whether it did. Takes no iteration slot, so f
    // must not add, remove or move this container's children.
    template <class F>
    bool VisitChildren(F&& f)
    {
        EnsureChildrenLoaded();
        for (Node* n = m_first; n; n = n->next)
            if (f(n->child))
                return true;
        return false;
    }
    template <class F>
    bool VisitChildrenBackward(F&& f)
    {
        EnsureChildrenLoaded();
        for (Node* n = m_last; n; n = n->previous)
            if (f(n->child))
                return true;
        return false;
    }

private:
    struct Node {
        PLXRecursiveObjectContainer* child = nullptr;
        Node* next = nullptr;
        Node* previous = nullptr;
        // The child's own node (m_ownNode), not one from the heap.
        bool own = false;
    };
    // Packed (every node carries five): pointers first, the small fields after.
    struct Slot {
        Node* position = nullptr;
        Node* strandedNext = nullptr;
        Node* strandedPrevious = nullptr;
        PLXRecursiveObjectContainer* descendedChild = nullptr;
        int32_t descendedSlot = -1;
        int8_t state = 0; // 0 not started, 1 walking, 2 past the end
        bool inUse = false;
        // Set when the child the slot stood on was taken out: the walk goes on
        // from its old neighbours.
        bool stranded = false;
    };

    bool ValidSlot(int32_t slot) const
    {
        return m_slots && slot >= 0 && slot < kIterationSlots && m_slots[slot].inUse;
    }
    void EndDescended(Slot& s);
    void OpenDescended(Slot& s, PLXRecursiveObjectContainer* child);
    PLXRecursiveObjectContainer* DeepestLast(Slot& s, Node* node, int32_t extra);
    Node* FindNode(PLXRecursiveObjectContainer* child) const;
    Node* NewNode(PLXRecursiveObjectContainer* child);
    static void FreeNode(Node* node);
    void LinkBefore(Node* node, Node* before);
    void Unlink(Node* node);

    Node* m_first = nullptr;
    Node* m_last = nullptr;
    int32_t m_listCount = 0;
    // The child GetChildAt found last and its index; any change of the
    // links forgets it.
    Node* m_finger = nullptr;
    int32_t m_fingerIndex = -1;
    // Made at the first iteration: most nodes are never walked, and a tree
    // of small nodes stays in the caches (and the kept node blocks).
    std::unique_ptr<Slot[]> m_slots;
    int32_t m_openIterations = 0;
    PLXPropertySetList m_propertySets;
    // The name: a short one (most are) in the node itself, with m_name
    // empty; a longer one in m_name, with m_shortName empty.
    RKString m_name;
    char m_shortName[16] = {};
    PLXRecursiveObjectContainer* m_parent = nullptr;
    int32_t m_numberChildren = 0;
    // The node that links this container into its first list, kept inside
    // it so that a tree is built and freed without one allocation per link;
    // a container in a second list at once gets a node from the heap there.
    Node m_ownNode;
    PLXRecursiveObjectContainer* m_ownNodeHolder = nullptr;
};

// What dynamic_cast answers for the three kinds, null for null.
inline PLXGraphicalObject* PLXAsGraphicalObject(PLXRecursiveObjectContainer* node)
{
    return node ? node->AsGraphicalObject() : nullptr;
}
inline PLXActiveGraphicalObject* PLXAsActiveObject(PLXRecursiveObjectContainer* node)
{
    return node ? node->AsActiveObject() : nullptr;
}
inline PLXScrollbar* PLXAsScrollbar(PLXRecursiveObjectContainer* node)
{
    return node ? node->AsScrollbar() : nullptr;
}
