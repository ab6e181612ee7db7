#pragma once
// Shared by the fuzz targets: a quiet log (lines are dropped, not kept: a run has millions of
// inputs) and a private scratch folder for readers that take a path, removed at exit.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/log/Log.h"

namespace fuzz_support {

class DropLines final : public platform::LogSink {
public:
    void Write(const platform::LogLine&) override {}
};

inline void Quiet() {
    static const bool done = [] {
        platform::Log::ClearSinks();
        platform::Log::AddSink(std::make_shared<DropLines>());
        return true;
    }();
    (void)done;
}

inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("kestrel-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("kestrel-fuzz-" + std::to_string(::getpid())), ec);
        });
        return d;
    }();
    return dir;
}

inline std::filesystem::path WriteScratch(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const auto file = Scratch() / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  std::streamsize(size));
    return file;
}

}  // namespace fuzz_support
