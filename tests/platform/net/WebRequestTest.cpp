/*
 * Drives WebRequest against a server on a loopback port, from sending through to result, body,
 * files on disk and callbacks. A test registers its handlers, starts the server, sends, and then
 * runs engine frames until the requests are done. Handlers run on the server's threads, so the
 * counters they change are atomic. Time limits and pacing follow a clock the tests control, while
 * the helpers that run frames are bounded by real time. Clock, pacing, bundle reader and settings
 * belong to the whole process, so whatever a test changes has to be put back.
 */
#include <algorithm>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/folders/Settings.h"
#include "platform/folders/TestFolders.h"
#include "platform/graphics/Texture.h"
#include "platform/net/TestServer.h"
#include "platform/net/WebRequest.h"

using namespace platform;
using platform::testing::FramesUntil;
using platform::testing::FramesUntilDone;
using platform::testing::ReadText;
using platform::testing::TempDir;
using platform::testing::TestServer;
using platform::testing::WriteText;
namespace fs = std::filesystem;
using Result = WebRequestResult;

namespace {

// The error_code form turns a missing folder into an empty list instead of an exception. Tests
// rely on this when a failed download may never have created its folder.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sends 1000 bytes of a 2000-byte reply, then waits until the test releases the rest.
void ServeInHalves(TestServer& server, const std::string& path) {
    server.server().Get(path, [&server](const httplib::Request&, httplib::Response& res) {
        // Announcing 2000 bytes up front gives the client a total from which it can work out its
        // progress.
        res.set_content_provider(2000, "application/octet-stream",
                                 [&server](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // The provider is called again with the offset reached so
                                     // far: 0 sends the first half at once, 1000 waits here. Hold
                                     // gives up after 10 seconds, and the second half is then sent
                                     // anyway.
                                     if (offset >= 1000) server.Hold();
                                     const std::string half(1000, offset == 0 ? 'a' : 'b');
                                     return sink.write(half.data(), half.size());
                                 });
    });
}

// The network layer's clock, moved by hand: waits move it on instead of passing real time.
struct HandClock {
    std::atomic<double> now{1000};
    // Sum of all waits in seconds, kept apart from now because tests also move now directly.
    std::atomic<double> waited{0};
    // Both functions capture this object, so it must outlive their use by the network layer;
    // TearDown replaces the clock before the fixture is destroyed.
    NetClock Clock() {
        return NetClock{[this] { return now.load(); },
                        [this](int ms, const std::function<void(int)>& poll) {
                            // Polling with 0 serves whatever is ready without blocking. The clock
                            // then moves by the full time asked for, so a wait of 17 ms costs
                            // hardly any real time.
                            poll(0);
                            now = now + ms / 1000.0;
                            waited = waited + ms / 1000.0;
                        }};
    }
};

class WebRequestTest : public ::testing::Test {
protected:
    // The clock goes in before any request exists, so start times and limits are measured on the
    // same clock.
    void SetUp() override {
        WebRequest::SetClock(clock.Clock());
        Settings::ClearOverrides();
        Settings::Load(tmp / "no-settings.json");
        // Echoes a header and a query parameter, so a test can tell whose reply it got. Either one
        // is an empty string when absent.
        server.server().Get("/hello", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            res.set_header("X-Answer", "42");
            res.set_content("hello " + req.get_header_value("X-Name") + req.get_param_value("n"), "text/plain");
        });
        // Keeps the client waiting until Release or Stop. Hold is bounded, so a forgotten release
        // cannot block the server thread for good.
        server.server().Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            server.Hold();
            res.set_content("late", "text/plain");
        });
    }
    // Stop comes first: it releases held handlers and joins the server thread. Pacing and clock
    // are process-wide, so the next test would inherit them if they were not reset.
    void TearDown() override {
        server.Stop();
        WebRequest::SetPaceFixedStep(true);
        WebRequest::SetClock({});
    }

    // Members are destroyed in reverse order, so the clock outlives the engine and the server.
    HandClock clock;
    TempDir tmp;
    Engine engine{Engine::Options{1.f / 60.f}};
    TestServer server;
    std::atomic<int> hits{0};
};

