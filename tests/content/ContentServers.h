#pragma once
// Test servers of the content module on 127.0.0.1 (cpp-httplib, a free port, their own threads):
// a language server that serves the list, flags and language files of a fixture folder, and a
// storage service with signed addresses, files and metadata. Both can be told to misbehave per
// kind of request: be slow, hang, answer 404 or 500, send invalid JSON, send a huge body, or stop
// halfway through a file. A probe that records the first bytes a client sends shows whether it
// spoke TLS.
//
// Request keys: language server "list", "flag:<code>", "check:<name>" (with an update stamp),
// "file:<name>" (from the testing set: "testing-check:<name>", "testing-file:<name>"); storage service "sign", "file:<name>", "meta:<name>". A fault key may end in "*".
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/net/TestServer.h"

namespace content_test {

enum class Fault {
    None,
    Slow,         // waits `amount` milliseconds, then answers properly
    Hang,         // holds the reply until ReleaseHangs or Stop
    NotFound,     // HTTP 404
    ServerError,  // HTTP 500
    InvalidJson,  // HTTP 200 with a text that is not JSON (or not a picture, for flags)
    Huge,         // HTTP 200 with `amount` bytes
    Halfway,      // sends half of the body, holds until ReleaseHangs, then the rest
};

struct Served {
    std::string key;
    std::map<std::string, std::string> params;  // query values or form fields, decoded
};

// The misbehaviour shared by both servers.
class FaultyServer {
public:
    FaultyServer() = default;
    virtual ~FaultyServer() { Stop(); }
    FaultyServer(const FaultyServer&) = delete;
    FaultyServer& operator=(const FaultyServer&) = delete;

    void Start() { server_.Start(); }
    void Stop() { server_.Stop(); }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }
    int port() const { return server_.port(); }

    void SetFault(const std::string& key, Fault fault, int amount = 0) {
        std::lock_guard lock(mutex_);
        faults_[key] = {fault, amount};
    }
    void ClearFaults() {
        std::lock_guard lock(mutex_);
        faults_.clear();
    }
    void ReleaseHangs() { server_.Release(); }
    // Answers `key` with this body (HTTP 200) instead of the proper reply.
    void SetBody(const std::string& key, std::string body) {
        std::lock_guard lock(mutex_);
        bodies_[key] = std::move(body);
    }

    std::vector<Served> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const auto& r : Requests()) keys.push_back(r.key);
        return keys;
    }
    int Count(const std::string& key) const {
        const auto keys = Keys();
        return static_cast<int>(std::count(keys.begin(), keys.end(), key));
    }
    void ClearRequests() {
        std::lock_guard lock(mutex_);
        requests_.clear();
    }

protected:
    httplib::Server& http() { return server_.server(); }

    void Record(const std::string& key, const httplib::Request& req) {
        Served s{key, {}};
        for (const auto& [name, value] : req.params) s.params[name] = value;
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(s));
    }

    // Applies the fault for `key` to the reply; true when the reply is made (nothing more to do).
    // `body` and `type` are the proper reply, used by the faults that send it in the end.
    bool Misbehave(const std::string& key, httplib::Response& res, const std::string& body, const std::string& type) {
        {
            std::lock_guard lock(mutex_);
            if (auto it = bodies_.find(key); it != bodies_.end()) {
                res.set_content(it->second, "application/json");
                return true;
            }
        }
        const auto [fault, amount] = FaultFor(key);
        switch (fault) {
            case Fault::None: return false;
            case Fault::Slow: std::this_thread::sleep_for(std::chrono::milliseconds(amount)); return false;
            case Fault::Hang: server_.Hold(std::chrono::seconds(30)); return false;
            case Fault::NotFound: res.status = 404; res.set_content("not found", "text/plain"); return true;
            case Fault::ServerError: res.status = 500; res.set_content("server error", "text/plain"); return true;
            case Fault::InvalidJson:
                res.set_content("{\"country\": [\"english\", <html>not json</html>", "application/json");
                return true;
            case Fault::Huge: {
                const std::size_t size = static_cast<std::size_t>(amount);
                res.set_content_provider(size, "application/json", [size](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    const std::string chunk(std::min<std::size_t>(64 * 1024, size - offset), ' ');
                    return sink.write(chunk.data(), chunk.size());
                });
                return true;
            }
            case Fault::Halfway: {
                const std::string whole = body;
                res.set_content_provider(whole.size(), type, [this, whole](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    const std::size_t half = whole.size() / 2;
                    if (offset >= half) server_.Hold(std::chrono::seconds(30));
                    const std::size_t end = offset < half ? half : whole.size();
                    return sink.write(whole.data() + offset, end - offset);
                });
                return true;
            }
        }
        return false;
    }

