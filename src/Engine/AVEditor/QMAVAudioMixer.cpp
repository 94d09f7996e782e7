/*
 * Mixes the sounds of a render snapshot into interleaved stereo at kSampleRate, clamped to [-1,
 * 1]. Each sound becomes a Voice that opens its decoder on first use, plus a tempo filter when its
 * speed is not 1. read() walks one block over every voice: it re-places any voice whose next frame
 * does not match, produces its samples, applies gain and linear fades, and adds them in. seek()
 * sets the timeline position and read() advances it. setSnapshot keeps voices whose placement is
 * unchanged, so their open decoders carry over.
 */
#include "Engine/AVEditor/QMAVAudioMixer.h"

#include "Engine/AVEditor/Media/QMAVAudioSource.h"
#include "Engine/AVEditor/QMAVEditLog.h"
#include "Engine/AVEditor/QMAVTempoFilter.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kReadChunkFrames = 4096;

int64_t toFrames(double seconds)
{
    return int64_t(std::llround(seconds * QMAVAudioMixer::kSampleRate));
}

// Gain and fades are left out, so a voice that only changed level or fades keeps its decoder and
// its read position.
bool samePlace(const QMAVRenderSnapshot::Sound &a, const QMAVRenderSnapshot::Sound &b)
{
    return a.path == b.path && a.start == b.start && a.length == b.length && a.sourceStart == b.sourceStart
           && a.speed == b.speed;
}

} // namespace

struct QMAVAudioMixer::Voice
{
    QMAVRenderSnapshot::Sound sound;
    int64_t startFrame = 0;
    int64_t endFrame = 0;
    std::unique_ptr<QMAVAudioSource> source;
    std::unique_ptr<QMAVTempoFilter> tempo;
    int64_t nextFrame = -1;  ///< the timeline frame the voice gives next; -1 when not placed
    // Stays set while the voice is kept, so a file that failed is not reopened on every block.
    bool failed = false;
    // Set when the decoder returns fewer frames than asked; produce() then drains the tempo filter
    // instead of reading.
    bool sourceEnded = false;
    std::vector<float> input;
};

QMAVAudioMixer::QMAVAudioMixer(QMAVRenderSnapshotPtr snapshot)
{
    setSnapshot(std::move(snapshot));
}

QMAVAudioMixer::~QMAVAudioMixer() = default;

void QMAVAudioMixer::setSnapshot(QMAVRenderSnapshotPtr snapshot)
{
    // A null snapshot becomes the empty one, so m_snapshot is never null.
    m_snapshot = snapshot ? std::move(snapshot) : QMAVRenderSnapshot::empty();
    rebuildVoices(std::move(m_voices));
}

void QMAVAudioMixer::rebuildVoices(std::vector<std::unique_ptr<Voice>> reusable)
{
    m_voices.clear();
    for (const auto &sound : m_snapshot->sounds()) {
        // A matched voice is moved out and leaves a null entry behind, which the null check skips,
        // so one old voice never serves two sounds.
        auto it = std::find_if(reusable.begin(), reusable.end(), [&](const std::unique_ptr<Voice> &voice) {
            return voice && samePlace(voice->sound, sound);
        });
        std::unique_ptr<Voice> voice;
        if (it != reusable.end()) {
            voice = std::move(*it);
        } else {
            voice = std::make_unique<Voice>();
            // A reused voice keeps its frames, because samePlace already requires the same start
            // and length.
            voice->startFrame = toFrames(sound.start);
            voice->endFrame = toFrames(sound.start + sound.length);
        }
        voice->sound = sound; // gain and fades apply at once
        m_voices.push_back(std::move(voice));
    }
}

void QMAVAudioMixer::setAbortFlag(const std::atomic_bool *flag)
{
    m_abort = flag;
    // A voice without a source gets the flag later, when placeVoice opens it.
    for (auto &voice : m_voices)
        if (voice->source)
            voice->source->setAbortFlag(flag);
}

void QMAVAudioMixer::seek(double seconds)
{
    // Any change of position makes each voice's nextFrame differ, so read() seeks every voice
    // again.
    m_position = std::isfinite(seconds) ? std::max<int64_t>(0, toFrames(seconds)) : 0;
}

std::vector<float> QMAVAudioMixer::soundAt(double seconds, int frames)
{
    std::vector<float> out(size_t(std::max(0, frames)) * kChannels);
    seek(seconds);
    read(out.data(), frames);
    return out;
}