TEST_F(WebRequestTest, GetsIntoMemoryWithHeadersBothWays) {
    server.Start();
    auto request = WebRequest::Get(server.Url("/hello"));
    EXPECT_TRUE(request->SetRequestHeader("X-Name", "kestrel"));
    // Send returns the same shared pointer, which lets other tests build and send in one
    // expression.
    EXPECT_EQ(request->Send(), request);
    // Unlike a file address, a network request is never finished straight after Send; it needs
    // frames.
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->result(), Result::InProgress);
    ASSERT_TRUE(FramesUntilDone(engine, request));
    EXPECT_EQ(request->result(), Result::Success);
    EXPECT_TRUE(request->succeeded());
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->text(), "hello kestrel");
    // Header names are matched without regard to case, and a missing one gives an empty string.
    EXPECT_EQ(request->GetResponseHeader("x-answer"), "42");
    EXPECT_EQ(request->GetResponseHeader("X-Missing"), "");
    EXPECT_EQ(request->downloadProgress(), 1.f);
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
}

TEST_F(WebRequestTest, SeveralRequestsRunAtOnce) {
    server.Start();
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 4; ++i) requests.push_back(WebRequest::Get(server.Url("/hello?n=" + std::to_string(i)))->Send());
    // All four count as active before a single frame has run, so none waits for another to finish.
    EXPECT_EQ(WebRequest::ActiveCount(), 4u);
    ASSERT_TRUE(FramesUntil(engine, [&] {
        return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->isDone(); });
    }));
    // The number in each address shows that every request received its own reply, whatever order
    // they ended in.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(requests[i]->text(), "hello " + std::to_string(i));
}

TEST_F(WebRequestTest, HttpErrorStatusesAreProtocolErrorsAndKeepTheBody) {
    // The status to send is taken from the address, so one handler serves all rows.
    server.server().Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1]);
        res.set_content("server says no", "text/plain");
    });
    server.Start();
    const std::pair<int, std::string> cases[] = {
        {404, "HTTP/1.1 404 Not Found"}, {500, "HTTP/1.1 500 Internal Server Error"}, {403, "HTTP/1.1 403 Forbidden"}};
    for (const auto& [status, error] : cases) {
        auto request = WebRequest::Get(server.Url("/status/" + std::to_string(status)))->Send();
        ASSERT_TRUE(FramesUntilDone(engine, request));
        EXPECT_EQ(request->result(), Result::ProtocolError) << status;
        EXPECT_EQ(request->responseCode(), status);
        // For a protocol error the message is the status line of the reply.
        EXPECT_EQ(request->error(), error);
        // The body is kept, as it may hold the server's explanation.
        EXPECT_EQ(request->text(), "server says no");
    }
}

TEST_F(WebRequestTest, NoServerIsAConnectionError) {
    auto request = WebRequest::Get("http://127.0.0.1:" + std::to_string(platform::testing::UnusedPort()) + "/x")->Send();
    ASSERT_TRUE(FramesUntilDone(engine, request));
    EXPECT_EQ(request->result(), Result::ConnectionError);
    // No reply arrived, so there is no status to report.
    EXPECT_EQ(request->responseCode(), 0);
    // Leaving out the first letter matches the word whether or not it is capitalised.
    EXPECT_NE(request->error().find("onnect"), std::string::npos) << request->error();
}

TEST_F(WebRequestTest, ATimeLimitEndsAHangingRequest) {
    server.Start();
    WebRequest::SetPaceFixedStep(false);  // only the test moves the clock
    auto request = WebRequest::Get(server.Url("/hang"));
    auto file = WebRequest::GetFile(server.Url("/hang"), tmp / "dl/hang.bin");
    request->SetTimeout(0.25f);
    file->SetTimeout(0.5f);
    bool called = false;
    request->OnCompleted([&](WebRequest&) { called = true; });
    request->Send();
    file->Send();
    // Lets both requests get under way while the clock stands still.
    engine.RunFrames(5);
    // Stops 1/128 second short of the first limit. The fractions used are exact in binary, so
    // adding 1/128 afterwards lands on 0.25 with no rounding error.
    clock.now = clock.now + 0.25 - 1.0 / 128;
    engine.RunFrames(5);
    EXPECT_FALSE(request->isDone()) << "ended before its time limit";
    clock.now = clock.now + 1.0 / 128;
    // One frame must be enough to notice that the limit has been reached.
    engine.Frame();
    ASSERT_TRUE(request->isDone());
    EXPECT_TRUE(called);
    EXPECT_EQ(request->result(), Result::ConnectionError);
    EXPECT_EQ(request->error(), "Operation timed out after 250 milliseconds");
    EXPECT_EQ(request->text(), "");
    // Its limit is 0.5 seconds and only 0.25 have passed.
    EXPECT_FALSE(file->isDone());

    // Without frames, Poll waits on the clock until the next limit ends.
    WebRequest::Poll(1000);
    // 250 ms of the second limit were left, well within the 1000 ms given to Poll, so a single
    // call has to end it.
    ASSERT_TRUE(file->isDone());
    EXPECT_EQ(file->error(), "Operation timed out after 500 milliseconds");
    // The download had a target but never finished, so neither the target nor a temporary file may
    // remain.
    EXPECT_EQ(Names(tmp / "dl"), std::vector<std::string>{});
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
}