private:
    std::pair<Fault, int> FaultFor(const std::string& key) const {
        std::lock_guard lock(mutex_);
        if (auto it = faults_.find(key); it != faults_.end()) return it->second;
        for (const auto& [pattern, rule] : faults_)
            if (!pattern.empty() && pattern.back() == '*' && key.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0)
                return rule;
        return {Fault::None, 0};
    }

    platform::testing::TestServer server_;
    mutable std::mutex mutex_;
    std::map<std::string, std::pair<Fault, int>> faults_;
    std::map<std::string, std::string> bodies_;
    std::vector<Served> requests_;
};

inline std::optional<std::string> Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool IsCode(const std::string& code) {
    return code.size() >= 2 && code.size() <= 8 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The language server: list, flags and files of `folder` (langlist.json, flags/<code>.png,
// language/<code>.json, testing/<code>.json). "{base}" in the list becomes the server's address.
class LanguageServerFixture : public FaultyServer {
public:
    static constexpr const char* kCurrentReply = R"({"status":"updatedkuy"})";
    static constexpr const char* kOutdatedReply = R"({"status":"outdated"})";

    explicit LanguageServerFixture(std::filesystem::path folder = std::filesystem::path(KESTREL_TEST_FIXTURES) / "langserver")
        : folder_(std::move(folder)) {
        http().Get("/development/tesselang/api/langlist", [this](const httplib::Request& req, httplib::Response& res) {
            Record("list", req);
            const std::string list = ListText();
            if (Misbehave("list", res, list, "application/json")) return;
            res.set_content(list, "application/json");
        });
        http().Get(R"(/development/tesselang/api/(language|testing))",
                   [this](const httplib::Request& req, httplib::Response& res) { Language(req, res); });
        http().Get(R"(/flags/([^/]+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string code = req.matches[1];
            const std::string key = "flag:" + code;
            Record(key, req);
            const auto png = IsCode(code) ? Slurp(folder_ / "flags" / (code + ".png")) : std::nullopt;
            if (Misbehave(key, res, png.value_or(""), "image/png")) return;
            if (!png) {
                res.status = 404;
                return;
            }
            res.set_content(*png, "image/png");
        });
    }
    // Handlers read the members below: stop them first.
    ~LanguageServerFixture() override { Stop(); }

    // Serves this text as the list instead of langlist.json ("{base}" replaced the same way).
    void SetList(std::string text) {
        std::lock_guard lock(listMutex_);
        list_ = std::move(text);
    }
    std::string ListText() {
        std::string text;
        {
            std::lock_guard lock(listMutex_);
            text = list_ ? *list_ : Slurp(folder_ / "langlist.json").value_or("");
        }
        for (std::size_t at; (at = text.find("{base}")) != std::string::npos;) text.replace(at, 6, Base());
        return text;
    }
    // The fixture's own file of a language, as it is served.
    std::string FileOf(const std::string& code, bool testing = false) const {
        return Slurp(folder_ / (testing ? "testing" : "language") / (code + ".json")).value_or("");
    }
    std::string FlagOf(const std::string& code) const { return Slurp(folder_ / "flags" / (code + ".png")).value_or(""); }
    std::string StampOf(const std::string& code, bool testing = false) const {
        auto j = nlohmann::json::parse(FileOf(code, testing), nullptr, false);
        return j.is_object() && j.contains("update") ? j["update"].get<std::string>() : "";
    }

private:
    void Language(const httplib::Request& req, httplib::Response& res) {
        const bool testing = req.matches[1] == "testing";
        const std::string name = req.get_param_value("lang");
        const bool check = req.has_param("update");
        const std::string key = std::string(testing ? "testing-" : "") + (check ? "check:" : "file:") + name;
        Record(key, req);
        const std::string code = CodeOf(name);
        const std::string file = IsCode(code) ? FileOf(code, testing) : "";
        std::string reply = file;
        if (check) {
            const std::string stamp = IsCode(code) ? StampOf(code, testing) : "";
            reply = !stamp.empty() && req.get_param_value("update") == stamp ? kCurrentReply : kOutdatedReply;
        }
        if (Misbehave(key, res, reply, "application/json")) return;
        if (file.empty()) {
            res.status = 404;
            res.set_content("no such language", "text/plain");
            return;
        }
        res.set_content(reply, "application/json");
    }

    std::string CodeOf(const std::string& name) {
        auto list = nlohmann::json::parse(ListText(), nullptr, false);
        if (!list.is_object() || !list["country"].is_array() || !list["sk_country"].is_array()) return "";
        for (std::size_t i = 0; i < list["country"].size() && i < list["sk_country"].size(); ++i)
            if (list["country"][i] == name && list["sk_country"][i].is_string()) return list["sk_country"][i];
        return "";
    }

    std::filesystem::path folder_;
    std::mutex listMutex_;
    std::optional<std::string> list_;
};

// The storage service: signed addresses ("/api/v1/getFileSignedUrl"), the files of `folder`
// ("/files/<name>") and their metadata ("/meta/get-metadata-detail?file_path=<name>").
class StorageServiceFixture : public FaultyServer {
public:
    static constexpr const char* kLastModified = "2026-11-30T08:15:00Z";

    explicit StorageServiceFixture(std::filesystem::path folder) : folder_(std::move(folder)) {
        http().Post("/api/v1/getFileSignedUrl", [this](const httplib::Request& req, httplib::Response& res) {
            Record("sign", req);
            const std::string reply = SignReply(req.get_param_value("filepath"));
            if (Misbehave("sign", res, reply, "application/json")) return;
            res.set_content(reply, "application/json");
        });
        http().Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1];
            const std::string key = "file:" + name;
            Record(key, req);
            const auto bytes = Read(name);
            if (Misbehave(key, res, bytes.value_or(""), "application/octet-stream")) return;
            if (!bytes) {
                res.status = 404;
                res.set_content("no such file", "text/plain");
                return;
            }
            res.set_content(*bytes, "application/octet-stream");
        });
        http().Get("/meta/get-metadata-detail", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.get_param_value("file_path");
            const std::string key = "meta:" + name;
            Record(key, req);
            const auto bytes = Read(name);
            nlohmann::json reply = bytes ? nlohmann::json{{"code", 200}, {"success", true}, {"messages", "ok"},
                                                          {"metadata", {{"last_modified", kLastModified},
                                                                        {"size", bytes->size()}}}}
                                         : nlohmann::json{{"code", 404}, {"success", false}, {"messages", "file not found"}};
            if (Misbehave(key, res, reply.dump(), "application/json")) return;
            res.set_content(reply.dump(), "application/json");
        });
    }
    ~StorageServiceFixture() override { Stop(); }

    std::string FilesBase() const { return Base() + "/files/"; }
    std::string MetadataBase() const { return Base() + "/meta/get-metadata-detail?file_path="; }

    // The signed address every reply carries instead of this server's own file address.
    void SetSignedUrl(std::string url) {
        std::lock_guard lock(mutex_);
        signedUrl_ = std::move(url);
    }
    // The whole reply of the signed-address endpoint.
    void SetSignReply(std::string body) {
        std::lock_guard lock(mutex_);
        signReply_ = std::move(body);
    }

