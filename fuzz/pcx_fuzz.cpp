// libFuzzer target: PCX_LOAD.
#include "formats/pcx.h"
#include "fuzz_reader.h"
PAVIMO_READER_FUZZER(PCX_LOAD, ".pcx")
