#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <vector>

/** @brief One posted notification: its name, the object it is about and its extra values. */
struct Notification
{
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

Q_DECLARE_METATYPE(Notification)

/**
 * @brief The program's notification bus.
 *
 * Observers are registered per owner object and name, with no filter on the
 * posting object. Posting on the main thread calls every matching handler
 * synchronously, in the order of registration; a post from any other thread
 * is queued to the main thread and delivered there. An owner's observers go
 * away when the owner is destroyed. Handlers may add or remove observers
 * while a post runs: the post works on a snapshot and skips observers removed
 * meanwhile; observers added meanwhile see the next post only. Observers may
 * be added and removed from any thread; handlers always run on the centre's
 * thread (the main thread for the default centre). An observer with a null
 * owner stays until it is removed by removeObserver(nullptr).
 */
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification &)>;

    /** @brief The single bus of the program, made on first use. */
    static NotificationCenter &defaultCenter();

    explicit NotificationCenter(QObject *parent = nullptr);
    ~NotificationCenter() override;

    /** @brief Calls @p handler for every post of @p name until @p owner is removed or destroyed. */
    void addObserver(QObject *owner, const QString &name, Handler handler);
    /** @brief Removes every observer of @p owner. */
    void removeObserver(QObject *owner);
    /** @brief Removes the observers of @p owner for @p name. */
    void removeObserver(QObject *owner, const QString &name);

    /** @brief Synchronous on the main thread; queued to the main thread from any other thread. */
    void postNotificationName(const QString &name, const QVariant &object = {}, const QVariantMap &userInfo = {});
    void postNotification(const Notification &notification);

    /** @brief How many observers are registered for @p name (all names when empty). */
    int observerCount(const QString &name = QString()) const;

    /** @brief Tests: drops every observer of the default centre. */
    static void resetForTests();

private:
    struct Observer;
    using ObserverPtr = std::shared_ptr<Observer>;
    using NameList = std::list<ObserverPtr>;
    struct Observer
    {
        QObject *owner = nullptr;
        QString name;
        Handler handler;
        std::atomic<bool> removed{false};
        NameList::iterator inName; ///< its place in the list of its name
    };
    // What one owner observes, in the order of registration.
    struct Owner
    {
        std::vector<ObserverPtr> observers;
        QMetaObject::Connection destroyed;
    };

    void deliver(const Notification &notification);
    void ownerDestroyed(QObject *owner);
    /** Takes @p observer out of its name's list (under the lock). */
    void unlink(const ObserverPtr &observer);
    /** Removes the observers of @p owner, those of @p name only when it is given (under the lock). */
    void removeOwned(QObject *owner, const QString *name, bool ownerDying);

    mutable QMutex m_mutex;
    // Each name's observers in the order of registration, and each owner's:
    // a post walks the observers of its name only, and an owner's observers
    // go without a walk over anyone else's.
    QHash<QString, NameList> m_byName;
    QHash<QObject *, Owner> m_byOwner;
    int m_count = 0;
};
