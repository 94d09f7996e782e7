/*
 * Qt Test cases for NotificationCenter, where observers are lambdas registered under an owner
 * QObject and a notification name. Most slots build a private center, register lambdas that write
 * into captured locals, post, and then compare those locals with what is expected. The cases cover
 * delivery of name, object and userInfo, call order, removal by owner and by name, cleanup when an
 * owner is destroyed, changes made from inside a handler, and nested posts. They also cover queued
 * delivery from a worker thread, the shared default center with its reset, and the rules the
 * notification names table must keep.
 */
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"

#include "TestSupport/TestEnvironment.h"

#include <QSet>
#include <QThread>

#include <memory>
#include <vector>

// Each private slot is run as its own test function, so no state is shared between them except the
// default center.
class NotificationCenterTest : public QObject
{
    Q_OBJECT

private slots:
    // Only observers of the posted name run: the "b" observer on the same owner must stay at zero
    // calls.
    void deliversNameObjectAndUserInfoToMatchingObservers()
    {
        NotificationCenter center;
        QObject owner;
        QList<Notification> received;
        int otherCalls = 0;
        center.addObserver(&owner, QStringLiteral("a"), [&](const Notification &n) { received.append(n); });
        center.addObserver(&owner, QStringLiteral("b"), [&](const Notification &) { ++otherCalls; });

        center.postNotificationName(QStringLiteral("a"), QVariant(42), {{QStringLiteral("key"), QStringLiteral("v")}});

        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0].name, QStringLiteral("a"));
        QCOMPARE(received[0].object, QVariant(42));
        QCOMPARE(received[0].userInfo.value(QStringLiteral("key")).toString(), QStringLiteral("v"));
        QCOMPARE(otherCalls, 0);
    }

    // Calls follow registration order across all owners, not grouped by owner: the two observers
    // of second are not adjacent in the result.
    void callsObserversInOrderOfRegistration()
    {
        NotificationCenter center;
        QObject first;
        QObject second;
        QStringList order;
        center.addObserver(&second, QStringLiteral("n"), [&](const Notification &) { order << QStringLiteral("second"); });
        center.addObserver(&first, QStringLiteral("n"), [&](const Notification &) { order << QStringLiteral("first"); });
        center.addObserver(&second, QStringLiteral("n"), [&](const Notification &) { order << QStringLiteral("again"); });
        center.postNotificationName(QStringLiteral("n"));
        QCOMPARE(order, (QStringList{QStringLiteral("second"), QStringLiteral("first"), QStringLiteral("again")}));
    }

    void removesByOwnerAndName()
    {
        NotificationCenter center;
        QObject owner;
        QObject other;
        int a = 0;
        int b = 0;
        int otherA = 0;
        center.addObserver(&owner, QStringLiteral("a"), [&](const Notification &) { ++a; });
        center.addObserver(&owner, QStringLiteral("b"), [&](const Notification &) { ++b; });
        center.addObserver(&other, QStringLiteral("a"), [&](const Notification &) { ++otherA; });

        // Removing by owner and name drops only that pair, so the owner's "b" and the other
        // owner's "a" still fire.
        center.removeObserver(&owner, QStringLiteral("a"));
        center.postNotificationName(QStringLiteral("a"));
        center.postNotificationName(QStringLiteral("b"));
        QCOMPARE(a, 0);
        QCOMPARE(b, 1);
        QCOMPARE(otherA, 1);

        // Removing with no name drops every remaining observer of the owner, which leaves only
        // other's "a", hence a count of 1.
        center.removeObserver(&owner);
        center.postNotificationName(QStringLiteral("b"));
        QCOMPARE(b, 1);
        QCOMPARE(center.observerCount(), 1);
    }

    void removingSomeOwnersKeepsTheOthersInOrder()
    {
        // Owners come and go in any order (clip views of a long timeline):
        // those left are still called once each, in the order they registered.
        NotificationCenter center;
        std::vector<std::unique_ptr<QObject>> owners;
        QStringList calls;
        for (int i = 0; i < 12; ++i) {
            owners.push_back(std::make_unique<QObject>());
            // The loop variable is captured by value because the lambdas outlive each iteration.
            for (const QString name : {QStringLiteral("a"), QStringLiteral("b")})
                center.addObserver(owners.back().get(), name,
                                   [&calls, i, name](const Notification &) { calls << name + QString::number(i); });
        }
        int nullCalls = 0;
        // A null owner is allowed; it has no destruction to follow, so only the explicit removal
        // at the end clears it.
        center.addObserver(nullptr, QStringLiteral("a"), [&nullCalls](const Notification &) { ++nullCalls; });
        // With i = 0, 3, 6, 9, owners 0, 3, 6 and 9 lose both names, owners 1, 4, 7 and 10 are
        // deleted, and owners 2, 5, 8 and 11 lose only "b".
        for (int i = 0; i < 12; i += 3) {
            center.removeObserver(owners[size_t(i)].get());            // every third owner removed,
            owners[size_t(i + 1)].reset();                             // the next destroyed,
            center.removeObserver(owners[size_t(i + 2)].get(), QStringLiteral("b")); // the next keeps "a"
        }
        // That leaves "a" for owners 2, 5, 8 and 11 plus the null owner, which gives 5, and
        // nothing for "b".
        QCOMPARE(center.observerCount(QStringLiteral("a")), 4 + 1);
        QCOMPARE(center.observerCount(QStringLiteral("b")), 0);
        QCOMPARE(center.observerCount(), 5);

        center.postNotificationName(QStringLiteral("a"));
        center.postNotificationName(QStringLiteral("b"));
        // The "b" post reaches no one, so only the four surviving "a" observers record a call, in
        // ascending registration order.
        QCOMPARE(calls, (QStringList{"a2", "a5", "a8", "a11"}));
        QCOMPARE(nullCalls, 1);

        // Deleting the remaining owners clears their observers through destruction, and the
        // null-owner entry must be removed by name of owner.
        owners.clear();
        center.removeObserver(nullptr);
        QCOMPARE(center.observerCount(), 0);
    }

    void destroyedOwnerLosesItsObservers()
    {
        NotificationCenter center;
        auto *owner = new QObject;
        int calls = 0;
        center.addObserver(owner, QStringLiteral("n"), [&calls, owner](const Notification &) {
            // Would touch freed memory if it ran after the owner died.
            calls += owner->objectName().isEmpty() ? 1 : 2;
        });
        center.postNotificationName(QStringLiteral("n"));
        delete owner;
        QCOMPARE(center.observerCount(), 0);
        center.postNotificationName(QStringLiteral("n"));
        QCOMPARE(calls, 1);
    }

    // After removal and a second registration, the center must again follow the owner's
    // destruction; otherwise a stale observer would remain and the count would not reach 0.
    void ownerRegisteringAgainAfterRemovalIsStillWatched()
    {
        NotificationCenter center;
        auto *owner = new QObject;
        center.addObserver(owner, QStringLiteral("n"), [](const Notification &) {});
        center.removeObserver(owner);
        center.addObserver(owner, QStringLiteral("n"), [](const Notification &) {});
        delete owner;
        QCOMPARE(center.observerCount(), 0);
    }

    // Each row names one change that A's handler makes during the first post, with the handlers
    // expected to run in that post and in the next one.
    void handlerMayChangeObserversDuringPost_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("calledFirstPost");
        QTest::addColumn<QStringList>("calledSecondPost");
        // Removing B before the post reaches it means B is skipped at once and stays gone.
        QTest::newRow("removes a later observer")
            << QStringLiteral("removeLater") << QStringList{QStringLiteral("A")} << QStringList{QStringLiteral("A")};
        QTest::newRow("destroys the owner of a later observer")
            << QStringLiteral("deleteLater") << QStringList{QStringLiteral("A")} << QStringList{QStringLiteral("A")};
        // A has already run when it removes itself; B still runs in that post, and only B runs in
        // the second.
        QTest::newRow("removes itself")
            << QStringLiteral("removeSelf") << QStringList{QStringLiteral("A"), QStringLiteral("B")}
            << QStringList{QStringLiteral("B")};
        // C, added during the post, is not called in that post but is called in the second post,
        // after A and B.
        QTest::newRow("adds an observer")
            << QStringLiteral("add") << QStringList{QStringLiteral("A"), QStringLiteral("B")}
            << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        QTest::newRow("removes every observer")
            << QStringLiteral("removeAll") << QStringList{QStringLiteral("A")} << QStringList{};
    }

    void handlerMayChangeObserversDuringPost()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, calledFirstPost);
        QFETCH(QStringList, calledSecondPost);

        NotificationCenter center;
        QObject ownerA;
        auto *ownerB = new QObject;
        QObject ownerC;
        QStringList called;
        // Guards the action so that it runs only during the first post; later calls just record
        // "A".
        bool done = false;
        center.addObserver(&ownerA, QStringLiteral("n"), [&](const Notification &) {
            called << QStringLiteral("A");
            if (done)
                return;
            done = true;
            if (action == QLatin1String("removeLater")) {
                center.removeObserver(ownerB);
            } else if (action == QLatin1String("deleteLater")) {
                delete ownerB;
                // Setting ownerB to null makes the removal in "removeAll" and the delete at the
                // end operate on null rather than on freed memory.
                ownerB = nullptr;
            } else if (action == QLatin1String("removeSelf")) {
                center.removeObserver(&ownerA);
            } else if (action == QLatin1String("add")) {
                center.addObserver(&ownerC, QStringLiteral("n"), [&](const Notification &) { called << QStringLiteral("C"); });
            } else if (action == QLatin1String("removeAll")) {
                center.removeObserver(&ownerA);
                center.removeObserver(ownerB);
            }
        });
        center.addObserver(ownerB, QStringLiteral("n"), [&](const Notification &) { called << QStringLiteral("B"); });

        center.postNotificationName(QStringLiteral("n"));
        QCOMPARE(called, calledFirstPost);
        called.clear();
        center.postNotificationName(QStringLiteral("n"));
        QCOMPARE(called, calledSecondPost);
        // Frees ownerB in the rows that did not delete it; in the "deleteLater" row it is already
        // null, so this does nothing.
        delete ownerB;
    }

    // Posting is synchronous even when nested: the inner handler finishes before the outer handler
    // resumes.
    void handlerMayPostWhilePosting()
    {
        NotificationCenter center;
        QObject owner;
        QStringList seen;
        center.addObserver(&owner, QStringLiteral("outer"), [&](const Notification &) {
            seen << QStringLiteral("outer");
            center.postNotificationName(QStringLiteral("inner"));
            seen << QStringLiteral("outer done");
        });
        center.addObserver(&owner, QStringLiteral("inner"), [&](const Notification &) { seen << QStringLiteral("inner"); });
        center.postNotificationName(QStringLiteral("outer"));
        QCOMPARE(seen, (QStringList{QStringLiteral("outer"), QStringLiteral("inner"), QStringLiteral("outer done")}));
    }

    void postFromAnotherThreadArrivesOnTheMainThread()
    {
        NotificationCenter center;
        QObject owner;
        QThread *deliveredOn = nullptr;
        QVariantMap info;
        center.addObserver(&owner, NotificationNames::NotificationReloadResource, [&](const Notification &n) {
            deliveredOn = QThread::currentThread();
            info = n.userInfo;
        });
        // The worker posts from its own thread; the center is captured by reference and outlives
        // the worker because of the wait below.
        std::unique_ptr<QThread> worker(QThread::create([&center] {
            center.postNotificationName(NotificationNames::NotificationReloadResource, {},
                                        {{QStringLiteral("from"), QStringLiteral("worker")}});
        }));
        worker->start();
        // Gives the worker up to 10000 ms to finish; a timeout fails the test instead of hanging.
        QVERIFY(worker->wait(10000));
        // Queued: nothing has run yet on this thread.
        QCOMPARE(deliveredOn, nullptr);
        // QTRY_COMPARE runs the event loop until the queued delivery happens on this thread or the
        // wait times out.
        QTRY_COMPARE(deliveredOn, QThread::currentThread());
        QCOMPARE(info.value(QStringLiteral("from")).toString(), QStringLiteral("worker"));
    }

    // The default center is one shared instance; resetForTests drops its observers, so the second
    // post adds no call.
    void defaultCenterIsSharedAndResettable()
    {
        QObject owner;
        int calls = 0;
        NotificationCenter::defaultCenter().addObserver(&owner, QStringLiteral("n"), [&](const Notification &) { ++calls; });
        QCOMPARE(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
        NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("n"));
        NotificationCenter::resetForTests();
        NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("n"));
        QCOMPARE(calls, 1);
        QCOMPARE(NotificationCenter::defaultCenter().observerCount(), 0);
        // The default center must live on the application's thread, which lets posts from other
        // threads be queued there.
        QCOMPARE(NotificationCenter::defaultCenter().thread(), qApp->thread());
    }

    void namesAreDistinctAndKeysKeepTheirSpelling()
    {
        const QStringList names = NotificationNames::all();
        // Building a set and comparing its size with the list's size shows the names are unique.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        for (const QString &name : names)
            QVERIFY2(!name.isEmpty() && name.trimmed() == name, qPrintable(name));
        // Readers of the "add video" notification look this key up with its blank.
        QVERIFY(NotificationKeys::AddMaxTime.endsWith(QLatin1Char(' ')));
        // Together with the line above, this checks that the key is "AddMaxTime" plus surrounding
        // whitespace that ends in a blank.
        QCOMPARE(NotificationKeys::AddMaxTime.trimmed(), QStringLiteral("AddMaxTime"));
    }
};

OVRIN_TEST_MAIN(NotificationCenterTest)
#include "tst_NotificationCenter.moc"