private:
    std::optional<std::string> Read(const std::string& name) const {
        if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos) return std::nullopt;
        return Slurp(folder_ / name);
    }

    std::string SignReply(const std::string& path) {
        std::lock_guard lock(mutex_);
        if (signReply_) return *signReply_;
        const auto bytes = Read(path);
        if (!bytes) return R"({"code":404,"success":false,"message":"no such file"})";
        nlohmann::json reply = {{"code", 200},
                                {"success", true},
                                {"message", "ok"},
                                {"data",
                                 {{"url", signedUrl_.value_or(FilesBase() + path)},
                                  {"metadata", {{"Key", "dino/" + path}, {"Size", bytes->size()}, {"ETag", "\"e1\""}}}}}};
        return reply.dump();
    }

    std::filesystem::path folder_;
    std::mutex mutex_;
    std::optional<std::string> signedUrl_;
    std::optional<std::string> signReply_;
};

// Listens on a loopback port and keeps the first bytes of the first connection (then closes it).
class FirstBytesProbe {
public:
    FirstBytesProbe() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(fd_, 4);
        thread_ = std::thread([this] { Serve(); });
    }
    ~FirstBytesProbe() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    std::string FirstBytes() const {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    void Serve() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) continue;
            pollfd c{client, POLLIN, 0};
            char buffer[16];
            ssize_t n = ::poll(&c, 1, 3000) > 0 ? ::recv(client, buffer, sizeof buffer, 0) : 0;
            {
                std::lock_guard lock(mutex_);
                if (n > 0) bytes_.assign(buffer, static_cast<std::size_t>(n));
            }
            ::close(client);
            return;
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::string bytes_;
};

}  // namespace content_test
