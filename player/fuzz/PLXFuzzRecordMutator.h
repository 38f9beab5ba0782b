#pragma once
// Structure-aware mutation of a whole publication: the container is parsed
// down to its data blocks (the records' data), one of them is changed by the
// byte mutator, and the container is framed again around it: the block's
// entry word, the words of the entries holding it, its folder's record
// length and the table offsets of the folders after it. The object, action
// and appearance readers then meet damaged data inside sound framing
// instead of a container the loader refuses.
//
// Only plain containers are parsed (a compressed folder's blocks are not
// reachable without decompressing it); anything else, and an input with no
// data block, is left to the plain byte mutation.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace PLXFuzzRecordMutator {

constexpr uint32_t kLengthMask = 0x3FFFFFFF;
constexpr uint32_t kNoKey = 0x40000000;
constexpr uint32_t kDataBlock = 0x80000000;
constexpr int kMaxDepth = 64;
constexpr uint8_t kPlainFormat[16] = {0xD0, 0xD9, 0x61, 0xCC, 0x2F, 0xF5, 0xD8, 0x4F,
                                      0x90, 0xA6, 0x78, 0xA8, 0x13, 0xFF, 0x9E, 0x07};

inline uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// A data block found: where its bytes lie, and the positions of the length
// words that count them (its own entry word, every entry around it, its
// folder's record length), all in the whole file.
struct Block {
    size_t offset = 0;
    size_t length = 0;
    std::vector<size_t> lengthWords;
    uint32_t folder = 0; // the table index of its top-level folder
};

// Whether bytes [begin, end) read as a run of entries, each inside the run,
// keyed ones holding a key and entries below them, a data block last.
// Blocks found are added to out (with the words of the entries around
// them); keys are told apart by trying the lengths the stored objects use.
class Parser {
public:
    Parser(const uint8_t* bytes, std::vector<Block>& out) : m_bytes(bytes), m_out(out) {}

    bool Entries(size_t begin, size_t end, std::vector<size_t>& words, uint32_t folder, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        const size_t found = m_out.size();
        size_t at = begin;
        while (at < end) {
            if (end - at < 4 || ++m_steps > kMaxSteps)
                return Undo(found);
            const uint32_t word = Get32(m_bytes + at);
            const size_t length = word & kLengthMask;
            const size_t body = at + 4;
            if (length > end - body)
                return Undo(found);
            if (word & kDataBlock) {
                if (body + length != end)
                    return Undo(found);
                Block b;
                b.offset = body;
                b.length = length;
                b.lengthWords = words;
                b.lengthWords.push_back(at);
                b.folder = folder;
                m_out.push_back(std::move(b));
            } else {
                words.push_back(at);
                bool ok = false;
                if (word & kNoKey) {
                    ok = Entries(body, body + length, words, folder, depth + 1);
                } else {
                    // The animated text's short names when the key starts
                    // with one, then tags, object codes, text codes, names.
                    static const size_t kKeys[] = {4, 8, 16, 6, 14};
                    size_t k = 0;
                    if (length >= 3 && std::memcmp(m_bytes + body, "VAD", 3) == 0)
                        k = 3;
                    else if (length >= 2 && (std::memcmp(m_bytes + body, "CE", 2) == 0 ||
                                             std::memcmp(m_bytes + body, "DD", 2) == 0))
                        k = 2;
                    if (k)
                        ok = Entries(body + k, body + length, words, folder, depth + 1);
                    for (size_t i = 0; !ok && i < sizeof kKeys / sizeof kKeys[0]; ++i)
                        if (kKeys[i] <= length)
                            ok = Entries(body + kKeys[i], body + length, words, folder, depth + 1);
                }
                words.pop_back();
                if (!ok)
                    return Undo(found);
            }
            at = body + length;
        }
        return true;
    }

private:
    bool Undo(size_t found)
    {
        m_out.resize(found);
        return false;
    }

    // Key guesses multiply on deep damaged trees: the walk gives up instead.
    static constexpr size_t kMaxSteps = 200000;
    const uint8_t* m_bytes;
    std::vector<Block>& m_out;
    size_t m_steps = 0;
};

