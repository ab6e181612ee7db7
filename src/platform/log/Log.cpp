/*
 * Stamps each message with a level and the current frame number and hands it to the registered
 * sinks, or to the console when there are none. The sink list lives in one shared state behind a
 * mutex, which Log holds while the sinks write, so lines reach them one at a time and in the same
 * order. The frame number is kept apart as an atomic, so setting it never waits for a slow sink.
 */
#include "platform/log/Log.h"

#include <atomic>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace platform {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool defaultConsole = true;
};

// Never destroyed: threads and static destructors may still log at exit.
LogState& State() {
    static LogState* state = new LogState;
    return *state;
}

// Relaxed access is enough: the number is only a label and no other data is published through it.
std::atomic<std::int64_t> gFrame{0};

}  // namespace

std::string_view ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only by a value cast from outside the enum.
    return "info";
}

std::atomic<bool> stdoutReserved{false};

void ConsoleLogSink::ReserveStdout() { stdoutReserved = true; }

bool ConsoleLogSink::StdoutReserved() { return stdoutReserved; }

void ConsoleLogSink::Write(const LogLine& line) {
    std::FILE* out = line.level == LogLevel::Info && !stdoutReserved ? stdout : stderr;
    std::fwrite(line.text.data(), 1, line.text.size(), out);
    std::fputc('\n', out);
    // Flushed per line, so the text is out even if the process dies right after.
    std::fflush(out);
}

// Mode "w" empties an existing file. If opening fails, file_ stays null and Write drops its lines,
// so check IsOpen().
JsonLinesLogSink::JsonLinesLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}

JsonLinesLogSink::~JsonLinesLogSink() {
    if (file_) std::fclose(file_);
}

void JsonLinesLogSink::Write(const LogLine& line) {
    if (!file_) return;
    nlohmann::json j = {{"frame", line.frame}, {"level", ToString(line.level)}, {"text", line.text}};
    // Invalid UTF-8 in the text is replaced; the default handler would throw out of the logging
    // call.
    std::string s = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    s.push_back('\n');
    std::fwrite(s.data(), 1, s.size(), file_);
    std::fflush(file_);
}

// Needs its own mutex, since readers call this object directly without holding Log's.
void LogCapture::Write(const LogLine& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> LogCapture::Texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

// Matches a whole line, not a part of one.
bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.text == text) return true;
    return false;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

// The mutex is not recursive and is held during each sink's Write, so a sink must not call Log
// itself.
void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    LogLine line{gFrame.load(std::memory_order_relaxed), level, std::string(text)};
    if (s.sinks.empty() && s.defaultConsole) {
        ConsoleLogSink().Write(line);
        return;
    }
    for (auto& sink : s.sinks) sink->Write(line);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}

// Matches by pointer and removes every entry of that sink. It waits for a running Write, so Log no
// longer calls the sink once this returns.
void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase(s.sinks, sink);
}

void Log::ClearSinks() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.clear();
}

void Log::SetFrame(std::int64_t frame) { gFrame.store(frame, std::memory_order_relaxed); }

// While the capture is registered the list is not empty, so the console fallback is silent.
ScopedLogCapture::ScopedLogCapture() : capture_(std::make_shared<LogCapture>()) { Log::AddSink(capture_); }
ScopedLogCapture::~ScopedLogCapture() { Log::RemoveSink(capture_); }

}  // namespace platform