TEST_F(WebRequestTest, AReplyCutShortIsAConnectionErrorAndWritesNoFile) {
    server.server().Get("/short", [](const httplib::Request&, httplib::Response& res) {
        // The reply announces 1000 bytes, which is how the client can tell that 10 are not all of
        // it.
        res.set_content_provider(1000, "application/octet-stream", [](std::size_t, std::size_t, httplib::DataSink& sink) {
            sink.write("0123456789", 10);
            return false;  // close the connection with 990 bytes missing
        });
    });
    server.Start();
    auto memory = WebRequest::Get(server.Url("/short"))->Send();
    auto file = WebRequest::GetFile(server.Url("/short"), tmp / "dl/short.bin")->Send();
    // Waits for both, as either may end first.
    ASSERT_TRUE(FramesUntil(engine, [&] { return memory->isDone() && file->isDone(); }));
    EXPECT_EQ(memory->result(), Result::ConnectionError);
    EXPECT_EQ(file->result(), Result::ConnectionError);
    EXPECT_EQ(Names(tmp / "dl"), std::vector<std::string>{});
}

TEST_F(WebRequestTest, GarbageInsteadOfHttpIsAConnectionError) {
    // A raw socket that answers with something that is not HTTP at all.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one; getsockname below reads it back into addr.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Listening before the request is sent lets the connection succeed even if the thread has not
    // reached accept yet.
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::thread peer([listener] {
        const int conn = ::accept(listener, nullptr, nullptr);
        if (conn < 0) return;
        char buffer[1024];
        // Reads the request before answering, because closing a socket with unread input can reset
        // the connection and lose the reply.
        [[maybe_unused]] auto got = ::read(conn, buffer, sizeof buffer);
        const char reply[] = "\x01\x02 this is no reply\r\n\r\n";
        // One less than the array size leaves out the terminating zero byte.
        [[maybe_unused]] auto sent = ::write(conn, reply, sizeof reply - 1);
        ::close(conn);
    });
    auto request = WebRequest::Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/")->Send();
    // The outcome is kept and asserted only after the join. An ASSERT that returned here would
    // destroy a joinable thread, which terminates the program.
    const bool done = FramesUntilDone(engine, request, std::chrono::seconds(5));
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    // The shutdown above also wakes accept if no connection ever came, so the join cannot hang
    // there.
    peer.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(request->result(), Result::ConnectionError);
    EXPECT_FALSE(request->error().empty());
}

TEST_F(WebRequestTest, RepliesOverTheLimitAreDataProcessingErrors) {
    const std::string body(5000, 'x');
    server.server().Get("/sized", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/octet-stream");
    });
    // Chunked replies announce no length, so the limit can only be noticed while bytes arrive;
    // "/sized" states its 5000 bytes in advance.
    server.server().Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [&](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= body.size()) {
                sink.done();
                return true;
            }
            // Sends 500 bytes per call, so the 1000-byte limit is passed in the third of ten
            // chunks.
            return sink.write(body.data() + offset, 500);
        });
    });
    server.Start();
    for (const std::string path : {"/sized", "/chunked"}) {
        auto memory = WebRequest::Get(server.Url(path));
        auto file = WebRequest::GetFile(server.Url(path), tmp / "dl/big.bin");
        auto exact = WebRequest::Get(server.Url(path));
        memory->SetMaxBytes(1000);
        file->SetMaxBytes(1000);
        // The limit is inclusive: 5000 bytes under a limit of 5000 must succeed.
        exact->SetMaxBytes(5000);
        for (auto& r : {memory, file, exact}) r->Send();
        ASSERT_TRUE(FramesUntil(engine, [&] { return memory->isDone() && file->isDone() && exact->isDone(); }));
        EXPECT_EQ(memory->result(), Result::DataProcessingError) << path;
        EXPECT_EQ(memory->error(), "The reply is larger than the limit of 1000 bytes") << path;
        // The part received before the limit was hit is not handed out.
        EXPECT_EQ(memory->text(), "");
        EXPECT_EQ(file->result(), Result::DataProcessingError) << path;
        EXPECT_EQ(Names(tmp / "dl"), std::vector<std::string>{}) << path;
        EXPECT_EQ(exact->result(), Result::Success) << path;
        EXPECT_EQ(exact->text(), body);
    }
}

