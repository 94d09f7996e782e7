/*
 * Exercises the library's grid tile: the pure geometry helpers (picture fit, centre-button place,
 * title layout), the choice of look from hover and selection, the badge and centre button under
 * the pointer, renaming through the end-of-editing notification, and clearing on reuse. Records
 * are inserted into the shared database by storedImage and read back by storedName, so init wipes
 * that database and the user defaults before every test. Widget tests parent tiles to a shown host
 * so that visibility checks reflect what is on screen, and the host deletes its tiles when it goes
 * out of scope; tiles without a host are held by QScopedPointer.
 */
#include "Widgets/QMHoverButton.h"
#include "Library/GVGridView.h"
#include "Library/GVGridViewItem.h"
#include "Model/QMDatabaseUtil.h"
#include "Model/QMReImageEntity.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "TestSupport/TestEnvironment.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {
// Builds an image record with path /media/<name>, inserts it into the database and returns the
// same pointer, so a test can compare the in-memory record with what storedName reads back.
QMResourceEntityPtr storedImage(const QString &fid, const QString &name)
{
    auto record = std::make_shared<QMReImageEntity>();
    record->setFid(fid);
    record->setFilePath(QStringLiteral("/media/") + name);
    record->setFileName(name);
    record->setFileType(QMResourceEntity::FileTypeImage);
    QMDatabaseUtil::instance().insertResource(record);
    return record;
}

// Finds the record by fid in the list that getResourceWithType(0) returns and gives its stored
// file name; an unknown fid yields an empty QString.
QString storedName(const QString &fid)
{
    for (const QMResourceEntityPtr &record : QMDatabaseUtil::instance().getResourceWithType(0)) {
        if (record->fid() == fid)
            return record->fileName();
    }
    return QString();
}

// Makes a 100x100 tile with the default layout and reuse identifier, bound to the record and
// titled with its file name; the caller owns it, through a QScopedPointer or by parenting it to a
// host widget.
GVGridViewItem *tileFor(const QMResourceEntityPtr &record)
{
    GVGridViewItem *tile = GVGridViewItem::initWithLayout_reuseIdentifier(GVGridViewItemLayout::defaultLayout(),
                                                                          GVGridViewItemBase::kDefaultReuseIdentifier);
    tile->resize(100, 100);
    tile->setModel(record);
    tile->setItemTitle(record->fileName());
    return tile;
}

// Posts the shared end-of-editing notification with no sender; every live tile receives it, and
// only the one put in editing mode by setEditable(true) is expected to act on it.
void endEditing()
{
    NotificationCenter::defaultCenter().postNotificationName(GVGridViewItemBase::kTextDidEndEditing);
}
} // namespace

class tst_GVGridViewItem : public QObject
{
    Q_OBJECT
private slots:
    void titleLayout_data();
    void titleLayout();
    void init();
    void pictureIsFittedWhole_data();
    void pictureIsFittedWhole();
    void centreButtonPlace();
    void looksFollowTheState();
    void badgeGivesWayToTheButtonUnderThePointer();
    void centreButtonRunsTheClickBlock();
    void renameEndsOnlyInTheEditingTile();
    void emptyOrUnchangedNameLeavesTheRecord();
    void reuseClearsPictureTitleAndFlags();
};

// The database singleton is reset, its file removed, then reset again, so each test starts on an
// empty store.
void tst_GVGridViewItem::init()
{
    UserDefaults::standardUserDefaults().resetForTests();
    QMDatabaseUtil::resetForTests();
    QFile::remove(QMDatabaseUtil::instance().databasePath());
    QMDatabaseUtil::resetForTests();
}

