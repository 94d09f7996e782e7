#include "Widgets/QMMenu.h"
#include "Widgets/QMMenuItem.h"
#include "Library/GVGridView.h"
#include "Library/GVGridViewDataSource.h"
#include "Library/GVGridViewDelegate.h"
#include "Library/GVGridViewItem.h"
#include "Library/GVSelectionFrameView.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReAudioEntity.h"
#include "Model/QMReVideoEntity.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppSettings.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

// A data source of plain tiles, counting the tiles it made.
struct Source : GVGridViewDataSource, GVGridViewDelegate
{
    qint64 count = 0;
    int made = 0;
    QList<QMResourceEntityPtr> records;
    QList<QMMaterialEntityPtr> templates;
    QStringList keys; // what stays the same item across reloads; none when empty
    QList<QList<qint64>> contextReports;
    QList<qint64> doubleClicks;

    qint64 gridView_numberOfItemsInSection(GVGridView *, qint64) override { return count; }
    GVGridViewItem *gridView_itemAtIndex_inSection(GVGridView *grid, qint64 index, qint64) override
    {
        GVGridViewItem *item = grid->dequeueReusableItemWithIdentifier(GVGridViewItemBase::kDefaultReuseIdentifier);
        if (!item) {
            item = GVGridViewItem::initWithLayout_reuseIdentifier(GVGridViewItemLayout::defaultLayout(),
                                                                  GVGridViewItemBase::kDefaultReuseIdentifier);
            ++made;
        }
        item->setSelectable(true);
        item->setItemTitle(QString::number(index));
        if (index < records.size())
            item->setModel(records.at(index));
        else if (index < templates.size())
            item->setModel(templates.at(index));
        return item;
    }
    QString gridView_keyOfItemAtIndex(GVGridView *, qint64 index) override { return keys.value(index); }
    void gridView_didActivateContextMenuWithIndexes_inSection(GVGridView *, const QList<qint64> &indexes, qint64) override
    {
        contextReports.append(indexes);
    }
    void gridView_didDoubleClickItemAtIndex_inSection(GVGridView *, qint64 index, qint64) override
    {
        doubleClicks.append(index);
    }
};

// A 100 × 100 grid, three columns and two rows in view.
struct Fixture
{
    explicit Fixture(qint64 count, bool multiple = true)
    {
        source.count = count;
        area.setFrameShape(QFrame::NoFrame);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(300, 200);
        grid = loadForNib<GVGridView>(nullptr);
        grid->setScrollArea(&area);
        grid->setDataSource(&source);
        grid->setDelegate(&source);
        grid->setItemSize(QSizeF(100, 100));
        grid->setAllowsMultipleSelection(multiple);
        grid->setAllowsMultipleSelectionWithDrag(multiple);
        area.show();
        grid->reloadData();
        settle();
    }
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Centre of the hit zone of tile i.
    QPoint centreOf(qint64 index) const
    {
        const QRectF r = grid->rectForItemAtIndex(quint64(index));
        return QPoint(int(r.x() + r.width() / 2), int(r.y() + r.height() * 0.4));
    }
    void click(qint64 index, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(grid, Qt::LeftButton, mods, centreOf(index));
    }
    QList<qint64> selected() const
    {
        QList<qint64> indexes = grid->selectedIndexes();
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    }
    QScrollArea area;
    Source source;
    GVGridView *grid = nullptr;
};

struct NoteSpy
{
    explicit NoteSpy(const QString &name)
    {
        NotificationCenter::defaultCenter().addObserver(&owner, name, [this](const Notification &n) { posts.append(n); });
    }
    QObject owner;
    QList<Notification> posts;
};

QMResourceEntityPtr record(const QString &path, const QString &cover = QString())
{
    auto video = std::make_shared<QMReVideoEntity>();
    video->setFilePath(path);
    video->setCoverPath(cover);
    video->setFid(QStringLiteral("1"));
    return video;
}

} // namespace