TEST_F(WebRequestTest, TheLimitHoldsForTheUnpackedSizeOfACompressedReply) {
    server.server().Get("/zeros", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(1 << 20, '0'), "text/plain");  // packs to about a kilobyte
    });
    server.Start();
    auto request = WebRequest::Get(server.Url("/zeros"));
    // Lies between the packed size and the unpacked 1048576 bytes, so a limit applied to the bytes
    // on the wire would let the reply through.
    request->SetMaxBytes(100000);
    request->Send();
    ASSERT_TRUE(FramesUntilDone(engine, request));
    EXPECT_NE(request->GetResponseHeader("Content-Encoding"), "");  // the reply really was packed
    EXPECT_EQ(request->result(), Result::DataProcessingError);
    EXPECT_EQ(request->error(), "The reply is larger than the limit of 100000 bytes");
}

TEST_F(WebRequestTest, DownloadsIntoAFileReplacingTheOldOne) {
    server.server().Get("/clip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("new clip", "application/octet-stream");
    });
    server.server().Get("/empty", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("", "application/octet-stream");
    });
    server.Start();
    const fs::path target = tmp / "Resources/clip.mp4";
    WriteText(target, "old clip");
    auto request = WebRequest::GetFile(server.Url("/clip"), target)->Send();
    // Neither folder exists yet, and the reply is empty; the file must still be created.
    auto empty = WebRequest::GetFile(server.Url("/empty"), tmp / "new/folder/empty.bin")->Send();
    ASSERT_TRUE(FramesUntil(engine, [&] { return request->isDone() && empty->isDone(); }));
    ASSERT_EQ(request->result(), Result::Success) << request->error();
    EXPECT_EQ(request->targetFile(), target);
    EXPECT_EQ(ReadText(target), "new clip");
    EXPECT_EQ(request->bytes(), "");  // the body went to the file
    // Only the target remains, so the temporary file became the target and was not left beside it.
    EXPECT_EQ(Names(tmp / "Resources"), std::vector<std::string>{"clip.mp4"});
    ASSERT_EQ(empty->result(), Result::Success) << empty->error();
    EXPECT_TRUE(fs::exists(tmp / "new/folder/empty.bin"));
}

TEST_F(WebRequestTest, AFailedDownloadLeavesTheOldFileAsItWas) {
    server.server().Get("/gone", [](const httplib::Request&, httplib::Response& res) {
        // The body of an error reply must not be taken for the file. It goes to text instead, and
        // the target stays untouched.
        res.status = 404;
        res.set_content("no such clip", "text/plain");
    });
    server.Start();
    const fs::path target = tmp / "Resources/clip.mp4";
    WriteText(target, "old clip");
    auto request = WebRequest::GetFile(server.Url("/gone"), target)->Send();
    ASSERT_TRUE(FramesUntilDone(engine, request));
    EXPECT_EQ(request->result(), Result::ProtocolError);
    EXPECT_EQ(request->error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(request->text(), "no such clip");
    EXPECT_EQ(ReadText(target), "old clip");
    EXPECT_EQ(Names(tmp / "Resources"), std::vector<std::string>{"clip.mp4"});
}

TEST_F(WebRequestTest, ReportsDownloadProgressWhileTheReplyArrives) {
    ServeInHalves(server, "/halves");
    server.Start();
    auto request = WebRequest::Get(server.Url("/halves"))->Send();
    // Nothing has arrived before the first frame.
    EXPECT_EQ(request->downloadProgress(), 0.f);
    // The server holds back the second half, so the request stays at this point for as long as the
    // checks need.
    ASSERT_TRUE(FramesUntil(engine, [&] { return request->downloadedBytes() >= 1000; }));
    EXPECT_FALSE(request->isDone());
    // 1000 of 2000 announced bytes.
    EXPECT_FLOAT_EQ(request->downloadProgress(), 0.5f);
    EXPECT_FLOAT_EQ(request->progress(), 0.5f);
    // Without this the handler would sit in Hold until its own limit ran out.
    server.Release();
    ASSERT_TRUE(FramesUntilDone(engine, request));
    // Different letters in the halves show that they were joined in order, with none lost or
    // repeated.
    EXPECT_EQ(request->text(), std::string(1000, 'a') + std::string(1000, 'b'));
    EXPECT_EQ(request->downloadProgress(), 1.f);
}

TEST_F(WebRequestTest, DecodesPicturesIntoTextures) {
    Texture2D picture(3, 2);
    // The corner farthest from the origin in a picture of unequal sides, so a flip or swapped
    // width and height would show up.
    picture.SetPixel(2, 1, Color32(255, 0, 0, 255));
    const std::string png = picture.EncodeToPNG();
    server.server().Get("/flag.png", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(png, "image/png");
    });
    // The content type claims PNG, so the failure must come from looking at the bytes.
    server.server().Get("/broken.png", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html>not a picture</html>", "image/png");
    });
    server.Start();
    auto good = WebRequest::GetTexture(server.Url("/flag.png"))->Send();
    auto bad = WebRequest::GetTexture(server.Url("/broken.png"))->Send();
    // No handler matches this address, so the server answers 404 and the result is a protocol
    // error, not a decoding error.
    auto missing = WebRequest::GetTexture(server.Url("/nothing.png"))->Send();
    ASSERT_TRUE(FramesUntil(engine, [&] { return good->isDone() && bad->isDone() && missing->isDone(); }));
    ASSERT_EQ(good->result(), Result::Success) << good->error();
    ASSERT_TRUE(good->texture());
    EXPECT_EQ(good->texture()->width(), 3);
    EXPECT_EQ(good->texture()->height(), 2);
    EXPECT_EQ(good->texture()->GetPixel(2, 1).r, 255);
    EXPECT_EQ(good->bytes(), png);  // kept, so that the flag can be saved as served
    EXPECT_EQ(bad->result(), Result::DataProcessingError);
    EXPECT_EQ(bad->error(), "The reply is not a PNG or JPEG picture");
    EXPECT_EQ(bad->text(), "<html>not a picture</html>");  // complete, so kept for the caller
    EXPECT_FALSE(bad->texture());
    EXPECT_EQ(missing->result(), Result::ProtocolError);
    EXPECT_FALSE(missing->texture());
}

