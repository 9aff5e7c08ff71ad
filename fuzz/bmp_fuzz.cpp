// libFuzzer target: BMP_LOAD.
#include "formats/bmp.h"
#include "fuzz_reader.h"
PAVIMO_READER_FUZZER(BMP_LOAD, ".bmp")
