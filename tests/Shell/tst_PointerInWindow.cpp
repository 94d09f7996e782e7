// What the pointer meets in the main window: a library tile's tool tip beside
// its "+", and the wheel over the timeline.

#include "ClipWindowSteps.h"
#include "FakeShellPrompts.h"
#include "ShellFixtures.h"

#include "Widgets/QMHoverButton.h"
#include "Library/GVGridView.h"
#include "Library/GVGridViewItem.h"
#include "Library/QMMediaLibraryView.h"
#include "Lanes/QMBasicTrackTableCellView.h"
#include "Model/QMDatabaseUtil.h"
#include "Model/QMReAudioEntity.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/ProjectAccess.h"
#include "Timeline/QMTrackScrollView.h"
#include "Timeline/QMTrackView.h"
#include "Utils/AppSettings.h"

#include <QCursor>
#include <QHelpEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest>

using namespace ShellFixtures;
using namespace ClipWindowSteps;

namespace PointerSteps {

/** The tool tip's window while one is shown; null otherwise. */
QWidget *shownTip()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible())
            return top;
    return nullptr;
}

/** A press and release at @p global as the window system delivers it: to the tip when the tip lies there. */
void clickAtScreen(QWidget *under, const QPoint &global)
{
    QWidget *target = under;
    if (QWidget *tip = shownTip(); tip && tip->frameGeometry().contains(global))
        target = tip;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFromGlobal(global));
}

/**
 * A wheel turn at @p windowPoint over the timeline. The window system's wheel
 * goes from the widget under the pointer up to the first that scrolls, the
 * timeline's viewport; a test's event is not passed up, so it goes there.
 */
void wheelOverTimeline(QMTrackScrollView *scroll, QWidget *window, const QPoint &windowPoint, QPoint angle,
                       Qt::KeyboardModifiers modifiers)
{
    QWidget *viewport = scroll->viewport();
    QWidget *under = window->childAt(windowPoint);
    QVERIFY(under && (under == viewport || viewport->isAncestorOf(under)));
    const QPoint local = viewport->mapFrom(window, windowPoint);
    QWheelEvent wheel(local, viewport->mapToGlobal(local), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(viewport, &wheel);
}

} // namespace PointerSteps

class tst_PointerInWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void aTilesTipNeverTakesTheClickOfItsPlus_data();
    void aTilesTipNeverTakesTheClickOfItsPlus();
    void shiftWithTheWheelScrollsTheTimelineSideways();

private:
    std::unique_ptr<FakeShellPrompts> m_prompts;
    QTemporaryDir m_media;
    QString m_sound;
    QPointer<QMMainWindow> m_window;
};

void tst_PointerInWindow::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_sound = MediaFixtures::tone(m_media.path(), QStringLiteral("voice.m4a"), 1.5);
    QVERIFY(!m_sound.isEmpty());
}

void tst_PointerInWindow::init()
{
    resetProgram();
    QFile::remove(QMDatabaseUtil::instance().databasePath());
    QMDatabaseUtil::resetForTests();
    AppSettings::SetAppLanguage(QStringLiteral("en"));
    m_prompts = std::make_unique<FakeShellPrompts>();
    m_window = showEditingWindow();
    QVERIFY(m_window);
    QToolTip::hideText();
    QTRY_VERIFY(!PointerSteps::shownTip());
}

void tst_PointerInWindow::cleanup()
{
    QToolTip::hideText();
    delete m_window;
    m_prompts.reset();
    resetProgram();
    QMDatabaseUtil::resetForTests();
}

void tst_PointerInWindow::aTilesTipNeverTakesTheClickOfItsPlus_data()
{
    QTest::addColumn<bool>("onThePlus");
    // Up and to the left of the "+": the platform puts the tip below and right of the pointer, over the "+".
    QTest::newRow("tip opened over the picture, then the + clicked") << false;
    QTest::newRow("the pointer rests on the + itself") << true;
}