TEST_F(WebRequestTest, AssetBundlesGoThroughTheInstalledReader) {
    server.server().Get(R"(/bundle/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.matches[1] == "good" ? "BNDL-templates" : "garbage", "application/octet-stream");
    });
    server.Start();
    // With no reader installed the request still succeeds: the raw bytes are available and
    // assetBundle is null.
    auto plain = WebRequest::GetAssetBundle(server.Url("/bundle/good"))->Send();
    ASSERT_TRUE(FramesUntilDone(engine, plain));
    EXPECT_EQ(plain->result(), Result::Success);
    EXPECT_EQ(plain->bytes(), "BNDL-templates");
    EXPECT_FALSE(plain->assetBundle());

    // A reader reports failure by returning null and filling in the error, which then becomes the
    // request's message.
    WebRequest::SetAssetBundleReader([](const std::string& bytes, std::string& error) -> std::shared_ptr<Asset> {
        if (bytes.rfind("BNDL", 0) != 0) {
            error = "not a bundle file";
            return nullptr;
        }
        // Drops the five characters of "BNDL-", which leaves "templates".
        return std::make_shared<TextAsset>(bytes.substr(5));
    });
    auto good = WebRequest::GetAssetBundle(server.Url("/bundle/good"))->Send();
    auto bad = WebRequest::GetAssetBundle(server.Url("/bundle/bad"))->Send();
    // The outcome is stored so that the reader is removed before an ASSERT can leave the test;
    // otherwise it would stay installed for later tests.
    const bool done = FramesUntil(engine, [&] { return good->isDone() && bad->isDone(); });
    WebRequest::SetAssetBundleReader(nullptr);
    ASSERT_TRUE(done);
    ASSERT_EQ(good->result(), Result::Success);
    auto asset = std::dynamic_pointer_cast<TextAsset>(good->assetBundle());
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->text(), "templates");
    EXPECT_EQ(bad->result(), Result::DataProcessingError);
    EXPECT_EQ(bad->error(), "not a bundle file");
    EXPECT_FALSE(bad->assetBundle());
}

