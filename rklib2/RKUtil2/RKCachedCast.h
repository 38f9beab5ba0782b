#pragma once
// A dynamic_cast for paths that meet objects of a few classes over and over
// (every record a reader walks, every page it makes): the answer for one
// class, and for one place of the source part inside it, is worked out once
// per thread; later objects of that class get it through a static_cast.
#include <cstddef>
#include <typeinfo>

template <class To, class From>
To* RKCachedCast(From* object)
{
    enum Kind { kNot, kStatic, kDynamic };
    struct Last {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        Kind kind = kNot;
    };
    thread_local Last last;
    if (!object)
        return nullptr;
    const std::type_info* type = &typeid(*object);
    const std::ptrdiff_t offset =
        reinterpret_cast<const char*>(object) - static_cast<const char*>(dynamic_cast<const void*>(object));
    if (type != last.type || offset != last.offset) {
        To* cast = dynamic_cast<To*>(object);
        last.type = type;
        last.offset = offset;
        last.kind = !cast ? kNot : cast == static_cast<To*>(object) ? kStatic : kDynamic;
        return cast;
    }
    if (last.kind == kStatic)
        return static_cast<To*>(object);
    return last.kind == kNot ? nullptr : dynamic_cast<To*>(object);
}