class tst_GVGridView : public QObject
{
    Q_OBJECT
private slots:
    void placesOnlyTheVisibleRowsAndReusesTiles();
    void selectionStopsRecycling();
    void clickRuleMultipleSelection();
    void clickRuleSingleSelection();
    void rightClickSelectsAndEnablesByCount();
    void rightClickInSingleSelectionLeavesOneTile();
    void deselectAllReachesOnlyItsOwnGrid();
    void selectItemLastCountSelectsTheLastItems();
    void rubberBandSelectsCoveredTiles();
    void doubleClickIsReportedWithItsIndex();
    void reportsPostNotificationsWithTheGrid();
    void dragPayloadOfRecordsAndTemplates();
    void composedDragImageHoldsEveryPicture();
    void dragOutFlagIsClearedOnMouseUp();
    void selectAllMakesNoTile();
    void reloadKeepsTheSelectionByItem_data();
    void reloadKeepsTheSelectionByItem();
    void hoverFollowsThePointer_data();
    void hoverFollowsThePointer();
};

void tst_GVGridView::placesOnlyTheVisibleRowsAndReusesTiles()
{
    Fixture f(60);
    // Two rows fit, one more is placed.
    QCOMPARE(f.grid->numberOfVisibleItems(), 9);
    QCOMPARE(f.source.made, 9);
    QCOMPARE(f.grid->height(), 2000);
    QCOMPARE(f.grid->placedItemAtIndex(4)->geometry(), QRect(100, 100, 100, 100));

    // Scrolling through the whole list makes no tile beyond the pool's.
    for (int y = 0; y <= 1800; y += 50)
        f.area.verticalScrollBar()->setValue(y);
    QVERIFY(f.source.made <= 15);
    // At the end the row above the view is placed too, as its edge lies on a row boundary.
    QCOMPARE(f.grid->numberOfVisibleItems(), 9);
    QVERIFY(f.grid->placedItemAtIndex(51));
    QVERIFY(f.grid->placedItemAtIndex(59));
    QVERIFY(!f.grid->placedItemAtIndex(0));
    // Every tile ever made is either placed or waiting in the pool.
    QCOMPARE(f.grid->numberOfVisibleItems() + f.grid->reusableItemCount(), f.source.made);
}

void tst_GVGridView::selectionStopsRecycling()
{
    Fixture f(60);
    f.click(1);
    QCOMPARE(f.selected(), QList<qint64>{1});
    for (int y = 0; y <= 1800; y += 100)
        f.area.verticalScrollBar()->setValue(y);
    // Every tile placed while something is selected stays placed.
    QVERIFY(f.grid->placedItemAtIndex(0));
    QVERIFY(f.grid->placedItemAtIndex(1)->selected());
    QCOMPARE(f.grid->reusableItemCount(), 0);

    const int placed = f.grid->numberOfVisibleItems();
    f.grid->deselectAllItems();
    f.area.verticalScrollBar()->setValue(1700);
    QVERIFY(!f.grid->placedItemAtIndex(0));
    QCOMPARE(f.grid->numberOfVisibleItems(), 9);
    QCOMPARE(f.grid->reusableItemCount(), placed - 9);
}

void tst_GVGridView::clickRuleMultipleSelection()
{
    Fixture f(12);
    f.area.resize(300, 400);
    f.grid->setFrame(QRect(0, 0, 300, 1200));
    f.settle();
    QVERIFY(f.grid->placedItemAtIndex(9));
    f.click(3);
    f.click(7, Qt::ControlModifier);
    QCOMPARE(f.selected(), (QList<qint64>{3, 7}));
    f.click(7); // plain click on a selected tile keeps both
    QCOMPARE(f.selected(), (QList<qint64>{3, 7}));
    f.click(9, Qt::ShiftModifier); // from the highest selected to 9
    QCOMPARE(f.selected(), (QList<qint64>{3, 7, 8, 9}));
    f.click(7, Qt::ControlModifier); // Ctrl takes one out
    QCOMPARE(f.selected(), (QList<qint64>{3, 8, 9}));
    f.click(5); // a plain click on another tile leaves only it
    QCOMPARE(f.selected(), QList<qint64>{5});
    QVERIFY(f.grid->placedItemAtIndex(5)->selected());
    QVERIFY(!f.grid->placedItemAtIndex(3)->selected());
    f.click(3, Qt::ShiftModifier | Qt::ControlModifier); // Ctrl wins over Shift
    QCOMPARE(f.selected(), (QList<qint64>{3, 5}));
    // A press on empty space clears the selection.
    QTest::mouseClick(f.grid, Qt::LeftButton, Qt::NoModifier, QPoint(50, 90));
    QVERIFY(f.selected().isEmpty());
}

