// Sound: effects and music asked for by name.
//
// The sound table (assets/sounds/sounds.json, written by tools/gen_sounds.py) names every sound,
// its file (16-bit mono PCM WAV) and how it plays: bus ("music" or "effects"), volume, priority,
// how many copies may sound at once, how much its pitch wanders per play, and whether it loops.
// Audio::Open loads the table and every buffer once; nothing is loaded or allocated afterwards.
//
// Voices. A fixed pool of effect voices (kEffectVoices) plus two music voices (for the
// cross-fade). A play request takes a free voice; when its sound already sounds `maxVoices`
// times, the oldest copy of it is cut (rapid fire keeps its newest shots); when every voice is
// busy, the voice that matters least (lowest priority, then farthest from the listener, then
// oldest) is taken when it matters no more than the request, else the request is dropped.
// Voices end on the audio clock (Update's real seconds), so the silent device and a real one
// make the same choices and a headless run is the same every time; the pitch wander comes from
// the layer's own random sequence, never the game's.
//
// 2D sounds (Play) are for the interface and the soldier; 3D sounds (PlayAt) sit in the world
// and are heard from the listener (Update sets it, normally the main camera): quieter with
// distance, and the first to be cut when voices run short.
//
// Devices. OpenAlDevice plays through OpenAL Soft (its drivers honour ALSOFT_DRIVERS, so the
// `wave` driver records a run to a file); SilentDevice plays nothing. Either way the layer
// counts what it played, by name. Muting stops every voice and plays (and counts) nothing
// until unmuted; the requested music resumes then. A second switch (SetForceMuted) serves the
// command line's --mute without touching the player's own setting.
//
// Single-threaded, driven from the frame loop; one instance for the process.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace eng {

enum class SoundBus { Music, Effects };

// One entry of the sound table.
struct SoundDef {
    std::string name;
    std::string file;  // relative to the sounds folder
    SoundBus bus = SoundBus::Effects;
    float volume = 1.0f;       // 0..1
    int priority = 5;          // 0 (first to be cut) .. 10
    int maxVoices = 4;         // copies that may sound at once
    float pitchJitter = 0.0f;  // each play's pitch is scaled by 1 +- up to this
    bool loop = false;
};

// What a device is asked to start on one of its voices.
struct VoiceStart {
    int buffer = -1;
    float gain = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool world = false;  // placed at `position`; otherwise at the listener
    Vector3 position;
};

// The sound hardware behind the layer: a fixed set of voices and the loaded buffers.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual const char* name() const = 0;
    virtual bool audible() const = 0;  // false for the silent device
    // A buffer of mono 16-bit samples; its id, or -1 when the device refuses it.
    virtual int CreateBuffer(const int16_t* samples, size_t count, int rate) = 0;
    virtual void Start(int voice, const VoiceStart& start) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetGain(int voice, float gain) = 0;
    virtual void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up) = 0;
};

// Plays nothing; remembers what its voices were last asked (for tests).
class SilentDevice : public AudioDevice {
public:
    explicit SilentDevice(int voices);
    const char* name() const override { return "silent"; }
    bool audible() const override { return false; }
    int CreateBuffer(const int16_t* samples, size_t count, int rate) override;
    void Start(int voice, const VoiceStart& start) override;
    void Stop(int voice) override;
    void SetGain(int voice, float gain) override;
    void SetListener(const Vector3&, const Vector3&, const Vector3&) override {}

    int buffers() const { return buffers_; }
    long starts() const { return starts_; }
    // What each voice was last started with; buffer -1 once stopped.
    const std::vector<VoiceStart>& voices() const { return voices_; }

private:
    int buffers_ = 0;
    long starts_ = 0;
    std::vector<VoiceStart> voices_;
};

// The default OpenAL device with `voices` sources; null (logged) when there is no device.
std::unique_ptr<AudioDevice> OpenOpenAlDevice(int voices);

class Audio {
public:
    static constexpr int kEffectVoices = 24;
    static constexpr int kMusicVoices = 2;
    static constexpr int kVoices = kEffectVoices + kMusicVoices;

    static Audio& Get();

    // Loads `soundsDir`/sounds.json and every file it names onto `device` (the sounds stay loaded
    // until Close). A table or file that cannot be used is logged; what loaded plays. False when
    // the table itself could not be read. Opening again closes first.
    bool Open(std::unique_ptr<AudioDevice> device, const std::string& soundsDir);
    void Close();
    bool open() const { return device_ != nullptr; }
    const AudioDevice* device() const { return device_.get(); }

