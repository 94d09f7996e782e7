#pragma once

#include "Engine/AVEditor/QMAVPlayerItem.h"
#include "Engine/AVEditor/QMAVPlayerTimeSource.h"

#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

/**
 * @brief The platform player of the engine's player: a current item, a rate,
 * a time that runs on a clock, seeks and periodic time observers.
 *
 * QMAVVideoPlayer owns one for the program's life (currentPlayer/avplayer)
 * and follows its signals to render and sound what the time says; the
 * preview panel and the timeline attach their observers to it. It knows
 * nothing of pictures or sound itself.
 *
 * Time: while the rate is not 0 the time runs on the clock (the sound
 * device's played samples, or a monotonic clock scaled by the dispatch time
 * scale when there is no sound device) and never leaves the current item's
 * range (minimumTime … duration). When it reaches the duration the player
 * stops there (rate 0), calls every observer once and emits playedToEnd.
 *
 * Observers run on the main thread:
 * - every interval of playback time while the rate is not 0 (counted from
 *   the observer's last call);
 * - once after every seek, queued, so a caller that seeks and then reads its
 *   own state sees the call afterwards;
 * - once at every rate change (queued the same way);
 * - once when playback stops at the end (then isEndingPlay() is true).
 * Seeks and times handed in at any timescale are converted to 600.
 *
 * Main thread only.
 */
class QMAVPlatformPlayer : public QMAVPlayerTimeSource
{
    Q_OBJECT
public:
    /** @brief Seconds of a clock that only runs forward. */
    using Clock = std::function<double()>;

    explicit QMAVPlatformPlayer(QObject *parent = nullptr);
    ~QMAVPlatformPlayer() override;

    /** @brief What plays; null until an item is given. */
    std::shared_ptr<QMAVPlayerItem> currentItem() const { return m_item; }
    /** @brief Plays a new item of the given range from @p time (clamped), rate unchanged. */
    void replaceCurrentItem(const CMTime &minimumTime, const CMTime &duration, const CMTime &time);
    /** @brief Removes the item: rate 0, time 0. */
    void clearCurrentItem();
    /** @brief New range of the current item (the project was edited); the time is kept inside it. */
    void updateCurrentItemRange(const CMTime &minimumTime, const CMTime &duration);

    double rate() const { return m_rate; }
    /** @brief Any finite rate of 0 or more; others are refused. Without an item the rate stays 0. */
    void setRate(double rate);
    void play() { setRate(1.0); }
    void pause() { setRate(0.0); }

    /** @brief Moves to @p time (any timescale), clamped to the item's range; an invalid time is refused. */
    bool seekToTime(const CMTime &time);
    /**
     * @brief seekToTime for a pointer dragging the time (the playhead, a slider):
     * the same move and observer calls, announced by timeScrubbed instead of
     * timeJumped, so a picture at hand shows at once.
     */
    bool scrubToTime(const CMTime &time);
    /** @brief The drag of the time ended where the time is (scrubEnded). */
    void endScrub();

    /** @brief The time at timescale 600. */
    CMTime currentTime() const override;
    double currentSeconds() const;

    ObserverToken addPeriodicTimeObserverForInterval(const CMTime &interval, TimeObserver observer) override;
    void removeTimeObserver(ObserverToken token) override;
    /** @brief Same as addPeriodicTimeObserverForInterval / removeTimeObserver. */
    ObserverToken addTimeObserver(const CMTime &interval, TimeObserver observer)
    {
        return addPeriodicTimeObserverForInterval(interval, std::move(observer));
    }
    void removeObserver(ObserverToken token) { removeTimeObserver(token); }
    int observerCount() const { return int(m_observers.size()); }

    /** @brief True during the observer calls made when playback stopped at the end. */
    bool isEndingPlay() const { return m_endingPlay; }

    /** @brief Replaces the clock (sound device, tests); the time is re-anchored. Null: the monotonic clock. */
    void setClock(Clock clock);
    /** @brief The monotonic clock: real seconds ÷ the dispatch time scale (main thread). */
    static double monotonicSeconds();

    /** @brief How often the time is looked at while playing (seconds of the clock). */
    static constexpr double kPumpSeconds = 1.0 / 120.0;
    /**
     * @brief Looks at the clock once now, as the pump timer does every
     * kPumpSeconds while playing: moves the time on, calls the observers that
     * are due and stops at the end. Nothing happens while paused. A host with
     * a clock of its own (tests) calls it after moving that clock.
     */
    void pump();

signals:
    void rateChanged(double rate);
    /** @brief The time jumped (a seek, or a range that moved it). */
    void timeJumped(const CMTime &time);
    /** @brief The time jumped to where a dragged pointer is (scrubToTime). */
    void timeScrubbed(const CMTime &time);
    /** @brief A drag of the time ended (endScrub). */
    void scrubEnded();
    /** @brief The time moved on while playing (emitted at every look at the clock). */
    void timeAdvanced(const CMTime &time);
    /** @brief Playback reached the end and stopped (after the observers were called). */
    void playedToEnd();

private:
    struct Observer
    {
        double interval = 0.0;
        TimeObserver fn;
        double lastCall = 0.0;
    };

    void anchor();
    /** Moves the time to @p time; false for a time that is not one. */
    bool moveTo(const CMTime &time);
    double clampToItem(double seconds) const;
    void queueObserverCall();
    void callObservers();
    void callObservers(const std::vector<ObserverToken> &tokens, double seconds);
    void updatePumpTimer();

    std::shared_ptr<QMAVPlayerItem> m_item;
    double m_rate = 0.0;
    double m_seconds = 0.0;        ///< time at the anchor (or the time while paused)
    double m_anchorClock = 0.0;    ///< clock reading at the anchor
    Clock m_clock;
    QTimer m_pumpTimer;
    std::map<ObserverToken, Observer> m_observers;
    ObserverToken m_nextToken = 1;
    bool m_endingPlay = false;
};