TEST_F(WebRequestTest, PostsFormsUrlEncodedOrMultipart) {
    server.server().Post("/form", [](const httplib::Request& req, httplib::Response& res) {
        // Each branch reports what the server understood, so the test compares decoded values and
        // not the raw request body.
        if (req.is_multipart_form_data()) {
            const auto file = req.get_file_value("file");
            res.set_content("multipart|" + req.get_file_value("app").content + "|" + file.filename + "|" +
                                file.content_type + "|" + std::to_string(file.content.size()),
                            "text/plain");
        } else {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.get_param_value("key") + "|" +
                                req.get_param_value("app") + "|" + req.get_param_value("filepath"),
                            "text/plain");
        }
    });
    server.Start();
    WebForm fields;
    // The space, "&" and "=" in the value would split or change the fields if they were sent
    // unescaped.
    fields.AddField("key", "a b&c=d").AddField("app", "dino").AddField("filepath", "videos/clip \xC3\xA9.mp4");
    auto encoded = WebRequest::Post(server.Url("/form"), fields)->Send();
    WebForm withFile;
    // Three control bytes and five letters make 8. The explicit length is needed because the first
    // byte is zero.
    withFile.AddField("app", "dino").AddBinaryData("file", std::string("\0\1\2bytes", 8), "clip.bin");
    auto multipart = WebRequest::Post(server.Url("/form"), withFile)->Send();
    ASSERT_TRUE(FramesUntil(engine, [&] { return encoded->isDone() && multipart->isDone(); }));
    EXPECT_EQ(encoded->method(), "POST");
    EXPECT_EQ(encoded->text(), "application/x-www-form-urlencoded|a b&c=d|dino|videos/clip \xC3\xA9.mp4");
    EXPECT_EQ(multipart->text(), "multipart|dino|clip.bin|application/octet-stream|8");
}

TEST_F(WebRequestTest, PostsJsonAndReportsUploadProgress) {
    server.server().Post("/json", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("Content-Type") + "|" + std::to_string(req.body.size()), "text/plain");
    });
    server.Start();
    // The surrounding text adds 10 characters to the 100000 letters, so the body is 100010 bytes
    // long.
    const std::string json = R"({"key":")" + std::string(100000, 'k') + R"("})";
    auto request = WebRequest::PostJson(server.Url("/json"), json)->Send();
    // Nothing counts as uploaded until frames have run.
    EXPECT_EQ(request->uploadProgress(), 0.f);
    ASSERT_TRUE(FramesUntilDone(engine, request));
    EXPECT_EQ(request->text(), "application/json|" + std::to_string(json.size()));
    EXPECT_EQ(request->uploadedBytes(), json.size());
    EXPECT_EQ(request->uploadProgress(), 1.f);
}

TEST_F(WebRequestTest, AbortEndsTheRequestOnceAndRemovesThePartialFile) {
    ServeInHalves(server, "/halves");
    server.Start();
    int calls = 0;
    auto hanging = WebRequest::Get(server.Url("/hang"));
    // By the time the callback runs, the error is already set.
    hanging->OnCompleted([&](WebRequest& r) {
        ++calls;
        EXPECT_EQ(r.error(), "Request aborted");
    });
    hanging->Send();
    auto file = WebRequest::GetFile(server.Url("/halves"), tmp / "dl/clip.mp4")->Send();
    // Waits until bytes have arrived, so that there is a partial file for Abort to remove.
    ASSERT_TRUE(FramesUntil(engine, [&] { return file->downloadedBytes() >= 1000; }));
    EXPECT_EQ(Names(tmp / "dl").size(), 1u);  // the temporary file, hidden beside the target
    EXPECT_FALSE(fs::exists(tmp / "dl/clip.mp4"));

    // Abort takes effect before it returns: state, callback and clean-up are all checked without
    // another frame.
    hanging->Abort();
    file->Abort();
    EXPECT_TRUE(hanging->isDone());
    EXPECT_EQ(hanging->result(), Result::ConnectionError);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(file->error(), "Request aborted");
    EXPECT_EQ(Names(tmp / "dl"), std::vector<std::string>{});
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
    // Aborting a finished request does nothing, and later frames must not run the callback a
    // second time.
    hanging->Abort();
    engine.RunFrames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(WebRequestTest, DroppingARunningRequestReleasesEverything) {
    ServeInHalves(server, "/halves");
    server.Start();
    auto file = WebRequest::GetFile(server.Url("/halves"), tmp / "dl/clip.mp4")->Send();
    ASSERT_TRUE(FramesUntil(engine, [&] { return file->downloadedBytes() >= 1000; }));
    // This was the last reference. The active count falls at once, so the network layer cannot be
    // keeping the request alive by itself.
    file.reset();
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
    EXPECT_EQ(Names(tmp / "dl"), std::vector<std::string>{});
    // Runs the engine on to show that nothing still refers to the destroyed request.
    engine.RunFrames(2);
}

TEST_F(WebRequestTest, FollowsRedirectsToTheWebButNeverToLocalFiles) {
    server.server().Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    // A file address may be requested directly, but a server must not be able to steer a request
    // to one.
    server.server().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/hostname");
    });
    server.Start();
    auto moved = WebRequest::Get(server.Url("/moved"))->Send();
    auto toFile = WebRequest::Get(server.Url("/to-file"))->Send();
    ASSERT_TRUE(FramesUntil(engine, [&] { return moved->isDone() && toFile->isDone(); }));
    EXPECT_EQ(moved->result(), Result::Success);
    // The redirect target was reached with neither the header nor the parameter, so nothing
    // follows the greeting.
    EXPECT_EQ(moved->text(), "hello ");
    EXPECT_EQ(toFile->result(), Result::ConnectionError);
    EXPECT_EQ(toFile->text(), "");
}

