#include "Shell/FakeShellPrompts.h"
#include "Shell/ShellFixtures.h"

#include "Engine/AVEditor/Media/QMAVAssetThumb.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Widgets/QMCheckHoverButton.h"
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMMenu.h"
#include "Widgets/QMMenuItem.h"
#include "Widgets/QMSlider.h"
#include "Lanes/QMBasicTrackView.h"
#include "Lanes/QMDragView.h"
#include "Panels/PanelFixtures.h"
#include "Panels/PanelWindowFixtures.h"
#include "Panels/QMCutEditView.h"
#include "Panels/QMEditPictureArea.h"
#include "Panels/QMGaussEditView.h"
#include "Panels/QMVideoEditView.h"
#include "Panels/QMdraDEditView.h"
#include "Preview/BoxTestSupport.h"
#include "Preview/ExportTestSupport.h"
#include "Preview/QMAVPlayerWrapperView.h"
#include "Preview/QMAVPreView.h"
#include "Preview/QMDragBoxGeometry.h"
#include "Shell/QMMainWindow.h"
#include "TestSupport/EditPanelLoaders.h"
#include "TestSupport/MediaFixtures.h"
#include "Project/QMProjectFile.h"
#include "Project/QMTimelineEdits.h"
#include "Utils/AppSettings.h"

#include <QLabel>
#include <QTemporaryDir>
#include "Timeline/QMTrackEditBar.h"
#include "Timeline/QMTrackView.h"
#include "Widgets/QMHoverButton2.h"
#include <QtTest>

#include <cmath>
#include <numbers>

using namespace ShellFixtures;
using namespace PanelFixtures;
using namespace PanelWindowFixtures;
using namespace BoxTestSupport;
namespace N = NotificationNames;

namespace {

template <typename T>
QList<std::shared_ptr<T>> mainItemsOf()
{
    QList<std::shared_ptr<T>> found;
    for (const QMTrackModelPtr &track : manager().tracklists())
        if (track->trackCode() == QMAVTrackCode::MainVideo)
            for (const QMAVBaseItemPtr &item : track->trackItems())
                if (auto typed = std::dynamic_pointer_cast<T>(item))
                    found.append(typed);
    return found;
}

/** Where the box's own y-up point @p local (in its frame's points) lies in its parent now. */
QPointF boxPoint(QMdraDEditView *box, QPointF local)
{
    return box->mapToParent(QPointF(local.x(), box->height() - local.y()));
}

bool closeTo(const QRectF &a, const QRectF &b, double tolerance)
{
    return std::abs(a.x() - b.x()) < tolerance && std::abs(a.y() - b.y()) < tolerance
           && std::abs(a.width() - b.width()) < tolerance && std::abs(a.height() - b.height()) < tolerance;
}

QString rectText(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

/** The clip as the preview and the export draw it now: the capture's copy of @p item. */
std::shared_ptr<const QMAVMainItem> capturedClip(const QMAVBaseItemPtr &item)
{
    const QMAVRenderSnapshotPtr snapshot = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance());
    for (const QMAVRenderSnapshot::MainClip &clip : snapshot->mainClips())
        if (std::abs(clip.start - CMTimeGetSeconds(item->startTime())) < 1e-9)
            return clip.item;
    return {};
}

} // namespace

/**
 * The crop and blur panels as the user reaches them in the running main
 * window: opened from the clip's menu or by the edit bar's notifications,
 * boxes dragged with the pointer, the results checked in the preview, an
 * exported frame and a project saved and opened again.
 */
class tst_CropBlurPanelsInWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editBarOpensCropThenBlurAndTheClipMenuOffersNeither();
    void cropDraggedShowsInPreviewExportAndReopenedProject();
    void blurAreasShowInPreviewExportAndReopenedProject();
    void cancelGivesBackTheOpeningPicture_data();
    void cancelGivesBackTheOpeningPicture();
    void cancelAndOkEndTheEditAndPostNothing_data();
    void cancelAndOkEndTheEditAndPostNothing();
    void openPanelSavesTheClipAsItIsAndTakeDownEndsTheEditOnce_data();
    void openPanelSavesTheClipAsItIsAndTakeDownEndsTheEditOnce();
    void pictureIsTheSourceFrameUnderThePlayhead();
    void withoutPictureNothingIsWritten_data();
    void withoutPictureNothingIsWritten();
    void blurBoxesSpreadComeToTheFrontAndSurviveResizes();
    void ratioLockShapesTheCropToTheProject();
    void turnedFileIsCroppedWhereThePanelShowsIt();

private:
    QMBasicTrackView *clipOf(const QMAVBaseItemPtr &item);
    void selectClip(const QMAVBaseItemPtr &item);
    QMCutEditView *openCrop(const QMAVBaseItemPtr &item);
    QMGaussEditView *openBlur(const QMAVBaseItemPtr &item);
    /** The preview's picture at @p at once it is the compositor's picture of the project. */
    QImage previewAt(const CMTime &at, const char *what);
    void openInFreshProgram(const QString &file);

    QTemporaryDir m_dir;
    QString m_pattern;
    QString m_blue;
    QString m_image;
    QPointer<QMMainWindow> m_window;
    std::unique_ptr<FakeShellPrompts> m_prompts;
};

void tst_CropBlurPanelsInWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_pattern = MediaFixtures::testPatternVideo(m_dir.path(), QStringLiteral("pattern.mp4"), 6.0, QSize(160, 120));
    m_blue = MediaFixtures::solidVideo(m_dir.path(), QStringLiteral("blue.mp4"), Qt::blue, 2.0, QSize(160, 120));
    m_image = MediaFixtures::solidImage(m_dir.path(), QStringLiteral("still.png"), QColor(40, 160, 90));
    QVERIFY(!m_pattern.isEmpty() && !m_blue.isEmpty() && !m_image.isEmpty());
}

