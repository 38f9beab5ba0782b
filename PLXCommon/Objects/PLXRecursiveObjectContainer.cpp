#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"

#include <cstdio>
#include <exception>

#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "PLXCommon/Objects/PLXTreeStamp.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKCachedCast.h"
#include "rklib2/RKUtil2/RKException.h"

namespace PLXRecursiveObjectContainerRead {
// Depth of the ReadChildren calls running on this thread.
thread_local int32_t g_depth = 0;

struct DepthScope {
    DepthScope() { ++g_depth; }
    ~DepthScope() { --g_depth; }
};

// The read failure last reported on this thread: an error met deep in the
// tree passes out through every enclosing object and is named once, by the
// object whose record it was found in.
thread_local std::exception_ptr g_reported;

void Report(const PLXObjectCode& code, const RKFileException& e, const char* outcome)
{
    std::exception_ptr now = std::current_exception();
    if (now == g_reported)
        return;
    g_reported = now;
    std::fprintf(stderr, "object %d/%d/%u: its record could not be read (%s%s%s); %s\n", int(code.kind),
                 int(code.classId), unsigned(code.uniqueNumber), e.GetName(), *e.GetDetail() ? ": " : "",
                 e.GetDetail(), outcome);
}
} // namespace PLXRecursiveObjectContainerRead

// ---- properties level ----

PLXRecursiveObjectContainer::PLXRecursiveObjectContainerProperties::PLXRecursiveObjectContainerProperties(
    const PLXRecursiveObjectContainerProperties& other)
    : PLXObjectProperties(other)
{
    CopyFrom(other);
}

void PLXRecursiveObjectContainer::PLXRecursiveObjectContainerProperties::CopyFrom(const PLXObjectProperties& other)
{
    auto* o = dynamic_cast<const PLXRecursiveObjectContainerProperties*>(&other);
    if (!o || o == this)
        return;
    if (o->m_resources) {
        if (!m_resources)
            m_resources = std::make_unique<PLXNamedResourceList>();
        m_resources->CopyFrom(*o->m_resources);
    } else {
        m_resources.reset();
    }
}

void PLXRecursiveObjectContainer::PLXRecursiveObjectContainerProperties::ReadObject(RKFolderFile& file)
{
    try {
        PLXFolderScope scope(file);
        scope.OpenTag("ADDR");
        uint8_t flag = 0;
        try {
            file.Read(&flag, 1);
        } catch (const RKFileNonFatalException&) {
            flag = 0;
        }
        if (!flag) {
            m_resources.reset();
            return;
        }
        if (!m_resources)
            m_resources = std::make_unique<PLXNamedResourceList>();
        m_resources->ReadObject(file);
    } catch (const RKFileNonFatalException&) {
        m_resources.reset();
    }
}

// ---- construction ----

PLXRecursiveObjectContainer::PLXRecursiveObjectContainer(const PLXObjectCode& code) : PLXActionReceiver(code)
{
    m_propertySets.SetOwner(this);
}

PLXRecursiveObjectContainer::PLXRecursiveObjectContainer(const PLXRecursiveObjectContainer& other)
    : PLXActionReceiver(other.GetObjectCode()), m_name(other.m_name)
{
    std::memcpy(m_shortName, other.m_shortName, sizeof m_shortName);
    m_propertySets.SetOwner(this);
}

PLXRecursiveObjectContainer::~PLXRecursiveObjectContainer()
{
    // A container deleted while still a child leaves its list, which holds
    // its own node.
    if (PLXRecursiveObjectContainer* holder = m_ownNodeHolder) {
        holder->Unlink(&m_ownNode);
        --holder->m_numberChildren;
        m_ownNodeHolder = nullptr;
    }
    // Children are the node classes' to delete; only the links go here.
    if (m_first)
        PLXTreeStamp::Touch();
    while (m_first) {
        Node* n = m_first;
        m_first = n->next;
        if (n->child && n->child->m_parent == this)
            n->child->m_parent = nullptr;
        FreeNode(n);
    }
}

