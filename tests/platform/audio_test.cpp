// The audio layer on the silent device: the voice pool (reuse, the per-sound limit, stealing by
// priority and distance, loops, music), mute, counts, the pitch wander, a frame of full fire
// without heap allocation, and sound tables that are damaged in the ways a person can damage them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/alloc_counter.h"
#include "platform/audio.h"
#include "platform/log.h"

namespace fs = std::filesystem;
using eng::Audio;
using eng::SilentDevice;
using eng::Vector3;

namespace {

void WriteWav(const fs::path& path, double seconds, int rate = 22050, int channels = 1) {
    const uint32_t n = static_cast<uint32_t>(seconds * rate);
    std::vector<int16_t> pcm(n * channels, 1000);
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = n * channels * 2;
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(bytes);
    f.write(reinterpret_cast<const char*>(pcm.data()), bytes);
}

// A sound table of a few kinds of sound, in a folder of its own.
class AudioPool : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tolvane-audio-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteWav(dir / "tick.wav", 0.1);
        WriteWav(dir / "long.wav", 1.0);
        WriteWav(dir / "music.wav", 2.0);
        WriteTable(R"({"button_click": "tap", "sounds": [
            {"name": "shot", "file": "tick.wav", "priority": 6, "max_voices": 3, "pitch_jitter": 0.05},
            {"name": "tap", "file": "tick.wav", "priority": 9, "max_voices": 2},
            {"name": "low", "file": "long.wav", "priority": 1, "max_voices": 24},
            {"name": "high", "file": "long.wav", "priority": 9, "max_voices": 24},
            {"name": "far", "file": "long.wav", "priority": 5, "max_voices": 24},
            {"name": "hum", "file": "tick.wav", "priority": 0, "loop": true},
            {"name": "menu", "file": "music.wav", "bus": "music", "loop": true},
            {"name": "run", "file": "music.wav", "bus": "music", "loop": true}]})");
    }
    void TearDown() override {
        Audio::Get().Close();
        fs::remove_all(dir);
    }
    void WriteTable(const std::string& text) { std::ofstream(dir / "sounds.json") << text; }
    SilentDevice* Open() {
        auto device = std::make_unique<SilentDevice>(Audio::kVoices);
        SilentDevice* d = device.get();
        EXPECT_TRUE(Audio::Get().Open(std::move(device), dir.string()));
        return d;
    }
    static void Frames(int n, Vector3 listener = {}) {
        for (int i = 0; i < n; ++i) Audio::Get().Update(1.0f / 60.0f, listener, Vector3::forward(), Vector3::up());
    }
    fs::path dir;
};

TEST_F(AudioPool, VoicesEndWithTheirSoundAndAreReused) {
    SilentDevice* d = Open();
    Audio& a = Audio::Get();
    a.Play("shot");
    a.Play("shot");
    EXPECT_EQ(a.ActiveVoices("shot"), 2);
    Frames(9);  // 0.15 s: even a shot pitched 5% down (0.105 s) is over
    EXPECT_EQ(a.ActiveVoices(), 0);
    for (int i = 0; i < 100; ++i) {
        a.Play("shot");
        Frames(9);
    }
    EXPECT_EQ(a.Played("shot"), 102);
    EXPECT_EQ(a.stolen(), 0);
    EXPECT_EQ(a.dropped(), 0);
    EXPECT_EQ(d->starts(), 102);
    EXPECT_EQ(d->buffers(), 3);  // one buffer per file read, loaded once
}

TEST_F(AudioPool, ASoundAtItsLimitCutsItsOldestCopy) {
    SilentDevice* d = Open();
    Audio& a = Audio::Get();
    for (int i = 0; i < 5; ++i) a.Play("shot");
    EXPECT_EQ(a.ActiveVoices("shot"), 3);
    EXPECT_EQ(a.Played("shot"), 5);  // every shot is heard, the oldest cut short
    EXPECT_EQ(a.stolen(), 2);
    // The oldest two voices were the ones taken again.
    EXPECT_EQ(d->starts(), 5);
}

