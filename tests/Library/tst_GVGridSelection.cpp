/*
 * Tests the selection rules of GVGridSelection as plain functions over index sets, with no grid or
 * widgets involved. Each data-driven case builds the starting set from a list, applies clicked,
 * banded or reloaded once, and compares the result against a list. The toList output is compared
 * against lists written in ascending order, so it must yield the indexes in that order.
 * allAndAdded covers the two constructors of fresh sets directly.
 */
#include "Library/GVGridSelection.h"
#include "TestSupport/TestEnvironment.h"

#include <QTest>

using Indexes = GVGridSelection::Indexes;

namespace {

// Builds an Indexes from the list's iterator range, so each data row can give its sets as plain
// lists.
Indexes set(const QList<qint64> &list)
{
    return Indexes(list.begin(), list.end());
}

} // namespace

class tst_GVGridSelection : public QObject
{
    Q_OBJECT

private slots:
    // The click rule over indexes, with the media library's cases (tiles 3 and 7 selected) and
    // the template library's (single selection).
    void clicked_data()
    {
        QTest::addColumn<QList<qint64>>("selected");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("keys"); // "shift", "ctrl", "shift+ctrl" or ""
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<bool>("selectable");
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<QList<qint64>>("expected");
        // Shared starting selection for the multiple-selection rows: tiles 3 and 7.
        const QList<qint64> threeSeven{3, 7};
        QTest::newRow("plain on a selected item keeps both") << threeSeven << qint64(7) << "" << true << true << false << threeSeven;
        QTest::newRow("plain on another leaves it alone") << threeSeven << qint64(5) << "" << true << true << false << QList<qint64>{5};
        QTest::newRow("ctrl takes one out") << threeSeven << qint64(7) << "ctrl" << true << true << false << QList<qint64>{3};
        QTest::newRow("ctrl adds one") << threeSeven << qint64(5) << "ctrl" << true << true << false << QList<qint64>{3, 5, 7};
        // Shift extends from the highest selected index, 7, to 9, adding 8 and 9 while 3 stays.
        QTest::newRow("shift from the highest selected") << threeSeven << qint64(9) << "shift" << true << true << false << QList<qint64>{3, 7, 8, 9};
        // With 7 as the only anchor and 4 clicked, the range runs downward and fills 4 through 7.
        QTest::newRow("shift backwards") << QList<qint64>{7} << qint64(4) << "shift" << true << true << false << QList<qint64>{4, 5, 6, 7};
        QTest::newRow("shift with nothing selected") << QList<qint64>{} << qint64(4) << "shift" << true << true << false << QList<qint64>{4};
        QTest::newRow("ctrl wins over shift") << QList<qint64>{5} << qint64(3) << "shift+ctrl" << true << true << false << QList<qint64>{3, 5};
        QTest::newRow("an unselectable item changes nothing") << threeSeven << qint64(5) << "" << true << false << false << threeSeven;
        // An index of -1 stands for a click on no item and leaves the selection as it was.
        QTest::newRow("no item") << threeSeven << qint64(-1) << "" << true << true << false << threeSeven;
        // Unlike the first row, a plain click on an already selected item clears the rest when
        // fresh is set: {7, 8, 9} becomes {8}.
        QTest::newRow("an import's items: a plain click starts afresh") << QList<qint64>{7, 8, 9} << qint64(8) << "" << true << true << true << QList<qint64>{8};
        QTest::newRow("an import's items: ctrl still takes one out") << QList<qint64>{7, 8, 9} << qint64(8) << "ctrl" << true << true << true << QList<qint64>{7, 9};
        QTest::newRow("single: another item") << QList<qint64>{2} << qint64(4) << "" << false << true << false << QList<qint64>{4};
        // With single selection, Ctrl on the only selected item empties the set rather than
        // keeping one.
        QTest::newRow("single: ctrl on the selected leaves none") << QList<qint64>{4} << qint64(4) << "ctrl" << false << true << false << QList<qint64>{};
        QTest::newRow("single: ctrl on another selects it") << QList<qint64>{4} << qint64(2) << "ctrl" << false << true << false << QList<qint64>{2};
        QTest::newRow("single: unselectable") << QList<qint64>{4} << qint64(6) << "" << false << false << false << QList<qint64>{4};
    }