void tst_CropBlurPanelsInWindow::init()
{
    resetProgram();
    setDispatchTimeScale(0.01);
    m_prompts = std::make_unique<FakeShellPrompts>();
    m_window = showMainWindowWithPanels();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Blue 0–2 s, the test pattern 2–8 s, the still after.
    postFile(1, m_blue);
    postFile(1, m_pattern);
    postFile(1, m_image);
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
    QCOMPARE(mainItemsOf<QMAVVideoItem>().size(), 2);
    QCOMPARE(mainItemsOf<QMAVPhotoItem>().size(), 1);
    QMAVVideoPlayer::sharedInstance().pause();
    manager().setProjectChange(false);
}

void tst_CropBlurPanelsInWindow::cleanup()
{
    m_prompts.reset();
    resetProgram();
    clearEditPanelLoaders();
    setDispatchTimeScale(1.0);
}

QMBasicTrackView *tst_CropBlurPanelsInWindow::clipOf(const QMAVBaseItemPtr &item)
{
    QMBasicTrackView *clip = nullptr;
    [&] { QTRY_VERIFY((clip = clipViewOf(m_window, item)) && clip->isVisible()); }();
    return clip;
}

void tst_CropBlurPanelsInWindow::selectClip(const QMAVBaseItemPtr &item)
{
    QMBasicTrackView *clip = clipOf(item);
    QVERIFY(clip);
    QTest::mouseClick(clip->dragView(), Qt::LeftButton, {}, clip->dragView()->rect().center());
    QVERIFY(QMTrackManager::trackManager().commands().isSelected(item));
}

// The edit bar's crop button: the crop panel on the selected main-track clip.
QMCutEditView *tst_CropBlurPanelsInWindow::openCrop(const QMAVBaseItemPtr &item)
{
    selectClip(item);
    QWidget *button = m_window->trackView()->editBar()->trackCutBtn();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QMCutEditView *panel = m_window->cutEditView();
    if (panel)
        [&] { QTRY_VERIFY(panel->isVisible()); }();
    return panel;
}

// The edit bar's blur button: the blur panel on the selected clip.
QMGaussEditView *tst_CropBlurPanelsInWindow::openBlur(const QMAVBaseItemPtr &item)
{
    selectClip(item);
    QWidget *button = m_window->trackView()->editBar()->trackGaussEditBtn();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QMGaussEditView *panel = m_window->gaussEditView();
    if (panel)
        [&] { QTRY_VERIFY(panel->isVisible()); }();
    return panel;
}

QImage tst_CropBlurPanelsInWindow::previewAt(const CMTime &at, const char *what)
{
    QMAVVideoPlayer &player = QMAVVideoPlayer::sharedInstance();
    player.pause();
    player.seekToTime(at);
    QMAVPlayerWrapperView *view = m_window->preView()->playBgView();
    QMAVCompositor compositor;
    // The paused preview follows the item's revision by itself.
    const auto matches = [&] {
        if (std::abs(view->pictureSeconds() - CMTimeGetSeconds(at)) > 1e-6 || view->picture().isNull())
            return false;
        const auto snapshot = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance(), player.captureOptions());
        return meanDifference(view->picture(), compositor.compose(*snapshot, view->pictureSeconds(), view->picture().size()))
               < 1.5;
    };
    if (!QTest::qWaitFor(matches, 20000)) {
        qWarning("%s", what);
        return {};
    }
    return view->picture();
}

void tst_CropBlurPanelsInWindow::openInFreshProgram(const QString &file)
{
    resetProgram();
    setDispatchTimeScale(0.01);
    QMMainWindow::installEditPanelLoaders();
    m_window = loadForNib<QMMainWindow>(nullptr);
    m_window->makeKeyAndOrderFront();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(m_window->host().session().openProjectFile(file));
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());
}

// ---- Tests ----------------------------------------------------------------------------------------

void tst_CropBlurPanelsInWindow::editBarOpensCropThenBlurAndTheClipMenuOffersNeither()
{
    const auto pattern = mainItemsOf<QMAVVideoItem>().at(1);
    // A right click on the clip opens the lane's menu: crop and blur are not in it.
    QMBasicTrackView *clip = clipOf(pattern);
    QVERIFY(clip);
    QTest::mousePress(clip->dragView(), Qt::RightButton, {}, clip->dragView()->rect().center());
    QMMenu *menu = nullptr;
    QTRY_VERIFY([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *candidate = qobject_cast<QMMenu *>(top); candidate && candidate->isVisible())
                menu = candidate;
        return menu != nullptr;
    }());
    QStringList titles;
    for (QMMenuItem *item : menu->items())
        if (!item->isSeparator())
            titles << item->title();
    menu->close();
    QVERIFY(titles.contains(AppSettings::GetAppLang(QStringLiteral("edit"))));
    QVERIFY2(!titles.contains(AppSettings::GetAppLang(QStringLiteral("crop"))), qPrintable(titles.join(u',')));
    QVERIFY2(!titles.contains(AppSettings::GetAppLang(QStringLiteral("blur"))), qPrintable(titles.join(u',')));

    // The edit bar's buttons open them on the selected clip.
    QPointer<QMCutEditView> crop = openCrop(pattern);
    QVERIFY(crop);
    QCOMPARE(crop->baseItem(), std::static_pointer_cast<QMAVBaseItem>(pattern));
    QVERIFY(QMTrackManager::trackManager().commands().isSelected(pattern));
    QCOMPARE(QMAVBuilder::sharedInstance().editItem(), std::static_pointer_cast<QMAVBaseItem>(pattern));

    QMGaussEditView *blur = openBlur(pattern);
    QVERIFY(blur);
    QTRY_VERIFY(!crop);
    QCOMPARE(blur->baseItem(), std::static_pointer_cast<QMAVBaseItem>(pattern));
    // The crop panel's take-down ended its edit before the blur panel's began.
    QCOMPARE(QMAVBuilder::sharedInstance().editItem(), std::static_pointer_cast<QMAVBaseItem>(pattern));
    QVERIFY(!manager().projectChange());
}

