/*
 * Keeps a playback position in seconds that moves with a clock at a rate and stays inside the
 * current item's range. Each change of rate, clock, item or position first freezes the position
 * into m_seconds and then re-anchors it to the clock's current reading. currentSeconds therefore
 * adds the elapsed clock time times the rate to the frozen value. While playing, a precise timer
 * drives pump, which emits progress, calls periodic observers whose interval has passed, and stops
 * at the item's end. Seeks and scrubs reset each observer's last-call time and emit their own
 * signals.
 */
#include "Engine/AVEditor/QMAVPlatformPlayer.h"

#include "Platform/Dispatch.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Periodic calls allow for the clock's graininess: a call due within this
// much of its interval is made now rather than one look later.
constexpr double kIntervalSlack = 1e-6;

// Rounds the seconds to the engine timescale, so every time handed out shares that scale.
CMTime atSeconds(double seconds)
{
    return CMTimeMakeWithSeconds(seconds, kEngineTimescale);
}

} // namespace

QMAVPlatformPlayer::QMAVPlatformPlayer(QObject *parent)
    : QMAVPlayerTimeSource(parent)
{
    // A precise timer keeps the pump interval close to kPumpSeconds rather than letting Qt coarsen
    // it.
    m_pumpTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pumpTimer, &QTimer::timeout, this, &QMAVPlatformPlayer::pump);
}

QMAVPlatformPlayer::~QMAVPlatformPlayer() = default;

// Summed piece by piece, so a change of the time scale changes the pace from
// then on and never makes the clock jump.
double QMAVPlatformPlayer::monotonicSeconds()
{
    // The statics are shared by every player, so all players without a clock of their own read one
    // common clock. For example, with a dispatch time scale of 2, one real second adds 0.5.
    static QElapsedTimer timer;
    static qint64 lastNanoseconds = 0;
    static double seconds = 0.0;
    if (!timer.isValid())
        timer.start();
    const qint64 now = timer.nsecsElapsed();
    seconds += double(now - lastNanoseconds) / 1e9 / dispatchTimeScale();
    lastNanoseconds = now;
    return seconds;
}

void QMAVPlatformPlayer::setClock(Clock clock)
{
    // The position is frozen under the old clock before the swap, then re-anchored to the new one,
    // so the position carries on from the same value.
    m_seconds = currentSeconds();
    m_clock = std::move(clock);
    anchor();
}

void QMAVPlatformPlayer::replaceCurrentItem(const CMTime &minimumTime, const CMTime &duration, const CMTime &time)
{
    m_seconds = currentSeconds();
    m_item = std::make_shared<QMAVPlayerItem>(this, minimumTime, duration);
    // An invalid time starts the item at 0; either way the value is clamped into the new item's
    // range.
    m_seconds = clampToItem(time.isValid() ? time.seconds() : 0.0);
    anchor();
    // Periodic observers count their intervals from the new position rather than from times in the
    // old item.
    for (auto &[token, observer] : m_observers)
        observer.lastCall = m_seconds;
    emit timeJumped(currentTime());
}

void QMAVPlatformPlayer::clearCurrentItem()
{
    // Stopping first halts the pump timer and emits rateChanged while the item still exists.
    setRate(0.0);
    m_item.reset();
    m_seconds = 0.0;
    anchor();
    emit timeJumped(currentTime());
}

void QMAVPlatformPlayer::updateCurrentItemRange(const CMTime &minimumTime, const CMTime &duration)
{
    if (!m_item)
        return;
    const double before = currentSeconds();
    m_item->setRange(minimumTime, duration);
    m_seconds = clampToItem(before);
    anchor();
    // A jump is reported only when clamping moved the position by more than half a tick of the
    // engine timescale, so mere rounding stays silent.
    if (std::abs(m_seconds - before) > 0.5 / kEngineTimescale)
        emit timeJumped(currentTime());
    // Pumping at once notices straight away if the new range puts the end behind the position.
    if (m_rate != 0.0)
        pump();
}

void QMAVPlatformPlayer::setRate(double rate)
{
    // Negative and non-finite rates are ignored, and without an item the only rate allowed is 0.
    if (!std::isfinite(rate) || rate < 0.0)
        return;
    if (!m_item)
        rate = 0.0;
    if (rate == m_rate)
        return;
    // The position reached at the old rate is frozen before the new rate takes over.
    m_seconds = currentSeconds();
    m_rate = rate;
    anchor();
    updatePumpTimer();
    // Observers hear of the change through a queued main-thread call rather than from inside
    // setRate.
    queueObserverCall();
    emit rateChanged(m_rate);
}