void tst_GVGridView::clickRuleSingleSelection()
{
    Fixture f(9, false);
    f.click(2);
    NoteSpy didDeselect(NotificationNames::GVGridViewDidDeselectItem);
    NoteSpy deselectAll(NotificationNames::GVGridViewDeSelectAllItems);
    f.click(4);
    QCOMPARE(f.selected(), QList<qint64>{4});
    QVERIFY(!f.grid->placedItemAtIndex(2)->selected());
    // The tile it leaves is deselected with its own report, not by a deselection of all.
    QCOMPARE(didDeselect.posts.size(), 1);
    QCOMPARE(didDeselect.posts.first().userInfo.value(NotificationKeys::gridViewItemIndex).toLongLong(), 2);
    QVERIFY(deselectAll.posts.isEmpty());
    f.click(4, Qt::ControlModifier);
    QVERIFY(f.selected().isEmpty());
    // An unselectable tile is never selected.
    f.grid->placedItemAtIndex(6)->setSelectable(false);
    f.click(6);
    QVERIFY(f.selected().isEmpty());
}

void tst_GVGridView::rightClickSelectsAndEnablesByCount()
{
    Fixture f(9);
    QList<QPointer<QMMenu>> menus;
    f.grid->setPopupBlock([&menus]() {
        QMMenu *menu = QMMenu::NewMenu();
        for (int tag = 0; tag < 6; ++tag) {
            QMMenuItem *item = QMMenuItem::NewMenuItem(QString::number(tag));
            item->setTag(tag);
            menu->addItem(item);
        }
        menus.append(menu);
        return menu;
    });
    f.click(1);
    f.click(2, Qt::ControlModifier);
    // On an unselected tile: it alone is selected, every entry enabled.
    QTest::mouseClick(f.grid, Qt::RightButton, Qt::NoModifier, f.centreOf(4));
    QCOMPARE(f.selected(), QList<qint64>{4});
    QCOMPARE(f.source.contextReports.last(), QList<qint64>{4});
    for (QMMenuItem *item : menus.last()->items())
        QVERIFY(item->isEnabled());
    menus.last()->close();

    // On one of two selected tiles: both stay, only tag 3 is enabled.
    f.click(5, Qt::ControlModifier);
    QTest::mouseClick(f.grid, Qt::RightButton, Qt::NoModifier, f.centreOf(5));
    QCOMPARE(f.selected(), (QList<qint64>{4, 5}));
    QList<qint64> reported = f.source.contextReports.last();
    std::sort(reported.begin(), reported.end());
    QCOMPARE(reported, (QList<qint64>{4, 5}));
    for (QMMenuItem *item : menus.last()->items())
        QCOMPARE(item->isEnabled(), item->tag() == 3);
    menus.last()->close();

    // Without a menu block a context click only adjusts the selection.
    f.grid->setPopupBlock(nullptr);
    const int reports = int(f.source.contextReports.size());
    QTest::mouseClick(f.grid, Qt::RightButton, Qt::NoModifier, f.centreOf(0));
    QCOMPARE(f.selected(), QList<qint64>{0});
    QCOMPARE(f.source.contextReports.size(), reports);
    // On empty space: nothing selected, no menu.
    QTest::mouseClick(f.grid, Qt::RightButton, Qt::NoModifier, QPoint(50, 95));
    QVERIFY(f.selected().isEmpty());
}

void tst_GVGridView::rightClickInSingleSelectionLeavesOneTile()
{
    Fixture f(9, false);
    f.click(2);
    QTest::mouseClick(f.grid, Qt::RightButton, Qt::NoModifier, f.centreOf(4));
    QCOMPARE(f.selected(), QList<qint64>{4});
    // The next click on a third tile leaves only that one.
    f.click(6);
    QCOMPARE(f.selected(), QList<qint64>{6});
    QVERIFY(!f.grid->placedItemAtIndex(4)->selected());
    QVERIFY(!f.grid->placedItemAtIndex(2)->selected());
}

