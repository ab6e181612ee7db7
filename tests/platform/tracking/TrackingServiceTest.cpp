/*
 * Runs the tracking service on rendered camera frames whose true card positions are known, and
 * compares the events, poses and focal lengths it reports with that truth. Most tests add the card
 * pictures as targets, start the service, then loop: read a frame, hand it to ProcessFrame and
 * poll the events; others give the camera to the worker thread and look at the results once it has
 * ended. A target's index is compared with the picture index in the truth, so targets have to be
 * added in the order of the rendered pictures. The lens tests also share a cache folder between
 * services, because a learnt lens is expected to outlive the service that learnt it.
 */
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "TrackingTestSupport.h"
#include "platform/log/Log.h"
#include "platform/tracking/CardPoseSolver.h"
#include "platform/tracking/LensMemory.h"

using namespace platform;
using namespace trackingtest;
namespace fs = std::filesystem;

namespace {

// Pairs an event with the moment it was handed out, so that late delivery shows: an event of frame
// 10 first polled after frame 11 would carry 11 in polledAfter.
struct Seen {
    TrackingEvent event;
    std::int64_t polledAfter;  // the frame processed just before the poll
};

// A card found at once, followed while it turns and moves, then slid out of the frame (or, with
// `removed`, taken away at once).
SyntheticScenario EnterMoveLeave(bool removed = false) {
    // The keys lie at frames 12, 22 and 30. Between the last two, x goes from 0.4 to -0.55 of the
    // frame width, about 0.12 a frame if spread evenly, and 38 frames leave several empty ones at
    // the end for the loss to be reported.
    SyntheticCard card = StillCard(0, 0.5, 0.5, 0.22, 20, 10, 0, 12);
    SyntheticKey turn = card.keys.back();
    turn.frame = 22;
    turn.x = 0.4;
    turn.rollDeg = 35;
    turn.tiltDeg = 35;
    SyntheticKey out = turn;
    out.frame = 30;
    out.x = -0.55;
    card.keys.push_back(turn);
    // Without the last key the card's keys end at frame 22 while it is still well inside the
    // picture, so it vanishes between two frames instead of sliding over the edge.
    if (!removed) card.keys.push_back(out);
    return Scenario(38, {card});
}

// Angle in degrees of the single turn that leads from one pose to the other, taken from the dot
// product of their unit quaternions. A quaternion and its negative are the same rotation, hence
// the absolute value; the cap at 1 keeps rounding from giving acos an argument that yields NaN. A
// dot product of 0.99939 gives 2 * acos(0.99939), about 4 degrees.
double AngleBetween(const CardPose& a, const CardPose& b) {
    double dot = 0;
    for (int i = 0; i < 4; ++i) dot += double(a.rotation[std::size_t(i)]) * b.rotation[std::size_t(i)];
    return 2.0 * std::acos(std::min(1.0, std::abs(dot))) * 180.0 / CV_PI;
}

}  // namespace

