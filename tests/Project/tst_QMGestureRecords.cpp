/*
 * Checks that QMGestureRecords::mainOrderExchanges returns index pairs that give back the wanted
 * order when they are swapped one after another in the current order. It also checks that the
 * number of pairs is the expected one. Each letter becomes one shared item, so the same letter in
 * both orders is the same clip by pointer.
 */
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Project/QMGestureRecords.h"
#include "TestSupport/TestEnvironment.h"

#include <QtTest>

// The main order's put-back: the exchanges, done in turn as the builder swaps,
// take the order now to the order at the gesture's open. Orders are written as
// letters, one clip each ("bac"); a letter only in the wanted order is a clip
// no longer there.
class TestGestureRecords : public QObject
{
    Q_OBJECT

private slots:
    void mainOrderExchangesPutTheOrderBack_data();
    void mainOrderExchangesPutTheOrderBack();
};

void TestGestureRecords::mainOrderExchangesPutTheOrderBack_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("exchanges");
    QTest::newRow("as it was") << QStringLiteral("abc") << QStringLiteral("abc") << QStringLiteral("abc") << 0;
    QTest::newRow("one neighbour swap") << QStringLiteral("bac") << QStringLiteral("abc") << QStringLiteral("abc") << 1;
    // Moving a to the end of four clips takes three swaps to undo, and reversing four takes two.
    QTest::newRow("the first clip dragged to the end") << QStringLiteral("bcda") << QStringLiteral("abcd") << QStringLiteral("abcd") << 3;
    QTest::newRow("reversed") << QStringLiteral("dcba") << QStringLiteral("abcd") << QStringLiteral("abcd") << 2;
    // X, added since, is not in the wanted order and keeps its place after b and a are swapped.
    QTest::newRow("a clip added since") << QStringLiteral("baX") << QStringLiteral("ab") << QStringLiteral("abX") << 1;
    // With a gone, the expected result leaves cb as it is, with no exchanges.
    QTest::newRow("a clip gone since") << QStringLiteral("cb") << QStringLiteral("abc") << QStringLiteral("cb") << 0;
    QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("") << QStringLiteral("") << 0;
}

void TestGestureRecords::mainOrderExchangesPutTheOrderBack()
{
    QFETCH(QString, now);
    QFETCH(QString, wanted);
    QFETCH(QString, after);
    QFETCH(int, exchanges);
    QHash<QChar, QMAVBaseItemPtr> clips;
    // Makes one item per letter on first use, so now and wanted share pointers and clips.key can
    // turn an item back into its letter.
    const auto clip = [&clips](QChar letter) {
        QMAVBaseItemPtr &found = clips[letter];
        if (!found)
            found = std::make_shared<QMAVFilterItem>();
        return found;
    };
    std::vector<QMAVBaseItemPtr> order;
    for (QChar letter : now)
        order.push_back(clip(letter));
    QList<QMAVBaseItemPtr> was;
    for (QChar letter : wanted)
        was.append(clip(letter));

    const QList<QPair<int, int>> done = QMGestureRecords::mainOrderExchanges(order, was);
    QCOMPARE(done.size(), exchanges);
    // Each pair must be in range, and the pairs are applied in the order returned, because each
    // swap moves what later pairs refer to.
    for (const auto &[index, other] : done) {
        QVERIFY(index >= 0 && other >= 0 && index < int(order.size()) && other < int(order.size()));
        std::swap(order[size_t(index)], order[size_t(other)]);
    }
    QString got;
    for (const QMAVBaseItemPtr &item : order)
        got.append(clips.key(item));
    QCOMPARE(got, after);
}

OVRIN_TEST_MAIN(TestGestureRecords)
#include "tst_QMGestureRecords.moc"