void PLXRecursiveObjectContainer::DeleteChildren()
{
    while (m_first) {
        PLXRecursiveObjectContainer* child = m_first->child;
        RemoveChild(child, false);
        delete child;
    }
}

// ---- iteration ----

void PLXRecursiveObjectContainer::BeginIteration(int32_t& slot)
{
    EnsureChildrenLoaded();
    if (!m_slots)
        m_slots = std::make_unique<Slot[]>(kIterationSlots);
    for (int32_t i = 0; i < kIterationSlots; ++i) {
        if (!m_slots[i].inUse) {
            m_slots[i] = Slot();
            m_slots[i].inUse = true;
            ++m_openIterations;
            slot = i;
            return;
        }
    }
    slot = -1;
    throw new RKAssertException(__FILE__, __LINE__);
}

void PLXRecursiveObjectContainer::EndIteration(int32_t slot)
{
    if (!ValidSlot(slot))
        return;
    Slot& s = m_slots[slot];
    EndDescended(s);
    s = Slot();
    --m_openIterations;
}

void PLXRecursiveObjectContainer::EndDescended(Slot& s)
{
    if (!s.descendedChild)
        return;
    PLXRecursiveObjectContainer* child = s.descendedChild;
    int32_t childSlot = s.descendedSlot;
    s.descendedChild = nullptr;
    s.descendedSlot = -1;
    child->EndIteration(childSlot);
}

void PLXRecursiveObjectContainer::OpenDescended(Slot& s, PLXRecursiveObjectContainer* child)
{
    EndDescended(s);
    if (!child)
        return;
    int32_t childSlot = -1;
    child->BeginIteration(childSlot);
    s.descendedChild = child;
    s.descendedSlot = childSlot;
}

PLXRecursiveObjectContainer* PLXRecursiveObjectContainer::GetFirstChild(int32_t slot, bool descend, int32_t extra)
{
    if (!ValidSlot(slot))
        return nullptr;
    Slot& s = m_slots[slot];
    EndDescended(s);
    if (!m_first)
        return nullptr;
    s.position = m_first;
    s.stranded = false;
    s.state = 1;
    if (descend)
        OpenDescended(s, m_first->child);
    (void)extra;
    return m_first->child;
}

PLXRecursiveObjectContainer* PLXRecursiveObjectContainer::GetNextChild(int32_t slot, bool descend, int32_t extra)
{
    if (!ValidSlot(slot))
        return nullptr;
    Slot& s = m_slots[slot];
    if (descend && s.descendedChild) {
        if (PLXRecursiveObjectContainer* below = s.descendedChild->GetNextChild(s.descendedSlot, true, extra))
            return below;
    }
    if (s.state == 0) {
        PLXRecursiveObjectContainer* first = GetFirstChild(slot, descend, extra);
        if (!first)
            s.state = 2;
        return first;
    }
    Node* node = nullptr;
    if (s.state == 1)
        node = s.stranded ? s.strandedNext : (s.position ? s.position->next : nullptr);
    s.stranded = false;
    s.state = 1;
    if (!node) {
        EndDescended(s);
        s.position = nullptr;
        s.state = 2;
        return nullptr;
    }
    s.position = node;
    if (descend)
        OpenDescended(s, node->child);
    else
        EndDescended(s);
    return node->child;
}

PLXRecursiveObjectContainer* PLXRecursiveObjectContainer::DeepestLast(Slot& s, Node* node, int32_t extra)
{
    OpenDescended(s, node->child);
    PLXRecursiveObjectContainer* child = node->child;
    PLXRecursiveObjectContainer* below = child->GetLastChild(s.descendedSlot, true, extra);
    return below ? below : child;
}

PLXRecursiveObjectContainer* PLXRecursiveObjectContainer::GetLastChild(int32_t slot, bool descend, int32_t extra)
{
    if (!ValidSlot(slot))
        return nullptr;
    Slot& s = m_slots[slot];
    EndDescended(s);
    s.stranded = false;
    if (!m_last) {
        s.position = nullptr;
        s.state = 0;
        return nullptr;
    }
    s.position = m_last;
    s.state = 1;
    if (!descend)
        return m_last->child;
    return DeepestLast(s, m_last, extra);
}