    // Effects: 2D (interface, the soldier himself) and 3D (in the world). `pitch` scales the
    // sound's own pitch (1: as recorded); the table's wander comes on top.
    void Play(std::string_view name, float pitch = 1.0f);
    void PlayAt(std::string_view name, const Vector3& position, float pitch = 1.0f);
    // A looping effect that sounds until StopLoop (one copy: starting it again does nothing).
    void StartLoop(std::string_view name);
    void StopLoop(std::string_view name);
    void StopLoops();  // every looping effect (a scene load ends them)

    // The music loop that should sound; switching cross-fades. Empty: silence.
    void PlayMusic(std::string_view name);
    const std::string& music() const { return musicWanted_; }

    // Advances the audio clock by `dt` real seconds: ends voices whose sound is over, runs the
    // music fades, and places the listener.
    void Update(float dt, const Vector3& listener, const Vector3& forward, const Vector3& up);

    void SetMuted(bool muted);       // the player's switch
    void SetForceMuted(bool muted);  // the command line's --mute
    bool muted() const { return muted_ || forceMuted_; }
    bool playerMuted() const { return muted_; }
    void SetBusVolume(SoundBus bus, float volume);  // 0..1
    float busVolume(SoundBus bus) const { return bus == SoundBus::Music ? musicVolume_ : effectsVolume_; }

    // The sound the interface's buttons make when clicked (the table's "button_click" entry).
    void PlayClick();

    // Counts since Open (or ResetCounts): plays by name, and requests dropped for lack of a voice.
    bool Has(std::string_view name) const { return Find(name) >= 0; }
    int Played(std::string_view name) const;
    long TotalPlayed() const;
    long dropped() const { return dropped_; }
    long stolen() const { return stolen_; }
    int peakVoices() const { return peakVoices_; }  // most effect voices sounding at once
    void ResetCounts();
    // (name, count) of every sound played at least once, in name order.
    template <class F>
    void ForEachPlayed(F&& f) const {
        for (size_t i = 0; i < defs_.size(); ++i)
            if (counts_[i] > 0) f(defs_[i].name, counts_[i]);
    }
    const std::vector<SoundDef>& sounds() const { return defs_; }
    int ActiveVoices() const;          // effect voices sounding now
    int ActiveVoices(std::string_view name) const;

    // Reads a sound table and checks every file it names; the messages of what is wrong, and
    // one for each of `namesUsed` that the table lacks. Needs no device.
    static std::vector<std::string> CheckAssets(const std::string& soundsDir,
                                                const std::vector<std::string_view>& namesUsed);

private:
    struct Buffer {
        int id = -1;
        double seconds = 0.0;
    };
    struct Voice {
        int sound = -1;  // -1: free
        double started = 0.0, ends = 0.0;
        bool world = false;
        float distance = 0.0f;
    };
    struct MusicVoice {
        int sound = -1;
        float gain = 0.0f, target = 0.0f;
    };

    int Find(std::string_view name) const;
    void Start(int sound, bool world, const Vector3& position, float pitch);
    int PickVoice(int sound, int priority, float distance);
    void StopVoice(int voice);
    float NextJitter();
    void ApplyMusic();
    void StopAll();

    std::unique_ptr<AudioDevice> device_;
    std::vector<SoundDef> defs_;  // sorted by name
    std::vector<Buffer> buffers_;
    std::vector<int> counts_;
    std::array<Voice, kEffectVoices> voices_{};
    std::array<MusicVoice, kMusicVoices> music_{};
    std::string musicWanted_;
    int clickSound_ = -1;
    double clock_ = 0.0;
    Vector3 listener_;
    bool muted_ = false, forceMuted_ = false;
    float musicVolume_ = 0.6f, effectsVolume_ = 1.0f;
    long dropped_ = 0, stolen_ = 0;
    int peakVoices_ = 0;
    uint64_t jitterState_ = 0;
};

// The short form game code uses.
namespace Sound {
inline void Play(std::string_view name, float pitch = 1.0f) { Audio::Get().Play(name, pitch); }
inline void PlayAt(std::string_view name, const Vector3& position, float pitch = 1.0f) {
    Audio::Get().PlayAt(name, position, pitch);
}
inline void StartLoop(std::string_view name) { Audio::Get().StartLoop(name); }
inline void StopLoop(std::string_view name) { Audio::Get().StopLoop(name); }
inline void Music(std::string_view name) { Audio::Get().PlayMusic(name); }
// The pitch ratio `semitones` above (below, when negative) the recorded pitch.
float Semitones(float semitones);
}  // namespace Sound

}  // namespace eng