TEST_F(AudioPool, AFullPoolGivesWayToPriorityThenToNearness) {
    Open();
    Audio& a = Audio::Get();
    for (int i = 0; i < Audio::kEffectVoices; ++i) a.Play("low");
    ASSERT_EQ(a.ActiveVoices(), Audio::kEffectVoices);
    a.Play("high");  // takes a low voice
    EXPECT_EQ(a.ActiveVoices("high"), 1);
    EXPECT_EQ(a.ActiveVoices("low"), Audio::kEffectVoices - 1);
    for (int i = 0; i < Audio::kEffectVoices; ++i) a.Play("high");
    EXPECT_EQ(a.ActiveVoices("high"), Audio::kEffectVoices);
    const long dropped = a.dropped();
    a.Play("low");  // nothing matters less than it: dropped, not played
    EXPECT_EQ(a.dropped(), dropped + 1);
    EXPECT_EQ(a.Played("low"), Audio::kEffectVoices);

    // The same priority in the world: a near sound takes the farthest voice, a sound farther
    // than all of them is dropped.
    a.StopLoops();
    Frames(70);
    for (int i = 0; i < Audio::kEffectVoices; ++i) a.PlayAt("far", Vector3(0, 0, 10.0f + 5.0f * i));
    const long stolen = a.stolen();
    a.PlayAt("far", Vector3(0, 0, 2));
    EXPECT_EQ(a.stolen(), stolen + 1);
    const long before = a.dropped();
    a.PlayAt("far", Vector3(0, 0, 500));
    EXPECT_EQ(a.dropped(), before + 1);
}

TEST_F(AudioPool, LoopsSoundUntilStoppedAndAreNeverStolen) {
    Open();
    Audio& a = Audio::Get();
    a.StartLoop("hum");
    a.StartLoop("hum");  // one copy
    EXPECT_EQ(a.ActiveVoices("hum"), 1);
    Frames(120);  // far past the 0.1 s of its file
    EXPECT_EQ(a.ActiveVoices("hum"), 1);
    for (int i = 0; i < 3 * Audio::kEffectVoices; ++i) a.Play("high");
    EXPECT_EQ(a.ActiveVoices("hum"), 1);  // priority 0, and still not taken
    a.StopLoop("hum");
    EXPECT_EQ(a.ActiveVoices("hum"), 0);
    a.StartLoop("hum");
    a.StopLoops();
    EXPECT_EQ(a.ActiveVoices("hum"), 0);
}

TEST_F(AudioPool, MusicCrossFadesOnItsOwnVoices) {
    SilentDevice* d = Open();
    Audio& a = Audio::Get();
    const int first = Audio::kEffectVoices;
    a.PlayMusic("menu");
    a.PlayMusic("menu");  // already wanted: nothing new starts
    EXPECT_EQ(a.Played("menu"), 1);
    Frames(60);
    EXPECT_NEAR(d->voices()[first].gain, 1.0f * 0.6f, 1e-4);  // the music bus at its default 0.6
    a.PlayMusic("run");
    Frames(15);  // mid-fade: both sound
    EXPECT_GE(d->voices()[first].buffer, 0);
    EXPECT_GE(d->voices()[first + 1].buffer, 0);
    Frames(30);
    EXPECT_EQ(d->voices()[first].buffer, -1);
    EXPECT_EQ(a.Played("run"), 1);
    a.SetBusVolume(eng::SoundBus::Music, 0.25f);
    EXPECT_NEAR(d->voices()[first + 1].gain, 0.25f, 1e-4);
    // Effects never take the music's voices, and music never plays on an effect voice.
    for (int i = 0; i < 3 * Audio::kEffectVoices; ++i) a.Play("high");
    EXPECT_GE(d->voices()[first + 1].buffer, 0);
    a.Play("menu");
    EXPECT_EQ(a.Played("menu"), 1);
}

TEST_F(AudioPool, MutedItPlaysAndCountsNothingAndTheMusicComesBack) {
    SilentDevice* d = Open();
    Audio& a = Audio::Get();
    a.PlayMusic("menu");
    a.StartLoop("hum");
    a.Play("shot");
    a.SetMuted(true);
    EXPECT_EQ(a.ActiveVoices(), 0);
    EXPECT_EQ(d->voices()[Audio::kEffectVoices].buffer, -1);
    a.ResetCounts();
    a.Play("shot");
    a.PlayAt("far", Vector3(0, 0, 3));
    a.StartLoop("hum");
    a.PlayClick();
    a.PlayMusic("run");
    Frames(10);
    EXPECT_EQ(a.TotalPlayed(), 0);
    // The command line's mute holds while the player's switch is turned back on.
    a.SetForceMuted(true);
    a.SetMuted(false);
    a.Play("shot");
    EXPECT_EQ(a.TotalPlayed(), 0);
    a.SetForceMuted(false);
    EXPECT_EQ(a.Played("run"), 1);  // the music asked for meanwhile starts
    a.PlayClick();
    EXPECT_EQ(a.Played("tap"), 1);
}