void tst_GVGridView::deselectAllReachesOnlyItsOwnGrid()
{
    Fixture first(6);
    Fixture second(6, false);
    first.click(1);
    second.click(2);
    NoteSpy spy(NotificationNames::GVGridViewDeSelectAllItems);
    first.grid->deselectAllItems();
    QCOMPARE(spy.posts.size(), 1);
    QCOMPARE(spy.posts.first().object.value<QObject *>(), first.grid);
    QVERIFY(!first.grid->placedItemAtIndex(1)->selected());
    QVERIFY(second.grid->placedItemAtIndex(2)->selected());
    QCOMPARE(second.selected(), QList<qint64>{2});
}

void tst_GVGridView::selectItemLastCountSelectsTheLastItems()
{
    Fixture f(10);
    f.area.resize(300, 400);
    f.grid->setFrame(QRect(0, 0, 300, 400));
    f.settle();
    f.grid->selectItemLastCount(3);
    QCOMPARE(f.selected(), (QList<qint64>{7, 8, 9}));
    QVERIFY(f.grid->placedItemAtIndex(8)->hovered());
    for (GVGridViewItemBase *item : f.grid->selectedItems())
        QVERIFY(item->selected());
    f.grid->deselectAllItems();
    f.grid->selectItemLastCount(0);
    f.grid->selectItemLastCount(11);
    QVERIFY(f.selected().isEmpty());
}

void tst_GVGridView::rubberBandSelectsCoveredTiles()
{
    Fixture f(9);
    f.click(8);
    // From empty space at the left edge of tile 0 to the middle of tile 4.
    QTest::mousePress(f.grid, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QMouseEvent first(QEvent::MouseMove, QPointF(4, 4), f.grid->mapToGlobal(QPointF(4, 4)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.grid, &first);
    QMouseEvent second(QEvent::MouseMove, QPointF(150, 150), f.grid->mapToGlobal(QPointF(150, 150)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.grid, &second);
    QVERIFY(f.grid->selectionFrameView());
    QCOMPARE(f.grid->selectionFrameView()->geometry(), QRect(4, 4, 146, 146));
    // Shown selected during the drag, not yet in the selection.
    QVERIFY(f.grid->placedItemAtIndex(4)->selected());
    QVERIFY(f.grid->placedItemAtIndex(0)->selected());
    QVERIFY(!f.grid->placedItemAtIndex(2)->selected());
    QVERIFY(f.selected().isEmpty()); // the press on empty space cleared 8
    QTest::mouseRelease(f.grid, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
    QCOMPARE(f.selected(), (QList<qint64>{0, 1, 3, 4}));
    QVERIFY(!f.grid->selectionFrameView());
}

void tst_GVGridView::doubleClickIsReportedWithItsIndex()
{
    Fixture f(9);
    QTest::mouseDClick(f.grid, Qt::LeftButton, Qt::NoModifier, f.centreOf(5));
    QCOMPARE(f.source.doubleClicks, QList<qint64>{5});
    QTest::mouseDClick(f.grid, Qt::LeftButton, Qt::NoModifier, QPoint(50, 95));
    QCOMPARE(f.source.doubleClicks, QList<qint64>{5});
}

void tst_GVGridView::reportsPostNotificationsWithTheGrid()
{
    Fixture f(9);
    NoteSpy willSelect(NotificationNames::GVGridViewWillSelectItem);
    NoteSpy didSelect(NotificationNames::GVGridViewDidSelectItem);
    NoteSpy didDeselect(NotificationNames::GVGridViewDidDeselectItem);
    NoteSpy hover(NotificationNames::GVGridViewWillHoverItem);
    NoteSpy unhover(NotificationNames::GVGridViewWillUnhoverItem);
    f.click(4);
    f.click(4, Qt::ControlModifier);
    QCOMPARE(willSelect.posts.size(), 1);
    QCOMPARE(didSelect.posts.size(), 1);
    QCOMPARE(didDeselect.posts.size(), 1);
    const Notification &note = didSelect.posts.first();
    QCOMPARE(note.object.value<QObject *>(), f.grid);
    QCOMPARE(note.userInfo.value(NotificationKeys::gridViewItemIndex).toLongLong(), 4);

    QTest::mouseMove(f.grid, f.centreOf(1));
    QTest::mouseMove(f.grid, f.centreOf(2));
    QTRY_VERIFY(f.grid->placedItemAtIndex(2)->hovered());
    QVERIFY(!f.grid->placedItemAtIndex(1)->hovered());
    QVERIFY(hover.posts.size() >= 2);
    QCOMPARE(unhover.posts.last().userInfo.value(NotificationKeys::gridViewItemIndex).toLongLong(), 1);
}

void tst_GVGridView::dragPayloadOfRecordsAndTemplates()
{
    const QString cover = TestEnvironment::home() + QStringLiteral("/cover.jpg");
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(cover));

    Fixture f(6);
    f.source.records = {record(QStringLiteral("/media/a.mp4"), cover), record(QStringLiteral("/media/b.mp4")),
                        record(QStringLiteral("/media/c.mp3"))};
    f.grid->reloadData();
    f.settle();
    f.click(0);
    f.click(2, Qt::ControlModifier);
    GVGridDrag::Payload payload = f.grid->dragPayload();
    QStringList paths;
    for (const QUrl &url : payload.urls)
        paths.append(url.toLocalFile());
    paths.sort();
    QCOMPARE(paths, (QStringList{QStringLiteral("/media/a.mp4"), QStringLiteral("/media/c.mp3")}));
    QCOMPARE(payload.images.size(), 2);
    // The cover, aspect-filled to cover 60 × 60.
    bool sawCover = false;
    for (const QImage &image : payload.images)
        sawCover = sawCover || image.deviceIndependentSize().toSize() == QSize(80, 60);
    QVERIFY(sawCover);

    // Templates travel as their placeholder files.
    QMPlistHelper &store = QMPlistHelper::instance();
    QVERIFY(store.textArray().size() > 2 && !store.transitionArray().isEmpty());
    f.source.records.clear();
    f.source.templates = {store.textArray().at(2), store.transitionArray().at(0)};
    f.grid->deselectAllItems();
    f.grid->reloadData();
    f.settle();
    f.click(0);
    f.click(1, Qt::ControlModifier);
    payload = f.grid->dragPayload();
    QStringList names;
    for (const QUrl &url : payload.urls) {
        QVERIFY(url.isLocalFile());
        QCOMPARE(QFileInfo(url.toLocalFile()).absolutePath(), QFileInfo(AppSettings::pathForSourceThumbDir()).absoluteFilePath());
        names.append(QFileInfo(url.toLocalFile()).fileName());
    }
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("4-2.txt"), QStringLiteral("7-0.transition")}));

    // Nothing selected: nothing to drag.
    f.grid->deselectAllItems();
    QVERIFY(f.grid->dragPayload().urls.isEmpty());
}

