#include "rklib2/RKText/RKTextKern.h"

#include <cstring>
#include <new>
#include <vector>

#include "rklib2/RKUtil2/RKStringHash.h"

namespace RKTextKernImpl {

// Taken out of table names; 5 stays.
constexpr char kIgnored[] = " \\!12346789" "0_*&\"\xA3$%^&*()'";

} // namespace RKTextKernImpl

RKTextKern::~RKTextKern()
{
    for (Node*& head : m_buckets) {
        while (head) {
            Node* next = head->next;
            head->table->pairs.RemoveAll();
            delete head->table;
            delete head;
            head = next;
        }
    }
    m_count = 0;
}

bool RKTextKern::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKTextKern))
        return Answer(static_cast<IRKTextKern*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

RKString RKTextKern::NormaliseName(const char* name)
{
    std::vector<char> kept;
    for (const char* p = name ? name : ""; *p; ++p)
        if (!std::strchr(RKTextKernImpl::kIgnored, *p))
            kept.push_back(*p);
    RKString key;
    key.SetBuffer(kept.data(), int32_t(kept.size()));
    return key;
}

uint32_t RKTextKern::BucketOf(const RKString& key)
{
    return RKStringHash(key.GetText()) % kBuckets;
}

RKTextKern::Node* RKTextKern::FindNode(const RKString& key) const
{
    for (Node* n = m_buckets[BucketOf(key)]; n; n = n->next)
        if (std::strcmp(n->key.GetText(), key.GetText()) == 0)
            return n;
    return nullptr;
}

RKTextKernTable* RKTextKern::FindTable(const char* name)
{
    if (Node* n = FindNode(NormaliseName(name)))
        return n->table;
    Node* fallback = FindNode(RKString("Default"));
    return fallback ? fallback->table : nullptr;
}

bool RKTextKern::HasTable(const char* name)
{
    return FindNode(NormaliseName(name)) != nullptr;
}

void RKTextKern::SetPair(const char* name, int32_t key, int32_t value)
{
    const RKString normalised = NormaliseName(name);
    Node* n = FindNode(normalised);
    if (!n) {
        auto* table = new RKTextKernTable;
        table->name = name ? name : "";
        table->key = normalised;
        const uint32_t bucket = BucketOf(normalised);
        n = new Node{normalised, table, m_buckets[bucket]};
        m_buckets[bucket] = n;
        ++m_count;
    }
    n->table->pairs.Set(uint32_t(key), value);
    n->table->firstCharacter[uint32_t(key) & 0xFF] = 1;
}

void RKTextKern::RemovePair(const char* name, int32_t key)
{
    if (Node* n = FindNode(NormaliseName(name)))
        n->table->pairs.Remove(uint32_t(key));
}

RKTextKernTable* RKTextKern::GetNextTable(intptr_t& position)
{
    // A position is the node to answer; -1 the first table.
    Node* node = nullptr;
    if (position == -1) {
        for (Node* head : m_buckets)
            if (head) {
                node = head;
                break;
            }
    } else {
        node = reinterpret_cast<Node*>(position);
    }
    if (!node) {
        position = 0;
        return nullptr;
    }
    Node* next = node->next;
    if (!next)
        for (uint32_t b = BucketOf(node->key) + 1; b < kBuckets && !next; ++b)
            next = m_buckets[b];
    position = reinterpret_cast<intptr_t>(next);
    return node->table;
}

void RKTextKern::RemoveTable(const char* name)
{
    const RKString normalised = NormaliseName(name);
    Node** link = &m_buckets[BucketOf(normalised)];
    for (; *link; link = &(*link)->next) {
        if (std::strcmp((*link)->key.GetText(), normalised.GetText()) == 0) {
            Node* gone = *link;
            *link = gone->next;
            gone->table->pairs.RemoveAll();
            delete gone->table;
            delete gone;
            --m_count;
            return;
        }
    }
}

void RKTextKern::CopyTable(const char* source, const char* target)
{
    Node* n = FindNode(NormaliseName(source));
    if (!n)
        return;
    // Collected first: copying a table into itself changes no bucket walk.
    std::vector<std::pair<uint32_t, int32_t>> pairs;
    n->table->pairs.ForEach([&](uint32_t key, int32_t value) { pairs.emplace_back(key, value); });
    for (auto& [key, value] : pairs)
        SetPair(target, int32_t(key), value);
}

IRKUnknown* RKCreateTextKern(void*)
{
    RKTextKern* kern = new (std::nothrow) RKTextKern;
    return kern ? static_cast<IRKUnknown*>(static_cast<IRKTextKern*>(kern)) : nullptr;
}
