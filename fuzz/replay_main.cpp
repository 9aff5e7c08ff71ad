// Replays inputs through a fuzz target without libFuzzer: `TARGET_replay FILE...` runs each
// file once through LLVMFuzzerTestOneInput (built with the sanitizers, not -fsanitize=fuzzer).
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        FILE* file = fopen(argv[i], "rb");
        if (!file) {
            fprintf(stderr, "replay: Could not open file \"%s\" for reading.\n", argv[i]);
            return 1;
        }
        std::vector<uint8_t> data;
        uint8_t buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) data.insert(data.end(), buffer, buffer + n);
        fclose(file);
        LLVMFuzzerTestOneInput(data.data(), data.size());
        fprintf(stderr, "replay: %s done\n", argv[i]);
    }
    return 0;
}
