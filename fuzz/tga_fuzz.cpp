// libFuzzer target: TGA files opened as the sheet (TGA_READ with the sheet's crop, then the
// padding to a sheet size).
#include "fuzz_reader.h"
PAVIMO_IMPORT_FUZZER(".tga")
