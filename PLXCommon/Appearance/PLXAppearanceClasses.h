#pragma once
// Registers the stored classes of object looks and transitions with the
// class registry (kind 3): the transitions info, and the transition block
// kinds. The player calls it once at start; so do the tests and fuzzers.
class PLXAppearanceClasses {
public:
    static void Register();
};