TEST_F(AudioPool, PitchWandersALittleAndTheSameWayEveryRun) {
    auto pitches = [&] {
        SilentDevice* d = Open();
        std::vector<float> out;
        for (int i = 0; i < 40; ++i) {
            Audio::Get().Play("shot", 2.0f);
            float p = 0;
            for (const auto& v : d->voices())
                if (v.buffer >= 0) p = v.pitch;
            out.push_back(p);
            Frames(10);
        }
        return out;
    };
    const std::vector<float> a = pitches(), b = pitches();
    EXPECT_EQ(a, b);
    float lo = 10, hi = 0;
    for (float p : a) {
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
    EXPECT_GE(lo, 2.0f * 0.95f - 1e-4f);
    EXPECT_LE(hi, 2.0f * 1.05f + 1e-4f);
    EXPECT_GT(hi - lo, 0.05f);  // it does wander
}

TEST_F(AudioPool, FullFireAllocatesNothingPerFrame) {
    if (!eng::AllocCounter::Enabled()) GTEST_SKIP() << "allocation counting is off in this build";
    Open();
    Audio& a = Audio::Get();
    a.PlayMusic("run");
    a.StartLoop("hum");
    Frames(5);
    const uint64_t before = eng::AllocCounter::Count();
    for (int frame = 0; frame < 600; ++frame) {
        for (int k = 0; k < 4; ++k) a.Play("shot");
        a.PlayAt("far", Vector3(0, 0, static_cast<float>(frame % 50)));
        a.PlayAt("low", Vector3(3, 0, 20));
        if (frame % 7 == 0) a.Play("high");
        if (frame == 300) a.PlayMusic("menu");
        Frames(1, Vector3(0, 0, frame * 0.1f));
    }
    EXPECT_EQ(eng::AllocCounter::Count() - before, 0u);
    EXPECT_EQ(a.Played("shot"), 2400);
    EXPECT_GT(a.stolen(), 0);
}

TEST_F(AudioPool, DamagedTablesAndFilesLeaveTheRestPlaying) {
    WriteWav(dir / "stereo.wav", 0.1, 22050, 2);
    std::ofstream(dir / "junk.wav") << "not a wave file";
    WriteTable(R"({"sounds": [
        {"name": "ok", "file": "tick.wav"},
        {"name": "stereo", "file": "stereo.wav"},
        {"name": "junk", "file": "junk.wav"},
        {"name": "gone", "file": "missing.wav"},
        {"name": "escape", "file": "../tick.wav"},
        {"name": "nameless"},
        {"name": "ok", "file": "long.wav"}]})");
    eng::Log::BeginCapture();
    Open();
    Audio& a = Audio::Get();
    for (const char* n : {"ok", "stereo", "junk", "gone", "escape", "nobody"}) a.Play(n);
    a.Play("nobody");
    const std::vector<std::string> log = eng::Log::EndCapture();
    EXPECT_EQ(a.Played("ok"), 1);
    EXPECT_EQ(a.TotalPlayed(), 1);
    EXPECT_FALSE(a.Has("escape"));
    int unknown = 0;
    for (const auto& line : log) unknown += line.find("'nobody' is not in the sound table") != std::string::npos;
    EXPECT_EQ(unknown, 1);  // said once, however often asked

    const std::vector<std::string> problems = Audio::CheckAssets(dir.string(), {"ok", "coin"});
    auto mentions = [&](const std::string& text) {
        for (const auto& p : problems)
            if (p.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(mentions("stereo.wav is not mono 16-bit PCM"));
    EXPECT_TRUE(mentions("junk.wav is not a WAVE file"));
    EXPECT_TRUE(mentions("missing.wav cannot be read"));
    EXPECT_TRUE(mentions("'coin' is played by the game but not in the table"));
    EXPECT_FALSE(mentions("'ok'"));

    // No table at all: the game goes on without sound.
    fs::remove(dir / "sounds.json");
    EXPECT_FALSE(Audio::Get().Open(std::make_unique<SilentDevice>(Audio::kVoices), dir.string()));
    Audio::Get().Play("ok");
    EXPECT_EQ(Audio::Get().TotalPlayed(), 0);
    EXPECT_EQ(Audio::CheckAssets(dir.string(), {}).size(), 1u);
}

}  // namespace
