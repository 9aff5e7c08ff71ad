// libFuzzer target: BMP files opened as the sheet (BMP_READ with the sheet's crop, then the
// padding to a sheet size).
#include "fuzz_reader.h"
PAVIMO_IMPORT_FUZZER(".bmp")