void tst_GVGridViewItem::pictureIsFittedWhole_data()
{
    QTest::addColumn<QSizeF>("tile");
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<QRectF>("drawn");
    // The expected rects fit a picture area 12 in from the left and top: 86x60 in a 110 tile,
    // 76x50 in a 100 tile. Wide: scale min(86/200, 60/100) = 0.43 gives 86x43, centred at y = 12 +
    // (60 - 43) / 2 = 20.5.
    QTest::newRow("wide picture in 110") << QSizeF(110, 110) << QSizeF(200, 100) << QRectF(12, 20.5, 86, 43);
    // Tall: scale 60/200 = 0.3 gives 30x60, centred at x = 12 + (86 - 30) / 2 = 40.
    QTest::newRow("tall picture in 110") << QSizeF(110, 110) << QSizeF(100, 200) << QRectF(40, 12, 30, 60);
    // A picture larger than the area shrinks too: scale 50/120 gives 50x50, at x = 12 + (76 - 50)
    // / 2 = 25.
    QTest::newRow("cover in 100") << QSizeF(100, 100) << QSizeF(120, 120) << QRectF(25, 12, 50, 50);
    // A zero-size picture is drawn nowhere, so an empty QRectF is expected.
    QTest::newRow("no picture") << QSizeF(100, 100) << QSizeF(0, 0) << QRectF();
}

void tst_GVGridViewItem::pictureIsFittedWhole()
{
    QFETCH(QSizeF, tile);
    QFETCH(QSizeF, picture);
    // The second argument is the inset, 12 as in the rows above; QTEST compares the result with
    // the row's drawn column.
    QTEST(GVGridViewItem::pictureRect(tile, 12, picture), "drawn");
}

void tst_GVGridViewItem::centreButtonPlace()
{
    // "addIcons" sits at the lower right of the picture area, any other picture in its middle.
    QCOMPARE(GVGridViewItem::centerButtonCentre(QSizeF(110, 110), 12, QStringLiteral("addIcons")), QPointF(89, 62));
    // Any other name is centred in the 86x60 area at (12, 12): (12 + 43, 12 + 30) = (55, 42).
    QCOMPARE(GVGridViewItem::centerButtonCentre(QSizeF(110, 110), 12, QStringLiteral("download")), QPointF(55, 42));
}

void tst_GVGridViewItem::looksFollowTheState()
{
    auto rest = GVGridViewItemLayout::defaultLayout();
    auto hover = GVGridViewItemLayout::defaultLayout();
    auto chosen = GVGridViewItemLayout::defaultLayout();
    GVGridViewItem *tile = GVGridViewItem::initWithLayout_reuseIdentifier(rest, QStringLiteral("pool"));
    QScopedPointer<GVGridViewItem> owner(tile);
    tile->setHoverLayout(hover);
    tile->setSelectionLayout(chosen);
    QCOMPARE(tile->reuseIdentifier(), QStringLiteral("pool"));
    QCOMPARE(tile->currentLayout(), rest);
    tile->setHovered(true);
    QCOMPARE(tile->currentLayout(), hover);
    tile->setSelected(true);
    // Selection outranks hover: with both set the selection layout is current, and a selected tile
    // is not reusable.
    QCOMPARE(tile->currentLayout(), chosen);
    QVERIFY(!tile->isReuseable());
    tile->setHovered(false);
    // Dropping hover while still selected keeps the selection layout.
    QCOMPARE(tile->currentLayout(), chosen);
    tile->setSelected(false);
    QCOMPARE(tile->currentLayout(), rest);
    // Only with neither flag set is the resting layout back and the tile reusable again.
    QVERIFY(tile->isReuseable());
}

void tst_GVGridViewItem::badgeGivesWayToTheButtonUnderThePointer()
{
    QWidget host;
    GVGridViewItem *tile = tileFor(storedImage(QStringLiteral("1"), QStringLiteral("a.png")));
    tile->setParent(&host);
    host.show();
    tile->setRightCornerImageName(QStringLiteral("videoTipIcon"));
    tile->setHoverImageName(QStringLiteral("addIcons"));
    tile->setNeedDownLoad(true);
    // Before hover the corner badge shows and the centre button is hidden.
    QVERIFY(tile->smallImageView()->isVisible());
    QVERIFY(!tile->centerButton()->isVisible());
    tile->setHovered(true);
    // Under the pointer the badge hides to make way for the button, placed at the lower right of
    // the 100x100 tile's picture area because the hover image is addIcons.
    QVERIFY(!tile->smallImageView()->isVisible());
    QVERIFY(tile->centerButton()->isVisible());
    QCOMPARE(tile->centerButton()->geometry(), QRect(69, 42, 20, 20));
    // A download's progress hides the badge for good.
    tile->setHovered(false);
    // Progress clears the need-download flag, so the badge stays hidden even with hover off.
    tile->setProgress(0.5f);
    QVERIFY(!tile->smallImageView()->isVisible());
    QVERIFY(!tile->needDownLoad());
}

