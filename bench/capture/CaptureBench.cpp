// The MP4 recorder against the ffmpeg command-line tool, in the same run and on the same frames:
// 20 s of 1280x720 pictures at 30 fps with stereo AAC sound, the same codec settings (libx264
// "veryfast", 10 Mbit/s, a key frame every 2 s, AAC 64 kbit/s). Then a headless frame loop paced
// at 30 fps that draws a scene and records it: how many frames the loop could not keep in time
// and how many the recorder dropped. Both on two cores (the process is pinned to CPUs 0 and 1).
//
//   bench_capture [--seconds N] [--cores N]
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ar/ArSession.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/capture/AudioInput.h"
#include "platform/capture/CameraInput.h"
#include "platform/capture/Mp4Recorder.h"
#include "platform/capture/RecordingClock.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Screen.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiSystem.h"

namespace fs = std::filesystem;
using namespace platform;
using WallClock = std::chrono::steady_clock;

namespace {

constexpr int kW = 1280, kH = 720, kFps = 30, kRate = 48000;

double Seconds(WallClock::time_point a, WallClock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A moving picture that gives the encoder real work: gradients, a sliding checkerboard and noise.
void DrawFrame(int n, std::vector<std::uint8_t>& px) {
    px.resize(static_cast<std::size_t>(kW) * kH * 4);
    std::uint32_t seed = 2654435761u * static_cast<std::uint32_t>(n + 1);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
            const bool check = (((x + n * 4) / 64) + ((y + n * 2) / 64)) % 2 == 0;
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 28);
            p[0] = static_cast<std::uint8_t>((x * 255 / kW + noise) & 255);
            p[1] = static_cast<std::uint8_t>(check ? 200 : 40 + noise);
            p[2] = static_cast<std::uint8_t>((y * 255 / kH + n) & 255);
            p[3] = 255;
        }
}

std::vector<float> Sound(int frames) {
    std::vector<float> s(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        s[static_cast<std::size_t>(i) * 2] = static_cast<float>(0.4 * std::sin(2 * M_PI * 220 * t));
        s[static_cast<std::size_t>(i) * 2 + 1] = static_cast<float>(0.4 * std::sin(2 * M_PI * 330 * t));
    }
    return s;
}

// Distinct pictures in memory, played in a loop (20 s of them would not fit).
constexpr int kDistinct = 45;

double RecorderSeconds(const std::vector<std::vector<std::uint8_t>>& frames, int n, const std::vector<float>& sound,
                       const fs::path& dir, std::string& file) {
    RecorderSettings s;
    std::string error;
    const auto start = WallClock::now();
    auto rec = Mp4Recorder::Create(s, &error, dir);
    if (!rec) {
        std::fprintf(stderr, "recorder: %s\n", error.c_str());
        std::exit(1);
    }
    const int perFrame = kRate / kFps;
    for (int f = 0; f < n; ++f) {
        const double t = static_cast<double>(f) / kFps;
        rec->CommitFrame(frames[static_cast<std::size_t>(f % kDistinct)].data(), kW, kH, FrameLayout::RgbaTopDown, t);
        rec->CommitSamples(sound.data() + static_cast<std::size_t>(f) * perFrame * 2, perFrame, t);
    }
    auto finish = rec->FinishWriting();
    finish->Wait();
    const auto end = WallClock::now();
    if (!finish->ok()) {
        std::fprintf(stderr, "recorder: %s\n", finish->error().c_str());
        std::exit(1);
    }
    file = finish->path();
    return Seconds(start, end);
}

// The same pictures through a pipe (as a recording program would feed it), the sound from a file.
double FfmpegSeconds(const std::vector<std::vector<std::uint8_t>>& frames, int n, const fs::path& pcm,
                     const fs::path& out) {
    const std::string cmd = "ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s 1280x720 -r 30 -i pipe:0"
                            " -f f32le -ar 48000 -ac 2 -i '" + pcm.string() +
                            "' -c:v libx264 -preset veryfast -b:v 10M -g 60 -forced-idr 1 -x264-params scenecut=0"
                            " -force_key_frames 'expr:gte(t,n_forced*2)' -pix_fmt yuv420p -c:a aac -b:a 64k '" +
                            out.string() + "'";
    const auto start = WallClock::now();
    FILE* pipe = ::popen(cmd.c_str(), "w");
    if (!pipe) {
        std::fprintf(stderr, "ffmpeg did not start\n");
        std::exit(1);
    }
    for (int f = 0; f < n; ++f) {
        const auto& px = frames[static_cast<std::size_t>(f % kDistinct)];
        std::fwrite(px.data(), 1, px.size(), pipe);
    }
    const int rc = ::pclose(pipe);
    const auto end = WallClock::now();
    if (rc != 0) {
        std::fprintf(stderr, "ffmpeg failed (%d): %s\n", rc, cmd.c_str());
        std::exit(1);
    }
    return Seconds(start, end);
}

