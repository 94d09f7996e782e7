#pragma once

#include <QImage>
#include <QSize>

#include <atomic>
#include <memory>

/**
 * @brief Something the player plays: the project, or one of the previews.
 *
 * A program answers its length on the main thread, its pictures on the
 * player's render thread and its sound on the player's sound thread; each
 * implementation keeps the state of each thread apart (a compositor for the
 * pictures, a mixer or decoder for the sound), so the two threads never
 * share a decoder. Pictures are opaque, of the size asked for.
 */
class QMAVPlaybackProgram
{
public:
    virtual ~QMAVPlaybackProgram();

    /** @brief Length in seconds (main thread). */
    virtual double durationSeconds() const = 0;
    /** @brief A still picture shown instead of moving pictures, or null (main thread). */
    virtual QImage stillImage() const { return {}; }

    /** @brief The picture at @p seconds, @p size pixels (render thread). */
    virtual QImage picture(double seconds, QSize size) = 0;
    /**
     * @brief A picture near @p seconds made at once for a dragged pointer, each
     * clip's within about @p decodeSeconds of decoding (QMAVFrameSource::nearFrameAtTime);
     * @p exact tells whether it is the picture of the time (render thread). By
     * default the exact picture.
     */
    virtual QImage nearPicture(double seconds, QSize size, double decodeSeconds, bool *exact)
    {
        (void)decodeSeconds;
        if (exact)
            *exact = true;
        return picture(seconds, size);
    }
    /**
     * @brief The picture at @p seconds asked for on its own (a still: a release, a
     * click), not as one of pictures in order; its decoders may be left to settle()
     * (render thread). By default picture().
     */
    virtual QImage stillPicture(double seconds, QSize size) { return picture(seconds, size); }
    /**
     * @brief Brings the decoders a still left drained back to its pictures, so that
     * playing on from there goes on in order; cut off by the interrupt flag (render
     * thread, when nothing else is asked for). True when nothing is left to do.
     */
    virtual bool settle() { return true; }
    /** @brief While @p flag is set, a picture being made stops early and gives nothing usable (render thread). */
    virtual void setInterruptFlag(const std::atomic_bool *flag) { (void)flag; }

    /** @brief The next readSound starts at @p seconds (sound thread). */
    virtual void seekSound(double seconds) = 0;
    /** @brief Fills @p frames interleaved 48 kHz stereo float frames (sound thread). */
    virtual void readSound(float *out, int frames) = 0;
};

using QMAVPlaybackProgramPtr = std::shared_ptr<QMAVPlaybackProgram>;
