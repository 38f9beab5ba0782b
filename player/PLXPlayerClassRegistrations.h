#pragma once
// The player's class registrations: every stored (kind, class id) pair with
// the class the reader creates for it and how its creator builds it. Rows
// whose class is not part of the program yet keep a null creator and are
// not registered, so a later registration of the pair is the one found.
#include <cstdint>
#include <span>

#include "PLXCommon/Objects/PLXClassRegistry.h"

class PLXPlayerClassRegistrations {
public:
    enum class Construction : uint8_t {
        Stored, // the object keeps the code read from the file
        Own,    // the object gets (kind, class id, 0) whatever was stored
        Zero,   // the object gets the zero code (0, 0, 0)
    };

    struct Row {
        int16_t kind;
        int16_t classId;
        const char* className;
        Construction construction;
        PLXClassRegistry::Creator creator; // null: class not in the program
    };

    // The 127 rows in class-code order.
    static std::span<const Row> GetRows();
    // Registers each row that has a creator and whose pair is not yet
    // registered, once per process; answers how many rows it registered.
    // Runs from static initialisation too.
    static int32_t RegisterAll();
};