void tst_CropBlurPanelsInWindow::cropDraggedShowsInPreviewExportAndReopenedProject()
{
    const auto pattern = mainItemsOf<QMAVVideoItem>().at(1);
    const CMTime at = pattern->startTime() + CMTimeMake(900, 600);
    QMAVCompositor compositor;
    const QMAVRenderSnapshotPtr before = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance());
    const QImage uncropped = compositor.compose(*before, CMTimeGetSeconds(at), QSize(320, 180));

    QMCutEditView *panel = openCrop(pattern);
    QVERIFY(panel);
    QCOMPARE(QMAVBuilder::sharedInstance().editItem(), std::static_pointer_cast<QMAVBaseItem>(pattern));
    QMEditPictureArea *area = panel->cutBgView();
    QTRY_VERIFY(panel->dragView() && panel->dragView()->isVisible());
    QMdraDEditView *box = panel->dragView();
    QCOMPARE(area->pictureSize(), QSizeF(160, 120));
    // Uncropped: the box's border lies on the whole picture.
    QVERIFY(closeTo(box->updataFrame(), area->pictureFrame(), 1e-9));
    const double k = area->scale();
    QVERIFY(k > 0);

    // The left-bottom handle 30 right and 20 up, the right-top handle 25 left and 15 down.
    const QPointF leftBottom = boxPoint(box, QPointF(4, 4));
    drag(box, leftBottom, leftBottom + QPointF(30, -20));
    const QPointF rightTop = boxPoint(box, QPointF(box->frame().width() - 4, box->frame().height() - 4));
    drag(box, rightTop, rightTop + QPointF(-25, 15));
    const QRectF expected(30 / k, 20 / k, 160 - 55 / k, 120 - 35 / k);
    QVERIFY2(closeTo(pattern->cropFrame(), expected, 1e-6),
             qPrintable(rectText(pattern->cropFrame()) + QStringLiteral(" expected ") + rectText(expected)));
    QCOMPARE(pattern->scaleSize(), QSizeF(1, 1));
    QVERIFY(manager().projectChange());
    QCOMPARE(box->updataFrame(), QMDragBoxGeometry::contentForFrame(box->frame()));

    // The preview shows the crop while the panel is open.
    const QImage shown = previewAt(at, "the preview does not show the crop");
    QVERIFY(!shown.isNull());

    // OK keeps it and ends the edit.
    QPointer<QMCutEditView> confirmed(panel);
    click(panel->sureBtn());
    QTRY_VERIFY(!confirmed);
    QVERIFY(!QMAVBuilder::sharedInstance().editItem());
    QVERIFY(closeTo(pattern->cropFrame(), expected, 1e-6));

    // The exported frame is the compositor's cropped picture, not the uncropped one.
    const QMAVRenderSnapshotPtr after = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance());
    const QImage cropped = compositor.compose(*after, CMTimeGetSeconds(at), QSize(320, 180));
    QVERIFY(meanDifference(cropped, uncropped) > 10);
    const QString movie = m_dir.filePath(QStringLiteral("cropped.mp4"));
    QVERIFY(ExportTestSupport::exportProject(movie, QStringLiteral("320x180")));
    const QImage exported = ExportTestSupport::exportedFrame(movie, CMTimeGetSeconds(at));
    QCOMPARE(exported.size(), QSize(320, 180));
    const double toNew = meanDifference(exported, cropped);
    const double toOld = meanDifference(exported, uncropped);
    QVERIFY2(toNew < 8.0 && toOld > toNew + 5, qPrintable(QStringLiteral("%1 %2").arg(toNew).arg(toOld)));

    // Saved, and opened in a fresh program: the same crop, the same picture.
    const QString file = m_dir.filePath(QStringLiteral("cropped.ve"));
    QVERIFY(manager().saveCurrentVallueWithFilePath(file));
    const QRectF saved = pattern->cropFrame();
    openInFreshProgram(file);
    const auto reread = mainItemsOf<QMAVVideoItem>().value(1);
    QVERIFY(reread);
    QVERIFY(closeTo(reread->cropFrame(), saved, 1e-9));
    const QImage reopened =
        compositor.compose(*QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance()), CMTimeGetSeconds(at), QSize(320, 180));
    QVERIFY(meanDifference(reopened, cropped) < 1.0);
    // Opening the panel again puts the box on the stored crop.
    QMCutEditView *again = openCrop(reread);
    QVERIFY(again);
    QTRY_VERIFY(again->dragView() && again->dragView()->isVisible());
    const std::optional<QRectF> onArea = again->cutBgView()->areaRectForPictureRect(saved);
    QVERIFY(onArea);
    QVERIFY(closeTo(again->dragView()->updataFrame(), *onArea, 1e-9));
}

