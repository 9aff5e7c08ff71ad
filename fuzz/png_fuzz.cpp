// libFuzzer target: PNG_LOAD.
#include "formats/png.h"
#include "fuzz_reader.h"
PAVIMO_READER_FUZZER(PNG_LOAD, ".png")