// Every data block of a plain container; empty for anything else.
inline std::vector<Block> FindBlocks(const uint8_t* data, size_t size)
{
    std::vector<Block> blocks;
    if (size < 28 || std::memcmp(data, kPlainFormat, 16) != 0)
        return blocks;
    const uint32_t n = Get32(data + 24);
    const uint64_t start = 28 + 4 * uint64_t(n);
    if (n == 0 || start > size)
        return blocks;
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const uint32_t offset = Get32(data + 28 + 4 * size_t(i));
        if (offset == 0xFFFFFFFFu || start + offset + 8 > size)
            continue;
        const size_t record = size_t(start + offset);
        const uint32_t length = Get32(data + record);
        // The record: its length, the four-byte key (the folder number), the content.
        if (length < 4 || length > size - record - 4 || Get32(data + record + 4) != i)
            continue;
        std::vector<size_t> words{record};
        Parser(data, blocks).Entries(record + 8, record + 4 + length, words, i, 0);
    }
    return blocks;
}

// The container with one block's bytes replaced and every length and offset
// that counts them moved by the difference.
inline std::vector<uint8_t> ReplaceBlock(const uint8_t* data, size_t size, const Block& b,
                                         const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> out;
    out.reserve(size - b.length + bytes.size());
    out.insert(out.end(), data, data + b.offset);
    out.insert(out.end(), bytes.begin(), bytes.end());
    out.insert(out.end(), data + b.offset + b.length, data + size);
    const int64_t delta = int64_t(bytes.size()) - int64_t(b.length);
    for (size_t w : b.lengthWords) {
        const uint32_t word = Get32(out.data() + w);
        const uint32_t flags = (w == b.lengthWords.front()) ? 0 : (word & ~kLengthMask);
        const uint32_t length = uint32_t(int64_t(w == b.lengthWords.front() ? word : (word & kLengthMask)) + delta);
        Put32(out.data() + w, flags | length);
    }
    // Folders stored after this one, and the table's last word (the total).
    const uint32_t n = Get32(out.data() + 24);
    const uint32_t own = Get32(out.data() + 28 + 4 * size_t(b.folder));
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* at = out.data() + 28 + 4 * size_t(i);
        const uint32_t offset = Get32(at);
        if (offset != 0xFFFFFFFFu && (offset > own || i + 1 == n))
            Put32(at, uint32_t(int64_t(offset) + delta));
    }
    return out;
}

// One mutation: a block chosen by the seed, changed by mutate (bytes, size,
// room) which answers the new size; 0 when nothing could be done, so that
// the caller mutates the bytes as they are.
inline size_t Mutate(uint8_t* data, size_t size, size_t maxSize, unsigned seed,
                     const std::function<size_t(uint8_t*, size_t, size_t)>& mutate)
{
    const std::vector<Block> blocks = FindBlocks(data, size);
    if (blocks.empty())
        return 0;
    const Block& b = blocks[seed % blocks.size()];
    const size_t fixed = size - b.length;
    if (fixed >= maxSize)
        return 0;
    const size_t room = std::min<size_t>(maxSize - fixed, kLengthMask);
    std::vector<uint8_t> bytes(data + b.offset, data + b.offset + b.length);
    bytes.resize(std::max(room, b.length));
    const size_t made = std::min(mutate(bytes.data(), b.length, room), room);
    bytes.resize(made);
    const std::vector<uint8_t> out = ReplaceBlock(data, size, b, bytes);
    if (out.size() > maxSize)
        return 0;
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

} // namespace PLXFuzzRecordMutator

// The libFuzzer entry point, for the harness to define once in its fuzz
// build (the corpus replays rename the target's entry point and have no
// byte mutator to call). Now and then the whole file is mutated, so the
// container's own reading is still fuzzed; mostly one record's data inside
// sound framing.
#define PLX_FUZZ_RECORD_MUTATOR()                                                                        \
    extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);                     \
    extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) \
    {                                                                                                    \
        if (seed % 8 != 0) {                                                                             \
            const size_t made = PLXFuzzRecordMutator::Mutate(data, size, maxSize, seed / 8, LLVMFuzzerMutate); \
            if (made)                                                                                    \
                return made;                                                                             \
        }                                                                                                \
        return LLVMFuzzerMutate(data, size, maxSize);                                                    \
    }