PLXRecursiveObjectContainer* PLXRecursiveObjectContainer::GetPreviousChild(int32_t slot, bool descend, int32_t extra)
{
    if (!ValidSlot(slot))
        return nullptr;
    Slot& s = m_slots[slot];
    if (descend && s.descendedChild && s.descendedChild->ValidSlot(s.descendedSlot) &&
        s.descendedChild->m_slots[s.descendedSlot].state == 1) {
        PLXRecursiveObjectContainer* child = s.descendedChild;
        if (PLXRecursiveObjectContainer* below = child->GetPreviousChild(s.descendedSlot, true, extra))
            return below;
        return child; // a parent comes before its children
    }
    if (s.state != 1)
        return GetLastChild(slot, descend, extra);
    Node* node = s.stranded ? s.strandedPrevious : (s.position ? s.position->previous : nullptr);
    s.stranded = false;
    if (!node) {
        EndDescended(s);
        s.position = nullptr;
        s.state = 0;
        return nullptr;
    }
    s.position = node;
    if (!descend) {
        EndDescended(s);
        return node->child;
    }
    return DeepestLast(s, node, extra);
}

// ---- children ----

PLXRecursiveObjectContainer::Node* PLXRecursiveObjectContainer::FindNode(PLXRecursiveObjectContainer* child) const
{
    if (!child)
        return nullptr;
    for (Node* n = m_first; n; n = n->next)
        if (n->child == child)
            return n;
    return nullptr;
}

PLXRecursiveObjectContainer::Node* PLXRecursiveObjectContainer::NewNode(PLXRecursiveObjectContainer* child)
{
    if (child->m_ownNodeHolder)
        return new Node{child, nullptr, nullptr, false};
    child->m_ownNodeHolder = this;
    child->m_ownNode = Node{child, nullptr, nullptr, true};
    return &child->m_ownNode;
}

void PLXRecursiveObjectContainer::FreeNode(Node* node)
{
    if (node->own)
        node->child->m_ownNodeHolder = nullptr;
    else
        delete node;
}

void PLXRecursiveObjectContainer::LinkBefore(Node* node, Node* before)
{
    if (!before) { // at the end
        node->previous = m_last;
        node->next = nullptr;
        if (m_last)
            m_last->next = node;
        else
            m_first = node;
        m_last = node;
    } else {
        node->next = before;
        node->previous = before->previous;
        if (before->previous)
            before->previous->next = node;
        else
            m_first = node;
        before->previous = node;
    }
    ++m_listCount;
    m_finger = nullptr;
    PLXTreeStamp::Touch();
}

void PLXRecursiveObjectContainer::Unlink(Node* node)
{
    // First: the locked add then waits for no store of the links below
    // (the neighbours' links are mostly cold). The stamp is relaxed, so no
    // reader was promised an order between the two.
    PLXTreeStamp::Touch();
    for (int32_t i = 0; m_openIterations && i < kIterationSlots; ++i) {
        Slot& s = m_slots[i];
        if (!s.inUse)
            continue;
        if (s.stranded) {
            if (s.strandedNext == node)
                s.strandedNext = node->next;
            if (s.strandedPrevious == node)
                s.strandedPrevious = node->previous;
        }
        if (s.position == node) {
            if (s.descendedChild == node->child)
                EndDescended(s);
            s.stranded = true;
            s.strandedNext = node->next;
            s.strandedPrevious = node->previous;
            s.position = nullptr;
        }
    }
    if (node->previous)
        node->previous->next = node->next;
    else
        m_first = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        m_last = node->previous;
    node->next = node->previous = nullptr;
    --m_listCount;
    m_finger = nullptr;
}

void PLXRecursiveObjectContainer::InsertChild(PLXRecursiveObjectContainer* child, PLXRecursiveObjectContainer* before)
{
    if (!child)
        return;
    Node* node = NewNode(child);
    Node* at = m_first;
    if (before)
        at = FindNode(before); // not a child: at the end
    LinkBefore(node, at);
    child->m_parent = this;
    ++m_numberChildren;
}

