#pragma once
// A dynamic_cast for paths that meet objects of a few classes over and over
// (every record a reader walks, every page it makes). Within objects of one
// class, seen through the same part, the cast always lands at the same
// distance from that part: the first such cast on a thread is a real one,
// later ones move the pointer by the distance it found.
#include <cstddef>
#include <typeinfo>

template <class To, class From>
To* RKCachedCast(From* object)
{
    struct Last {
        const std::type_info* type = nullptr;
        std::ptrdiff_t part = 0; // where the From part lies in the whole object
        bool found = false;
        std::ptrdiff_t distance = 0; // from the From part to the To part
    };
    thread_local Last last;
    if (!object)
        return nullptr;
    char* at = reinterpret_cast<char*>(object);
    const std::type_info* type = &typeid(*object);
    const std::ptrdiff_t part = at - static_cast<const char*>(dynamic_cast<const void*>(object));
    if (type != last.type || part != last.part) {
        To* cast = dynamic_cast<To*>(object);
        last.type = type;
        last.part = part;
        last.found = cast != nullptr;
        last.distance = cast ? reinterpret_cast<char*>(cast) - at : 0;
        return cast;
    }
    return last.found ? reinterpret_cast<To*>(at + last.distance) : nullptr;
}