void tst_GVGridView::composedDragImageHoldsEveryPicture()
{
    QImage red(60, 60, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(40, 20, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    const QImage one = GVGridDrag::composedImage({red});
    QCOMPARE(one.size(), QSize(60, 60));
    const QImage two = GVGridDrag::composedImage({red, blue});
    QVERIFY(two.width() > 60);
    // The first picture lies underneath, offset; the last one on top, centred at the top left.
    QCOMPARE(two.pixelColor(two.width() - 2, two.height() - 2), QColor(Qt::red));
    QCOMPARE(two.pixelColor(30, 30), QColor(Qt::blue));
}

void tst_GVGridView::dragOutFlagIsClearedOnMouseUp()
{
    Fixture f(3);
    AppSettings::setSourceIsDraggingOut(true);
    f.click(1);
    QVERIFY(!AppSettings::isSourceDraggingOut());
}

OVRIN_TEST_MAIN(tst_GVGridView)
#include "tst_GVGridView.moc"

// Selecting every item asks for no tile: the placed tiles show it, the others when placed.
void tst_GVGridView::selectAllMakesNoTile()
{
    Fixture f(60);
    for (int i = 0; i < 60; ++i)
        f.source.records.append(record(QStringLiteral("/media/%1.mp4").arg(i)));
    f.grid->reloadData();
    f.settle();
    const int made = f.source.made;
    f.grid->selectAllItems();
    QCOMPARE(f.source.made, made);
    QCOMPARE(f.grid->selectedIndexes().size(), 60);
    QVERIFY(f.grid->placedItemAtIndex(4)->selected());
    f.area.verticalScrollBar()->setValue(1800);
    QVERIFY(f.grid->placedItemAtIndex(59)->selected());
    // The drag-out carries every selected record without a tile of its own for each.
    const int before = f.source.made;
    QCOMPARE(f.grid->dragPayload().urls.size(), 60);
    QVERIFY(f.source.made <= before + 1);
    f.grid->deselectAllItems();
    QVERIFY(!f.grid->placedItemAtIndex(59)->selected());
}

// A reload keeps the selected items, found by their keys wherever they are now; without keys, by index.
void tst_GVGridView::reloadKeepsTheSelectionByItem_data()
{
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<QList<qint64>>("expected");
    QTest::newRow("by key: both moved one on") << true << QList<qint64>{3, 5};
    QTest::newRow("no keys: the same indexes") << false << QList<qint64>{2, 4};
}

void tst_GVGridView::reloadKeepsTheSelectionByItem()
{
    QFETCH(bool, keyed);
    QFETCH(QList<qint64>, expected);
    Fixture f(8);
    if (keyed)
        f.source.keys = {"a", "b", "c", "d", "e", "f", "g", "h"};
    f.click(2);
    f.click(4, Qt::ControlModifier);
    QCOMPARE(f.selected(), (QList<qint64>{2, 4}));
    // An item arrives in front of all (a new import in a list sorted that way).
    f.source.count = 9;
    if (keyed)
        f.source.keys.prepend(QStringLiteral("new"));
    f.grid->reloadData();
    f.settle();
    QCOMPARE(f.selected(), expected);
    for (qint64 i = 0; i < 6; ++i)
        QCOMPARE(f.grid->placedItemAtIndex(i)->selected(), expected.contains(i));
    // A selected item gone from the list leaves the selection.
    if (keyed) {
        f.source.keys.removeAll(QStringLiteral("c"));
        f.source.count = 8;
        f.grid->reloadData();
        f.settle();
        QCOMPARE(f.selected(), QList<qint64>{4});
    }
}

// One tile at most is hovered: the one under the pointer, also after a scroll moved the content
// under a still pointer; leaving the grid leaves the last hovered tile hovered.
void tst_GVGridView::hoverFollowsThePointer_data()
{
    QTest::addColumn<QStringList>("steps"); // "move N" (to tile N), "leave", "scroll Y", "import N"
    QTest::addColumn<QList<qint64>>("hovered");
    QTest::addColumn<qint64>("lastHovered");
    QTest::newRow("one tile, then another") << QStringList{"move 1", "move 2"} << QList<qint64>{2} << qint64(2);
    QTest::newRow("leaving keeps it") << QStringList{"move 4", "leave"} << QList<qint64>{4} << qint64(4);
    QTest::newRow("a scroll under a still pointer") << QStringList{"move 4", "scroll 100"} << QList<qint64>{7} << qint64(7);
    QTest::newRow("three scrolls") << QStringList{"move 4", "scroll 100", "scroll 200", "scroll 300"}
                                   << QList<qint64>{13} << qint64(13);
    QTest::newRow("a scroll after leaving hovers nothing new") << QStringList{"move 4", "leave", "scroll 100"}
                                                               << QList<qint64>{4} << qint64(4);
    QTest::newRow("back over the grid after leaving") << QStringList{"move 4", "leave", "move 0"} << QList<qint64>{0}
                                                      << qint64(0);
    QTest::newRow("an import's tiles, then the pointer") << QStringList{"import 3", "move 1"} << QList<qint64>{1}
                                                         << qint64(1);
}

void tst_GVGridView::hoverFollowsThePointer()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<qint64>, hovered);
    QFETCH(qint64, lastHovered);
    Fixture f(30);
    // The pointer starts elsewhere than any step's place, so the first move is one.
    QTest::mouseMove(f.grid, QPoint(299, 199));
    f.settle();
    for (const QString &step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        const int number = words.value(1).toInt();
        if (words.first() == QLatin1String("move")) {
            // Where tile N is now, in the grid's coordinates.
            QTest::mouseMove(f.grid, f.centreOf(number));
        } else if (words.first() == QLatin1String("leave")) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(f.grid, &leave);
        } else if (words.first() == QLatin1String("scroll")) {
            f.area.verticalScrollBar()->setValue(number);
        } else {
            f.grid->selectItemLastCount(number);
        }
        f.settle();
    }
    QList<qint64> shown;
    for (qint64 index : f.grid->indexesForVisibleItems())
        if (f.grid->placedItemAtIndex(index)->hovered())
            shown.append(index);
    QCOMPARE(shown, hovered);
    QCOMPARE(f.grid->lastHoveredIndex(), lastHovered);
}
