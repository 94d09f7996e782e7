/*
 * Runs a publish-subscribe bus in which handlers are kept per owner object and per name.
 * addObserver links each observer into two indexes under one mutex: a list per name used by
 * deliver, and a vector per owner used for removal. A QObject::destroyed connection per owner
 * removes that owner's observers. A post on the centre's own thread delivers at once; a post from
 * another thread is queued to that thread. Delivery copies the matching list under the lock and
 * calls the handlers outside it, skipping any observer flagged as removed meanwhile.
 */
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>

Q_LOGGING_CATEGORY(lcNotificationCenter, "ovrin.platform.notifications")

NotificationCenter &NotificationCenter::defaultCenter()
{
    // Made on first use and kept to the end of the process, so that observers
    // removed from destructors running late never meet a dead centre.
    static NotificationCenter *center = [] {
        // Moved to the application's thread when one exists. A centre made before QCoreApplication
        // stays on the thread that made it.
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
    // Registers Notification with the meta-type system by the time any centre exists.
    qRegisterMetaType<Notification>();
}

NotificationCenter::~NotificationCenter()
{
    QMutexLocker lock(&m_mutex);
    for (const Owner &owner : std::as_const(m_byOwner)) {
        // Disconnects so a later owner destruction never calls into this centre. Setting removed
        // makes a snapshot still held by a running deliver skip these observers.
        disconnect(owner.destroyed);
        for (const ObserverPtr &observer : owner.observers)
            observer->removed = true;
    }
    m_byOwner.clear();
    m_byName.clear();
    m_count = 0;
}

void NotificationCenter::addObserver(QObject *owner, const QString &name, Handler handler)
{
    // An empty name or an empty handler is ignored.
    if (!handler || name.isEmpty())
        return;
    auto observer = std::make_shared<Observer>();
    observer->owner = owner;
    observer->name = name;
    observer->handler = std::move(handler);
    QMutexLocker lock(&m_mutex);
    NameList &list = m_byName[name];
    // The list iterator is stored so unlink can erase in constant time. std::list iterators stay
    // valid when other elements are inserted or erased.
    observer->inName = list.insert(list.end(), observer);
    auto known = m_byOwner.find(owner);
    if (known == m_byOwner.end()) {
        // One destroyed connection per owner, made with its first observer. A null owner gets an
        // entry but no connection.
        known = m_byOwner.insert(owner, Owner{});
        if (owner) {
            // Direct, so the observers are gone before the owner's memory is.
            known->destroyed = connect(owner, &QObject::destroyed, owner,
                                       [this](QObject *dead) { ownerDestroyed(dead); }, Qt::DirectConnection);
        }
    }
    known->observers.push_back(std::move(observer));
    ++m_count;
}

void NotificationCenter::removeObserver(QObject *owner)
{
    QMutexLocker lock(&m_mutex);
    removeOwned(owner, nullptr, false);
}

void NotificationCenter::removeObserver(QObject *owner, const QString &name)
{
    QMutexLocker lock(&m_mutex);
    removeOwned(owner, &name, false);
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
    // The notification is copied into the lambda, so the caller's object may go away before
    // delivery.
    QMetaObject::invokeMethod(this, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
}

int NotificationCenter::observerCount(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    if (name.isEmpty())
        return m_count;
    const auto list = m_byName.constFind(name);
    return list == m_byName.constEnd() ? 0 : int(list->size());
}

void NotificationCenter::resetForTests()
{
    NotificationCenter &center = defaultCenter();
    QMutexLocker lock(&center.m_mutex);
    // The keys are copied first because removeOwned erases entries from m_byOwner during the loop.
    const QList<QObject *> owners = center.m_byOwner.keys();
    for (QObject *owner : owners)
        center.removeOwned(owner, nullptr, false);
}

void NotificationCenter::deliver(const Notification &notification)
{
    std::vector<ObserverPtr> snapshot;
    {
        QMutexLocker lock(&m_mutex);
        const auto list = m_byName.constFind(notification.name);
        if (list == m_byName.constEnd())
            return;
        // Handlers run after the lock is released, so a handler can add, remove or post without
        // locking the non-recursive mutex a second time. The shared pointers keep removed
        // observers alive until the loop ends.
        snapshot.assign(list->begin(), list->end());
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
    // ownerDying makes removeOwned leave the connection alone, because the dying owner is already
    // tearing it down.
    removeOwned(owner, nullptr, true);
}

void NotificationCenter::unlink(const ObserverPtr &observer)
{
    // Set first, so a snapshot in progress skips this observer even though the list entry is about
    // to go.
    observer->removed = true;
    const auto list = m_byName.find(observer->name);
    if (list == m_byName.end())
        return;
    list->erase(observer->inName);
    // Empty name lists are dropped, so m_byName holds only names that have observers.
    if (list->empty())
        m_byName.erase(list);
    --m_count;
}

void NotificationCenter::removeOwned(QObject *owner, const QString *name, bool ownerDying)
{
    const auto known = m_byOwner.find(owner);
    if (known == m_byOwner.end())
        return;
    std::vector<ObserverPtr> &observers = known->observers;
    if (name) {
        // stable_partition moves the matches to the end and keeps the survivors in registration
        // order.
        const auto gone = std::stable_partition(observers.begin(), observers.end(),
                                                [name](const ObserverPtr &o) { return o->name != *name; });
        for (auto it = gone; it != observers.end(); ++it)
            unlink(*it);
        observers.erase(gone, observers.end());
    } else {
        for (const ObserverPtr &observer : observers)
            unlink(observer);
        observers.clear();
    }
    // The owner's entry and its connection stay while any of its observers remain.
    if (!observers.empty())
        return;
    if (!ownerDying)
        disconnect(known->destroyed);
    m_byOwner.erase(known);
}
