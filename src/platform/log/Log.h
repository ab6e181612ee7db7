#pragma once
// The debug log: info, warning and error lines, exactly the text the caller passed.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

std::string_view ToString(LogLevel level);

struct LogLine {
    std::int64_t frame = 0;
    LogLevel level = LogLevel::Info;
    std::string text;
};

// Receives every line. Sinks are called on the thread that logged; Log serialises calls, so
// logging is safe from any thread.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogLine& line) = 0;
};

// Prints "text" to stdout (info) or stderr (warning, error), nothing added.
class ConsoleLogSink final : public LogSink {
public:
    void Write(const LogLine& line) override;
    // Standard output carries a command's result (a scene dump to "-"): every line goes to
    // stderr from now on, so the result can be piped.
    static void ReserveStdout();
    static bool StdoutReserved();
};

// One JSON object per line: {"frame":N,"level":"info","text":"..."}.
class JsonLinesLogSink final : public LogSink {
public:
    explicit JsonLinesLogSink(const std::string& path);
    ~JsonLinesLogSink() override;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(const LogLine& line) override;
private:
    std::FILE* file_ = nullptr;
};

// Keeps lines in memory; tests read them.
class LogCapture final : public LogSink {
public:
    void Write(const LogLine& line) override;
    std::vector<LogLine> Lines() const;
    std::vector<std::string> Texts() const;
    std::vector<std::string> Texts(LogLevel level) const;
    bool Contains(std::string_view text) const;
    void Clear();
private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void ClearSinks();
    // The frame number stamped on each line. The engine sets it on the main thread at the start
    // of each frame; lines from other threads carry the frame that was running.
    static void SetFrame(std::int64_t frame);
};

// Adds a capture sink for its lifetime (tests).
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    LogCapture& operator*() { return *capture_; }
    LogCapture* operator->() { return capture_.get(); }
private:
    std::shared_ptr<LogCapture> capture_;
};

}  // namespace platform
