#pragma once

#include "Engine/AVEditor/Media/QMAVFFmpeg.h"
#include "Engine/AVEditor/Media/QMAVFrameDurations.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>

class QMAVInputFile;

/**
 * @brief Where one video stream's decoder stands, and the way from there to the picture of a time.
 *
 * The cursor owns the decoder of a frame source and the two decoded pictures at
 * hand: the current one (the last handed out or passed over) and the next one,
 * decoded ahead. Where it stands is one State, changed only by next() on the
 * Events of decoding; a request either decodes on from there, in order, or
 * seeks to the key frame before its time.
 *
 * A single picture (a still) may drain the decoder once the file's durations
 * hold: feeding stops at the packet of its picture. The decoder is then at the
 * end of its input (Drained) and owes a settle: settle() decodes the way to that
 * picture again, undrained, so that playing on from there goes on in order.
 * Only a seek clears the debt, since only a move of the decoder pays it.
 *
 * Times are stream ticks. Threads: not locked; the frame source's thread only.
 */
class QMAVDecoderCursor
{
public:
    enum class State {
        Fresh,    ///< opened or just seeked: nothing decoded since
        InOrder,  ///< decoding in order; the file is read on as pictures are asked for
        Flushing, ///< the file's data is all read; the decoder gives out what it still holds
        Ended,    ///< the decoder gave its last picture: the last one holds
        Draining, ///< fed up to a single picture's packet and flushed; its pictures still come out
        Drained,  ///< a drained answer was given: at the end of its input, a settle owed (settlePoint)
        Lost,     ///< a read was cut off, or the way is decoded again: the next request seeks
    };
    enum class Event {
        Seeked,       ///< a seek flushed the decoder
        Decoded,      ///< a picture came out
        FileEnded,    ///< the file's data ran out; the decoder is flushed
        DrainSent,    ///< the single picture's packet is in; the decoder is flushed
        DecoderEnded, ///< the decoder has nothing more to give
        Answered,     ///< a request ended with its picture
        Unanswered,   ///< a request ended without one
        PlaceLost,    ///< a read was cut off, or the way is to be decoded again
    };
    /** @brief The state after @p event in @p state. */
    static State next(State state, Event event);
    /** @brief Whether a request in @p state must seek before it decodes (the place in the file is not known). */
    static bool mustSeek(State state) { return state == State::Drained || state == State::Lost; }
    /** @brief Whether the decoder was given all its input in @p state. */
    static bool inputEnded(State state);

    /** @brief A decoded picture found for a time. */
    struct Located
    {
        const AVFrame *frame = nullptr;
        int64_t pts = 0;
        int64_t endPts = 0;
        bool exact = true; ///< the picture shown at the time asked for
    };
    static constexpr int64_t kEndOfStream = INT64_MAX;
    /**
     * @brief Pictures more than this many frame durations before a target may be left
     * undecoded when nothing refers to them (for exact requests, from the picture's own
     * duration on once the file's durations are trusted).
     */
    static constexpr int64_t kSkipMarginFrames = 3;

    struct Counts
    {
        int seeks = 0;          ///< seeks in the file
        int decodedFrames = 0;  ///< pictures taken from the decoder
        int fullRedecodes = 0;  ///< requests decoded again without skipping
        int drainedAnswers = 0; ///< exact requests answered by draining the decoder
    };

    /**
     * @brief Opens the decoder of stream @p streamIndex of @p input (which must outlive the
     * cursor) on @p threads threads (0: FFmpeg chooses); @p frameRate gives the nominal
     * duration of a picture (30 fps when unknown).
     */
    bool open(QMAVInputFile *input, int streamIndex, double frameRate, int threads, QString *error);

    State state() const { return m_state; }
    bool needsSettling() const { return m_state == State::Drained; }
    /** @brief The time of the drained answer a settle decodes to again; valid while Drained. */
    int64_t settlePoint() const { return m_settlePoint; }

    AVRational timeBase() const { return m_timeBase; }
    int64_t streamStart() const { return m_streamStart; }
    int64_t frameTicks() const { return m_frameTicks; }
    const QMAVFrameDurations &durations() const { return m_durations; }
    const Counts &counts() const { return m_counts; }
    /** @brief Pictures taken from the decoders of every source of the process so far (any thread). */
    static int64_t decodedFramesInProcess() { return s_decodedInProcess.load(std::memory_order_relaxed); }
    /** @brief What the last seeks took to their first picture (a running mean). */
    double keySeekSeconds() const { return m_keySeekSeconds; }
    const QString &failure() const { return m_failure; }

