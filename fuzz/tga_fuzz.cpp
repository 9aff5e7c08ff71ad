// libFuzzer target: TGA_LOAD.
#include "formats/tga.h"
#include "fuzz_reader.h"
PAVIMO_READER_FUZZER(TGA_LOAD, ".tga")