TEST(TrackingService, CardFoundFollowedAndLostWithEventsInOrder) {
  for (bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "card taken away" : "card slid out");
    platform::ScopedLogCapture log;
    TrackingOptions options;
    // The log lines counted at the end of the test depend on this option.
    options.logEvents = true;
    TrackingService service(options);
    // A negative result means that the picture was refused. Stopping here also keeps the target
    // indices in step with the picture indices.
    for (const auto& name : CardNames()) ASSERT_GE(service.AddTarget(name, CardsDir() / (name + ".png"), 0.063), 0);
    ASSERT_TRUE(service.Start());

    SyntheticCamera camera(CardPictures(), DeskPictures(), EnterMoveLeave(removed));
    std::vector<Seen> seen;
    int firstOutOfView = -1;
    CameraFrame frame;
    // Truth is kept by frame index because the events are checked after the loop, when the camera
    // holds just its latest frame's truth.
    std::map<std::int64_t, SyntheticTruth> truth;
    while (camera.Read(frame)) {
        service.ProcessFrame(frame);
        const SyntheticTruth& t = camera.Truth()[0];
        truth[frame.index] = t;
        if (firstOutOfView < 0 && frame.index > 0 && t.visibleShare == 0) firstOutOfView = int(frame.index);
        // Polling after each frame is what lets the later check demand that an event's own frame
        // equals the frame it was polled after.
        for (auto& e : service.PollEvents()) seen.push_back({e, frame.index});
    }
    ASSERT_GT(firstOutOfView, 0);
    // One find, one update and one loss are the least that makes sense. It has to be an ASSERT,
    // since front() and back() below are undefined on an empty vector.
    ASSERT_GE(seen.size(), 3u);

    // Found first, on one of the first frames, then updates of that instance, then one loss.
    EXPECT_EQ(seen.front().event.type, TrackingEventType::Found);
    EXPECT_EQ(seen.front().event.targetName, "triceratops");
    EXPECT_LE(seen.front().event.frameIndex, 1);
    const std::uint64_t id = seen.front().event.instanceId;
    EXPECT_EQ(seen.back().event.type, TrackingEventType::Lost);
    std::int64_t previous = seen.front().event.frameIndex;
    int updates = 0;
    // Skips the first and last entries, checked above as the find and the loss. The strict
    // comparison of frame indices allows at most one event a frame for this single card.
    for (std::size_t i = 1; i + 1 < seen.size(); ++i) {
        const TrackingEvent& e = seen[i].event;
        EXPECT_EQ(e.type, TrackingEventType::Updated) << "event " << i;
        EXPECT_EQ(e.instanceId, id);
        EXPECT_GT(e.frameIndex, previous);
        EXPECT_EQ(e.frameIndex, seen[i].polledAfter);  // polled the frame it happened
        previous = e.frameIndex;
        ++updates;
        const SyntheticTruth& t = truth[e.frameIndex];
        // Accuracy is demanded while practically the whole card is in the picture; once it is cut
        // by the border, just the order and identity of the updates are checked.
        if (t.visibleShare > 0.99) {
            EXPECT_LT(CornerError(e.corners, t.corners), 3.0) << "frame " << e.frameIndex;
            // The pose is the true one, in the engine's axes.
            CardPose expected = CardPoseFromOpenCv(t.rotation, t.position);
            // The position tolerance grows with the distance to the card: at 0.4 m, 3 % allows 12
            // mm on each axis.
            double distance = std::sqrt(expected.position[0] * expected.position[0] + expected.position[1] * expected.position[1] +
                                        expected.position[2] * expected.position[2]);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(e.pose.position[std::size_t(k)], expected.position[std::size_t(k)], 0.03 * distance) << "frame " << e.frameIndex;
            EXPECT_LT(AngleBetween(e.pose, expected), 4.0) << "frame " << e.frameIndex;
        }
    }
    // The card is in view on the frames before firstOutOfView, one of which goes to the find. If
    // it is first gone at frame 23, at least 17 updates are needed, which leaves room for a few
    // missed frames.
    EXPECT_GE(updates, firstOutOfView - 6);  // followed nearly every frame in view
    const TrackingEvent& lost = seen.back().event;
    EXPECT_EQ(lost.instanceId, id);
    // A sliding card may be given up while a last strip of it still shows, so up to 4 frames early
    // is accepted. A card taken away is whole until it vanishes, so there an early loss is an
    // error.
    EXPECT_GE(lost.frameIndex, removed ? firstOutOfView : firstOutOfView - 4);  // not (long) before it left
    EXPECT_LE(lost.frameIndex, firstOutOfView + 2);                             // lost within 3 frames of leaving
    EXPECT_TRUE(service.Instances().empty());

    // Polling logs the find and the loss, once each.
    std::vector<std::string> lines = log->Texts(LogLevel::Info);
    // The instance number is part of the text, so a line about another instance does not count,
    // and a repeated line makes the count 2.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Card found: triceratops (instance " + std::to_string(id) + ")"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Card lost: triceratops (instance " + std::to_string(id) + ")"), 1);
  }
}