    void clicked()
    {
        QFETCH(QList<qint64>, selected);
        QFETCH(qint64, index);
        QFETCH(QString, keys);
        QFETCH(bool, multiple);
        QFETCH(bool, selectable);
        QFETCH(bool, fresh);
        QFETCH(QList<qint64>, expected);
        GVGridSelection::Click click;
        click.index = index;
        // contains() is used, so "shift+ctrl" sets both flags and "" sets neither.
        click.shift = keys.contains(QLatin1String("shift"));
        click.control = keys.contains(QLatin1String("ctrl"));
        click.selectable = selectable;
        click.fresh = fresh;
        // The click is applied to the starting set in one call, and the resulting set is turned
        // into a list for comparison.
        QCOMPARE(GVGridSelection::toList(GVGridSelection::clicked(set(selected), click, multiple)), expected);
    }

    // What the band shows over the selection held before it.
    void banded_data()
    {
        QTest::addColumn<QList<qint64>>("held");
        QTest::addColumn<QList<qint64>>("covered");
        QTest::addColumn<bool>("control");
        QTest::addColumn<QList<qint64>>("shown");
        QTest::newRow("nothing held") << QList<qint64>{} << QList<qint64>{0, 1, 3, 4} << false << QList<qint64>{0, 1, 3, 4};
        QTest::newRow("added to what is held") << QList<qint64>{8} << QList<qint64>{0, 1} << false << QList<qint64>{0, 1, 8};
        // Control toggles each covered index against what is held: 1 was held and drops out, 0 was
        // not and comes in, and 8 is untouched.
        QTest::newRow("ctrl turns the covered over") << QList<qint64>{1, 8} << QList<qint64>{0, 1} << true << QList<qint64>{0, 8};
        // With nothing covered, the shown set equals the held set whether or not Control is down.
        QTest::newRow("an empty band shows what is held") << QList<qint64>{2} << QList<qint64>{} << true << QList<qint64>{2};
    }

    void banded()
    {
        QFETCH(QList<qint64>, held);
        QFETCH(QList<qint64>, covered);
        QFETCH(bool, control);
        QFETCH(QList<qint64>, shown);
        QCOMPARE(GVGridSelection::toList(GVGridSelection::banded(set(held), set(covered), control)), shown);
    }

    // A reload keeps the items by their keys wherever they went, or by index without keys.
    void reloaded_data()
    {
        QTest::addColumn<QList<qint64>>("selected");
        QTest::addColumn<QStringList>("selectedKeys");
        QTest::addColumn<QStringList>("newKeys");
        QTest::addColumn<qint64>("newCount");
        QTest::addColumn<QList<qint64>>("expected");
        // Keys b and c sat at indexes 1 and 2; after "new" is inserted in front they are found at
        // 2 and 3.
        QTest::newRow("a record inserted before") << QList<qint64>{1, 2} << QStringList{"b", "c"} << QStringList{"new", "a", "b", "c"} << qint64(4) << QList<qint64>{2, 3};
        QTest::newRow("sorted the other way") << QList<qint64>{0} << QStringList{"a"} << QStringList{"c", "b", "a"} << qint64(3) << QList<qint64>{2};
        // Key a no longer appears in the new keys, so only b survives, at its new index 0.
        QTest::newRow("a selected record removed") << QList<qint64>{0, 1} << QStringList{"a", "b"} << QStringList{"b", "c"} << qint64(2) << QList<qint64>{0};
        // None of the selected keys appear in the new list, so the selection empties.
        QTest::newRow("another kind shown") << QList<qint64>{0} << QStringList{"a"} << QStringList{"x", "y"} << qint64(2) << QList<qint64>{};
        // With empty keys the indexes are kept as they are, but only below newCount: 1 stays and 5
        // is dropped since 5 ≥ 3.
        QTest::newRow("no keys: by index within the count") << QList<qint64>{1, 5} << QStringList{"", ""} << QStringList{} << qint64(3) << QList<qint64>{1};
    }

    void reloaded()
    {
        QFETCH(QList<qint64>, selected);
        QFETCH(QStringList, selectedKeys);
        QFETCH(QStringList, newKeys);
        QFETCH(qint64, newCount);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(GVGridSelection::toList(GVGridSelection::reloaded(set(selected), selectedKeys, newKeys, newCount)),
                 expected);
    }

    void allAndAdded()
    {
        QCOMPARE(GVGridSelection::toList(GVGridSelection::all(4)), (QList<qint64>{0, 1, 2, 3}));
        // A count of zero gives an empty set.
        QVERIFY(GVGridSelection::all(0).empty());
        // Indexes outside 0..4 (-1 and 9) are dropped, and the rest are merged with the existing
        // 1, giving {1, 2, 3}.
        QCOMPARE(GVGridSelection::toList(GVGridSelection::added(set({1}), {3, -1, 9, 2}, 5)), (QList<qint64>{1, 2, 3}));
    }
};

OVRIN_TEST_MAIN(tst_GVGridSelection)
#include "tst_GVGridSelection.moc"
