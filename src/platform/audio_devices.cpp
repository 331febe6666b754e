// The devices behind the audio layer: the silent one, and OpenAL Soft.
#include <AL/al.h>
#include <AL/alc.h>

#include "platform/audio.h"
#include "platform/log.h"

namespace eng {

// The voice count is fixed here; the methods below ignore a voice number outside 0..voices-1.
SilentDevice::SilentDevice(int voices) : voices_(static_cast<size_t>(voices)) {}

// Ids count up from 0, so the first two buffers get 0 and 1; an empty one gets -1 and uses up no
// id.
int SilentDevice::CreateBuffer(const int16_t*, size_t count, int) { return count > 0 ? buffers_++ : -1; }

// Keeps the whole request for voices() to show, and counts only requests for a voice that exists.
void SilentDevice::Start(int voice, const VoiceStart& start) {
    if (voice < 0 || voice >= static_cast<int>(voices_.size())) return;
    voices_[voice] = start;
    ++starts_;
}

// Only the buffer id is cleared; the gain, pitch and position of the last start stay readable.
void SilentDevice::Stop(int voice) {
    if (voice >= 0 && voice < static_cast<int>(voices_.size())) voices_[voice].buffer = -1;
}

void SilentDevice::SetGain(int voice, float gain) {
    if (voice >= 0 && voice < static_cast<int>(voices_.size())) voices_[voice].gain = gain;
}

namespace {

// World sounds: full volume within kNear metres, then falling off as kNear / distance, and no
// quieter than at kFar (the far end of a track still ticks faintly).
constexpr float kNear = 6.0f;
// With these values a sound 12 metres away is scaled by 6 / 12 = 0.5, and from 80 metres on it
// holds at 6 / 80 = 0.075.
constexpr float kFar = 80.0f;

// Owns the device, the context and everything created in them. A voice number is an index into
// sources_ and a buffer id an index into buffers_; buffers are only ever appended until
// destruction, so an id stays valid for the device's life.
class OpenAlDevice : public AudioDevice {
public:
    // The context must already be current, since al* calls act on the current one;
    // OpenOpenAlDevice sees to that.
    OpenAlDevice(ALCdevice* device, ALCcontext* context, int voices) : device_(device), context_(context) {
        sources_.resize(static_cast<size_t>(voices));
        alGenSources(voices, sources_.data());
        // alGenSources creates all the sources or none. On an error the list is emptied, so the
        // range checks in Start, Stop and SetGain turn every voice away instead of using invalid
        // names.
        if (alGetError() != AL_NO_ERROR) {
            Log::Write("sound: the device gave fewer voices than asked for; some sounds stay silent");
            sources_.clear();
        }
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        for (ALuint s : sources_) {
            alSourcef(s, AL_REFERENCE_DISTANCE, kNear);
            alSourcef(s, AL_MAX_DISTANCE, kFar);
            // A rolloff of 1 reduces OpenAL's inverse formula to exactly reference / distance.
            alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
        }
    }
    // The order matters: a buffer still attached to a source cannot be deleted, so the sources go
    // first; both need the context current, which must then be released before it is destroyed;
    // the device closes last.
    ~OpenAlDevice() override {
        if (!sources_.empty()) {
            for (ALuint s : sources_) alSourceStop(s);
            alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
        }
        if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    const char* name() const override { return "openal"; }
    bool audible() const override { return true; }

    int CreateBuffer(const int16_t* samples, size_t count, int rate) override {
        ALuint b = 0;
        alGenBuffers(1, &b);
        // OpenAL takes the size in bytes, so 1000 samples are passed as 2000. The mono format
        // matters for world sounds, because OpenAL does not position stereo buffers.
        alBufferData(b, AL_FORMAT_MONO16, samples, static_cast<ALsizei>(count * sizeof(int16_t)), rate);
        if (alGetError() != AL_NO_ERROR) {
            // A refused buffer never enters buffers_, so the ids already handed out keep their
            // meaning.
            alDeleteBuffers(1, &b);
            return -1;
        }
        buffers_.push_back(b);
        return static_cast<int>(buffers_.size()) - 1;
    }

    void Start(int voice, const VoiceStart& st) override {
        // An id of -1, from a buffer the device refused, ends here before the source is touched.
        if (voice < 0 || voice >= static_cast<int>(sources_.size()) || st.buffer < 0 ||
            st.buffer >= static_cast<int>(buffers_.size()))
            return;
        const ALuint s = sources_[voice];
        // OpenAL rejects a new AL_BUFFER on a playing source, so it is stopped first. Every
        // setting is then written again, because the voice may last have played a sound of the
        // other kind.
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffers_[st.buffer]));
        alSourcei(s, AL_LOOPING, st.loop ? AL_TRUE : AL_FALSE);
        alSourcef(s, AL_GAIN, st.gain);
        alSourcef(s, AL_PITCH, st.pitch);
        // A relative source is placed in the listener's own space, so the zero position below
        // keeps a 2D sound at the listener wherever it moves.
        alSourcei(s, AL_SOURCE_RELATIVE, st.world ? AL_FALSE : AL_TRUE);
        if (st.world) alSource3f(s, AL_POSITION, st.position.x, st.position.y, st.position.z);
        else alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcePlay(s);
    }

    void Stop(int voice) override {
        if (voice >= 0 && voice < static_cast<int>(sources_.size())) alSourceStop(sources_[voice]);
    }

    void SetGain(int voice, float gain) override {
        if (voice >= 0 && voice < static_cast<int>(sources_.size())) alSourcef(sources_[voice], AL_GAIN, gain);
    }

    void SetListener(const Vector3& p, const Vector3& f, const Vector3& u) override {
        alListener3f(AL_POSITION, p.x, p.y, p.z);
        // OpenAL wants both directions in one array, forward first and then up.
        const ALfloat orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }

private:
    ALCdevice* device_;
    ALCcontext* context_;
    std::vector<ALuint> sources_;
    std::vector<ALuint> buffers_;
};

}  // namespace

// Each failure releases what was opened so far and returns null; on success the new OpenAlDevice
// takes over both handles.
std::unique_ptr<AudioDevice> OpenOpenAlDevice(int voices) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        Log::Write("sound: no audio device; playing silently");
        return nullptr;
    }
    // The voices the layer uses, and no more than that mixed at once.
    const ALCint attributes[] = {ALC_MONO_SOURCES, voices, ALC_STEREO_SOURCES, 0, 0};
    // In the attribute list the first 0 is the stereo source count and the last one ends the list.
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        Log::Write("sound: the audio device gave no context; playing silently");
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    Log::Write(std::string("sound: playing on ") + (name ? name : "the default device"));
    return std::make_unique<OpenAlDevice>(device, context, voices);
}

}  // namespace eng
