// Runs every file of the given corpus folders through the fuzz target once,
// then long inputs made here: 64 KiB of a lone start delimiter and of junk
// full of delimiters, alone and with an answer at their end, for each request.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void longInputs(size_t* inputs)
{
    // a getter's answer, valid for any request that accepts a short SD2 telegram
    const std::vector<uint8_t> answer = {0x68, 0x05, 0x05, 0x68, 0x01, 0x64, 0xD6, 0x14, 0xB4, 0x03, 0x16};
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    for (size_t length : {size_t(8000), size_t(65536)}) {
        std::vector<uint8_t> junk(length);
        for (uint8_t& b : junk) {
            const int r = byte(random);
            b = r < 50 ? 0x16 : r < 100 ? 0xA2 : r < 130 ? 0x68 : r < 150 ? 0x10 : uint8_t(r);
        }
        const std::vector<uint8_t> lone(length, 0xA2);
        const std::vector<uint8_t>* bodies[] = {&lone, &junk};
        for (const std::vector<uint8_t>* body : bodies) {
            for (bool withAnswer : {false, true}) {
                for (uint8_t request = 0; request < 4; ++request) {
                    std::vector<uint8_t> input = {request, uint8_t(17 + request)};
                    input.insert(input.end(), body->begin(), body->end());
                    if (withAnswer)
                        input.insert(input.end(), answer.begin(), answer.end());
                    LLVMFuzzerTestOneInput(input.data(), input.size());
                    ++*inputs;
                }
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    size_t inputs = 0;
    for (int i = 1; i < argc; ++i) {
        for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++inputs;
        }
    }
    const size_t corpus = inputs;
    longInputs(&inputs);
    std::printf("%zu inputs replayed, %zu made here\n", corpus, inputs - corpus);
    return corpus > 0 ? 0 : 1;
}