struct LoopResult {
    int frames = 0, late = 0;
    long recorded = 0, dropped = 0;
    double worstMs = 0, medianMs = 0, waitedSeconds = 0;
};

// How the paced loop records: not at all (the baseline), as a window does (a busy encoder drops
// the frame), or as a fixed-step run does (the frame waits for room in the encoder's queue).
enum class Recording { None, Window, FixedStep };

// A headless loop paced at 30 fps (real time) drawing lit cubes in front of a camera, with a
// sound playing, recorded through the camera and sound inputs.
LoopResult PacedRecording(int seconds, const fs::path& dir, Recording mode) {
    Engine engine(Engine::Options{1.f / kFps, false});
    platform::UiSystem::Install(engine);
    platform::ArSession::Install(engine);
    Screen::SetResolution(kW, kH);
    std::string error;
    if (!RenderSystem::InstallHeadless(engine, &error)) {
        std::fprintf(stderr, "no headless renderer: %s\n", error.c_str());
        std::exit(1);
    }
    SceneObject* camObj = SceneObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->transform().SetPosition(Vector3(0, 0, -8));
    auto* cam = camObj->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(0.2f, 0.3f, 0.5f, 1);
    std::vector<SceneObject*> cubes;
    for (int i = 0; i < 24; ++i) {
        SceneObject* o = SceneObject::Create("cube" + std::to_string(i));
        o->transform().SetPosition(Vector3(static_cast<float>(i % 6) * 1.6f - 4, static_cast<float>(i / 6) * 1.4f - 2, 0));
        o->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Cube");
        auto m = std::make_shared<Material>("Standard");
        m->SetColor(Color(0.2f + 0.03f * i, 0.8f - 0.02f * i, 0.4f, 1));
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
        cubes.push_back(o);
    }
    auto* source = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
    auto clip = AudioClip::Create("tone", kRate * 2, 1, kRate);
    std::vector<float> tone(static_cast<std::size_t>(kRate) * 2);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 200 * i / kRate));
    clip->SetData(tone, 0);
    source->clip = clip;
    source->loop = true;
    engine.Frame();
    source->Play();

    RecorderSettings s;
    s.dropWhenBusy = mode == Recording::Window;
    std::shared_ptr<Mp4Recorder> rec;
    std::unique_ptr<CameraInput> camera;
    std::unique_ptr<AudioInput> audio;
    if (mode != Recording::None) {
        rec = Mp4Recorder::Create(s, &error, dir);
        if (!rec) {
            std::fprintf(stderr, "recorder: %s\n", error.c_str());
            std::exit(1);
        }
        auto clock = std::make_shared<EngineClock>();
        camera = std::make_unique<CameraInput>(rec, clock, std::vector<Camera*>{cam});
        audio = std::make_unique<AudioInput>(rec, clock);
    }

    LoopResult r;
    std::vector<double> times;
    const auto budget = std::chrono::microseconds(1000000 / kFps);
    auto next = WallClock::now();
    for (int f = 0; f < seconds * kFps; ++f) {
        const auto start = WallClock::now();
        for (std::size_t i = 0; i < cubes.size(); ++i)
            cubes[i]->transform().SetRotation(Quaternion::Euler(f * 2.f, f * 3.f + static_cast<float>(i) * 10, 0));
        engine.Frame();
        const auto end = WallClock::now();
        const double ms = Seconds(start, end) * 1000;
        times.push_back(ms);
        r.worstMs = std::max(r.worstMs, ms);
        ++r.frames;
        next += budget;
        if (end > next) {
            ++r.late;
            next = end;  // the loop lost this tick; start again from now
        } else {
            std::this_thread::sleep_until(next);
        }
    }
    std::sort(times.begin(), times.end());
    r.medianMs = times.empty() ? 0 : times[times.size() / 2];
    if (rec) {
        camera->Dispose();
        audio->Dispose();
        auto finish = rec->FinishWriting();
        finish->Wait();
        r.recorded = camera->framesRecorded();
        r.dropped = rec->framesDropped();
        r.waitedSeconds = rec->waitSeconds();
        fs::remove(finish->path());
    }
    Screen::Reset();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 20, cores = 2;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--seconds") seconds = std::max(1, std::atoi(argv[i + 1]));
        if (std::string(argv[i]) == "--cores") cores = std::max(1, std::atoi(argv[i + 1]));
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c = 0; c < cores; ++c) CPU_SET(c, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) std::fprintf(stderr, "could not pin to %d cores\n", cores);
    Log::ClearSinks();

    const fs::path dir = fs::temp_directory_path() / ("kestrel-bench-capture-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const int n = seconds * kFps;
    std::printf("making %d frames of %dx%d and %d s of sound...\n", n, kW, kH, seconds);
    std::vector<std::vector<std::uint8_t>> frames(kDistinct);
    for (int f = 0; f < kDistinct; ++f) DrawFrame(f, frames[static_cast<std::size_t>(f)]);
    const std::vector<float> sound = Sound(seconds * kRate);
    {
        std::ofstream pcm(dir / "sound.f32", std::ios::binary);
        pcm.write(reinterpret_cast<const char*>(sound.data()), static_cast<std::streamsize>(sound.size() * sizeof(float)));
    }

    // Alternate the two so that neither gets the machine in a better moment; keep the best of each.
    double ours = 1e9, theirs = 1e9;
    std::string file;
    for (int round = 0; round < 2; ++round) {
        theirs = std::min(theirs, FfmpegSeconds(frames, n, dir / "sound.f32", dir / "ffmpeg.mp4"));
        ours = std::min(ours, RecorderSeconds(frames, n, sound, dir, file));
        fs::remove(file);
    }
    frames.clear();
    frames.shrink_to_fit();

    std::printf("\nencoding %d s of 1280x720 at 30 fps + AAC (recorder: %d encoder threads):\n%-44s %10s %12s\n", seconds,
                EncoderThreads(0, cores), "", "seconds", "frames/s");
    std::printf("%-44s %10.2f %12.1f\n", "ffmpeg command-line tool (baseline)", theirs, n / theirs);
    std::printf("%-44s %10.2f %12.1f\n", "Mp4Recorder", ours, n / ours);
    const double ratio = theirs / ours;
    std::printf("speed ratio (recorder / ffmpeg): %.2f  goal >= 0.90  %s\n", ratio, ratio >= 0.9 ? "met" : "MISSED");

    // The same loop three times: without recording (the baseline), recording as a window does
    // and as a fixed-step run does.
    const LoopResult base = PacedRecording(seconds, dir, Recording::None);
    const LoopResult window = PacedRecording(seconds, dir, Recording::Window);
    const LoopResult fixed = PacedRecording(seconds, dir, Recording::FixedStep);
    std::printf("\nheadless frame loop paced at 30 fps on %d cores, %d s (%d frames):\n", cores, seconds, base.frames);
    std::printf("%-40s %8s %10s %10s %10s %10s %10s\n", "", "late", "median ms", "worst ms", "recorded", "dropped",
                "waited s");
    const struct {
        const char* name;
        const LoopResult& r;
    } rows[] = {{"not recording (baseline)", base}, {"recording, window (drops when busy)", window},
                {"recording, fixed step (waits)", fixed}};
    for (const auto& row : rows)
        std::printf("%-40s %8d %10.1f %10.1f %10ld %10ld %10.2f\n", row.name, row.r.late, row.r.medianMs, row.r.worstMs,
                    row.r.recorded, row.r.dropped, row.r.waitedSeconds);
    std::printf("window: frames dropped %ld  goal: none  %s; late frames %d against %d without recording\n",
                window.dropped, window.dropped == 0 ? "met" : "MISSED", window.late, base.late);
    fs::remove_all(dir);
    return 0;
}
