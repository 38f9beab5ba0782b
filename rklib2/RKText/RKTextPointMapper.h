#pragma once
// Maps points in place through a function and its context (the text
// transform hands out its point transform this way).
class IRKTextTransform;

class RKTextPointMapper {
public:
    using Function = void (*)(void* context, float* x, float* y);

    RKTextPointMapper() = default;
    RKTextPointMapper(Function function, void* context) : m_function(function), m_context(context) {}
    // The transform's point mapping: the single-precision form when the
    // processor reports 3DNow!, else the double one. Not counted.
    static RKTextPointMapper FromTransform(IRKTextTransform* transform);

    void Map(float* x, float* y) const
    {
        if (m_function)
            m_function(m_context, x, y);
    }
    bool IsValid() const { return m_function != nullptr; }

private:
    Function m_function = nullptr;
    void* m_context = nullptr;
};