void tst_CropBlurPanelsInWindow::blurAreasShowInPreviewExportAndReopenedProject()
{
    const auto pattern = mainItemsOf<QMAVVideoItem>().at(1);
    const CMTime at = pattern->startTime() + CMTimeMake(600, 600);
    QMAVCompositor compositor;
    const QSize out(320, 180);
    const QImage sharp = compositor.compose(*QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance()),
                                            CMTimeGetSeconds(at), out);

    QMGaussEditView *panel = openBlur(pattern);
    QVERIFY(panel);
    QMEditPictureArea *area = panel->cutBgView();
    QTRY_VERIFY(area->hasPicture());
    QVERIFY(panel->dragViews().isEmpty());
    QVERIFY(!panel->deleteItemBtn()->isEnabled());

    // Two areas: the first box moved to the picture's left-top corner, the second enlarged by its right-bottom handle.
    click(panel->addItemBtn());
    QCOMPARE(panel->dragViews().size(), 1);
    QMdraDEditView *first = panel->dragViews().first();
    const QPointF body = boxPoint(first, QPointF(first->frame().width() / 2, first->frame().height() / 2));
    drag(first, body, body + QPointF(-400, -400));
    QCOMPARE(first->frame().topLeft(), QPointF(first->maxFrame().left(), first->maxFrame().bottom() - first->frame().height()));
    click(panel->addItemBtn());
    QCOMPARE(panel->dragViews().size(), 2);
    QMdraDEditView *second = panel->dragViews().first();
    QVERIFY(second != first);
    const QPointF corner = boxPoint(second, QPointF(second->frame().width() - 4, 4));
    drag(second, corner, corner + QPointF(30, 20));
    // Full strength.
    slide(panel->sizeValueSlider(), 100);
    QCOMPARE(pattern->gaussLevel(), 100.0);
    QCOMPARE(panel->sizeValue()->text(), QStringLiteral("100"));

    // Front box last; each area is its box's content in picture units.
    const QList<QRectF> areas = pattern->gaussAreas();
    QCOMPARE(areas.size(), 2);
    QVERIFY(closeTo(areas.at(1), *area->pictureRectForAreaRect(second->updataFrame()), 1e-9));
    QVERIFY(closeTo(areas.at(0), *area->pictureRectForAreaRect(first->updataFrame()), 1e-9));
    const QRectF picture = QRectF(QPointF(0, 0), area->pictureSize()).adjusted(-1e-9, -1e-9, 1e-9, 1e-9);
    for (const QRectF &one : areas)
        QVERIFY2(picture.contains(one), qPrintable(rectText(one)));
    // The first area lies in the picture's left-top corner (y-up: its top is the picture's top).
    QVERIFY(std::abs(areas.at(0).x()) < 1e-9 && std::abs(areas.at(0).bottom() - 120) < 1e-9);
    QVERIFY(manager().projectChange());

    QVERIFY(!previewAt(at, "the preview does not show the blur").isNull());
    QPointer<QMGaussEditView> confirmed(panel);
    click(panel->sureBtn());
    QTRY_VERIFY(!confirmed);
    QCOMPARE(pattern->gaussAreas(), areas);

    // In the export: blurred where the areas are, as the compositor blurs them, and sharp elsewhere.
    const QImage blurred = compositor.compose(*QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance()),
                                              CMTimeGetSeconds(at), out);
    const QString movie = m_dir.filePath(QStringLiteral("blurred.mp4"));
    QVERIFY(ExportTestSupport::exportProject(movie, QStringLiteral("320x180")));
    const QImage exported = ExportTestSupport::exportedFrame(movie, CMTimeGetSeconds(at));
    QCOMPARE(exported.size(), out);
    // The output shows the 160 × 120 picture 1.5 times as large, centred, y down.
    const auto band = [&](const QRectF &inPicture) {
        return QRectF(40 + inPicture.x() * 1.5, (120 - inPicture.bottom()) * 1.5, inPicture.width() * 1.5,
                      inPicture.height() * 1.5)
            .toAlignedRect()
            .intersected(QRect(QPoint(0, 0), out));
    };
    for (const QRectF &one : areas) {
        const QRect inside = band(one).adjusted(6, 6, -6, -6);
        QVERIFY(!inside.isEmpty());
        const double toNew = meanDifference(exported.copy(inside), blurred.copy(inside));
        const double toOld = meanDifference(exported.copy(inside), sharp.copy(inside));
        QVERIFY2(toNew < 8.0 && toOld > toNew + 5, qPrintable(QStringLiteral("%1 %2").arg(toNew).arg(toOld)));
    }
    // A corner far from both areas is untouched.
    const QRect clear(240, 150, 36, 26);
    QVERIFY(!band(areas.at(0)).intersects(clear) && !band(areas.at(1)).intersects(clear));
    QVERIFY(meanDifference(blurred.copy(clear), sharp.copy(clear)) < 0.5);

    // Saved, and opened in a fresh program.
    const QString file = m_dir.filePath(QStringLiteral("blurred.ve"));
    QVERIFY(manager().saveCurrentVallueWithFilePath(file));
    openInFreshProgram(file);
    const auto reread = mainItemsOf<QMAVVideoItem>().value(1);
    QVERIFY(reread);
    QCOMPARE(reread->gaussAreas().size(), 2);
    for (int i = 0; i < 2; ++i)
        QVERIFY(closeTo(reread->gaussAreas().at(i), areas.at(i), 1e-9));
    QCOMPARE(reread->gaussLevel(), 100.0);
    const QImage reopened = compositor.compose(*QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance()),
                                               CMTimeGetSeconds(at), out);
    QVERIFY(meanDifference(reopened, blurred) < 1.0);
    // Opened again, each box's border lies on its area; the last area is the front box.
    QMGaussEditView *again = openBlur(reread);
    QVERIFY(again);
    QTRY_COMPARE(again->dragViews().size(), 2);
    const std::optional<QRectF> front = again->cutBgView()->areaRectForPictureRect(areas.at(1));
    QVERIFY(front && closeTo(again->dragViews().first()->updataFrame(), *front, 1e-9));
}

