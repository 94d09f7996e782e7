#pragma once

#include "Platform/CMTime.h"

#include <QObject>
#include <QtGlobal>

#include <functional>

/**
 * @brief What the views that follow playback need of the engine's player:
 * its current time and periodic time observers.
 *
 * The engine's player implements it and makes itself the current source
 * (setCurrent) when it is made; the timeline and the panels attach their
 * observers to current() and attach them again each time the engine posts
 * "updatePlayer". A source that is destroyed stops being current.
 *
 * Observers run on the main thread, every interval of playback time while the
 * player plays and once after every seek, with the player's time. Whoever
 * adds an observer removes it by its token; removing an unknown or already
 * removed token does nothing. Main thread only.
 */
class QMAVPlayerTimeSource : public QObject
{
    Q_OBJECT
public:
    /** @brief Names one observer of one source; kNoObserver names none. */
    using ObserverToken = quint64;
    static constexpr ObserverToken kNoObserver = 0;
    using TimeObserver = std::function<void(const CMTime &time)>;

    explicit QMAVPlayerTimeSource(QObject *parent = nullptr);
    ~QMAVPlayerTimeSource() override;

    /** @brief The player's time at timescale 600. */
    virtual CMTime currentTime() const = 0;
    /**
     * @brief Calls @p observer every @p interval of playback time. Answers the
     * observer's token, or kNoObserver (and adds nothing) for an interval that
     * is not a positive time or a null observer.
     */
    virtual ObserverToken addPeriodicTimeObserverForInterval(const CMTime &interval, TimeObserver observer) = 0;
    /** @brief Removes the observer of @p token. */
    virtual void removeTimeObserver(ObserverToken token) = 0;

    /** @brief The engine's current player; null while there is none. */
    static QMAVPlayerTimeSource *current();
    /** @brief Makes @p source the current player (null: none). The engine's player and tests call it. */
    static void setCurrent(QMAVPlayerTimeSource *source);
};