TEST(TrackingService, TwoCardsAndTwoCopiesOfOneAtOnce) {
    auto service = StartedService();
    SyntheticScenario scenario = Scenario(8, {StillCard(0, 0.22, 0.26, 0.12, 15, 90, 0, 7), StillCard(1, 0.78, 0.26, 0.12, 25, 95, 0, 7),
                                              StillCard(0, 0.5, 0.74, 0.12, 10, -90, 0, 7)});
    SyntheticCamera camera(CardPictures(), DeskPictures(), scenario);
    std::vector<TrackingEvent> found;
    CameraFrame frame;
    while (camera.Read(frame)) {
        service->ProcessFrame(frame);
        for (auto& e : service->PollEvents())
            if (e.type == TrackingEventType::Found) found.push_back(e);
    }
    ASSERT_EQ(found.size(), 3u);
    // The set of ids collapses repeats, so a size of 3 proves three separate instances, while the
    // multiset of names has to keep both copies of the same card.
    std::set<std::uint64_t> ids;
    std::multiset<std::string> names;
    for (const auto& e : found) {
        ids.insert(e.instanceId);
        names.insert(e.targetName);
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(names, (std::multiset<std::string>{"triceratops", "triceratops", "stegosaurus"}));

    // Each instance sits on its own card.
    auto instances = service->Instances();
    ASSERT_EQ(instances.size(), 3u);
    std::set<int> matched;
    for (const auto& inst : instances) {
        // Looks for the nearest true card with the same picture, as two of the three share one. If
        // none has it, bestError stays at 1e9 and the check below fails.
        int best = -1;
        double bestError = 1e9;
        for (std::size_t c = 0; c < camera.Truth().size(); ++c) {
            const auto& t = camera.Truth()[c];
            if (t.picture != inst.target) continue;
            double e = CornerError(inst.corners, t.corners);
            if (e < bestError) {
                bestError = e;
                best = int(c);
            }
        }
        EXPECT_LT(bestError, 3.0) << inst.targetName;
        // Two instances sitting on the same copy would add the same index twice and leave fewer
        // than 3 entries.
        matched.insert(best);
    }
    EXPECT_EQ(matched.size(), 3u);
}

TEST(TrackingService, EightCardsAtOnce) {
    // A 4 x 2 grid of cards (each picture twice), each covering 7 % of the frame: all eight
    // found within ten frames, each on its own card.
    auto service = StartedService();
    std::vector<SyntheticCard> cards;
    // Columns are 0.233 of the width apart and the second row starts at i = 4. For i = 5 that
    // gives picture 1 at x = 0.15 + 0.233 = 0.383, y = 0.73. The eight cards together cover 56 %
    // of the frame.
    for (int i = 0; i < 8; ++i)
        cards.push_back(StillCard(i % 4, 0.15 + 0.233 * (i % 4), i < 4 ? 0.27 : 0.73, 0.07, 10 + 3 * i, 86 + 2 * i, 0, 9));
    SyntheticScenario scenario = Scenario(10, cards);
    scenario.size = {640, 480};
    SyntheticCamera camera(CardPictures(), DeskPictures(), scenario);
    CameraFrame frame;
    while (camera.Read(frame)) service->ProcessFrame(frame);
    auto instances = service->Instances();
    ASSERT_EQ(instances.size(), 8u);
    std::set<int> matched;
    // No search for the nearest copy is needed: the two copies of a picture share a column but lie
    // 0.46 * 480, about 221 pixels, apart, so one instance cannot be within 3 pixels of both.
    for (const auto& inst : instances)
        for (std::size_t c = 0; c < camera.Truth().size(); ++c)
            if (camera.Truth()[c].picture == inst.target && CornerError(inst.corners, camera.Truth()[c].corners) < 3.0) matched.insert(int(c));
    EXPECT_EQ(matched.size(), 8u);
}

TEST(TrackingService, CardsThroughAnUnknownLensAreFoundAndTheLensLearnt) {
    // The frames say 60 degrees (the configured default); the lens is another.
    TempDir cache;
    for (double fov : {30.0, 95.0}) {
        SCOPED_TRACE("lens " + std::to_string(int(fov)) + " deg");
        auto service = StartedService(cache.Path());
        SyntheticCard card = StillCard(1, 0.5, 0.5, 0.18, 45, 0, 0, 30);
        // The last key is rewritten in place rather than added, so the card is heading for a
        // different tilt all the way to frame 30 and the lens is judged from changing views.
        SyntheticKey turned = card.keys.back();
        turned.frame = 30;
        turned.tiltDeg = 35;
        turned.tiltAxisDeg = 100;
        card.keys.back() = turned;
        SyntheticScenario scenario = Scenario(34, {card});
        scenario.fieldOfViewDeg = fov;
        SyntheticCamera camera(CardPictures(), DeskPictures(), scenario);
        // Asked of the camera itself, which knows the lens it renders with; the intrinsics in the
        // frames are overwritten below.
        const double trueFocal = camera.Intrinsics().fx;
        CameraFrame frame;
        int found = 0;
        // Guards the check at frame 29: if no update came on that frame, the pose comparison would
        // be skipped without a failure.
        bool lastPoseChecked = false;
        while (camera.Read(frame)) {
            // In units of the frame width the claimed focal length is 0.5 / tan(30°) = 0.866,
            // while the true one is 1.866 for the 30-degree lens and 0.458 for the 95-degree lens,
            // so the claim is far off in both directions.
            frame.intrinsics = CameraIntrinsics::FromFieldOfView(frame.image.cols, frame.image.rows, 60);
            service->ProcessFrame(frame);
            const SyntheticTruth& t = camera.Truth()[0];
            CardPose expected = CardPoseFromOpenCv(t.rotation, t.position);
            for (const auto& e : service->PollEvents()) {
                if (e.type == TrackingEventType::Found) {
                    ++found;
                    EXPECT_LE(e.frameIndex, 2);
                    // The first pose is a real one: in front of the camera, where the card is.
                    EXPECT_GT(e.pose.position[2], 0.5f * expected.position[2]);
                    // Together with the lower bound this shuts out a pose solved with the claimed
                    // lens. Depth scales roughly with focal length, so 60 degrees in place of 30
                    // would put the card at about 0.46 of its true depth, and in place of 95 at
                    // about 1.9 times.
                    EXPECT_LT(e.pose.position[2], 1.5f * expected.position[2]);
                    EXPECT_LT(AngleBetween(e.pose, expected), 10.0);
                }
                if (e.type == TrackingEventType::Updated && e.frameIndex == 29) {
                    // By now the lens is known and the pose is right.
                    lastPoseChecked = true;
                    for (int k = 0; k < 3; ++k)
                        EXPECT_NEAR(e.pose.position[std::size_t(k)], expected.position[std::size_t(k)], 0.03 * expected.position[2]);
                    EXPECT_LT(AngleBetween(e.pose, expected), 4.0);
                }
            }
            if (frame.index == 29) {
                EXPECT_NEAR(service->LastStats().focalPx, trueFocal, 0.05 * trueFocal);
            }
        }
        EXPECT_EQ(found, 1);
        EXPECT_TRUE(lastPoseChecked);
    }
}

namespace {

// A camera whose frames claim the configured 60-degree lens whatever the lens really is.
class MislabelledCamera final : public CameraSource {
public:
    MislabelledCamera(SyntheticScenario scenario, std::string setting)
        : camera_(CardPictures(), DeskPictures(), std::move(scenario)), setting_(std::move(setting)) {}
    // Replaces the intrinsics after the picture has been rendered, so the image still shows the
    // true lens. At the end of the frames it returns false and leaves the intrinsics alone.
    bool Read(CameraFrame& frame) override {
        if (!camera_.Read(frame)) return false;
        frame.intrinsics = CameraIntrinsics::FromFieldOfView(frame.image.cols, frame.image.rows, 60);
        return true;
    }
    // The lens learnt on the worker is later looked up with UseCamera("webcam:7"), so this text
    // has to equal the name used there.
    std::string Describe() const override { return setting_; }
    const SyntheticCamera& Synthetic() const { return camera_; }

private:
    SyntheticCamera camera_;
    std::string setting_;
};

// A card tilted enough to tell the lens, seen through a 95-degree lens.
SyntheticScenario WideLensScenario(int frames, cv::Size size = kFrameSize) {
    // The card's last key is at `frames`, one past the last frame index, so it stays in view to
    // the end whatever length is asked for.
    SyntheticScenario scenario = Scenario(frames, {StillCard(1, 0.5, 0.5, 0.18, 45, 0, 0, frames)});
    scenario.size = size;
    scenario.fieldOfViewDeg = 95;
    return scenario;
}

// Focal length in pixels for a horizontal field of view; it follows from the width alone, so a
// height of 1 will do. For 60 degrees and 320 pixels it is 160 / tan(30°), about 277.
double FocalOf(double fovDeg, int width) { return CameraIntrinsics::FromFieldOfView(width, 1, fovDeg).fx; }

}  // namespace

TEST(TrackingService, TheLensLearntWithACameraIsItsNextStart) {
    TempDir cache;
    const double wideFocal = FocalOf(95, kFrameSize.width), configuredFocal = FocalOf(60, kFrameSize.width);
    {
        // The first start learns the lens on the worker thread; stopping keeps it.
        TrackingOptions options;
        options.cacheDir = cache.Path();
        auto service = StartedService(options);
        service->StartWorker(std::make_unique<MislabelledCamera>(WideLensScenario(30), "webcam:7"));
        // Waits until the camera's 30 frames have run out, so the focal length read next is the
        // final one.
        service->JoinWorker();
        ASSERT_NEAR(service->LastStats().focalPx, wideFocal, 0.05 * wideFocal);
    }
    // Checked after the block above has destroyed the first service, so what the later services
    // read comes from the file and not from memory shared with it.
    ASSERT_TRUE(fs::exists(cache.Path() / LensMemory::kFileName));

    struct Case {
        const char* name;
        std::string camera;
        bool lensGiven;
        cv::Size size;
        double startFocal;
    };
    // Each row after the first changes one thing: the setting, the camera's name or the frame
    // size. In the last row the learnt lens is not even carried over by scaling: 95 degrees at 320
    // pixels would be about 147 pixels of focal length, but 277 is expected.
    const Case cases[] = {
        {"the same camera starts with the lens learnt", "webcam:7", false, kFrameSize, wideFocal},
        {"a lens given in the settings stays the start", "webcam:7", true, kFrameSize, configuredFocal},
        {"another camera starts with the configured lens", "webcam:8", false, kFrameSize, configuredFocal},
        {"another frame size starts with the configured lens", "webcam:7", false, cv::Size(320, 240), FocalOf(60, 320)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackingOptions options;
        options.cacheDir = cache.Path();
        options.lensGiven = c.lensGiven;
        auto service = StartedService(options);
        // No worker is started here, so the camera has to be named by hand, and before the first
        // frame, because that frame is already expected to use the remembered lens.
        service->UseCamera(c.camera);
        MislabelledCamera camera(WideLensScenario(3, c.size), c.camera);
        CameraFrame frame;
        int found = 0;
        while (camera.Read(frame)) {
            service->ProcessFrame(frame);
            if (frame.index == 0) {
                // Looked at on frame 0 alone, since later frames may move the estimate. At 0.5 %
                // this is ten times tighter than the check on the first start, so the lens that
                // was kept has to be close to the truth.
                EXPECT_NEAR(service->LastStats().focalPx, c.startFocal, 0.005 * c.startFocal);
            }
            // The exact comparison of doubles holds because the matching row was filled from this
            // very variable. The other rows start from a wrong lens, so their poses are not judged
            // and their events stay unpolled.
            if (c.startFocal != wideFocal) continue;
            // The first pose is already right, with no frames spent learning.
            const SyntheticTruth& t = camera.Synthetic().Truth()[0];
            CardPose expected = CardPoseFromOpenCv(t.rotation, t.position);
            for (const auto& e : service->PollEvents()) {
                if (e.type != TrackingEventType::Found) continue;
                ++found;
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(e.pose.position[std::size_t(k)], expected.position[std::size_t(k)], 0.03 * expected.position[2]);
            }
        }
        if (c.startFocal == wideFocal) {
            EXPECT_EQ(found, 1);
        }
    }
}

TEST(TrackingService, ADamagedLensFileIsNamedAndReplaced) {
    TempDir cache;
    const fs::path file = cache.Path() / LensMemory::kFileName;
    // The first two texts cannot be read as a list of lenses at all. The third is well formed but
    // holds a negative focal length, so the entry has to be ignored while the file itself counts
    // as readable.
    const std::vector<std::pair<const char*, std::string>> damages = {
        {"not JSON", "{\"lenses\": [ {\"camera\": "},
        {"no list", "{\"lenses\": 3}"},
        {"an absurd lens", "{\"lenses\": [{\"camera\": \"webcam:7\", \"width\": 480, \"height\": 360, \"focalPx\": -5}]}"},
    };
    for (const auto& [what, text] : damages) {
        SCOPED_TRACE(what);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the service opens the file. Truncating drops the lens that the previous round left
        // there.
        std::ofstream(file, std::ios::trunc) << text;
        platform::ScopedLogCapture log;
        TrackingOptions options;
        options.cacheDir = cache.Path();
        auto service = StartedService(options);
        service->UseCamera("webcam:7");
        MislabelledCamera camera(WideLensScenario(30), "webcam:7");
        CameraFrame frame;
        // One frame is processed on its own first, to see the starting lens before learning can
        // change it; the remaining 29 follow further down.
        ASSERT_TRUE(camera.Read(frame));
        service->ProcessFrame(frame);
        EXPECT_NEAR(service->LastStats().focalPx, FocalOf(60, kFrameSize.width), 0.01);
        // A readable file gives no warning even though its entry is useless. The whole list of
        // warnings is compared, so an unrelated warning fails the test as well.
        const bool parsable = std::string(what) == "an absurd lens";
        EXPECT_EQ(log->Texts(LogLevel::Warning),
                  parsable ? std::vector<std::string>{}
                           : std::vector<std::string>{"Camera lens file is unreadable, starting from the configured lens: " + file.string()});
        while (camera.Read(frame)) service->ProcessFrame(frame);
        // The service has to be gone before the file is read back, as the learnt lens is kept when
        // it stops. Recall then has to give exactly one lens for this camera.
        service.reset();
        EXPECT_EQ(LensMemory(cache.Path()).Recall("webcam:7").size(), 1u) << "the learnt lens replaced the damaged file";
    }
}

TEST(TrackingService, CardFreeFramesProduceNothing) {
    auto service = StartedService();
    // One service sees all four desks in turn, so the jump from one background to the next must
    // not raise an event either.
    for (int background : {0, 1, 2, 3}) {
        SyntheticScenario scenario = Scenario(12, {}, background);
        // The light swings with a period of 6 frames, so the 12 frames of each desk go through two
        // full cycles, with blur on top.
        scenario.effects.lightAmplitude = 0.2;
        scenario.effects.lightPeriodFrames = 6;
        scenario.effects.blurPx = 2;
        SyntheticCamera camera(CardPictures(), DeskPictures(), scenario);
        CameraFrame frame;
        while (camera.Read(frame)) {
            service->ProcessFrame(frame);
            EXPECT_TRUE(service->PollEvents().empty()) << "desk " << background << ", frame " << frame.index;
        }
    }
    EXPECT_TRUE(service->Instances().empty());
}

TEST(TrackingService, WorkerThreadDeliversEventsInTheOrderSeen) {
    auto service = StartedService();
    auto camera = std::make_unique<SyntheticCamera>(CardPictures(), DeskPictures(), EnterMoveLeave());
    service->StartWorker(std::move(camera));
    service->JoinWorker();  // the camera's frames run out
    ASSERT_FALSE(service->IsWorkerRunning());
    // Nothing is polled while the worker runs, so this one call has to return the whole story,
    // from the find to the loss, in order.
    std::vector<TrackingEvent> events = service->PollEvents();
    CameraFrame latest;
    EXPECT_TRUE(service->LatestFrame(latest));
    // The scenario has 38 frames counted from 0, so 37 shows that the worker got to the last one.
    EXPECT_EQ(latest.index, 37);

    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().type, TrackingEventType::Found);
    EXPECT_EQ(events.back().type, TrackingEventType::Lost);
    for (std::size_t i = 1; i < events.size(); ++i) {
        EXPECT_GT(events[i].frameIndex, events[i - 1].frameIndex);
        if (i + 1 < events.size()) {
            EXPECT_EQ(events[i].type, TrackingEventType::Updated);
        }
    }
}

TEST(TrackingService, StoppingTheWorkerEndsItAtOnce) {
    auto service = StartedService();
    SyntheticScenario endless = EnterMoveLeave();
    // With looping on, Read does not run out of frames, so JoinWorker would wait forever here;
    // StopWorker has to end the thread itself.
    endless.loop = true;
    service->StartWorker(std::make_unique<SyntheticCamera>(CardPictures(), DeskPictures(), endless));
    EXPECT_TRUE(service->IsWorkerRunning()) << "an endless camera never ends by itself";
    service->StopWorker();  // returns (joined), though the camera never ends
    EXPECT_FALSE(service->IsWorkerRunning());
}

TEST(TrackingService, BadCardPicturesAreReportedAndTheRestTracked) {
    TempDir dir;
    std::ofstream(dir.Path() / "broken.png") << "not a picture";
    // The header declares 100000 x 100000 pixels. At three bytes each that would be 30 GB once
    // decoded, so the size has to be judged from the header.
    std::ofstream(dir.Path() / "huge.png") << HugePngHeader();
    const auto missing = dir.Path() / "missing.png";

    platform::ScopedLogCapture log;
    TrackingOptions options;
    options.logEvents = false;
    TrackingService service(options);
    EXPECT_EQ(service.AddTarget("missing", missing, 0.063), -1);
    EXPECT_EQ(service.AddTarget("broken", dir.Path() / "broken.png", 0.063), -1);
    EXPECT_EQ(service.AddTarget("huge", dir.Path() / "huge.png", 0.063), -1) << "refused before any decoder runs";
    // Refused pictures use up no index: this is the fourth call, yet the card becomes target 0.
    EXPECT_EQ(service.AddTarget("triceratops", CardsDir() / "triceratops.png", 0.063), 0);
    // One error for each refused picture, in the order of the calls and with the reason where the
    // file exists.
    EXPECT_EQ(log->Texts(LogLevel::Error),
              (std::vector<std::string>{
                  "Card picture not found: " + missing.string(),
                  "Card picture could not be decoded: " + (dir.Path() / "broken.png").string() + " (not a PNG or JPEG picture)",
                  "Card picture could not be decoded: " + (dir.Path() / "huge.png").string() +
                      " (the picture declares 100000x100000 pixels, more than allowed)"}));
    ASSERT_TRUE(service.Start());
    ASSERT_EQ(service.Targets().size(), 1u);

    SyntheticCamera camera(CardPictures(), DeskPictures(), Scenario(3, {StillCard(0, 0.5, 0.5, 0.2, 10, 0, 0, 2)}));
    CameraFrame frame;
    bool found = false;
    while (camera.Read(frame)) {
        service.ProcessFrame(frame);
        for (const auto& e : service.PollEvents()) found = found || (e.type == TrackingEventType::Found && e.targetName == "triceratops");
    }
    EXPECT_TRUE(found);
}

TEST(TrackingService, FolderOfTargetsTakesSizesAndSkipsBadFiles) {
    TempDir dir;
    std::filesystem::copy_file(CardsDir() / "triceratops.png", dir.Path() / "triceratops.png");
    std::filesystem::copy_file(CardsDir() / "stegosaurus.png", dir.Path() / "stegosaurus.png");
    std::ofstream(dir.Path() / "broken.jpg") << "junk";
    std::ofstream(dir.Path() / "notes.txt") << "not a target";
    // Three widths compete: the 0.063 m argument, the folder's 70 mm and stegosaurus's own 126 mm.
    // The most specific wins, so triceratops gets 0.070 m and stegosaurus 0.126 m.
    std::ofstream(dir.Path() / "targets.json") << R"({"width_mm": 70, "targets": {"stegosaurus": {"width_mm": 126}}})";

    platform::ScopedLogCapture log;
    TrackingService service;
    // Counts the usable pictures. broken.jpg is reported as an error because its extension
    // promises a picture, while notes.txt and targets.json are passed over silently.
    EXPECT_EQ(service.AddTargetsFromFolder(dir.Path(), 0.063), 2);
    EXPECT_EQ(log->Texts(LogLevel::Error), std::vector<std::string>{"Card picture could not be decoded: " + (dir.Path() / "broken.jpg").string() + " (not a PNG or JPEG picture)"});
    ASSERT_EQ(service.Targets().size(), 2u);
    // The targets come out in name order, although triceratops was copied into the folder first.
    EXPECT_EQ(service.Targets()[0].name, "stegosaurus");
    EXPECT_DOUBLE_EQ(service.Targets()[0].physicalWidth, 0.126);
    EXPECT_EQ(service.Targets()[1].name, "triceratops");
    EXPECT_DOUBLE_EQ(service.Targets()[1].physicalWidth, 0.070);
}

TEST(TrackingService, WithoutUsableTargetsItDoesNotStart) {
    platform::ScopedLogCapture log;
    TrackingService service;
    EXPECT_FALSE(service.Start());
    EXPECT_EQ(log->Texts(LogLevel::Error), std::vector<std::string>{"Card tracker has no usable card pictures"});
    CameraFrame frame;
    frame.image = cv::Mat(kFrameSize, CV_8UC3, cv::Scalar(128, 128, 128));
    // A service that failed to start has to accept a frame without crashing and produce no events
    // from it.
    service.ProcessFrame(frame);
    EXPECT_TRUE(service.PollEvents().empty());
    EXPECT_FALSE(service.IsSurfaceTrackingAvailable());
}