void tst_CropBlurPanelsInWindow::cancelGivesBackTheOpeningPicture_data()
{
    QTest::addColumn<bool>("crop");
    QTest::newRow("crop") << true;
    QTest::newRow("blur") << false;
}

void tst_CropBlurPanelsInWindow::cancelGivesBackTheOpeningPicture()
{
    QFETCH(bool, crop);
    const auto pattern = mainItemsOf<QMAVVideoItem>().at(1);
    // A clip turned a quarter and cropped before, saved: the project is unchanged.
    pattern->setRadians(pattern->defaultRadians() + std::numbers::pi / 2);
    pattern->setCropFrame(QRectF(10, 20, 100, 80));
    pattern->setGaussAreas({QRectF(5, 5, 40, 30)});
    const QString file = m_dir.filePath(QStringLiteral("cancel.ve"));
    QVERIFY(manager().saveCurrentVallueWithFilePath(file));
    QVERIFY(!manager().projectChange());
    // Selected first, as the edit bar's buttons need: the selection is part of the item.
    selectClip(pattern);
    const QByteArray itemBefore = QMTimelineEdits::archiveOfItem(pattern);
    const CMTime at = pattern->startTime() + CMTimeMake(600, 600);
    const QImage pictureBefore = previewAt(at, "no preview before the panel");
    QVERIFY(!pictureBefore.isNull());

    if (crop) {
        QMCutEditView *panel = openCrop(pattern);
        QVERIFY(panel);
        QTRY_VERIFY(panel->dragView() && panel->dragView()->isVisible());
        // Open: the preview shows the default turn.
        QCOMPARE(capturedClip(pattern)->radians(), pattern->defaultRadians());
        click(panel->checkRatioBtn());
        QMdraDEditView *box = panel->dragView();
        const QPointF body = boxPoint(box, QPointF(box->frame().width() / 2, box->frame().height() / 2));
        drag(box, body, body + QPointF(-12, 9));
        const QPointF corner = boxPoint(box, QPointF(4, box->frame().height() - 4));
        drag(box, corner, corner + QPointF(20, -10));
        QVERIFY(pattern->cropFrame() != QRectF(10, 20, 100, 80));
        QVERIFY(manager().projectChange());
        QPointer<QMCutEditView> cancelled(panel);
        click(panel->cancelBtn());
        QTRY_VERIFY(!cancelled);
    } else {
        QMGaussEditView *panel = openBlur(pattern);
        QVERIFY(panel);
        QTRY_COMPARE(panel->dragViews().size(), 1);
        // Open: the preview shows the default turn and no crop.
        QCOMPARE(capturedClip(pattern)->radians(), pattern->defaultRadians());
        QCOMPARE(capturedClip(pattern)->cropFrame(), QRectF());
        click(panel->addItemBtn());
        click(panel->addItemBtn());
        QMdraDEditView *box = panel->dragViews().at(1);
        const QPointF body = boxPoint(box, QPointF(box->frame().width() / 2, box->frame().height() / 2));
        drag(box, body, body + QPointF(15, 5));
        click(panel->deleteItemBtn());
        slide(panel->sizeValueSlider(), 80);
        QCOMPARE(pattern->gaussAreas().size(), 2);
        QPointer<QMGaussEditView> cancelled(panel);
        click(panel->cancelBtn());
        QTRY_VERIFY(!cancelled);
    }
    // The item bit for bit, the project unchanged, the engine out of its edit mode.
    QCOMPARE(QMTimelineEdits::archiveOfItem(pattern), itemBefore);
    QVERIFY(!manager().projectChange());
    QVERIFY(!QMAVBuilder::sharedInstance().editItem());
    // The picture of the opening, bit for bit.
    QMAVVideoPlayer::sharedInstance().seekToTime(at);
    QMAVPlayerWrapperView *view = m_window->preView()->playBgView();
    QTRY_VERIFY(view->picture() == pictureBefore && std::abs(view->pictureSeconds() - CMTimeGetSeconds(at)) < 1e-6);
}

void tst_CropBlurPanelsInWindow::cancelAndOkEndTheEditAndPostNothing_data()
{
    QTest::addColumn<bool>("crop");
    QTest::addColumn<bool>("ok");
    QTest::newRow("crop, Cancel") << true << false;
    QTest::newRow("crop, OK") << true << true;
    QTest::newRow("blur, Cancel") << false << false;
    QTest::newRow("blur, OK") << false << true;
}

void tst_CropBlurPanelsInWindow::cancelAndOkEndTheEditAndPostNothing()
{
    QFETCH(bool, crop);
    QFETCH(bool, ok);
    const auto pattern = mainItemsOf<QMAVVideoItem>().at(1);
    QMBasicEditView *panel = crop ? static_cast<QMBasicEditView *>(openCrop(pattern))
                                  : static_cast<QMBasicEditView *>(openBlur(pattern));
    QVERIFY(panel);
    QCOMPARE(QMTrackManager::trackManager().commands().editedItem(), QMAVBaseItemPtr(pattern));
    QPointer<QMBasicEditView> open(panel);
    QMHoverButton *button = crop ? (ok ? m_window->cutEditView()->sureBtn() : m_window->cutEditView()->cancelBtn())
                                 : (ok ? m_window->gaussEditView()->sureBtn() : m_window->gaussEditView()->cancelBtn());
    Recorder recorder;
    click(button);
    // No end of edit is announced; the session's edit, the engine's edit mode and the panel end all the same.
    QVERIFY2(recorder.names.isEmpty(), qPrintable(recorder.names.join(QLatin1Char(' '))));
    QVERIFY(!QMTrackManager::trackManager().commands().editedItem());
    QVERIFY(!QMAVBuilder::sharedInstance().editItem());
    QTRY_VERIFY(!open);
    QVERIFY(!m_window->editPanel());
}