void PLXRecursiveObjectContainer::AddChild(PLXRecursiveObjectContainer* child, PLXRecursiveObjectContainer* after)
{
    if (!child)
        return;
    Node* node = NewNode(child);
    if (!after) {
        LinkBefore(node, nullptr);
    } else {
        Node* at = FindNode(after);
        LinkBefore(node, at ? at->next : m_first); // not a child: first
    }
    child->m_parent = this;
    ++m_numberChildren;
}

int32_t PLXRecursiveObjectContainer::RemoveChild(PLXRecursiveObjectContainer* child, bool deep)
{
    if (!child)
        return 0;
    if (Node* node = FindNode(child)) {
        Unlink(node);
        FreeNode(node);
        --m_numberChildren;
        child->m_parent = nullptr;
        return 1;
    }
    if (!deep)
        return 0;
    for (Node* n = m_first; n; n = n->next)
        if (n->child->RemoveChild(child, true))
            return 1;
    return 0;
}

int32_t PLXRecursiveObjectContainer::MoveChild(PLXRecursiveObjectContainer* child, int32_t newIndex)
{
    Node* node = FindNode(child);
    if (!node)
        return m_numberChildren;
    int32_t oldIndex = 0;
    for (Node* n = m_first; n != node; n = n->next)
        ++oldIndex;
    Unlink(node);
    Node* before = nullptr;
    if (newIndex >= 0) {
        before = m_first;
        for (int32_t i = 0; i < newIndex && before; ++i)
            before = before->next;
    }
    LinkBefore(node, before);
    return oldIndex;
}

int32_t PLXRecursiveObjectContainer::IndexOfChild(PLXRecursiveObjectContainer* child)
{
    EnsureChildrenLoaded();
    int32_t i = 0;
    for (Node* n = m_first; n; n = n->next, ++i)
        if (n->child == child)
            return i;
    return -1;
}

PLXRecursiveObjectContainer* PLXRecursiveObjectContainer::GetChildAt(int32_t index)
{
    EnsureChildrenLoaded();
    if (index < 0)
        return nullptr;
    // Walks by index go on from the last child found, forwards or back, so
    // a loop over all children by index in either direction costs one pass,
    // not one per child.
    Node* n = m_first;
    int32_t i = 0;
    if (m_finger && m_fingerIndex <= index) {
        n = m_finger;
        i = m_fingerIndex;
    } else if (m_finger && m_fingerIndex - index < index) {
        n = m_finger;
        for (i = m_fingerIndex; i > index && n; --i)
            n = n->previous;
    }
    for (; i < index && n; ++i)
        n = n->next;
    m_finger = n;
    m_fingerIndex = n ? index : -1;
    return n ? n->child : nullptr;
}

bool PLXRecursiveObjectContainer::IsDescendant(PLXRecursiveObjectContainer* object, bool deep)
{
    EnsureChildrenLoaded();
    for (Node* n = m_first; n; n = n->next)
        if (n->child == object)
            return true;
    if (!deep)
        return false;
    for (Node* n = m_first; n; n = n->next)
        if (n->child->IsDescendant(object, true))
            return true;
    return false;
}

PLXRecursiveObjectContainer* PLXRecursiveObjectContainer::FindChildByCode(const PLXObjectCode& code, bool deep)
{
    EnsureChildrenLoaded();
    for (Node* n = m_first; n; n = n->next)
        if (n->child->GetObjectCode() == code)
            return n->child;
    if (!deep)
        return nullptr;
    for (Node* n = m_first; n; n = n->next)
        if (PLXRecursiveObjectContainer* found = n->child->FindChildByCode(code, true))
            return found;
    return nullptr;
}

// ---- reading ----

void PLXRecursiveObjectContainer::ReadName(RKFolderFile& file)
{
    PLXString::ReadOrDefault(file, m_name, m_shortName, sizeof m_shortName, "");
}