    bool hasCurrent() const { return m_hasCurrent; }
    bool hasNext() const { return m_hasNext; }
    int64_t currentPts() const { return m_currentPts; }
    int64_t nextPts() const { return m_nextPts; }
    const AVFrame *current() const { return m_current.get(); }
    const AVFrame *nextFrame() const { return m_next.get(); }
    /** @brief Whether the next picture is a key frame's (the first after a seek). */
    bool nextIsKeyFrame() const;
    /** @brief Its next picture's time, else its current one's; AV_NOPTS_VALUE with neither. */
    int64_t position() const;
    /** @brief The time of the key frame at or before @p target, from the file's index; AV_NOPTS_VALUE without one. */
    int64_t keyFrameBefore(int64_t target) const;

    /**
     * @brief Whether the decoder stands before @p target in the same run of pictures (no key
     * frame between by the index, @p key being the one before the target; without an index,
     * a short way before): every picture decoded on comes nearer.
     */
    bool standsOnTheWayTo(int64_t target, int64_t key) const;
    /** @brief A request begins: the read's deadline armed, the last failure forgotten. */
    void beginRequest();
    /** @brief Packets before @p time may leave out pictures no other refers to. */
    void setSkipBefore(int64_t time) { m_skipBefore = time; }

    /**
     * @brief The decoded picture shown at @p target, decoding on or seeking to it; null frame
     * with @p error on failure. A @p single picture may drain the decoder (see the class).
     */
    Located locate(int64_t target, QString *error, bool single);
    /**
     * @brief Decodes on from where the decoder stands towards @p target until @p deadline: the
     * picture of the target when it is reached, otherwise the latest one decoded (not exact);
     * null frame when nothing was decoded.
     */
    Located advanceTowards(int64_t target, std::chrono::steady_clock::time_point deadline);
    /** @brief Seeks to the key frame before @p target and decodes its first picture (the next one). */
    bool seekTo(int64_t target, QString *error);
    /** @brief Pays a settle owed (see the class); true when the decoder stands there or nothing was owed. */
    bool settle();

private:
    void apply(Event event) { m_state = next(m_state, event); }
    Located locateFrom(int64_t target, int64_t skipBefore, QString *error);
    bool needsSeek(int64_t target) const;
    void resetDecodeState();
    /** Next decoded frame into m_next; false at the end of the stream or on failure (m_failure set). */
    bool decodeNext();
    /** The decoded next frame becomes the current one. */
    void takeNext();
    /** Whether the current frame is the one shown at @p target by its duration alone. */
    bool currentCovers(int64_t target) const;
    /** The current frame as the answer its duration tells, ending where that duration does. */
    Located currentByDuration(bool exact = true) const;

    QMAVInputFile *m_input = nullptr;
    QMAVFFmpeg::CodecContextPtr m_decoder;
    QMAVFFmpeg::PacketPtr m_packet;
    int m_streamIndex = -1;
    AVRational m_timeBase{1, 1};
    int64_t m_streamStart = 0; ///< first timestamp of the stream
    int64_t m_frameTicks = 1;  ///< nominal frame duration

    State m_state = State::Fresh;
    int64_t m_settlePoint = AV_NOPTS_VALUE;
    QMAVFFmpeg::FramePtr m_current;
    QMAVFFmpeg::FramePtr m_next;
    bool m_hasCurrent = false;
    bool m_hasNext = false;
    int64_t m_currentPts = 0;
    int64_t m_nextPts = 0;
    int64_t m_lastPts = AV_NOPTS_VALUE; ///< the latest picture's time since the last seek
    bool m_fromStart = true;            ///< decoding began at the stream's start (open, or a seek there)
    bool m_nextIsFirst = false;         ///< m_next is the stream's first frame
    int64_t m_skipBefore = 0;           ///< packets before this time may skip non-reference pictures
    int64_t m_skippedUpTo = AV_NOPTS_VALUE; ///< latest time of a packet sent since the last seek that may have been skipped
    int64_t m_drainAt = AV_NOPTS_VALUE;     ///< once the packet shown at this time is in, the decoder is drained
    QMAVFrameDurations m_durations;
    QString m_failure;
    double m_keySeekSeconds = 0.0;
    Counts m_counts;
    static inline std::atomic<int64_t> s_decodedInProcess{0};
};
