// The one instance of the settings that windows own and core operations read.
#include "canvas/shared.h"

SharedSettings shared = {{0, 0, 0, 255}, {255, 255, 255, 255}, 0};

void SHARED_DEFAULTS() {
    shared = SharedSettings{{0, 0, 0, 255}, {255, 255, 255, 255}, 0};
}