void PLXRecursiveObjectContainer::ReadChildren(RKFolderFile& file)
{
    using PLXRecursiveObjectContainerRead::g_depth;
    if (g_depth >= kMaxReadDepth)
        throw RKFileNonFatalException("object tree nested too deep");
    PLXRecursiveObjectContainerRead::DepthScope depth;
    PLXObjectCode code;
    for (int32_t more = PLXObjectCodeWalk::FindFirstObjectCode(file, code); more;
         more = PLXObjectCodeWalk::FindNextObjectCode(file, code)) {
        if (code.IsNull())
            continue;
        std::unique_ptr<PLXCodedObject> object(PLXClassRegistry::Instance().Create(code));
        if (!object)
            continue;
        auto* fileObject = RKCachedCast<PLXFileObject>(object.get());
        if (!fileObject)
            continue;
        try {
            fileObject->Read(file);
            if (!fileObject->IsValid()) {
                file.AddUse();
                continue;
            }
        } catch (const RKFileNonFatalException& e) {
            PLXRecursiveObjectContainerRead::Report(code, e, "the object is left out");
            file.AddUse();
            continue;
        } catch (const RKFileException& e) {
            PLXRecursiveObjectContainerRead::Report(code, e, "reading stops here");
            throw;
        }
        auto* child = RKCachedCast<PLXRecursiveObjectContainer>(fileObject);
        if (!child) {
            file.AddUse(); // read correctly but cannot be a child
            continue;
        }
        object.release();
        AddChild(child, nullptr);
    }
}

PLXRecursiveObjectContainer::PLXRecursiveObjectContainerProperties* PLXRecursiveObjectContainer::GetContainerProperties()
{
    return dynamic_cast<PLXRecursiveObjectContainerProperties*>(GetProperties());
}

bool PLXRecursiveObjectContainer::ResolveResourceName(PLXRecursiveObjectContainer* container, const char* name,
                                                      PLXResourceIdentifier& out)
{
    // Bounded: a damaged chain of base pages must not loop for ever.
    for (int32_t steps = 0; container && steps < 10000; ++steps) {
        PLXRecursiveObjectContainer* node = container;
        if (node->IsPageInstance() && node->GetInstancePage())
            node = node->GetInstancePage();
        int32_t bases = 0;
        for (PLXRecursiveObjectContainer* p = node; p && bases < 64; p = p->GetBasePage(), ++bases) {
            PLXRecursiveObjectContainerProperties* props = p->GetContainerProperties();
            if (props && props->GetNamedResources()) {
                if (const PLXResourceIdentifier* id = props->GetNamedResources()->Find(name)) {
                    out = *id;
                    return true;
                }
            }
        }
        container = node->GetParent();
    }
    return false;
}

// ---- property sets ----

PLXObjectProperties* PLXRecursiveObjectContainer::SelectPropertySet(const PLXOptionalString& name,
                                                                    const PLXOptionalString& fallback)
{
    return m_propertySets.SelectFirstFound(name, fallback);
}

PLXObjectProperties* PLXRecursiveObjectContainer::ReplaceCurrentProperties(PLXObjectProperties* record)
{
    return m_propertySets.ReplaceCurrent(record);
}

PLXObjectProperties* PLXRecursiveObjectContainer::ReplacePropertySet(const PLXOptionalString& name,
                                                                     PLXObjectProperties* record)
{
    return m_propertySets.Replace(name, record);
}

void PLXRecursiveObjectContainer::CopyPropertySet(const PLXOptionalString& newName, const PLXOptionalString& existing)
{
    m_propertySets.AddClone(newName, existing);
}

void PLXRecursiveObjectContainer::AddPropertySet(const PLXOptionalString& name, PLXObjectProperties* record)
{
    m_propertySets.Add(name, record);
}

PLXObjectProperties* PLXRecursiveObjectContainer::RemovePropertySet(const PLXOptionalString& name)
{
    return m_propertySets.Remove(name);
}

PLXObjectProperties* PLXRecursiveObjectContainer::FindPropertySet(const PLXOptionalString& name)
{
    return m_propertySets.Find(name);
}

PLXObjectProperties* PLXRecursiveObjectContainer::GetPropertySetAt(int32_t index, PLXOptionalString& name)
{
    return m_propertySets.GetAt(index, name);
}