void tst_CropBlurPanelsInWindow::openPanelSavesTheClipAsItIsAndTakeDownEndsTheEditOnce_data()
{
    QTest::addColumn<bool>("crop");
    QTest::newRow("crop") << true;
    QTest::newRow("blur") << false;
}

void tst_CropBlurPanelsInWindow::openPanelSavesTheClipAsItIsAndTakeDownEndsTheEditOnce()
{
    QFETCH(bool, crop);
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    const auto pattern = mainItemsOf<QMAVVideoItem>().at(1);
    const auto blue = mainItemsOf<QMAVVideoItem>().at(0);
    const double turned = pattern->defaultRadians() - std::numbers::pi / 2;
    pattern->setRadians(turned);
    pattern->setCropFrame(QRectF(8, 8, 80, 60));
    QPointer<QWidget> panel = crop ? static_cast<QWidget *>(openCrop(pattern)) : static_cast<QWidget *>(openBlur(pattern));
    QVERIFY(panel);
    QCOMPARE(builder.editItem(), std::static_pointer_cast<QMAVBaseItem>(pattern));
    // The preview shows the default turn (and for blur no crop); the item keeps its own.
    QCOMPARE(capturedClip(pattern)->radians(), pattern->defaultRadians());
    QCOMPARE(capturedClip(pattern)->cropFrame(), crop ? QRectF(8, 8, 80, 60) : QRectF());
    QCOMPARE(pattern->radians(), turned);
    QCOMPARE(pattern->cropFrame(), QRectF(8, 8, 80, 60));

    // Saved meanwhile: the file holds the clip as it is, not as the panel shows it.
    const QString file = m_dir.filePath(QStringLiteral("open-panel.ve"));
    QVERIFY(manager().saveCurrentVallueWithFilePath(file));
    const auto read = QMProjectFile::read(file);
    QVERIFY(read);
    std::shared_ptr<QMAVVideoItem> saved;
    for (const QMTrackModelPtr &track : read->tracks)
        for (const QMAVBaseItemPtr &item : track->trackItems())
            if (auto video = std::dynamic_pointer_cast<QMAVVideoItem>(item); video && item->assetPath() == m_pattern)
                saved = video;
    QVERIFY(saved);
    QCOMPARE(saved->radians(), turned);
    QCOMPARE(saved->cropFrame(), QRectF(8, 8, 80, 60));

    // Ended from outside the panel (by the session): the panel goes, the preview shows the clip's own look.
    QVERIFY(manager().commands().endEdit(pattern));
    QVERIFY(!m_window->editPanel());
    QTRY_VERIFY(!panel);
    QVERIFY(!builder.editItem());
    QCOMPARE(capturedClip(pattern)->radians(), turned);
    QCOMPARE(capturedClip(pattern)->cropFrame(), QRectF(8, 8, 80, 60));

    // A double click on another clip replaces the panel the same way.
    panel = crop ? static_cast<QWidget *>(openCrop(pattern)) : static_cast<QWidget *>(openBlur(pattern));
    QVERIFY(panel);
    QCOMPARE(capturedClip(pattern)->radians(), pattern->defaultRadians());
    QMBasicTrackView *other = clipOf(blue);
    QVERIFY(other);
    QTest::mouseClick(other->dragView(), Qt::LeftButton, {}, other->dragView()->rect().center());
    QTest::mouseDClick(other->dragView(), Qt::LeftButton, {}, other->dragView()->rect().center());
    QTRY_VERIFY(qobject_cast<QMVideoEditView *>(m_window->editPanel()));
    QTRY_VERIFY(!panel);
    QCOMPARE(capturedClip(pattern)->radians(), turned);
    QCOMPARE(capturedClip(pattern)->cropFrame(), QRectF(8, 8, 80, 60));
    // The engine now plays the other clip alone, for its video panel: the crop or blur edit is over.
    QCOMPARE(builder.editItem(), std::static_pointer_cast<QMAVBaseItem>(blue));

    // A panel closed by OK and taken down later ends no edit begun since.
    QPointer<QWidget> second = crop ? static_cast<QWidget *>(openCrop(pattern)) : static_cast<QWidget *>(openBlur(pattern));
    QVERIFY(second);
    if (auto *cut = qobject_cast<QMCutEditView *>(second.data()))
        click(cut->sureBtn());
    else
        click(qobject_cast<QMGaussEditView *>(second.data())->sureBtn());
    QVERIFY(!builder.editItem());
    QVERIFY(!m_window->editPanel());
    QVERIFY(builder.beginEditMainItem(blue));
    if (auto *late = qobject_cast<QMBasicEditView *>(second.data()))
        late->removeView();
    QTRY_VERIFY(!second);
    QCOMPARE(builder.editItem(), std::static_pointer_cast<QMAVBaseItem>(blue));
    QCOMPARE(pattern->radians(), turned);
    QCOMPARE(pattern->radians(), turned);
    builder.endEdit();
}