bool QMAVPlatformPlayer::moveTo(const CMTime &time)
{
    if (!time.isValid())
        return false;
    // Conversion to the engine timescale can itself fail, and that counts as a refused move.
    const CMTime target = time.convertScale(kEngineTimescale);
    if (!target.isValid())
        return false;
    m_seconds = clampToItem(target.seconds());
    anchor();
    for (auto &[token, observer] : m_observers)
        observer.lastCall = m_seconds;
    queueObserverCall();
    return true;
}

bool QMAVPlatformPlayer::seekToTime(const CMTime &time)
{
    if (!moveTo(time))
        return false;
    emit timeJumped(currentTime());
    return true;
}

bool QMAVPlatformPlayer::scrubToTime(const CMTime &time)
{
    if (!moveTo(time))
        return false;
    emit timeScrubbed(currentTime());
    return true;
}

void QMAVPlatformPlayer::endScrub()
{
    emit scrubEnded();
}

CMTime QMAVPlatformPlayer::currentTime() const
{
    return atSeconds(currentSeconds());
}

double QMAVPlatformPlayer::currentSeconds() const
{
    if (m_rate == 0.0)
        return m_seconds;
    const double now = m_clock ? m_clock() : monotonicSeconds();
    // Example: frozen at 2 s, rate 2, clock 1.5 s past the anchor gives 5 s, which is then held
    // within the item's range.
    return clampToItem(m_seconds + (now - m_anchorClock) * m_rate);
}

QMAVPlayerTimeSource::ObserverToken QMAVPlatformPlayer::addPeriodicTimeObserverForInterval(const CMTime &interval,
                                                                                         TimeObserver observer)
{
    if (!interval.isValid() || interval.value <= 0 || !observer)
        return kNoObserver;
    const ObserverToken token = m_nextToken++;
    // The last call is set to now, so the first periodic call comes one interval later.
    m_observers[token] = Observer{interval.seconds(), std::move(observer), currentSeconds()};
    return token;
}

void QMAVPlatformPlayer::removeTimeObserver(ObserverToken token)
{
    m_observers.erase(token);
}

void QMAVPlatformPlayer::anchor()
{
    m_anchorClock = m_clock ? m_clock() : monotonicSeconds();
}

double QMAVPlatformPlayer::clampToItem(double seconds) const
{
    if (!m_item)
        return 0.0;
    const double low = m_item->minimumTime().seconds();
    // Duration serves as the end time, and when it lies below minimumTime the range collapses to
    // that minimum.
    const double high = std::max(low, m_item->duration().seconds());
    return std::clamp(seconds, low, high);
}

void QMAVPlatformPlayer::updatePumpTimer()
{
    if (m_rate != 0.0)
        m_pumpTimer.start(dispatchScaledMilliseconds(kPumpSeconds));
    else
        m_pumpTimer.stop();
}

void QMAVPlatformPlayer::queueObserverCall()
{
    dispatchAsyncMain(this, [this] { callObservers(); });
}

// Every observer once with the time as it is now. Observers may add or remove
// observers (also themselves) while they run: the tokens are read first and
// each is looked up again before its call.
void QMAVPlatformPlayer::callObservers()
{
    std::vector<ObserverToken> tokens;
    tokens.reserve(m_observers.size());
    for (const auto &[token, observer] : m_observers)
        tokens.push_back(token);
    callObservers(tokens, currentSeconds());
}

void QMAVPlatformPlayer::callObservers(const std::vector<ObserverToken> &tokens, double seconds)
{
    // An observer may remove itself or others: each token is looked up again.
    const CMTime time = atSeconds(seconds);
    for (ObserverToken token : tokens) {
        auto found = m_observers.find(token);
        if (found == m_observers.end())
            continue;
        // The last call is recorded before the call, and the function is copied first. If the
        // observer removes itself, the function being run is not destroyed under it.
        found->second.lastCall = seconds;
        TimeObserver fn = found->second.fn;
        fn(time);
    }
}

void QMAVPlatformPlayer::pump()
{
    if (m_rate == 0.0 || !m_item) {
        m_pumpTimer.stop();
        return;
    }
    const double seconds = currentSeconds();
    const double end = std::max(m_item->minimumTime().seconds(), m_item->duration().seconds());
    // At the end the position stops there and the rate drops to 0. Every observer is then called
    // with the end time while m_endingPlay is set, and only after that comes playedToEnd.
    if (seconds >= end) {
        m_seconds = end;
        m_rate = 0.0;
        anchor();
        m_pumpTimer.stop();
        emit rateChanged(m_rate);
        m_endingPlay = true;
        callObservers();
        m_endingPlay = false;
        emit playedToEnd();
        return;
    }
    emit timeAdvanced(atSeconds(seconds));
    std::vector<ObserverToken> due;
    for (const auto &[token, observer] : m_observers)
        if (seconds - observer.lastCall + kIntervalSlack >= observer.interval)
            due.push_back(token);
    callObservers(due, seconds);
}
