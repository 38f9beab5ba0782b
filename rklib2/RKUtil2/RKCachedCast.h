#pragma once
// A dynamic_cast for paths that meet objects of a few classes over and over
// (every record a reader walks, every page it makes). Within objects of one
// class, seen through the same part, the cast always lands at the same
// distance from that part: the first such cast on a thread is a real one,
// later ones move the pointer by the distance it found. A few classes are
// remembered at a time, so records of mixed kinds in turn all hit.
#include <cstddef>
#include <typeinfo>

template <class To, class From>
To* RKCachedCast(From* object)
{
    struct Known {
        const std::type_info* type = nullptr;
        std::ptrdiff_t part = 0; // where the From part lies in the whole object
        bool found = false;
        std::ptrdiff_t distance = 0; // from the From part to the To part
    };
    constexpr unsigned kKept = 8;
    struct Cache {
        Known known[kKept];
        unsigned next = 0; // the entry replaced next
    };
    thread_local Cache cache;
    if (!object)
        return nullptr;
    char* at = reinterpret_cast<char*>(object);
    const std::type_info* type = &typeid(*object);
    const std::ptrdiff_t part = at - static_cast<const char*>(dynamic_cast<const void*>(object));
    for (const Known& k : cache.known)
        if (k.type == type && k.part == part)
            return k.found ? reinterpret_cast<To*>(at + k.distance) : nullptr;
    To* cast = dynamic_cast<To*>(object);
    Known& k = cache.known[cache.next];
    cache.next = (cache.next + 1) % kKept;
    k.type = type;
    k.part = part;
    k.found = cast != nullptr;
    k.distance = cast ? reinterpret_cast<char*>(cast) - at : 0;
    return cast;
}