TEST_F(WebRequestTest, TlsPeersAreVerified) {
    // A second server next to the fixture's, with a certificate that no authority known to the
    // client has signed.
    TestServer https(KESTREL_TEST_FIXTURES "/self-signed-cert.pem", KESTREL_TEST_FIXTURES "/self-signed-key.pem");
    std::atomic<int> reached{0};
    https.server().Get("/secret", [&](const httplib::Request&, httplib::Response& res) {
        ++reached;
        res.set_content("secret", "text/plain");
    });
    https.Start();
    auto request = WebRequest::Get(https.Url("/secret", "https"))->Send();
    ASSERT_TRUE(FramesUntilDone(engine, request));
    EXPECT_EQ(request->result(), Result::ConnectionError);
    EXPECT_NE(request->error().find("certificate"), std::string::npos) << request->error();
    // The handshake fails before any HTTP is sent, so the handler must not have run.
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(request->text(), "");
}

// The fixtures' authority (test-ca-cert.pem) signed test-server-cert.pem for 127.0.0.1; made with
// openssl req -x509 (the authority) and openssl x509 -req (the server), valid for 100 years.
TEST_F(WebRequestTest, AnExtraAuthorityIsTrustedWhenSetAndVerificationStaysOn) {
    TestServer https(KESTREL_TEST_FIXTURES "/test-server-cert.pem", KESTREL_TEST_FIXTURES "/test-server-key.pem");
    https.server().Get("/secret", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    https.Start();
    // Sent first without the setting, to show that the later success is due to the setting alone.
    auto untrusted = WebRequest::Get(https.Url("/secret", "https"))->Send();
    ASSERT_TRUE(FramesUntilDone(engine, untrusted));
    EXPECT_EQ(untrusted->result(), Result::ConnectionError) << "not trusted without the setting";

    // Applies to requests made from here on; the server and its certificate stay the same.
    Settings::SetOverride("net.extraCaFile", KESTREL_TEST_FIXTURES "/test-ca-cert.pem");
    auto trusted = WebRequest::Get(https.Url("/secret", "https"))->Send();
    ASSERT_TRUE(FramesUntilDone(engine, trusted));
    EXPECT_EQ(trusted->result(), Result::Success) << trusted->error();
    EXPECT_EQ(trusted->text(), "secret");

    // A certificate of another authority still fails.
    TestServer other(KESTREL_TEST_FIXTURES "/self-signed-cert.pem", KESTREL_TEST_FIXTURES "/self-signed-key.pem");
    other.server().Get("/secret", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    other.Start();
    // The extra authority is still set here, so this failure shows that it adds one trusted signer
    // and does not switch verification off.
    auto stranger = WebRequest::Get(other.Url("/secret", "https"))->Send();
    ASSERT_TRUE(FramesUntilDone(engine, stranger));
    EXPECT_EQ(stranger->result(), Result::ConnectionError);
    Settings::ClearOverrides();
}

TEST_F(WebRequestTest, HeadersWithLineBreaksAreRefused) {
    server.Start();
    auto request = WebRequest::Get(server.Url("/hello"));
    // If this were accepted, the line break would end the header and the rest would be sent as a
    // second one.
    EXPECT_FALSE(request->SetRequestHeader("X-Name", "a\r\nX-Injected: 1"));
    EXPECT_FALSE(request->SetRequestHeader("X-Name", std::string("a\0b", 3)));
    // A name with a space or an empty name is refused as well, not only bad values.
    EXPECT_FALSE(request->SetRequestHeader("Bad Name", "v"));
    EXPECT_FALSE(request->SetRequestHeader("", "v"));
    // The refused calls leave the request usable.
    EXPECT_TRUE(request->SetRequestHeader("X-Name", "fine"));
    request->Send();
    // Headers are fixed once the request has been sent.
    EXPECT_FALSE(request->SetRequestHeader("X-Late", "v"));
    ASSERT_TRUE(FramesUntilDone(engine, request));
    EXPECT_EQ(request->text(), "hello fine");
}

// A routine that waits for a request, as the content components do.
struct Fetcher : Component {
    std::string text;
    // -1 means not yet reached, which is what the test waits on; frame numbers are not negative.
    std::int64_t resumedAt = -1;
    std::int64_t doneAt = -1;
    // The address is taken by value so that the copy lives in the coroutine's own frame; a
    // reference to the caller's temporary would dangle after the first suspension. The component
    // must outlive the routine, which writes through self.
    static Routine Fetch(Fetcher* self, std::string url) {
        auto request = WebRequest::Get(url);
        // Records the frame in which the request ends, to compare with the frame in which the
        // routine goes on.
        request->OnCompleted([self](WebRequest&) { self->doneAt = Time::frameCount(); });
        co_await request->Send();
        self->text = request->text();
        self->resumedAt = Time::frameCount();
    }
};

TEST_F(WebRequestTest, ARoutineResumesInTheFrameItsRequestEnds) {
    server.Start();
    auto* fetcher = SceneObject::Create("fetcher")->AddComponent<Fetcher>();
    engine.Frame();
    fetcher->StartRoutine(Fetcher::Fetch(fetcher, server.Url("/hello?n=1")));
    ASSERT_TRUE(FramesUntil(engine, [&] { return fetcher->resumedAt >= 0; }));
    EXPECT_EQ(fetcher->text, "hello 1");
    // Equal frame numbers mean that the routine resumed within the same frame and not one later.
    EXPECT_EQ(fetcher->resumedAt, fetcher->doneAt);
}

TEST_F(WebRequestTest, AStoppingEngineAbortsItsRequestsWithoutCallingBack) {
    server.Start();
    std::shared_ptr<WebRequest> request;
    bool called = false;
    {
        // An engine of its own, so that the closing brace destroys it while the request is still
        // running.
        Engine inner{Engine::Options{1.f / 60.f}};
        request = WebRequest::Get(server.Url("/hang"));
        request->OnCompleted([&](WebRequest&) { called = true; });
        request->Send();
        inner.RunFrames(2);
    }
    // The test holds a reference outside the scope, so the request can still be examined after its
    // engine is gone.
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->error(), "Request aborted");
    // An explicit Abort does run the callback; an engine that is shutting down must not, since
    // what a callback refers to may already be gone.
    EXPECT_FALSE(called);
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
}

// Frames go on while a reply is awaited, but simulated time never runs ahead of the clock (by
// more than a frame): a 5-second limit on scaled time means 5 seconds of waiting for the server.
TEST_F(WebRequestTest, AFixedStepRunWaitsForTheNetworkInsteadOfRunningAhead) {
    server.Start();
    for (const bool pace : {true, false}) {
        SCOPED_TRACE(pace ? "paced" : "not paced");
        // The second pass leaves pacing off; TearDown turns it back on.
        WebRequest::SetPaceFixedStep(pace);
        // Both clocks run on across the two passes, so each pass measures from its own starting
        // values.
        const double simStart = engine.clock().realTime;
        const double waitedBefore = clock.waited;
        // The server never answers within the loop, so a request is pending in all 60 frames,
        // which is one second of simulated time.
        auto request = WebRequest::Get(server.Url("/hang"))->Send();
        for (int frame = 1; frame <= 60; ++frame) {
            engine.Frame();
            const double sim = engine.clock().realTime - simStart;
            const double waited = clock.waited - waitedBefore;
            if (pace) {
                // Simulated time may lead the waited time by the frame just run; the tiny extra
                // term absorbs rounding.
                ASSERT_LE(sim, waited + 1.0 / 60.0 + 1e-9) << "frame " << frame;
                // Waits come in whole milliseconds while a frame lasts about 16.67, so the waited
                // time may be slightly ahead, but by no more than 2 ms in total.
                ASSERT_GE(sim, waited - 0.002) << "frame " << frame << ": waited longer than needed";
            } else {
                // Without pacing, frames must not wait at all, even with a request pending.
                ASSERT_EQ(waited, 0.0) << "frame " << frame;
            }
        }
        EXPECT_FALSE(request->isDone());
        // Ends the request so that the next pass starts with none active.
        request->Abort();
    }
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
}

}  // namespace