void tst_CropBlurPanelsInWindow::pictureIsTheSourceFrameUnderThePlayhead()
{
    const auto pattern = mainItemsOf<QMAVVideoItem>().at(1);
    // In-point 1 s, speed 2: at 0.75 s into the clip the source is at 1 + 0.75 × 2 = 2.5 s.
    QVERIFY(manager().edits().trimStart(pattern, pattern->startTime() + CMTimeMake(600, 600)));
    QVERIFY(manager().edits().setSpeed(pattern, 2.0));
    QCOMPARE(CMTimeGetSeconds(pattern->sourceRange().start), 1.0);
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());

    QMCutEditView *panel = openCrop(pattern);
    QVERIFY(panel);
    QMEditPictureArea *area = panel->cutBgView();
    QMAVVideoPlayer::sharedInstance().seekToTime(pattern->startTime() + CMTimeMake(450, 600));
    QTRY_VERIFY(std::abs(area->pictureSourceSeconds() - 2.5) < 1e-6);
    const QImage expected =
        QMAVAssetThumb::copyImageAtTime(m_pattern, CMTimeMakeWithSeconds(2.5, 600), QSize()).convertToFormat(QImage::Format_RGB32);
    QTRY_VERIFY(meanDifference(area->picture(), expected) < 0.5);
    // Another playhead, another frame: the moving pattern differs.
    const QImage other =
        QMAVAssetThumb::copyImageAtTime(m_pattern, CMTimeMakeWithSeconds(3.5, 600), QSize()).convertToFormat(QImage::Format_RGB32);
    QVERIFY(meanDifference(expected, other) > 2);
    QMAVVideoPlayer::sharedInstance().seekToTime(pattern->startTime() + CMTimeMake(750, 600));
    QTRY_VERIFY(std::abs(area->pictureSourceSeconds() - 3.5) < 1e-6);
    QTRY_VERIFY(meanDifference(area->picture(), other) < 0.5);
}

void tst_CropBlurPanelsInWindow::withoutPictureNothingIsWritten_data()
{
    QTest::addColumn<bool>("crop");
    QTest::newRow("crop") << true;
    QTest::newRow("blur") << false;
}

void tst_CropBlurPanelsInWindow::withoutPictureNothingIsWritten()
{
    QFETCH(bool, crop);
    // A still whose file is damaged after it was placed.
    const QString broken = m_dir.filePath(crop ? QStringLiteral("broken-crop.png") : QStringLiteral("broken-blur.png"));
    QFile::remove(broken);
    QVERIFY(QFile::copy(m_image, broken));
    postFile(1, broken);
    QTRY_COMPARE(mainItemsOf<QMAVPhotoItem>().size(), 2);
    const auto still = mainItemsOf<QMAVPhotoItem>().at(1);
    QCOMPARE(still->assetPath(), broken);
    {
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a picture");
    }
    manager().setProjectChange(false);
    const QByteArray before = QMTimelineEdits::archiveOfItem(still);
    if (crop) {
        QMCutEditView *panel = openCrop(still);
        QVERIFY(panel);
        QVERIFY(!panel->cutBgView()->hasPicture());
        QTRY_VERIFY(panel->cutBgView()->placeholder()->isVisible());
        QVERIFY(!panel->dragView() || !panel->dragView()->isVisible());
        click(panel->sureBtn());
    } else {
        QMGaussEditView *panel = openBlur(still);
        QVERIFY(panel);
        QTRY_VERIFY(panel->cutBgView()->placeholder()->isVisible());
        QVERIFY(!panel->addItemBtn()->isEnabled());
        panel->clickAdd();
        QVERIFY(panel->dragViews().isEmpty());
        click(panel->sureBtn());
    }
    QTRY_VERIFY(!m_window->editPanel());
    QCOMPARE(QMTimelineEdits::archiveOfItem(still), before);
    QVERIFY(!manager().projectChange());
}

void tst_CropBlurPanelsInWindow::blurBoxesSpreadComeToTheFrontAndSurviveResizes()
{
    const auto pattern = mainItemsOf<QMAVVideoItem>().at(1);
    QMGaussEditView *panel = openBlur(pattern);
    QVERIFY(panel);
    QTRY_VERIFY(panel->cutBgView()->hasPicture());
    click(panel->addItemBtn());
    click(panel->addItemBtn());
    click(panel->addItemBtn());
    const QList<QMdraDEditView *> boxes = panel->dragViews();
    QCOMPARE(boxes.size(), 3);
    // Each new box on the picture, 10 points further along both axes than the one before.
    for (QMdraDEditView *box : boxes)
        QVERIFY2(box->maxFrame().contains(box->frame()), "a new box leaves the picture");
    QCOMPARE(boxes.at(1)->frame().topLeft() - boxes.at(2)->frame().topLeft(), QPointF(10, 10));
    QCOMPARE(boxes.at(0)->frame().topLeft() - boxes.at(1)->frame().topLeft(), QPointF(10, 10));

    // A press brings the back box to the front; Delete takes it.
    QMdraDEditView *back = boxes.at(2);
    const QPointF inBack = boxPoint(back, QPointF(back->frame().width() - 12, 12));
    press(back, inBack);
    release(back, inBack);
    QCOMPARE(panel->dragViews().first(), back);
    QPointer<QMdraDEditView> deleted(back);
    click(panel->deleteItemBtn());
    QCOMPARE(panel->dragViews().size(), 2);
    QTRY_VERIFY(!deleted);
    QCOMPARE(pattern->gaussAreas().size(), 2);

    // A resize in the middle of a drag keeps the box under the pointer and places every box on its area again.
    QMdraDEditView *held = panel->dragViews().first();
    QPointer<QMdraDEditView> alive(held);
    const QPointF grab = boxPoint(held, QPointF(held->frame().width() / 2, held->frame().height() / 2));
    press(held, grab);
    moveTo(held, grab + QPointF(5, 0));
    m_window->resize(m_window->width() + 120, m_window->height() + 40);
    QTRY_VERIFY(panel->cutBgView()->scale() > 0);
    QVERIFY(alive);
    const QList<QRectF> areas = pattern->gaussAreas();
    for (int i = 0; i < 2; ++i) {
        QMdraDEditView *box = panel->dragViews().at(i);
        QVERIFY(closeTo(*panel->cutBgView()->areaRectForPictureRect(areas.at(1 - i)), box->updataFrame(), 1e-9));
    }
    release(held, grab + QPointF(5, 0));
    QVERIFY(alive);
    QCOMPARE(panel->dragViews().size(), 2);

    // Delete down to none: an empty list, Delete disabled.
    click(panel->deleteItemBtn());
    click(panel->deleteItemBtn());
    QVERIFY(pattern->gaussAreas().isEmpty());
    QVERIFY(!panel->deleteItemBtn()->isEnabled());
}

