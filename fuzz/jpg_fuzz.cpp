// libFuzzer target: JPG_LOAD.
#include "formats/jpg.h"
#include "fuzz_reader.h"
PAVIMO_READER_FUZZER(JPG_LOAD, ".jpg")