void tst_PointerInWindow::aTilesTipNeverTakesTheClickOfItsPlus()
{
    QFETCH(bool, onThePlus);
    const QMResourceEntityPtr record = QMReAudioEntity::initWithFileUrl(QUrl::fromLocalFile(m_sound));
    QVERIFY(record);
    QVERIFY(QMDatabaseUtil::instance().insertResource(record));
    QMMediaLibraryView *library = m_window->mediaLibraryView();
    library->reloadRecords();
    GVGridView *grid = library->gridView();
    QTRY_VERIFY(grid->placedItemAtIndex(0) != nullptr);
    GVGridViewItem *tile = grid->placedItemAtIndex(0);
    QVERIFY(!tile->toolTip().isEmpty());

    // The pointer over the tile: its "+" shows.
    QWidget *viewport = grid->scrollArea()->viewport();
    QMHoverButton *plus = tile->centerButton();
    const QRect plusArea = plus->geometry();
    const QPoint pointer = onThePlus ? plusArea.topLeft() + QPoint(3, 3) : plusArea.topLeft() + QPoint(-10, -12);
    QVERIFY(tile->rect().contains(pointer));
    QCOMPARE(plusArea.contains(pointer), onThePlus);
    QTest::mouseMove(viewport, tile->mapTo(viewport, pointer));
    QTRY_VERIFY(plus->isVisible());

    // The pointer rests: the tool tip is asked of the widget under it.
    QWidget *under = tile->childAt(pointer) ? tile->childAt(pointer) : tile;
    QHelpEvent help(QEvent::ToolTip, under->mapFrom(tile, pointer), tile->mapToGlobal(pointer));
    QCoreApplication::sendEvent(under, &help);
    const QRect plusOnScreen(plus->mapToGlobal(QPoint(0, 0)), plus->size());
    if (onThePlus) {
        QVERIFY(!PointerSteps::shownTip());
    } else {
        QWidget *tip = nullptr;
        QTRY_VERIFY((tip = PointerSteps::shownTip()) != nullptr);
        QVERIFY2(!tip->frameGeometry().intersects(plusOnScreen),
                 qPrintable(QStringLiteral("tip at %1,%2 %3x%4 covers the + at %5,%6")
                                .arg(tip->frameGeometry().x()).arg(tip->frameGeometry().y())
                                .arg(tip->frameGeometry().width()).arg(tip->frameGeometry().height())
                                .arg(plusOnScreen.x()).arg(plusOnScreen.y())));
    }

    // The first click on the "+" adds the sound.
    QVERIFY(itemsOf(QMAVTrackCode::Audio).isEmpty());
    PointerSteps::clickAtScreen(plus, plusOnScreen.center());
    QTRY_COMPARE(itemsOf(QMAVTrackCode::Audio).size(), 1);
    QCOMPARE(itemsOf(QMAVTrackCode::Audio).first()->assetUrl(), QUrl::fromLocalFile(m_sound));
}

void tst_PointerInWindow::shiftWithTheWheelScrollsTheTimelineSideways()
{
    QMTrackView *timeline = m_window->trackView();
    QMTrackScrollView *scroll = timeline->scrollView();
    QScrollBar *across = scroll->horizontalScrollBar();
    QScrollBar *down = scroll->verticalScrollBar();
    timeline->growContentForClipEnd(2000);
    QTRY_VERIFY(across->maximum() > 300);
    QVERIFY(across->value() == 0);
    auto *lane = qobject_cast<QMBasicTrackTableCellView *>(timeline->laneViewAtRow(0));
    QVERIFY(lane);
    const QPoint overLane = lane->mapTo(m_window.data(), QPoint(200, lane->height() / 2));
    const int downBefore = down->value();

    // The plain wheel does not go sideways.
    PointerSteps::wheelOverTimeline(scroll, m_window, overLane, QPoint(0, -120), Qt::NoModifier);
    QCoreApplication::processEvents();
    QCOMPARE(across->value(), 0);
    const int downAfterPlain = down->value();
    QVERIFY(downAfterPlain >= downBefore);

    // With Shift, a turn down goes on in time and a turn up back; up and down stay.
    PointerSteps::wheelOverTimeline(scroll, m_window, overLane, QPoint(0, -120), Qt::ShiftModifier);
    QTRY_VERIFY(across->value() > 0);
    const int once = across->value();
    QCOMPARE(down->value(), downAfterPlain);
    PointerSteps::wheelOverTimeline(scroll, m_window, overLane, QPoint(0, -120), Qt::ShiftModifier);
    QTRY_VERIFY(across->value() > once);
    // Not a page at a time: two turns go as far as twice one.
    QCOMPARE(across->value(), 2 * once);
    PointerSteps::wheelOverTimeline(scroll, m_window, overLane, QPoint(0, 240), Qt::ShiftModifier);
    QTRY_COMPARE(across->value(), 0);
    QCOMPARE(down->value(), downAfterPlain);
}

OVRIN_TEST_MAIN(tst_PointerInWindow)
#include "tst_PointerInWindow.moc"
