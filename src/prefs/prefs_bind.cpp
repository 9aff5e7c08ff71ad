// Copying bound settings between the configuration record and the values they set.
#include "prefs/prefs_bind.h"

#include <cstring>

// Copies raw bytes between each row's live values and its offset in the record; both functions
// walk the same rows, with the memcpy direction reversed.
void PREFS_COLLECT(const PrefsBinding* bindings, size_t count, Preferences* prefs) {
    for (size_t i = 0; i < count; i++) {
        const PrefsBinding& b = bindings[i];
        char* field = (char*)prefs + b.field;
        memcpy(field, b.value, b.bytes);
        // For two int32_t values bytes is 4, so the second lands at field + 4.
        if (b.second) memcpy(field + b.bytes, b.second, b.bytes);
    }
}

void PREFS_DISTRIBUTE(const PrefsBinding* bindings, size_t count, const Preferences* prefs) {
    for (size_t i = 0; i < count; i++) {
        const PrefsBinding& b = bindings[i];
        const char* field = (const char*)prefs + b.field;
        memcpy(b.value, field, b.bytes);
        // Null second means the copy above already covered the whole field.
        if (b.second) memcpy(b.second, field + b.bytes, b.bytes);
    }
}
