// Settings bound to the values they set: each module lists, once, which field of the
// configuration record (prefs_file.h) holds which of its live values. Reading the file
// distributes the record into the values, writing it collects them, so a key is written in
// one row only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "prefs/prefs_file.h"

struct PrefsBinding {
    size_t field;   // offset of the field in Preferences
    void* value;    // the live value: bytes copied as they are
    void* second;   // for a pair held in two separate values: the second one; else null
    size_t bytes;   // bytes of value (and of second)
};

// The size of a live value after checking that it matches its field (or half of it, for a
// pair of separate values): a mismatch does not compile.
template <size_t Live, size_t Field>
constexpr size_t prefs_checked_bytes() {
    static_assert(Live == Field, "a setting's value must have its field's size");
    return Live;
}

// A field bound to one live value of the same size (an int, a pair array, a colour, a path).
#define PREFS_BIND(field, live)                                                 \
    PrefsBinding {                                                              \
        offsetof(Preferences, field), (void*)&(live), nullptr,                  \
            prefs_checked_bytes<sizeof(live), sizeof(Preferences::field)>()    \
    }
// A pair field (two int32_t) bound to two separate live values (a width and a height).
#define PREFS_BIND_PAIR(field, first, second_value)                                    \
    PrefsBinding {                                                                     \
        offsetof(Preferences, field), (void*)&(first), (void*)&(second_value),         \
            prefs_checked_bytes<2 * sizeof(first), sizeof(Preferences::field)>() / 2   \
    }

// The live values of count bindings into the record, and back.
void PREFS_COLLECT(const PrefsBinding* bindings, size_t count, Preferences* prefs);
void PREFS_DISTRIBUTE(const PrefsBinding* bindings, size_t count, const Preferences* prefs);
