#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QSet>
#include <QThread>

#include <algorithm>

Q_LOGGING_CATEGORY(lcNotificationCenter, "ovrin.platform.notifications")

NotificationCenter &NotificationCenter::defaultCenter()
{
    // Made on first use and kept to the end of the process, so that observers
    // removed from destructors running late never meet a dead centre.
    static NotificationCenter *center = [] {
        auto *c = new NotificationCenter;
        if (QCoreApplication *app = QCoreApplication::instance(); app && c->thread() != app->thread())
            c->moveToThread(app->thread());
        return c;
    }();
    return *center;
}

NotificationCenter::NotificationCenter(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<Notification>();
}

NotificationCenter::~NotificationCenter()
{
    QMutexLocker lock(&m_mutex);
    for (const QMetaObject::Connection &connection : std::as_const(m_ownerConnections))
        disconnect(connection);
    for (const ObserverPtr &observer : m_observers)
        observer->removed = true;
    m_observers.clear();
    m_ownerConnections.clear();
}

void NotificationCenter::addObserver(QObject *owner, const QString &name, Handler handler)
{
    if (!handler || name.isEmpty())
        return;
    auto observer = std::make_shared<Observer>();
    observer->owner = owner;
    observer->name = name;
    observer->handler = std::move(handler);
    QMutexLocker lock(&m_mutex);
    m_observers.push_back(std::move(observer));
    if (owner && !m_ownerConnections.contains(owner)) {
        // Direct, so the observers are gone before the owner's memory is.
        m_ownerConnections.insert(owner, connect(owner, &QObject::destroyed, owner,
                                                 [this](QObject *dead) { ownerDestroyed(dead); },
                                                 Qt::DirectConnection));
    }
}

void NotificationCenter::removeObserver(QObject *owner)
{
    removeWhere([owner](const Observer &o) { return o.owner == owner; });
}

void NotificationCenter::removeObserver(QObject *owner, const QString &name)
{
    removeWhere([owner, &name](const Observer &o) { return o.owner == owner && o.name == name; });
}

void NotificationCenter::postNotificationName(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    postNotification(Notification{name, object, userInfo});
}

void NotificationCenter::postNotification(const Notification &notification)
{
    if (QThread::currentThread() == thread()) {
        deliver(notification);
        return;
    }
    QMetaObject::invokeMethod(this, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
}

int NotificationCenter::observerCount(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    if (name.isEmpty())
        return int(m_observers.size());
    return int(std::count_if(m_observers.begin(), m_observers.end(),
                             [&name](const ObserverPtr &o) { return o->name == name; }));
}

void NotificationCenter::resetForTests()
{
    defaultCenter().removeWhere([](const Observer &) { return true; });
}

void NotificationCenter::deliver(const Notification &notification)
{
    std::vector<ObserverPtr> snapshot;
    {
        QMutexLocker lock(&m_mutex);
        for (const ObserverPtr &observer : m_observers) {
            if (observer->name == notification.name)
                snapshot.push_back(observer);
        }
    }
    for (const ObserverPtr &observer : snapshot) {
        // A handler earlier in this post may have removed this observer or
        // destroyed its owner.
        if (observer->removed.load())
            continue;
        observer->handler(notification);
    }
}

void NotificationCenter::ownerDestroyed(QObject *owner)
{
    QMutexLocker lock(&m_mutex);
    m_ownerConnections.remove(owner);
    for (auto it = m_observers.begin(); it != m_observers.end();) {
        if ((*it)->owner == owner) {
            (*it)->removed = true;
            it = m_observers.erase(it);
        } else {
            ++it;
        }
    }
}

void NotificationCenter::removeWhere(const std::function<bool(const Observer &)> &match)
{
    QMutexLocker lock(&m_mutex);
    QSet<QObject *> touchedOwners;
    for (auto it = m_observers.begin(); it != m_observers.end();) {
        if (match(**it)) {
            (*it)->removed = true;
            touchedOwners.insert((*it)->owner);
            it = m_observers.erase(it);
        } else {
            ++it;
        }
    }
    for (QObject *owner : std::as_const(touchedOwners)) {
        const bool stillObserving = std::any_of(m_observers.begin(), m_observers.end(),
                                                [owner](const ObserverPtr &o) { return o->owner == owner; });
        if (!stillObserving) {
            auto connection = m_ownerConnections.find(owner);
            if (connection != m_ownerConnections.end()) {
                disconnect(*connection);
                m_ownerConnections.erase(connection);
            }
        }
    }
}