void tst_CropBlurPanelsInWindow::ratioLockShapesTheCropToTheProject()
{
    const auto pattern = mainItemsOf<QMAVVideoItem>().at(1);
    QMCutEditView *panel = openCrop(pattern);
    QVERIFY(panel);
    QTRY_VERIFY(panel->dragView() && panel->dragView()->isVisible());
    QVERIFY(!pattern->keepAspectRatio());
    click(panel->checkRatioBtn());
    QCOMPARE(panel->checkRatioBtn()->state(), int(QMCheckHoverButton::On));
    QVERIFY(pattern->keepAspectRatio());
    // The project is 16:9: the box and the crop take its ratio at once (the whole frame, margins included).
    const double scale = QMAVBuilder::sharedInstance().preViewRatio() == 0 ? 0.5625 : -1;
    QCOMPARE(scale, 0.5625);
    QMdraDEditView *box = panel->dragView();
    QVERIFY(std::abs(box->frame().height() / box->frame().width() - scale) < 1e-9);
    QVERIFY(closeTo(pattern->cropFrame(), *panel->cutBgView()->pictureRectForAreaRect(box->updataFrame()), 1e-9));
    // A locked drag of the mid-right handle keeps it.
    const QPointF handle = boxPoint(box, QPointF(box->frame().width() - 4, box->frame().height() / 2));
    drag(box, handle, handle + QPointF(-40, 0));
    QVERIFY(std::abs(box->frame().height() / box->frame().width() - scale) < 1e-9);
    QVERIFY(closeTo(pattern->cropFrame(), *panel->cutBgView()->pictureRectForAreaRect(box->updataFrame()), 1e-9));
    click(panel->sureBtn());
    QTRY_VERIFY(!m_window->editPanel());
    QVERIFY(pattern->keepAspectRatio());
}

void tst_CropBlurPanelsInWindow::turnedFileIsCroppedWhereThePanelShowsIt()
{
    // Stored red over blue, shown after a quarter turn: the panel shows it upright, as the preview does.
    const QString turned = MediaFixtures::rotatedVideo(m_dir.path(), QStringLiteral("turned.mp4"), 90, 2.0);
    QVERIFY(!turned.isEmpty());
    postFile(1, turned);
    QTRY_COMPARE(mainItemsOf<QMAVVideoItem>().size(), 3);
    const auto video = mainItemsOf<QMAVVideoItem>().at(2);
    QCOMPARE(video->assetPath(), turned);
    QTRY_VERIFY(!QMAVBuilder::sharedInstance().isUpdateScheduled());

    QMCutEditView *panel = openCrop(video);
    QVERIFY(panel);
    QMEditPictureArea *area = panel->cutBgView();
    QTRY_VERIFY(panel->dragView() && panel->dragView()->isVisible());
    QCOMPARE(area->pictureSize(), QSizeF(320, 240));
    QCOMPARE(area->uprightSize(), QSizeF(240, 320));
    const QImage picture = area->picture();
    const QColor left = picture.pixelColor(picture.width() / 4, picture.height() / 2);
    const QColor right = picture.pixelColor(picture.width() * 3 / 4, picture.height() / 2);
    // The turn puts the two colours side by side.
    QVERIFY2(std::abs(left.red() - right.red()) > 100, qPrintable(left.name() + QLatin1Char(' ') + right.name()));

    // The mid-left handle dragged to the middle: the right half as the panel shows it.
    QMdraDEditView *box = panel->dragView();
    const double half = area->pictureFrame().width() / 2;
    const QPointF handle = boxPoint(box, QPointF(4, box->frame().height() / 2));
    drag(box, handle, handle + QPointF(half, 0));
    QVERIFY(std::abs(video->cropFrame().height() - 120) < 1.0);
    QVERIFY(std::abs(video->cropFrame().width() - 320) < 1e-6);
    const CMTime at = video->startTime() + CMTimeMake(600, 600);
    QVERIFY(!previewAt(at, "the preview does not show the turned crop").isNull());
    click(panel->sureBtn());
    QTRY_VERIFY(!m_window->editPanel());

    // The composition shows that half alone, filling the picture: the right half's colour, not the left's.
    QMAVCompositor compositor;
    const QImage composed = compositor.compose(*QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance()),
                                               CMTimeGetSeconds(at), QSize(320, 180));
    const QColor middle = composed.pixelColor(160, 90);
    QVERIFY2(std::abs(middle.red() - right.red()) < 40 && std::abs(middle.blue() - right.blue()) < 40,
             qPrintable(middle.name() + QStringLiteral(" shown for ") + right.name()));
}

OVRIN_TEST_MAIN(tst_CropBlurPanelsInWindow)
#include "tst_CropBlurPanelsInWindow.moc"
