// libFuzzer target: PCX files opened as the sheet (PCX_READ with the sheet's crop, then the
// padding to a sheet size).
#include "fuzz_reader.h"
PAVIMO_IMPORT_FUZZER(".pcx")
