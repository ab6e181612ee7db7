// A glTF model from memory, as a bundle or download would hand it over (no outside files).
#include <cstdint>
#include <string>

#include "../common/FuzzSupport.h"
#include "platform/render/Model.h"
#include "platform/render/ModelImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::Quiet();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto model = platform::ModelImporter::LoadFromMemory(bytes, "fuzz", error)) (void)model->nodes.size();
    return 0;
}
