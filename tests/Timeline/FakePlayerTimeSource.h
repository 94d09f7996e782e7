#pragma once

// A player stand-in for the timeline tests: it records every observer added
// and removed, in order, and calls the live observers when the test moves its
// time, as a playing player does.

#include "Engine/AVEditor/QMAVPlayerTimeSource.h"

#include <QMap>
#include <QStringList>

class FakePlayerTimeSource : public QMAVPlayerTimeSource
{
public:
    struct Observer
    {
        CMTime interval;
        TimeObserver observer;
    };

    CMTime currentTime() const override { return m_time; }

    ObserverToken addPeriodicTimeObserverForInterval(const CMTime &interval, TimeObserver observer) override
    {
        if (!interval.isValid() || interval.value <= 0 || !observer)
            return kNoObserver;
        const ObserverToken token = ++m_lastToken;
        m_observers.insert(token, Observer{interval, std::move(observer)});
        ++addCount;
        lastInterval = interval;
        events << QStringLiteral("add %1").arg(token);
        maxLiveObservers = std::max(maxLiveObservers, int(m_observers.size()));
        return token;
    }

    void removeTimeObserver(ObserverToken token) override
    {
        if (m_observers.remove(token) > 0) {
            ++removeCount;
            events << QStringLiteral("remove %1").arg(token);
        } else {
            ++unknownRemoveCount;
        }
    }

    /** @brief Moves the player to @p time and calls every live observer, as playback does. */
    void playTo(const CMTime &time)
    {
        m_time = time;
        const auto observers = m_observers; // an observer may remove itself
        for (const Observer &o : observers)
            o.observer(time);
    }

    int liveObservers() const { return int(m_observers.size()); }
    bool isLive(ObserverToken token) const { return m_observers.contains(token); }

    int addCount = 0;
    int removeCount = 0;
    int unknownRemoveCount = 0;
    int maxLiveObservers = 0;
    CMTime lastInterval = kCMTimeInvalid;
    QStringList events;

private:
    QMap<ObserverToken, Observer> m_observers;
    ObserverToken m_lastToken = 0;
    CMTime m_time = CMTimeMake(0, kEngineTimescale);
};
