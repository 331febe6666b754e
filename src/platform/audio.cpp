/*
 * Loads a table of named sounds with their WAV samples and shares a fixed set of device voices
 * among the plays. Open comes first: it sorts the table, and an entry's index in defs_ then
 * identifies the sound in buffers_, counts_ and the voices. Play requests look up that index,
 * Start picks a voice for it, and Update ends voices by its own clock and moves the music fades.
 * Device voices below kEffectVoices are effects, and the music voices follow them. Muting stops
 * the voices but keeps the wanted music name.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <unordered_map>
#include <nlohmann/json.hpp>

#include "platform/file_read.h"
#include "platform/log.h"

namespace eng {

namespace {

// End time of a looping voice. The clock never reaches infinity, so the expiry test in Update
// leaves loops running until they are stopped.
constexpr double kForever = std::numeric_limits<double>::infinity();
constexpr float kMusicFade = 0.5f;          // seconds of a music cross-fade
constexpr float kMetresPerPriority = 25.0f;  // a world sound this much farther counts one priority less

struct Wav {
    std::vector<int16_t> samples;
    int rate = 0;
};

// Reads little-endian bytes whatever the host order. The top byte is widened to unsigned before
// the shift, since shifting it as an int could reach the sign bit.
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A RIFF WAVE file of mono 16-bit PCM; false with the reason otherwise.
bool ReadWav(const std::string& path, Wav& out, std::string& error) {
    std::vector<unsigned char> data;
    if (!ReadWholeFile(path, data)) {
        error = "cannot be read";
        return false;
    }
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WAVE", 4) != 0) {
        error = "is not a WAVE file";
        return false;
    }
    bool haveFormat = false;
    size_t pos = 12;
    // Walks the chunks, each with a 4-byte tag and a 4-byte size before its body. The loop
    // condition guarantees that the header is inside the data, so the subtraction in the size
    // check below cannot wrap.
    while (pos + 8 <= data.size()) {
        const uint32_t size = U32(&data[pos + 4]);
        const size_t body = pos + 8;
        if (size > data.size() - body) {
            error = "has a chunk that runs past the end of the file";
            return false;
        }
        // The bits field ends at byte 16 of the body, hence the minimum size. A shorter format
        // chunk is skipped, and the data chunk is then refused for having no format.
        if (std::memcmp(&data[pos], "fmt ", 4) == 0 && size >= 16) {
            const uint16_t format = U16(&data[body]), channels = U16(&data[body + 2]), bits = U16(&data[body + 14]);
            out.rate = static_cast<int>(U32(&data[body + 4]));
            // A rate too large for an int turns negative in the cast and fails the lower bound
            // here. The bounds also keep the rate above zero for the division in Open.
            if (format != 1 || channels != 1 || bits != 16 || out.rate < 4000 || out.rate > 96000) {
                error = "is not mono 16-bit PCM (format " + std::to_string(format) + ", " + std::to_string(channels) +
                        " channels, " + std::to_string(bits) + " bits, " + std::to_string(out.rate) + " Hz)";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(&data[pos], "data", 4) == 0) {
            if (!haveFormat) {
                error = "has its samples before their format";
                return false;
            }
            // Two bytes make one sample, so an odd last byte is dropped. The first data chunk ends
            // the scan, and chunks after it are not looked at.
            out.samples.resize(size / 2);
            for (size_t i = 0; i < out.samples.size(); ++i)
                out.samples[i] = static_cast<int16_t>(U16(&data[body + 2 * i]));
            if (out.samples.empty()) {
                error = "holds no samples";
                return false;
            }
            return true;
        }
        // Chunks start on even offsets: a body of 5 bytes is followed by one padding byte, so the
        // next header is 6 bytes on.
        pos = body + size + (size & 1);
    }
    error = "has no samples";
    return false;
}

// The table: entries sorted by name, and the name of the click sound. False with the reason.
bool ReadTable(const std::string& soundsDir, std::vector<SoundDef>& defs, std::string& click, std::string& error) {
    const std::string path = soundsDir + "/sounds.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + " cannot be read";
        return false;
    }
    // With exceptions turned off, malformed JSON gives a discarded value. That is not an object,
    // so the check below reports it like a table of the wrong shape.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc.contains("sounds") || !doc["sounds"].is_array()) {
        error = path + " is not a sound table (an object with a \"sounds\" list)";
        return false;
    }
    click = doc.value("button_click", std::string());
    for (const auto& s : doc["sounds"]) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("file") ||
            !s["file"].is_string()) {
            Log::Write(path + ": an entry without a name or file is left out");
            continue;
        }
        SoundDef d;
        d.name = s["name"].get<std::string>();
        d.file = s["file"].get<std::string>();
        // A file name with a folder in it could read outside the sounds folder.
        if (d.file.find('/') != std::string::npos || d.file.find('\\') != std::string::npos || d.file.empty() ||
            d.file[0] == '.') {
            Log::Write(path + ": sound '" + d.name + "' names the file '" + d.file +
                       "', which is not a plain file name; it is left out");
            continue;
        }
        // A bus value other than "music" counts as effects. The numbers after it are clamped
        // rather than refused, so a max_voices of 0 becomes 1.
        d.bus = s.value("bus", std::string("effects")) == "music" ? SoundBus::Music : SoundBus::Effects;
        d.volume = std::clamp(s.value("volume", 1.0f), 0.0f, 1.0f);
        d.priority = std::clamp(s.value("priority", 5), 0, 10);
        d.maxVoices = std::clamp(s.value("max_voices", 4), 1, Audio::kEffectVoices);
        d.pitchJitter = std::clamp(s.value("pitch_jitter", 0.0f), 0.0f, 0.5f);
        d.loop = s.value("loop", false);
        defs.push_back(std::move(d));
    }
    // Find does a binary search and needs this order. The sort must be stable so that, of two
    // entries with one name, the one listed first stays in front and survives the removal below.
    std::stable_sort(defs.begin(), defs.end(), [](const SoundDef& a, const SoundDef& b) { return a.name < b.name; });
    defs.erase(std::unique(defs.begin(), defs.end(),
                           [&](const SoundDef& a, const SoundDef& b) {
                               if (a.name != b.name) return false;
                               Log::Write(path + ": sound '" + a.name + "' is listed twice; the first entry is used");
                               return true;
                           }),
               defs.end());
    return true;
}

float Distance(const Vector3& a, const Vector3& b) {
    const Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

// Twelve semitones double the playback rate: 12 gives 2, -12 gives 0.5 and 0 gives 1.
float Sound::Semitones(float semitones) { return std::pow(2.0f, semitones / 12.0f); }

Audio& Audio::Get() {
    static Audio audio;
    return audio;
}

// Starts from a closed state, so a second call replaces the device, the table and the wanted
// music. Returns false without a device or a readable table; one bad sound file is logged and does
// not fail the call.
bool Audio::Open(std::unique_ptr<AudioDevice> device, const std::string& soundsDir) {
    Close();
    if (!device) return false;
    device_ = std::move(device);
    // A fixed seed makes the pitch variations repeat from one Open to the next. It must not be
    // zero, because the shifts and xors in NextJitter would then stay at zero.
    jitterState_ = 0x9E3779B97F4A7C15ull;
    std::string click, error;
    // On failure the device is kept but defs_ is empty, so later lookups find nothing and no voice
    // starts.
    if (!ReadTable(soundsDir, defs_, click, error)) {
        Log::Write("sound: " + error + "; the game plays without sound");
        return false;
    }
    buffers_.assign(defs_.size(), Buffer{});
    counts_.assign(defs_.size(), 0);
    // Each file is read and handed to the device once, however many sounds name it.
    std::unordered_map<std::string, Buffer> byFile;
    for (size_t i = 0; i < defs_.size(); ++i) {
        if (auto it = byFile.find(defs_[i].file); it != byFile.end()) {
            buffers_[i] = it->second;
            continue;
        }
        Wav wav;
        if (!ReadWav(soundsDir + "/" + defs_[i].file, wav, error)) {
            Log::Write("sound '" + defs_[i].name + "': " + defs_[i].file + " " + error + "; it stays silent");
        } else {
            buffers_[i].id = device_->CreateBuffer(wav.samples.data(), wav.samples.size(), wav.rate);
            buffers_[i].seconds = static_cast<double>(wav.samples.size()) / wav.rate;
        }
        // Failed files are remembered too, so a second sound naming the same file shares the
        // silent buffer without another read or log line.
        byFile.emplace(defs_[i].file, buffers_[i]);
    }
    clickSound_ = click.empty() ? -1 : Find(click);
    if (!click.empty() && clickSound_ < 0) Log::Write("sound: the button click '" + click + "' is not in the table");
    return true;
}

// Voices are stopped while the device still exists. The mute flags and bus volumes are left alone
// and carry over to the next Open.
void Audio::Close() {
    if (device_) StopAll();
    device_.reset();
    defs_.clear();
    buffers_.clear();
    counts_.clear();
    voices_ = {};
    music_ = {};
    musicWanted_.clear();
    clickSound_ = -1;
    clock_ = 0.0;
    dropped_ = stolen_ = 0;
    peakVoices_ = 0;
}

// Returns the index of the sound or -1. lower_bound gives the first name not less than the wanted
// one, which may be a different name, so equality is checked as well.
int Audio::Find(std::string_view name) const {
    auto it = std::lower_bound(defs_.begin(), defs_.end(), name,
                               [](const SoundDef& d, std::string_view n) { return d.name < n; });
    return it != defs_.end() && it->name == name ? static_cast<int>(it - defs_.begin()) : -1;
}

float Audio::NextJitter() {
    // xorshift64*: a value in [-1, 1].
    jitterState_ ^= jitterState_ >> 12;
    jitterState_ ^= jitterState_ << 25;
    jitterState_ ^= jitterState_ >> 27;
    const uint64_t r = jitterState_ * 0x2545F4914F6CDD1Dull;
    // The top 24 bits fit a float exactly. They run from 0 to 2^24 - 1, so dividing by 2^23 and
    // subtracting 1 gives -1 up to just under 1.
    return static_cast<float>(r >> 40) / static_cast<float>(1ull << 23) - 1.0f;
}

void Audio::Play(std::string_view name, float pitch) {
    if (!device_) return;
    const int s = Find(name);
    if (s < 0) {
        Log::Once("sound '" + std::string(name) + "' is not in the sound table");
        return;
    }
    Start(s, false, Vector3(), pitch);
}

void Audio::PlayAt(std::string_view name, const Vector3& position, float pitch) {
    if (!device_) return;
    const int s = Find(name);
    if (s < 0) {
        Log::Once("sound '" + std::string(name) + "' is not in the sound table");
        return;
    }
    Start(s, true, position, pitch);
}

void Audio::PlayClick() {
    if (device_ && clickSound_ >= 0) Start(clickSound_, false, Vector3(), 1.0f);
}

void Audio::StartLoop(std::string_view name) {
    if (!device_) return;
    const int s = Find(name);
    if (s < 0) {
        Log::Once("sound '" + std::string(name) + "' is not in the sound table");
        return;
    }
    // A sound that already has a voice is left alone, so repeated calls do not stack copies. If no
    // voice could be had, a later call tries again. Whether the sound repeats depends on its loop
    // flag in the table.
    if (ActiveVoices(name) > 0) return;
    Start(s, false, Vector3(), 1.0f);
}

// Ends all voices of the sound, whether or not its table entry is marked as a loop.
void Audio::StopLoop(std::string_view name) {
    const int s = Find(name);
    if (s < 0) return;
    for (int v = 0; v < kEffectVoices; ++v)
        if (voices_[v].sound == s) StopVoice(v);
}

void Audio::StopLoops() {
    for (int v = 0; v < kEffectVoices; ++v)
        if (voices_[v].sound >= 0 && defs_[voices_[v].sound].loop) StopVoice(v);
}

// Common end of the effect plays; s must be a valid index. Music entries are refused here because
// they run on their own voices through PlayMusic. A refused or dropped play is not counted in
// counts_.
void Audio::Start(int s, bool world, const Vector3& position, float pitch) {
    if (muted() || buffers_[s].id < 0 || defs_[s].bus == SoundBus::Music) return;
    const SoundDef& d = defs_[s];
    // Sounds without a position get distance 0, so they lose no priority to distance in PickVoice.
    const float distance = world ? Distance(position, listener_) : 0.0f;
    const int v = PickVoice(s, d.priority, distance);
    if (v < 0) {
        ++dropped_;
        return;
    }
    // The old sound is stopped before the slot is overwritten, and taking a busy voice is counted
    // as a steal.
    if (voices_[v].sound >= 0) {
        StopVoice(v);
        ++stolen_;
    }
    // With a jitter of 0.1, a pitch of 1 lands between 0.9 and 1.1. The clamp that follows also
    // keeps the division for the end time away from zero.
    float p = pitch * (1.0f + d.pitchJitter * NextJitter());
    p = std::clamp(p, 0.25f, 4.0f);
    const bool loop = d.loop;
    // A higher pitch plays faster: a 2 s sound at pitch 2 ends 1 s from now. The distance is the
    // one at the start and is not updated when the listener moves.
    voices_[v] = {s, clock_, loop ? kForever : clock_ + buffers_[s].seconds / p, world, distance};
    VoiceStart start;
    start.buffer = buffers_[s].id;
    start.gain = d.volume * effectsVolume_;
    start.pitch = p;
    start.loop = loop;
    start.world = world;
    start.position = position;
    device_->Start(v, start);
    ++counts_[s];
    peakVoices_ = std::max(peakVoices_, ActiveVoices());
}

// The voice for a new play of sound `s`: a copy of the same sound when it already sounds its
// limit, else a free voice, else the voice that matters least; -1 when every voice matters more.
int Audio::PickVoice(int s, int priority, float distance) {
    // Priority less distance: priority 5 at 50 m scores 5 - 50 / 25 = 3, the same as priority 3
    // right at the listener.
    const auto score = [&](const Voice& v) {
        return static_cast<float>(defs_[v.sound].priority) - v.distance / kMetresPerPriority;
    };
    const float mine = static_cast<float>(priority) - distance / kMetresPerPriority;
    int same = 0, oldestSame = -1;
    for (int v = 0; v < kEffectVoices; ++v) {
        if (voices_[v].sound != s) continue;
        ++same;
        if (oldestSame < 0 || voices_[v].started < voices_[oldestSame].started) oldestSame = v;
    }
    // At its limit a sound may replace only its own oldest copy, even when other voices are free.
    // The small margin lets a newcomer win a tie despite rounding.
    if (same >= defs_[s].maxVoices) {
        // A far copy does not cut a near one of the same sound.
        return score(voices_[oldestSame]) <= mine + 1e-4f ? oldestSame : -1;
    }
    int least = -1;
    for (int v = 0; v < kEffectVoices; ++v) {
        const Voice& voice = voices_[v];
        // A free voice wins at once, even when a candidate for stealing was found earlier in the
        // scan.
        if (voice.sound < 0) return v;
        if (defs_[voice.sound].loop) continue;  // loops end when their owner says so
        if (least < 0) {
            least = v;
            continue;
        }
        const float a = score(voice), b = score(voices_[least]);
        // Between equal scores the voice that started first is given up.
        if (a < b || (a == b && voice.started < voices_[least].started)) least = v;
    }
    // When all voices hold loops, least is still -1 and the play is dropped. Otherwise the weakest
    // voice goes only if it matters no more than the new sound.
    return least >= 0 && score(voices_[least]) <= mine + 1e-4f ? least : -1;
}

void Audio::StopVoice(int v) {
    voices_[v].sound = -1;
    if (device_) device_->Stop(v);
}

// Needs an open device, which the callers check. musicWanted_ is kept, so ApplyMusic can bring the
// music back after a mute.
void Audio::StopAll() {
    for (int v = 0; v < kEffectVoices; ++v)
        if (voices_[v].sound >= 0) StopVoice(v);
    for (int m = 0; m < kMusicVoices; ++m) {
        if (music_[m].sound >= 0) device_->Stop(kEffectVoices + m);
        music_[m] = {};
    }
}

// An empty name fades the music out. The name is stored before ApplyMusic runs, so a request made
// while muted takes effect on unmuting.
void Audio::PlayMusic(std::string_view name) {
    if (musicWanted_ == name) return;
    musicWanted_.assign(name);
    ApplyMusic();
}

// Fades out whatever music is not the wanted one and starts the wanted one on a free music
// voice (fading in), unless it already sounds.
void Audio::ApplyMusic() {
    if (!device_ || muted()) return;
    const int wanted = musicWanted_.empty() ? -1 : Find(musicWanted_);
    if (!musicWanted_.empty() && wanted < 0) Log::Once("music '" + musicWanted_ + "' is not in the sound table");
    bool sounding = false;
    for (int m = 0; m < kMusicVoices; ++m) {
        if (music_[m].sound < 0) continue;
        if (music_[m].sound == wanted) {
            // A track that was fading out turns around from its present gain instead of starting
            // over.
            music_[m].target = 1.0f;
            sounding = true;
        } else {
            music_[m].target = 0.0f;
        }
    }
    if (sounding || wanted < 0 || buffers_[wanted].id < 0) return;
    int slot = -1;
    for (int m = 0; m < kMusicVoices && slot < 0; ++m)
        if (music_[m].sound < 0) slot = m;
    if (slot < 0) {
        // Both voices busy (a quick back-and-forth): take the quieter one.
        slot = music_[0].gain <= music_[1].gain ? 0 : 1;
        device_->Stop(kEffectVoices + slot);
    }
    // Starts silent with a target of full gain; Update does the fade-in. The gain here is the fade
    // alone, and the table and bus volumes are multiplied in when it goes to the device.
    music_[slot] = {wanted, 0.0f, 1.0f};
    VoiceStart start;
    start.buffer = buffers_[wanted].id;
    start.gain = 0.0f;
    start.loop = true;
    device_->Start(kEffectVoices + slot, start);
    ++counts_[wanted];
}

void Audio::Update(float dt, const Vector3& listener, const Vector3& forward, const Vector3& up) {
    if (!device_) return;
    clock_ += std::max(0.0f, dt);
    listener_ = listener;
    device_->SetListener(listener, forward, up);
    // Voices are freed by the clock and not by asking the device, so the clock has to move first.
    for (int v = 0; v < kEffectVoices; ++v)
        if (voices_[v].sound >= 0 && voices_[v].ends <= clock_) StopVoice(v);
    // A full fade takes kMusicFade seconds: with dt at 0.1 the step is 0.2, and the gain goes from
    // 0 to 1 in five updates.
    const float step = dt / kMusicFade;
    for (int m = 0; m < kMusicVoices; ++m) {
        MusicVoice& mv = music_[m];
        if (mv.sound < 0) continue;
        const float before = mv.gain;
        mv.gain = mv.target > mv.gain ? std::min(mv.target, mv.gain + step) : std::max(mv.target, mv.gain - step);
        // The target is tested too, because a track that has just started also has a gain of 0 and
        // must not be stopped.
        if (mv.gain <= 0.0f && mv.target <= 0.0f) {
            device_->Stop(kEffectVoices + m);
            mv = {};
        } else if (mv.gain != before) {
            device_->SetGain(kEffectVoices + m, mv.gain * defs_[mv.sound].volume * musicVolume_);
        }
    }
}

// muted() is compared before and after the flag changes, so voices are touched only when the
// overall result flips. Unmuting restarts the wanted music from its beginning; effects and loops
// that were stopped do not return by themselves.
void Audio::SetMuted(bool muted) {
    const bool was = this->muted();
    muted_ = muted;
    if (was != this->muted()) {
        if (this->muted() && device_) StopAll();
        else ApplyMusic();
    }
}

void Audio::SetForceMuted(bool muted) {
    const bool was = this->muted();
    forceMuted_ = muted;
    if (was != this->muted()) {
        if (this->muted() && device_) StopAll();
        else ApplyMusic();
    }
}

// Reaches voices that already sound as well as later ones. A table volume of 0.5 with a bus volume
// of 0.4 gives a gain of 0.2; music is also scaled by its current fade, so a running cross-fade is
// not disturbed.
void Audio::SetBusVolume(SoundBus bus, float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (bus == SoundBus::Music) {
        musicVolume_ = volume;
        for (int m = 0; m < kMusicVoices; ++m)
            if (device_ && music_[m].sound >= 0)
                device_->SetGain(kEffectVoices + m, music_[m].gain * defs_[music_[m].sound].volume * musicVolume_);
    } else {
        effectsVolume_ = volume;
        for (int v = 0; v < kEffectVoices; ++v)
            if (device_ && voices_[v].sound >= 0)
                device_->SetGain(v, defs_[voices_[v].sound].volume * effectsVolume_);
    }
}

int Audio::Played(std::string_view name) const {
    const int s = Find(name);
    return s < 0 ? 0 : counts_[s];
}

// Adds up the successful starts since Open or ResetCounts, music included.
long Audio::TotalPlayed() const {
    long total = 0;
    for (int c : counts_) total += c;
    return total;
}

// Sounding voices are not touched. The peak restarts at 0, and the next effect that starts raises
// it to the number then active.
void Audio::ResetCounts() {
    std::fill(counts_.begin(), counts_.end(), 0);
    dropped_ = stolen_ = 0;
    peakVoices_ = 0;
}

// Counts effect voices; music voices are held separately and are not included.
int Audio::ActiveVoices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.sound >= 0; }));
}

int Audio::ActiveVoices(std::string_view name) const {
    const int s = Find(name);
    if (s < 0) return 0;
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [s](const Voice& v) { return v.sound == s; }));
}

// Runs the same readers as Open but needs no device, and collects the problems instead of stopping
// at the first bad file. An unreadable table ends the check early. Entries that ReadTable leaves
// out are logged there, and show up here only if their name is used.
std::vector<std::string> Audio::CheckAssets(const std::string& soundsDir, const std::vector<std::string_view>& namesUsed) {
    std::vector<std::string> problems;
    std::vector<SoundDef> defs;
    std::string click, error;
    if (!ReadTable(soundsDir, defs, click, error)) {
        problems.push_back(error);
        return problems;
    }
    auto has = [&](std::string_view n) {
        return std::any_of(defs.begin(), defs.end(), [&](const SoundDef& d) { return d.name == n; });
    };
    for (const SoundDef& d : defs) {
        Wav wav;
        if (!ReadWav(soundsDir + "/" + d.file, wav, error)) problems.push_back("sound '" + d.name + "': " + d.file + " " + error);
    }
    if (!click.empty() && !has(click)) problems.push_back("the button click '" + click + "' is not in the table");
    for (std::string_view n : namesUsed)
        if (!has(n)) problems.push_back("sound '" + std::string(n) + "' is played by the game but not in the table");
    return problems;
}

}  // namespace eng