bool QMAVAudioMixer::placeVoice(Voice &voice, int64_t frame)
{
    if (voice.failed)
        return false;
    if (!voice.source) {
        voice.source = std::make_unique<QMAVAudioSource>(voice.sound.path);
        voice.source->setAbortFlag(m_abort);
        QString error;
        if (!voice.source->open(&error)) {
            voice.failed = true;
            voice.source.reset();
            // A path is recorded as missing only when the file does not exist, and only once;
            // other open failures are just logged.
            if (!QFileInfo::exists(voice.sound.path) && !m_missing.contains(voice.sound.path))
                m_missing.append(voice.sound.path);
            QMAVEditLog::openGLLog(QStringLiteral("no sound from %1: %2").arg(voice.sound.path, error));
            return false;
        }
    }
    // Source time is sourceStart plus the elapsed timeline time times speed. For example, with
    // sourceStart 5 s and speed 2, a voice placed one second after its start seeks to 7 s.
    const double local = double(frame - voice.startFrame) / kSampleRate;
    QString error;
    if (!voice.source->seek(voice.sound.sourceStart + local * voice.sound.speed, &error)) {
        voice.failed = true;
        QMAVEditLog::openGLLog(QStringLiteral("no sound from %1: %2").arg(voice.sound.path, error));
        return false;
    }
    voice.sourceEnded = false;
    // A speed within 1e-9 of 1 reads directly. Otherwise a filter of the same speed is reset,
    // which drops sound buffered before the seek.
    if (std::abs(voice.sound.speed - 1.0) > 1e-9) {
        if (!voice.tempo || voice.tempo->speed() != voice.sound.speed)
            voice.tempo = std::make_unique<QMAVTempoFilter>(voice.sound.speed);
        else
            voice.tempo->reset();
        if (!voice.tempo->isValid()) {
            voice.failed = true;
            QMAVEditLog::openGLLog(QStringLiteral("no speed change for %1: %2").arg(voice.sound.path,
                                                                                    voice.tempo->error()));
            return false;
        }
    } else {
        voice.tempo.reset();
    }
    voice.nextFrame = frame;
    return true;
}

void QMAVAudioMixer::produce(Voice &voice, float *out, int frames)
{
    if (!voice.tempo) {
        voice.source->read(out, frames); // past the file's end: silence
        return;
    }
    // Enough source sound for the frames asked for, at the voice's speed.
    while (voice.tempo->available() < frames && !voice.tempo->isDrained()) {
        if (voice.sourceEnded) {
            voice.tempo->finish(); // what is left in the chain comes out; the rest is silence
            break;
        }
        const int missing = frames - voice.tempo->available();
        // The source frames needed are the missing output frames times speed, plus 256, within
        // [256, 16384]. For example, 1000 missing at speed 1.5 gives ceil(1500) + 256 = 1756.
        const int chunk = std::clamp(int(std::ceil(missing * voice.sound.speed)) + 256, 256, kReadChunkFrames * 4);
        voice.input.resize(size_t(chunk) * kChannels);
        const int got = voice.source->read(voice.input.data(), chunk);
        // When push fails, feeding stops; pull gives what the filter holds and the rest is
        // zero-filled.
        if (got > 0 && !voice.tempo->push(voice.input.data(), got))
            break;
        if (got < chunk)
            voice.sourceEnded = true;
    }
    const int pulled = voice.tempo->pull(out, frames);
    std::fill(out + size_t(pulled) * kChannels, out + size_t(frames) * kChannels, 0.0f);
}

void QMAVAudioMixer::read(float *out, int frames)
{
    if (frames <= 0)
        return;
    // The block is cleared first, because voices add into it.
    std::fill(out, out + size_t(frames) * kChannels, 0.0f);
    const int64_t blockStart = m_position;
    const int64_t blockEnd = m_position + frames;
    for (auto &voicePtr : m_voices) {
        Voice &voice = *voicePtr;
        // [from, to) is the overlap of this block with the voice's [startFrame, endFrame).
        const int64_t from = std::max(blockStart, voice.startFrame);
        const int64_t to = std::min(blockEnd, voice.endFrame);
        if (from >= to) {
            if (blockStart >= voice.endFrame && voice.source) {
                // Finished: its decoder is not needed until a seek brings it back.
                voice.source.reset();
                voice.tempo.reset();
                voice.nextFrame = -1;
            }
            continue;
        }
        // A voice that continues from the previous block reads on without seeking. A gap, a seek
        // or first use places it again, and a voice that fails to place adds nothing.
        if (voice.nextFrame != from && !placeVoice(voice, from))
            continue;
        const int count = int(to - from);
        m_mix.resize(size_t(count) * kChannels);
        produce(voice, m_mix.data(), count);
        voice.nextFrame = to;

        const double gain = voice.sound.gain;
        const double fadeInFrames = voice.sound.fadeIn * kSampleRate;
        const double fadeOutFrames = voice.sound.fadeOut * kSampleRate;
        float *target = out + size_t(from - blockStart) * kChannels;
        for (int i = 0; i < count; ++i) {
            const int64_t frame = from + i;
            double level = gain;
            // Both fades are linear in frames. With fadeInFrames 1000, the frame 250 after the
            // start plays at gain times 0.25; fade-out falls the same way toward endFrame.
            if (fadeInFrames > 0)
                level *= std::min(1.0, double(frame - voice.startFrame) / fadeInFrames);
            if (fadeOutFrames > 0)
                level *= std::min(1.0, double(voice.endFrame - frame) / fadeOutFrames);
            // The indexing assumes two interleaved samples per frame, left then right.
            target[2 * i] += float(m_mix[size_t(2 * i)] * level);
            target[2 * i + 1] += float(m_mix[size_t(2 * i + 1)] * level);
        }
    }
    // Clamping happens once, after all voices are summed, so overlapping loud voices clip here and
    // not one by one.
    for (int i = 0; i < frames * kChannels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    // The position moves by the whole block, even when no voice sounded in it.
    m_position = blockEnd;
}
