#include "rklib2/RKUtil2/RKRandomNumberManager.h"

#include <new>
#include <utility>

#include "rklib2/RKUtil2/RKRand.h"

namespace {

constexpr float kOneOverRandMax = 3.0518509e-05f; // 1 / 32767 in single precision

}

RKRandomNumberManager::RKRandomNumberManager()
{
    Fill(5000);
}

bool RKRandomNumberManager::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKRandomNumberManager))
        return Answer(static_cast<IRKRandomNumberManager*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKRandomNumberManager::Fill(int32_t count)
{
    m_floats.clear();
    m_integers.clear();
    m_pending = false;
    m_count = count > 0 ? count : 0;
    if (count <= 0)
        return;
    // The floats take the first count values, the integers the next.
    m_floatState = RKRandSkip(count);
    m_integerState = RKRandSkip(count);
    m_pending = true;
}

void RKRandomNumberManager::MakeTables()
{
    m_pending = false;
    m_floats.resize(size_t(m_count));
    m_integers.resize(size_t(m_count));
    uint32_t state = m_floatState;
    RKRandFillFrom(state, m_integers.data(), m_count);
    for (int32_t k = 0; k < m_count; ++k)
        m_floats[size_t(k)] = static_cast<float>(m_integers[size_t(k)]) * kOneOverRandMax;
    state = m_integerState;
    RKRandFillFrom(state, m_integers.data(), m_count);
}

void RKRandomNumberManager::Shuffle(int32_t* array, int32_t count)
{
    if (!array || count <= 0)
        return;
    if (GetCapacity() < count)
        Fill(count);
    if (m_pending)
        MakeTables();
    for (int32_t i = 0; i < count; ++i)
        array[i] = i;
    for (int32_t k = 0; k < count; ++k) {
        int32_t j = m_integers[k] % count;
        std::swap(array[count - 1 - k], array[j]);
    }
}

void RKRandomNumberManager::StartCursor(int32_t seed, int32_t* cursor)
{
    if (!cursor)
        return;
    int32_t n = GetFloatCount();
    if (n <= 0) {
        *cursor = 0;
        return;
    }
    // A negative seed counts back from the end instead of naming a float
    // before the table.
    int32_t index = seed % n;
    *cursor = index < 0 ? index + n : index;
}

float RKRandomNumberManager::Next(int32_t* cursor)
{
    if (!cursor || m_count == 0)
        return 0.0f;
    if (m_pending)
        MakeTables();
    if (*cursor < 0 || *cursor >= GetFloatCount())
        *cursor = 0;
    return m_floats[(*cursor)++];
}

IRKUnknown* RKCreateRandomNumberManager(void*)
{
    RKRandomNumberManager* manager = new (std::nothrow) RKRandomNumberManager;
    return manager ? static_cast<IRKUnknown*>(manager) : nullptr;
}
