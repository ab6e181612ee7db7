// Runs the fuzz target over files and folders of saved inputs, for builds without libFuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void RunFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this line from being parsed as a
    // function declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The return value is ignored because targets report a failure by aborting, which ends the
    // whole replay at that input. An empty file is passed on with size 0.
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER_OR_FILE...\n", argv[0]);
        return 2;
    }
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
                if (!entry.is_regular_file()) continue;
                RunFile(entry.path());
                ++count;
            }
        } else if (std::filesystem::is_regular_file(path, error)) {
            RunFile(path);
            ++count;
        } else {
            // A bad path stops the run with status 2, though the inputs named before it have
            // already been replayed.
            std::fprintf(stderr, "not found: %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("%d inputs passed\n", count);
    // Finding no files at all, as in an empty folder, gives status 1.
    return count > 0 ? 0 : 1;
}
