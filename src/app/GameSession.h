// One game session, as the binary plays it: the progress store, the services (remote settings,
// service ids, ads, analytics, the random seed), the world with its content and frame loop, and
// the exit summary. The binary drives it from a window or headless; the integration tests and
// the benchmarks drive this same session with input of their own, so every figure they measure
// is a figure of the shipped game.
//
// Life cycle: construct (opens the store and writes the --store-set keys; check ok()), Boot
// (services, world, boot scene), then frames (Frame, or Step for fixed 60 Hz steps of input()),
// then Stop (quit notifications, the exit line, the store dump when asked, the final flush).
// A session dropped without Stop still sends the quit notifications and flushes the store, but
// prints no exit line. One session at a time:
// it installs the process-wide store, services and current world.
//
// Options.dataDir empty keeps everything in memory: no progress file, no analytics, no crash
// reports, no remote settings file (tests and benchmarks use this).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "app/Options.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/scene.h"

namespace eng {
class DirectoryLock;
class ProgressStore;
}
namespace Tolvane::Player {
class PlayerController;
}

namespace Tolvane::App {

// The asset directory of the options and the layer table in it; the session calls this, and so
// does a content check that needs no session. False when the layer table could not be used.
bool UseAssets(const Options& options);

// A headless session with nothing on disk, as the tests and the benchmarks run it.
Options HeadlessOptions();

class GameSession {
public:
    explicit GameSession(Options options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // False when a --store-set assignment was malformed, or when another process of the game
    // holds the data directory (dataDirBusy; nothing was opened). The message is printed.
    bool ok() const { return ok_; }
    bool dataDirBusy() const { return dataDirBusy_; }

    // Services, the world and the boot scene; then runs fixed steps until a level scene is up,
    // at most `framesToLevel` of them (0: none). False when the boot scene cannot be loaded (the
    // message is printed) or no level scene came up in those frames.
    bool Boot(int framesToLevel = 0);

    // One frame of `dt` real seconds with the given input. The render hook runs inside it.
    void Frame(float dt, const eng::RawInput& raw);
    // `frames` fixed 60 Hz frames of input(); press and release edges last one frame.
    void Step(int frames = 1);
    // Presses tap-to-play the way a finger does and waits for the run to start.
    bool TapToPlay();

    // Quit notifications, the "exit" line with `reason`, the store dump when the options ask for
    // it, and the final flush. Once; later calls do nothing.
    void Stop(const char* reason);

    const Options& options() const { return options_; }
    eng::World& world() { return world_; }
    eng::Loop& loop() { return loop_; }
    eng::ProgressStore& store() { return *store_; }
    eng::RawInput& input() { return input_; }
    Player::PlayerController* player();
    long frames() const { return frames_; }
    // The cost figures of the frames so far; measured when the options ask for --stats or
    // EnableStats was called (the window does, for its overlay).
    const eng::FrameStats& stats() const { return stats_; }
    void EnableStats() { loop_.measure = true; }
    // Result screens whose level_end line went out since Boot.
    long levelEnds() const;

private:
    void HearFromCamera();
    void PrepareScene();

    Options options_;
    bool ok_ = true;
    bool dataDirBusy_ = false;
    bool booted_ = false;
    bool stopped_ = false;
    std::string dataDir_;  // empty: nothing on disk
    std::unique_ptr<eng::DirectoryLock> dataDirLock_;  // held while the session runs
    std::unique_ptr<eng::ProgressStore> store_;
    eng::World world_;
    eng::Loop loop_{world_};
    eng::RawInput input_;
    long frames_ = 0;
    eng::FrameStats stats_;
    double sceneStartedAt_ = 0;  // unscaled game time at which the current scene came up
    int sceneLoadsSeen_ = -1;
    long renderedFrames_ = 0;    // the renderer's frame count at the last frame
    long levelEndsAtBoot_ = 0;
    std::chrono::steady_clock::time_point bootedAt_;
};

}  // namespace Tolvane::App