void tst_GVGridViewItem::centreButtonRunsTheClickBlock()
{
    QWidget host;
    GVGridViewItem *tile = tileFor(storedImage(QStringLiteral("2"), QStringLiteral("b.png")));
    tile->setParent(&host);
    host.show();
    int clicks = 0;
    // The block captures clicks by reference, which stays valid because the tile dies with host at
    // the end of this function.
    tile->setClickBlock([&clicks] { ++clicks; });
    tile->setHoverImageName(QStringLiteral("addIcons"));
    tile->setNeedDownLoad(true);
    tile->setHovered(true);
    // The button is visible only after the hover set above; a simulated click on it must run the
    // block exactly once.
    QTest::mouseClick(tile->centerButton(), Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

void tst_GVGridViewItem::renameEndsOnlyInTheEditingTile()
{
    QWidget host;
    const QMResourceEntityPtr first = storedImage(QStringLiteral("11"), QStringLiteral("first.png"));
    const QMResourceEntityPtr second = storedImage(QStringLiteral("12"), QStringLiteral("second.png"));
    GVGridViewItem *editing = tileFor(first);
    GVGridViewItem *other = tileFor(second);
    editing->setParent(&host);
    other->setParent(&host);
    host.show();
    // The other tile's title changed on screen without an edit (a stale text).
    other->itemTextField()->setText(QStringLiteral("stale"));

    // Only this tile enters editing, and its field becomes writable.
    editing->setEditable(true);
    QVERIFY(!editing->itemTextField()->isReadOnly());
    editing->itemTextField()->setText(QStringLiteral("Holiday"));
    // Both tiles receive the notification; the editing one saves Holiday to the database, the
    // record and its title, then turns read-only, while the other ignores its stale text.
    endEditing();

    QCOMPARE(storedName(QStringLiteral("11")), QStringLiteral("Holiday"));
    QCOMPARE(first->fileName(), QStringLiteral("Holiday"));
    QCOMPARE(editing->itemTitle(), QStringLiteral("Holiday"));
    QVERIFY(editing->itemTextField()->isReadOnly());
    // The other tile's record and stored row keep their names.
    QCOMPARE(storedName(QStringLiteral("12")), QStringLiteral("second.png"));
    QCOMPARE(second->fileName(), QStringLiteral("second.png"));

    // A second end of editing finds no editing tile.
    endEditing();
    // The second notification finds no tile in editing mode, so the saved name stays.
    QCOMPARE(storedName(QStringLiteral("11")), QStringLiteral("Holiday"));
}

void tst_GVGridViewItem::emptyOrUnchangedNameLeavesTheRecord()
{
    QWidget host;
    const QMResourceEntityPtr record = storedImage(QStringLiteral("21"), QStringLiteral("keep.png"));
    GVGridViewItem *tile = tileFor(record);
    tile->setParent(&host);
    host.show();
    // An empty name and the unchanged name are both refused: the stored row, the record, the title
    // and the field's text all end on keep.png.
    for (const QString &refused : {QString(), QStringLiteral("keep.png")}) {
        tile->setEditable(true);
        tile->itemTextField()->setText(refused);
        endEditing();
        QCOMPARE(storedName(QStringLiteral("21")), QStringLiteral("keep.png"));
        QCOMPARE(record->fileName(), QStringLiteral("keep.png"));
        QCOMPARE(tile->itemTitle(), QStringLiteral("keep.png"));
        QCOMPARE(tile->itemTextField()->text(), QStringLiteral("keep.png"));
    }
    // Blanks are a name like any other: stored as typed.
    tile->setEditable(true);
    // Three spaces are neither trimmed nor treated as empty.
    tile->itemTextField()->setText(QStringLiteral("   "));
    endEditing();
    QCOMPARE(storedName(QStringLiteral("21")), QStringLiteral("   "));
    QCOMPARE(record->fileName(), QStringLiteral("   "));

    // A record the database no longer holds: the rename fails, the old title stays.
    auto gone = std::make_shared<QMReImageEntity>();
    // This fid, holding quotes and SQL text, was never inserted, so the rename finds no row to
    // change.
    gone->setFid(QStringLiteral("x'); DROP TABLE Library; --"));
    gone->setFileName(QStringLiteral("old.png"));
    GVGridViewItem *orphan = tileFor(gone);
    orphan->setParent(&host);
    orphan->setEditable(true);
    orphan->itemTextField()->setText(QStringLiteral("new"));
    endEditing();
    // The earlier record's stored name is untouched by the failed rename.
    QCOMPARE(storedName(QStringLiteral("21")), QStringLiteral("   "));
}

void tst_GVGridViewItem::reuseClearsPictureTitleAndFlags()
{
    GVGridViewItem *tile = tileFor(storedImage(QStringLiteral("31"), QStringLiteral("r.png")));
    QScopedPointer<GVGridViewItem> owner(tile);
    // A real 10x10 picture, so the null check after reuse proves the picture was cleared.
    QImage picture(10, 10, QImage::Format_RGB32);
    tile->setItemImage(picture);
    tile->setSelected(true);
    tile->setHovered(true);
    tile->setIndex(4);
    // Reuse drops picture, title, selection and hover, makes the tile selectable and sets its
    // index to kNotFound.
    tile->prepareForReuse();
    QVERIFY(tile->itemImage().isNull());
    QVERIFY(tile->itemTitle().isEmpty());
    QVERIFY(!tile->selected() && !tile->hovered() && tile->selectable());
    QCOMPARE(tile->index(), GVGridView::kNotFound);
    // The record stays until the panel sets the next one.
    QVERIFY(tile->resourceModel());
}

void tst_GVGridViewItem::titleLayout_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("lines");   // -1: any number the rules allow
    QTest::addColumn<bool>("elided");
    QTest::newRow("short, one line") << "Fade" << 86.0 << 1 << false;
    QTest::newRow("empty") << "" << 86.0 << 0 << false;
    // The line count here depends on the font, so only the general rules below are checked.
    QTest::newRow("two words on two lines or smaller") << "Wischen nach links" << 86.0 << -1 << false;
    QTest::newRow("one long word, smaller") << "Schreibmaschine" << 86.0 << 1 << false;
    QTest::newRow("spaces folded") << "  Fade   Through  " << 86.0 << -1 << false;
    // Elided rows keep the full 12-pixel size and end the last line with an ellipsis.
    QTest::newRow("too long at every size") << "one two three four five six seven eight nine ten" << 86.0 << 2 << true;
    // A single unbreakable word too wide even at the smallest size becomes one elided line.
    QTest::newRow("one word too long at every size") << "clipB_smptebars_1080p_final.mp4" << 86.0 << 1 << true;
    // With zero width nothing is laid out and nothing is reported as elided.
    QTest::newRow("no room") << "Fade" << 0.0 << 0 << false;
}

void tst_GVGridViewItem::titleLayout()
{
    QFETCH(QString, title);
    QFETCH(double, width);
    QFETCH(int, lines);
    QFETCH(bool, elided);
    QFont font;
    font.setPixelSize(12);
    // The layout comes from the text, a 12-pixel font and the width alone, with no widget.
    const GVGridViewItem::TitleLayout layout = GVGridViewItem::titleLayout(title, font, width);
    QCOMPARE(layout.elided, elided);
    if (lines >= 0)
        QCOMPARE(int(layout.lines.size()), lines);
    QVERIFY(layout.lines.size() <= GVGridViewItem::kTitleLines);
    QVERIFY(layout.pixelSize <= 12 && layout.pixelSize >= GVGridViewItem::kSmallestTitlePixels);
    // Line widths are measured at the pixel size the layout chose, not the 12 it started from.
    font.setPixelSize(layout.pixelSize);
    for (const QString &line : layout.lines)
        QVERIFY2(QFontMetricsF(font).horizontalAdvance(line) <= width, qPrintable(line));
    if (!elided && width > 0)
        QCOMPARE(layout.lines.join(QLatin1Char(' ')), title.simplified());
    if (elided) {
        // U+2026 is the horizontal ellipsis character.
        QVERIFY(layout.lines.last().endsWith(QChar(0x2026)));
        QCOMPARE(layout.pixelSize, 12); // cut at the field's size, never smaller
    }
}

OVRIN_TEST_MAIN(tst_GVGridViewItem)
#include "tst_GVGridViewItem.moc"
