#include "Engine/AVEditor/CompositionTestSupport.h"
#include "Engine/AVEditor/Media/QMAVFrameSource.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Engine/AVEditor/QMAssetExport.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Preview/BoxTestSupport.h"
#include "Preview/ExportTestSupport.h"
#include "Preview/QMAVEditDragView.h"
#include "Preview/QMAVPlayerWrapperView.h"
#include "Preview/QMAVPreView.h"
#include "Preview/QMAVTextEditDragView.h"
#include "Preview/QMDragBoxGeometry.h"
#include "Preview/QMTextFieldEdit.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/DispatchPump.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMProjectFile.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTimelineCheck.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"
#include "Project/QMTrackModel.h"
#include "Utils/AppSettings.h"

#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

using namespace CompositionTestSupport;
using namespace BoxTestSupport;
using namespace ExportTestSupport;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

QMAVVideoPlayer &wrappedPlayer()
{
    return QMAVVideoPlayer::sharedInstance();
}

void post(const QString &name, const QMAVBaseItemPtr &item)
{
    NotificationCenter::defaultCenter().postNotificationName(name, QMAVBaseItem::toVariant(item));
}

// Puts @p item (registered by the test) on a track of the project, where it lies, and has the
// timeline's edit session edit it, as a double click on its clip does.
bool edit(const QMAVBaseItemPtr &item)
{
    if (!edits().trackOf(item)) {
        builder().removeAsset(item);
        const bool main = std::dynamic_pointer_cast<QMAVMainItem>(item) != nullptr;
        if (main && !edits().firstTrack(QMAVTrackCode::MainVideo)) {
            QList<QMTrackModelPtr> tracks = manager().tracklists();
            tracks.prepend(std::make_shared<QMTrackModel>(QMAVTrackCode::MainVideo, 0));
            edits().replaceTracks(tracks);
        }
        if (!(main ? edits().placeMain(item) : edits().placeAt(item, item->startTime())))
            return false;
    }
    return manager().commands().beginEdit(item);
}

bool endEdit(const QMAVBaseItemPtr &item)
{
    return manager().commands().endEdit(item);
}

// The posts of one name, with their objects.
struct Posts : QObject
{
    explicit Posts(const QString &name)
    {
        NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification &n) {
            objects << QMAVBaseItem::fromVariant(n.object);
        });
    }
    QList<QMAVBaseItemPtr> objects;
};

std::shared_ptr<QMAVTextLayerItem> textLayer(const QString &text, const QRectF &frame)
{
    auto layer = std::make_shared<QMAVTextLayerItem>();
    layer->setText(text);
    layer->setFrame(frame);
    return layer;
}

bool close(const QRectF &a, const QRectF &b, double tolerance = 0.01)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance
           && std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

QString text(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The left and right ends (exclusive) of the light pixels of @p image in the rows @p rows; (-1, -1) when none.
QPair<int, int> lightColumns(const QImage &image, const QRect &rows)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int left = -1;
    int right = -1;
    for (int y = std::max(0, rows.top()); y <= std::min(argb.height() - 1, rows.bottom()); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            if (qAlpha(p) > 128 && qGray(p) > 160) {
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x + 1);
            }
        }
    }
    return {left, right};
}

} // namespace

class tst_QMAVPlayerWrapperView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pictureLayerGetsABoxAndIsHiddenInThePreviewOnly();
    void videoLayerGetsABoxWithItsFirstFrame();
    void titleBoxesStartLockedButOne_data();
    void titleBoxesStartLockedButOne();
    void pressingTheTitlePictureMakesItTheLiveBox();
    void mainClipOnlySwitchesTheEditMode();
    void endOfAnEditRemovesOnlyItsOwnBoxes();
    void maskAndResetFollowTheirItem();
    void styleChangeReloadsTheLiveTextBox();
    void typingSurvivesASelectionChangeMidEdit();
    void boxesFollowTheViewSize();

    void draggedLayerIsAtItsNewPlaceInPreviewExportAndFile();
    void typedTitleTextIsInTheItemPreviewAndExport();
    void aTitleAboveAPictureLayerStaysAboveItsBox();
    void titleTextKeepsItsPlaceInItsBox_data();
    void titleTextKeepsItsPlaceInItsBox();

private:
    QMAVPlayerWrapperView *makeOverlay(QWidget &host);
    std::shared_ptr<QMAVPhotoLayerItem> addPhotoLayer(const QRectF &frame);
    QTemporaryDir m_dir;
    QString m_red;
    QString m_blueClip;
};

void tst_QMAVPlayerWrapperView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_red = MediaFixtures::solidImage(m_dir.path(), QStringLiteral("red.png"), kRed, QSize(64, 32));
    m_blueClip = MediaFixtures::solidVideo(m_dir.path(), QStringLiteral("blue.mp4"), kBlue, 3.0, QSize(64, 36), false);
    QVERIFY(!m_red.isEmpty() && !m_blueClip.isEmpty());
}

void tst_QMAVPlayerWrapperView::init()
{
    setDispatchTimeScale(0.05);
    QMAVVideoPlayer::resetSharedInstanceForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
    QMTrackManager::resetForTests();
    AppSettings::resetLanguageForTests();
    AppSettings::readEnglishLang();
}

void tst_QMAVPlayerWrapperView::cleanup()
{
    QMAVVideoPlayer::resetSharedInstanceForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
    setDispatchTimeScale(1.0);
}

QMAVPlayerWrapperView *tst_QMAVPlayerWrapperView::makeOverlay(QWidget &host)
{
    host.resize(640, 360);
    auto *overlay = loadForNib<QMAVPlayerWrapperView>(&host);
    overlay->resize(640, 360); // half the 1280 × 720 picture
    host.show();
    return overlay;
}

std::shared_ptr<QMAVPhotoLayerItem> tst_QMAVPlayerWrapperView::addPhotoLayer(const QRectF &frame)
{
    auto layer = QMAVPhotoLayerItem::initWithAssetURL_atTime(url(m_red), at600(0));
    layer->setFrame(frame);
    builder().addAsset(layer);
    return layer;
}

void tst_QMAVPlayerWrapperView::pictureLayerGetsABoxAndIsHiddenInThePreviewOnly()
{
    QWidget host;
    QMAVPlayerWrapperView *overlay = makeOverlay(host);
    const auto layer = addPhotoLayer(QRectF(100, 100, 400, 200));
    QVERIFY(edit(layer));

    QCOMPARE(overlay->dragViews().size(), 1);
    auto *box = qobject_cast<QMAVEditDragView *>(overlay->dragViews().first());
    QVERIFY(box);
    QCOMPARE(box->frame(), QRectF(96, 96, 408, 208));
    QCOMPARE(box->stackItem(), layer);
    QVERIFY(!box->nonCanDrag());
    QVERIFY(!box->textEdit());
    QCOMPARE(box->delegate(), overlay);
    QCOMPARE(box->geometry(), QRect(48, 208, 204, 104)); // y-up points at half size
    QVERIFY(near(box->image().pixel(10, 10), kRed));
    // The player goes on drawing the item in its place among the layers; the box shows its border and handles.
    QVERIFY(!box->standsIn());
    QVERIFY(!wrappedPlayer().captureOptions().hiddenItems.contains(layer.get()));
    // While the box plays a motion it stands in for the item, which the player leaves out meanwhile;
    // the item itself carries nothing of that.
    box->playMotion(1, 0.5);
    QVERIFY(box->standsIn());
    QVERIFY(wrappedPlayer().captureOptions().hiddenItems.contains(layer.get()));
    QVERIFY(overlay->hiddenItems().contains(layer.get()));
    QTRY_VERIFY(!box->standsIn());
    QVERIFY(!wrappedPlayer().captureOptions().hiddenItems.contains(layer.get()));
    box->playMotion(1, 60.0);
    QVERIFY(wrappedPlayer().captureOptions().hiddenItems.contains(layer.get()));

    QVERIFY(endEdit(layer));
    QVERIFY(overlay->dragViews().isEmpty());
    QVERIFY(wrappedPlayer().captureOptions().hiddenItems.isEmpty());
    QCOMPARE(layer->frame(), QRectF(100, 100, 400, 200));

    // An item with an empty frame gets an 8 × 8 box at (-4, -4).
    layer->setFrame(QRectF());
    QVERIFY(edit(layer));
    QCOMPARE(overlay->dragViews().first()->frame(), QRectF(-4, -4, 8, 8));
}

void tst_QMAVPlayerWrapperView::videoLayerGetsABoxWithItsFirstFrame()
{
    QWidget host;
    QMAVPlayerWrapperView *overlay = makeOverlay(host);
    auto video = QMAVVideoStackItem::initWithAssetURL_atTime(url(m_blueClip), at600(0));
    video->setMaskImageName(QMAVEffectCodes::MaskCircle);
    builder().addAsset(video);
    QVERIFY(edit(video));
    auto *box = qobject_cast<QMAVEditDragView *>(overlay->dragViews().value(0));
    QVERIFY(box);
    QCOMPARE(box->frame(), QMDragBoxGeometry::frameForContent(video->frame()));
    // The mask was applied at once: the still went into the mask view.
    QCOMPARE(box->appliedMaskName(), QMAVEffectCodes::MaskCircle);
    QVERIFY(box->image().isNull());
    QVERIFY(box->existingMaskView());
    const QImage cut = box->existingMaskView()->image();
    QVERIFY(near(cut.pixel(cut.width() / 2, cut.height() / 2), kBlue));
}

void tst_QMAVPlayerWrapperView::titleBoxesStartLockedButOne_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<int>("texts");
    QTest::addColumn<QList<bool>>("locked");
    QTest::newRow("picture and two texts") << true << 2 << QList<bool>{true, false, true};
    // The first text's box is live, the one the text panel edits first.
    QTest::newRow("two texts") << false << 2 << QList<bool>{false, true};
    QTest::newRow("one text") << false << 1 << QList<bool>{false};
    QTest::newRow("picture and one text") << true << 1 << QList<bool>{true, false};
}

void tst_QMAVPlayerWrapperView::titleBoxesStartLockedButOne()
{
    QFETCH(bool, withPicture);
    QFETCH(int, texts);
    QFETCH(QList<bool>, locked);
    QWidget host;
    QMAVPlayerWrapperView *overlay = makeOverlay(host);
    auto title = std::make_shared<QMAVRichTextItem>();
    if (withPicture) {
        auto picture = QMAVPhotoLayerItem::initWithAssetURL_atTime(url(m_red), at600(0));
        picture->setFrame(QRectF(0, 0, 1280, 720));
        title->setPhotoLayer(picture);
    }
    QList<std::shared_ptr<QMAVTextLayerItem>> layers;
    for (int i = 0; i < texts; ++i)
        layers << textLayer(QStringLiteral("Line %1").arg(i), QRectF(100, 100 + 120 * i, 400, 100));
    title->setTextArray(layers);
    builder().addAsset(title);
    QVERIFY(edit(title));

    const QList<QMBasicDragView *> boxes = overlay->dragViews();
    QCOMPARE(boxes.size(), locked.size());
    for (int i = 0; i < boxes.size(); ++i)
        QCOMPARE(boxes.at(i)->nonCanDrag(), locked.at(i));
    const int firstText = withPicture ? 1 : 0;
    if (withPicture) {
        auto *picture = qobject_cast<QMAVEditDragView *>(boxes.first());
        QVERIFY(picture && picture->textEdit());
        QCOMPARE(picture->stackItem(), title->photoLayer());
    }
    for (int i = firstText; i < boxes.size(); ++i) {
        auto *box = qobject_cast<QMAVTextEditDragView *>(boxes.at(i));
        QVERIFY(box);
        QCOMPARE(box->stackItem(), layers.at(i - firstText));
        QCOMPARE(box->title(), layers.at(i - firstText)->text());
    }
    // Text boxes lie above the picture box; each text is hidden in the preview, which draws the picture.
    const QObjectList stacking = overlay->children();
    for (int i = 1; i < boxes.size(); ++i)
        QVERIFY(stacking.indexOf(boxes.at(i)) > stacking.indexOf(boxes.at(i - 1)));
    if (withPicture)
        QVERIFY(!overlay->hiddenItems().contains(title->photoLayer().get()));
    for (const auto &layer : layers)
        QVERIFY(overlay->hiddenItems().contains(layer.get()));
}

void tst_QMAVPlayerWrapperView::pressingTheTitlePictureMakesItTheLiveBox()
{
    QWidget host;
    QMAVPlayerWrapperView *overlay = makeOverlay(host);
    auto title = std::make_shared<QMAVRichTextItem>();
    auto picture = QMAVPhotoLayerItem::initWithAssetURL_atTime(url(m_red), at600(0));
    picture->setFrame(QRectF(0, 0, 1280, 720));
    title->setPhotoLayer(picture);
    title->setTextArray({textLayer(QStringLiteral("A"), QRectF(100, 100, 300, 100))});
    builder().addAsset(title);
    QVERIFY(edit(title));
    const QList<QMBasicDragView *> boxes = overlay->dragViews();
    QCOMPARE(boxes.size(), 2);
    QVERIFY(boxes.at(0)->nonCanDrag());
    QVERIFY(!boxes.at(1)->nonCanDrag());

    Posts edits(NotificationNames::NotificationEidtText);
    press(boxes.at(0), at(boxes.at(0), QPointF(20, 300)));
    QVERIFY(!boxes.at(0)->nonCanDrag());
    QVERIFY(boxes.at(1)->nonCanDrag());
    QCOMPARE(edits.objects.size(), 1);
    QCOMPARE(edits.objects.first(), QMAVBaseItemPtr(picture));
    release(boxes.at(0), at(boxes.at(0), QPointF(20, 300)));

    // Clicking into the locked text box's field makes it the live one and tells the text panel.
    auto *textBox = qobject_cast<QMAVTextEditDragView *>(boxes.at(1));
    QTest::mouseClick(textBox->textFild(), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!textBox->nonCanDrag());
    QVERIFY(boxes.at(0)->nonCanDrag());
    QCOMPARE(edits.objects.last(), QMAVBaseItemPtr(textBox->stackItem()));
}

void tst_QMAVPlayerWrapperView::mainClipOnlySwitchesTheEditMode()
{
    QWidget host;
    QMAVPlayerWrapperView *overlay = makeOverlay(host);
    const auto clip = appendMainClip(m_blueClip);
    const auto layer = addPhotoLayer(QRectF(100, 100, 400, 200));
    QVERIFY(edit(layer));
    QCOMPARE(overlay->dragViews().size(), 1);
    QVERIFY(!builder().editItem());
    // The main clip's edit ends the layer's: a main clip gets no box, only the engine's edit mode.
    QVERIFY(edit(clip));
    QCOMPARE(builder().editItem(), QMAVBaseItemPtr(clip));
    QVERIFY(overlay->dragViews().isEmpty());
    QVERIFY(!endEdit(layer)); // no longer edited: nothing changes
    QCOMPARE(builder().editItem(), QMAVBaseItemPtr(clip));
    QVERIFY(endEdit(clip));
    QCOMPARE(builder().editItem(), QMAVBaseItemPtr());
    QVERIFY(overlay->dragViews().isEmpty());
}

void tst_QMAVPlayerWrapperView::endOfAnEditRemovesOnlyItsOwnBoxes()
{
    QWidget host;
    QMAVPlayerWrapperView *overlay = makeOverlay(host);
    const auto first = addPhotoLayer(QRectF(100, 100, 400, 200));
    const auto second = addPhotoLayer(QRectF(600, 100, 400, 200));
    QVERIFY(edit(first));
    QVERIFY(edit(second)); // the next edit replaces the boxes
    QCOMPARE(overlay->dragViews().size(), 1);
    QCOMPARE(qobject_cast<QMAVEditDragView *>(overlay->dragViews().first())->stackItem(), second);
    // The end of an edit acts on its own clip alone: the first one's edit is over already.
    QVERIFY(!endEdit(first));
    QCOMPARE(overlay->dragViews().size(), 1);
    QVERIFY(endEdit(second));
    QVERIFY(overlay->dragViews().isEmpty());
    QVERIFY(overlay->hiddenItems().isEmpty());
}

void tst_QMAVPlayerWrapperView::maskAndResetFollowTheirItem()
{
    QWidget host;
    QMAVPlayerWrapperView *overlay = makeOverlay(host);
    const auto layer = addPhotoLayer(QRectF(100, 100, 400, 200));
    const auto other = addPhotoLayer(QRectF(600, 100, 400, 200));
    QVERIFY(edit(layer));
    auto *box = qobject_cast<QMAVEditDragView *>(overlay->dragViews().first());

    layer->setMaskImageName(QMAVEffectCodes::MaskHeart);
    other->setMaskImageName(QMAVEffectCodes::MaskStar);
    post(NotificationNames::NotificationAddImageMask, other); // no box: nothing changes
    QVERIFY(box->appliedMaskName().isEmpty());
    post(NotificationNames::NotificationAddImageMask, layer);
    QCOMPARE(box->appliedMaskName(), QMAVEffectCodes::MaskHeart);

    // The user dragged the box; the panel resets the item and posts the reset.
    drag(box, at(box, QPointF(100, 50)), at(box, QPointF(150, 80)));
    QVERIFY(layer->frame() != QRectF(100, 100, 400, 200));
    layer->setFrame(QRectF(100, 100, 400, 200));
    layer->setMaskImageName(QString());
    post(NotificationNames::NotificationEditReset, layer);
    QCOMPARE(box->frame(), QRectF(96, 96, 408, 208));
    QVERIFY(box->appliedMaskName().isEmpty());
    QVERIFY(!box->image().isNull()); // the still is back in the box
    // A motion chosen in the panel plays on the box, from where the item's frame puts it, and ends.
    drag(box, at(box, QPointF(100, 50)), at(box, QPointF(150, 80)));
    layer->setFrame(QRectF(100, 100, 400, 200));
    layer->setAnimationType(QMAVEffectCodes::MotionZoomIn);
    post(NotificationNames::NotificationAddImageAnimation, other); // no box: nothing plays
    QVERIFY(!box->isPlayingMotion());
    post(NotificationNames::NotificationAddImageAnimation, layer);
    QCOMPARE(box->frame(), QRectF(96, 96, 408, 208));
    QVERIFY(box->isPlayingMotion());
    QTRY_VERIFY_WITH_TIMEOUT(!box->isPlayingMotion(), 10000);
}

void tst_QMAVPlayerWrapperView::styleChangeReloadsTheLiveTextBox()
{
    QWidget host;
    QMAVPlayerWrapperView *overlay = makeOverlay(host);
    auto title = std::make_shared<QMAVRichTextItem>();
    const auto a = textLayer(QStringLiteral("A"), QRectF(100, 100, 300, 100));
    const auto b = textLayer(QStringLiteral("B"), QRectF(100, 300, 300, 100));
    title->setTextArray({a, b});
    builder().addAsset(title);
    QVERIFY(edit(title));
    auto *live = qobject_cast<QMAVTextEditDragView *>(overlay->dragViews().at(0));
    auto *locked = qobject_cast<QMAVTextEditDragView *>(overlay->dragViews().at(1));
    QVERIFY(!live->nonCanDrag() && locked->nonCanDrag());
    a->setColor(QColor(255, 255, 0));
    b->setColor(QColor(0, 255, 0));
    a->setFrame(QRectF(120, 120, 300, 100));
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationEidtTextChange);
    QCOMPARE(live->textFild()->palette().color(QPalette::Text), QColor(255, 255, 0));
    QCOMPARE(live->frame(), QRectF(116, 116, 308, 108));
    QCOMPARE(locked->textFild()->palette().color(QPalette::Text), QColor(Qt::white));
}

void tst_QMAVPlayerWrapperView::typingSurvivesASelectionChangeMidEdit()
{
    QWidget host;
    QMAVPlayerWrapperView *overlay = makeOverlay(host);
    auto title = std::make_shared<QMAVRichTextItem>();
    const auto a = textLayer(QStringLiteral("One"), QRectF(100, 100, 300, 100));
    const auto b = textLayer(QStringLiteral("Two"), QRectF(100, 300, 300, 100));
    title->setTextArray({a, b});
    builder().addAsset(title);
    const auto layer = addPhotoLayer(QRectF(600, 100, 400, 200));
    QVERIFY(edit(title));
    auto *live = qobject_cast<QMAVTextEditDragView *>(overlay->dragViews().at(1));
    live->textFild()->setFocus();
    live->textFild()->end(false);
    QTest::keyClicks(live->textFild(), QStringLiteral(" more"));
    // Another item is selected before the tenth of a second has passed.
    QVERIFY(edit(layer));
    QCOMPARE(b->text(), QStringLiteral("Two more"));
    QVERIFY(DispatchPump::runDelaysUpTo(QMTextFieldEdit::kReapplySeconds * 2));
    QCOMPARE(b->text(), QStringLiteral("Two more"));

    // The same when the edit ends, or when the other text box is pressed.
    QVERIFY(edit(title));
    live = qobject_cast<QMAVTextEditDragView *>(overlay->dragViews().at(1));
    live->textFild()->setFocus();
    live->textFild()->end(false);
    QTest::keyClicks(live->textFild(), QStringLiteral("!"));
    auto *first = qobject_cast<QMAVTextEditDragView *>(overlay->dragViews().at(0));
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    QTest::mouseClick(first->textFild(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(b->text(), QStringLiteral("Two more!"));
    // Locking the other box ends the typing there only: the field clicked into keeps the keyboard.
    QVERIFY(!first->nonCanDrag());
    QVERIFY(live->nonCanDrag());
    QVERIFY(first->textFild()->hasFocus());
    QTest::keyClicks(live->textFild(), QStringLiteral("?"));
    QVERIFY(endEdit(title));
    QCOMPARE(b->text(), QStringLiteral("Two more!?"));
}

void tst_QMAVPlayerWrapperView::boxesFollowTheViewSize()
{
    QWidget host;
    QMAVPlayerWrapperView *overlay = makeOverlay(host);
    const auto layer = addPhotoLayer(QRectF(100, 100, 400, 200));
    QVERIFY(edit(layer));
    QMBasicDragView *box = overlay->dragViews().first();
    QCOMPARE(box->geometry(), QRect(48, 208, 204, 104));
    overlay->resize(1280, 720);
    QCOMPARE(box->geometry(), QRect(96, 416, 408, 208));
    QCOMPARE(box->frame(), QRectF(96, 96, 408, 208));
}

// A picture layer's box dragged by its body and a corner: the layer is at its new place in the
// preview, in an export made while the box shows, and in the project saved then and read again.
void tst_QMAVPlayerWrapperView::draggedLayerIsAtItsNewPlaceInPreviewExportAndFile()
{
    QWidget host;
    host.resize(900, 640);
    auto *panel = loadForNib<QMAVPreView>(&host);
    panel->resize(900, 640);
    host.show();
    QMAVPlayerWrapperView *overlay = panel->playBgView();
    const QSizeF space = QMAVDefaultSettings::playFrameSize();
    QCOMPARE(space, QSizeF(1280, 720));

    // The clip and the layer on the project's tracks, as the timeline puts them there.
    QMTimelineEdits &edits = QMTrackManager::trackManager().edits();
    QVERIFY(edits.addTrack(QMAVTrackCode::MainVideo, 0));
    const auto clip = QMAVVideoItem::initWithAssetURL_atTime(url(m_blueClip), at600(0));
    const QMEditResult placed = edits.placeMain(clip);
    QVERIFY2(placed, qPrintable(placed.reason()));
    const auto layer = QMAVPhotoLayerItem::initWithAssetURL_atTime(url(m_red), at600(0));
    layer->setFrame(QRectF(100, 100, 400, 200));
    QVERIFY(edits.placeAt(layer, at600(0)));
    QMTrackManager::trackManager().setProjectChange(false);
    QTRY_VERIFY(!builder().isUpdateScheduled());
    wrappedPlayer().seekToTime(at600(600));
    QTRY_COMPARE(overlay->pictureSeconds(), 1.0);
    QTRY_VERIFY(near(pixelAt(overlay->picture(), 300.0 / 1280, 1.0 - 200.0 / 720), kRed));

    QVERIFY(edit(layer));
    auto *box = qobject_cast<QMAVEditDragView *>(overlay->dragViews().value(0));
    QVERIFY(box);
    // The player's own picture goes on showing the layer under its box.
    QVERIFY(!box->standsIn());
    QVERIFY(near(pixelAt(overlay->picture(), 300.0 / 1280, 1.0 - 200.0 / 720), kRed));

    const QRectF area = QRectF(overlay->pictureArea());
    const double sx = area.width() / space.width();
    const double sy = area.height() / space.height();
    // The body 120 pixels right and 60 up, then the right-top handle 80 right and 40 up.
    QSignalSpy edited(&edits, &QMTimelineEdits::edited);
    const QPointF body = at(box, QPointF(box->width() / 2.0, box->height() / 2.0));
    drag(box, body, body + QPointF(120, -60));
    const QPointF corner = at(box, box->viewRectForLocalRect(box->rightTopRect()).center());
    drag(box, corner, corner + QPointF(80, -40));
    const QRectF expected(100 + float(120 / sx), 100 + float(60 / sy), 400 + float(80 / sx), 200 + float(40 / sy));
    QVERIFY2(close(layer->frame(), expected), qPrintable(text(layer->frame()) + QStringLiteral(" vs ") + text(expected)));
    // Told to the edit class as it went, once per burst, not once per step of the drags.
    QVERIFY(QMTrackManager::trackManager().projectChange());
    QVERIFY(edited.count() >= 1);
    const QStringList faults = QMTimelineCheck::faults(QMTrackManager::trackManager().tracklists(), builder());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QCOMPARE(box->frame(), QMDragBoxGeometry::frameForContent(layer->frame()));

    // What the compositor draws for the project as it stands: the layer at its new frame.
    QMAVCompositor compositor;
    const QMAVRenderSnapshotPtr project = QMAVRenderSnapshot::capture(builder());
    const QImage composed = compositor.compose(*project, 1.0, area.size().toSize());
    const QPointF newCentre = QMDragBoxGeometry::viewRectForFrame(expected, space, QRectF(QPointF(), area.size())).center();
    QVERIFY(near(composed.pixel(newCentre.toPoint()), kRed));
    // The paused preview follows: the layer at its new place under the box.
    QTRY_VERIFY(near(pixelAt(overlay->picture(), newCentre.x() / area.width(), newCentre.y() / area.height()), kRed));

    // The preview as the user sees it (the wrappedPlayer's picture and the box over it) agrees with it.
    const QImage shown = overlay->grab(area.toAlignedRect()).toImage();
    QCOMPARE(shown.size(), composed.size());
    QVERIFY2(near(shown.pixel(newCentre.toPoint()), kRed), qPrintable(describe(shown.pixel(newCentre.toPoint()))));
    const QPoint oldPlace = QMDragBoxGeometry::viewRectForFrame(QRectF(110, 110, 20, 20), space, QRectF(QPointF(), area.size()))
                                .center()
                                .toPoint();
    QVERIFY2(near(shown.pixel(oldPlace), kBlue), qPrintable(describe(shown.pixel(oldPlace))));
    const double previewDifference = meanDifference(shown, composed);
    QVERIFY2(previewDifference < 6.0, qPrintable(QString::number(previewDifference)));

    // Exported and saved while the box shows: the hidden state is the preview's alone.
    const QString movie = m_dir.filePath(QStringLiteral("boxed.mp4"));
    QVERIFY(exportProject(movie, QStringLiteral("320x180")));
    const QImage exported = exportedFrame(movie, 1.0);
    const QImage expectedExport = compositor.compose(*project, 1.0, QSize(320, 180));
    QCOMPARE(exported.size(), expectedExport.size());
    const double exportDifference = meanDifference(exported, expectedExport);
    QVERIFY2(exportDifference < 6.0, qPrintable(QString::number(exportDifference)));
    const QPointF exportCentre = QMDragBoxGeometry::viewRectForFrame(expected, space, QRectF(0, 0, 320, 180)).center();
    QVERIFY(near(exported.pixel(exportCentre.toPoint()), kRed));

    const QString file = m_dir.filePath(QStringLiteral("boxed.ve"));
    QVERIFY(QMTrackManager::trackManager().saveCurrentVallueWithFilePath(file));
    const auto read = QMProjectFile::read(file);
    QVERIFY(read);
    std::shared_ptr<QMAVPhotoLayerItem> reread;
    for (const QMTrackModelPtr &track : read->tracks)
        for (const QMAVBaseItemPtr &item : track->trackItems())
            if (auto photo = std::dynamic_pointer_cast<QMAVPhotoLayerItem>(item))
                reread = photo;
    QVERIFY(reread);
    QCOMPARE(reread->frame(), layer->frame());

    // Editing ends: the wrappedPlayer draws the layer again, where the box left it, as the compositor does.
    QVERIFY(endEdit(layer));
    QVERIFY(overlay->dragViews().isEmpty());
    QTRY_VERIFY(near(pixelAt(overlay->picture(), newCentre.x() / area.width(), newCentre.y() / area.height()), kRed));
    const QImage full = compositor.compose(*QMAVRenderSnapshot::capture(builder()), 1.0, overlay->picture().size());
    const double playerDifference = meanDifference(overlay->picture(), full);
    QVERIFY2(playerDifference < 3.0, qPrintable(QString::number(playerDifference)));
}

// Text typed into a title's box is in the text layer, in the preview and in the export.
void tst_QMAVPlayerWrapperView::typedTitleTextIsInTheItemPreviewAndExport()
{
    QWidget host;
    host.resize(900, 640);
    auto *panel = loadForNib<QMAVPreView>(&host);
    panel->resize(900, 640);
    host.show();
    QMAVPlayerWrapperView *overlay = panel->playBgView();

    appendMainClip(m_blueClip);
    QVariantMap element{{QStringLiteral("text"), QStringLiteral("Hi")}, {QStringLiteral("fontSize"), 80.0},
                        {QStringLiteral("color"), QStringLiteral("#FFFFFF")}};
    const auto title = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(
        QStringLiteral("Title"), QString(), {QMAVTextItem::initWithDictionary(element)}, at600(0));
    QVERIFY(title && title->textArray().size() == 1);
    builder().addAsset(title);
    const auto layer = title->textArray().first();
    const QMAVRenderSnapshotPtr before = QMAVRenderSnapshot::capture(builder());
    const QRectF oldFrame = layer->frame();
    QTRY_VERIFY(!builder().isUpdateScheduled());
    wrappedPlayer().seekToTime(at600(600));
    QTRY_COMPARE(overlay->pictureSeconds(), 1.0);

    QVERIFY(edit(title));
    auto *box = qobject_cast<QMAVTextEditDragView *>(overlay->dragViews().value(0));
    QVERIFY(box);
    QVERIFY(!box->nonCanDrag()); // the first text element starts live
    QMTextFieldEdit *field = box->textFild();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(10, field->height() / 2));
    QVERIFY(!box->nonCanDrag());
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Ovrin WW"));
    QVERIFY(DispatchPump::runDelaysUpTo(QMTextFieldEdit::kReapplySeconds));

    // In the item, with the box's width as its frame's.
    QCOMPARE(layer->text(), QStringLiteral("Ovrin WW"));
    QCOMPARE(layer->frame(), box->contentRect());
    // In the preview: the box over the picture shows it, and the wrappedPlayer leaves the element to the box.
    QCOMPARE(field->text(), QStringLiteral("Ovrin WW"));
    QVERIFY(field->isVisible());
    QMAVRenderSnapshot::CaptureOptions boxed;
    boxed.hiddenItems.insert(layer.get());
    const QImage underTheBox = QMAVCompositor().compose(*QMAVRenderSnapshot::capture(builder(), boxed), 1.0,
                                                        overlay->picture().size());
    QTRY_VERIFY(meanDifference(overlay->picture(), underTheBox) < 1.0);

    // In the export, made while the box shows: the compositor's picture of the new text, not of the old.
    QMAVCompositor compositor;
    const QMAVRenderSnapshotPtr after = QMAVRenderSnapshot::capture(builder());
    const QString movie = m_dir.filePath(QStringLiteral("title.mp4"));
    QVERIFY(exportProject(movie, QStringLiteral("640x360")));
    const QImage exported = exportedFrame(movie, 1.0);
    QCOMPARE(exported.size(), QSize(640, 360));
    // Compared where the text is: the band of the element's old and new frames.
    const QSizeF space = QMAVDefaultSettings::playFrameSize();
    const QRect band = QMDragBoxGeometry::viewRectForFrame(oldFrame.united(layer->frame()), space, QRectF(0, 0, 640, 360))
                           .toAlignedRect()
                           .intersected(QRect(0, 0, 640, 360));
    QVERIFY(!band.isEmpty());
    const QImage withNewText = compositor.compose(*after, 1.0, QSize(640, 360)).copy(band);
    const QImage withOldText = compositor.compose(*before, 1.0, QSize(640, 360)).copy(band);
    const double toNew = meanDifference(exported.copy(band), withNewText);
    const double toOld = meanDifference(exported.copy(band), withOldText);
    QVERIFY2(toNew < 8.0 && toOld > 2 * toNew + 4, qPrintable(QStringLiteral("%1 %2").arg(toNew).arg(toOld)));

    // Editing ends: the wrappedPlayer's own picture shows the new text, as the compositor draws it.
    QVERIFY(endEdit(title));
    QVERIFY(overlay->dragViews().isEmpty());
    const QSize pictureSize = overlay->picture().size();
    const QImage expected = compositor.compose(*after, 1.0, pictureSize);
    QTRY_VERIFY(meanDifference(overlay->picture(), expected) < 1.0);
    QVERIFY(meanDifference(overlay->picture(), compositor.compose(*before, 1.0, pictureSize)) > 0.5);
}

// The box of a picture layer leaves the layers above it in view: a title over the layer shows.
void tst_QMAVPlayerWrapperView::aTitleAboveAPictureLayerStaysAboveItsBox()
{
    QWidget host;
    host.resize(900, 640);
    auto *panel = loadForNib<QMAVPreView>(&host);
    panel->resize(900, 640);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QMAVPlayerWrapperView *overlay = panel->playBgView();
    QMTimelineEdits &edits = QMTrackManager::trackManager().edits();
    QVERIFY(edits.addTrack(QMAVTrackCode::MainVideo, 0));
    QVERIFY(edits.placeMain(QMAVVideoItem::initWithAssetURL_atTime(url(m_blueClip), at600(0))));
    const auto layer = QMAVPhotoLayerItem::initWithAssetURL_atTime(url(m_red), at600(0));
    layer->setFrame(QRectF(240, 160, 800, 400));
    QVERIFY(edits.placeAt(layer, at600(0)));
    QVariantMap element{{QStringLiteral("text"), QStringLiteral("HHHH")}, {QStringLiteral("fontSize"), 120.0},
                        {QStringLiteral("color"), QStringLiteral("#FFFFFF")}};
    const auto title = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(
        QStringLiteral("Title"), QString(), {QMAVTextItem::initWithDictionary(element)}, at600(0));
    QVERIFY(title);
    title->textArray().first()->setFrame(QRectF(340, 300, 600, 120));
    builder().addAsset(title);
    QTRY_VERIFY(!builder().isUpdateScheduled());
    wrappedPlayer().seekToTime(at600(600));
    QTRY_COMPARE(overlay->pictureSeconds(), 1.0);

    const QRectF area = QRectF(overlay->pictureArea());
    const QSizeF space = QMAVDefaultSettings::playFrameSize();
    const QRect textBand = QMDragBoxGeometry::viewRectForFrame(title->textArray().first()->frame(), space, area)
                               .toAlignedRect();
    const auto titleShows = [&] { return lightColumns(overlay->grab().toImage(), textBand).first >= 0; };
    QTRY_VERIFY(titleShows());

    QVERIFY(edit(layer));
    auto *box = qobject_cast<QMAVEditDragView *>(overlay->dragViews().value(0));
    QVERIFY(box && box->isVisible());
    QVERIFY(box->geometry().contains(textBand));
    QVERIFY2(titleShows(), "the layer's box hides the title above the layer");
    // The layer itself still shows around the title, under its box.
    const QRect boxArea = box->geometry();
    QVERIFY(near(overlay->grab().toImage().pixel(boxArea.left() + 12, boxArea.center().y()), kRed));
}

void tst_QMAVPlayerWrapperView::titleTextKeepsItsPlaceInItsBox_data()
{
    QTest::addColumn<QString>("alignment");
    QTest::newRow("centred") << QStringLiteral("center");
    QTest::newRow("left") << QStringLiteral("left");
    QTest::newRow("right") << QStringLiteral("right");
}

// The box's field stands in for the text layer: its text lies where the
// compositor draws the layer, when the box comes and after typing.
void tst_QMAVPlayerWrapperView::titleTextKeepsItsPlaceInItsBox()
{
    QFETCH(QString, alignment);
    QWidget host;
    QMAVPlayerWrapperView *overlay = makeOverlay(host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVariantMap element{{QStringLiteral("text"), QStringLiteral("Hi")}, {QStringLiteral("fontSize"), 80.0},
                        {QStringLiteral("color"), QStringLiteral("#FFFFFF")}};
    const auto title = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(
        QStringLiteral("Title"), QString(), {QMAVTextItem::initWithDictionary(element)}, at600(0));
    QVERIFY(title && title->textArray().size() == 1);
    const auto layer = title->textArray().first();
    layer->setAlignmentMode(alignment);
    QCOMPARE(layer->alignmentMode(), alignment);
    layer->setFrame(QRectF(200, 300, 800, 120));
    builder().addAsset(title);

    const QRect area = overlay->pictureArea();
    const QSizeF space = QMAVDefaultSettings::playFrameSize();
    // Where the compositor draws the text, in overlay coordinates.
    const auto drawn = [&] {
        const QImage picture = QMAVCompositor().compose(*QMAVRenderSnapshot::capture(builder()), 1.0, area.size());
        const QRect band = QMDragBoxGeometry::viewRectForFrame(layer->frame(), space, QRectF(QPointF(0, 0), area.size()))
                               .toAlignedRect();
        const QPair<int, int> columns = lightColumns(picture, band);
        return QPair<int, int>(columns.first + area.left(), columns.second + area.left());
    };
    // Where the box's field shows it.
    const auto shown = [&](QMAVTextEditDragView *box) {
        QMTextFieldEdit *field = box->textFild();
        const QImage image = field->grab().toImage();
        const QPair<int, int> columns = lightColumns(image, image.rect());
        const int x = field->mapTo(overlay, QPoint(0, 0)).x();
        return QPair<int, int>(columns.first + x, columns.second + x);
    };
    const auto near = [](QPair<int, int> a, QPair<int, int> b) {
        return a.first >= 0 && b.first >= 0 && std::abs(a.first - b.first) <= 3 && std::abs(a.second - b.second) <= 3;
    };
    const auto text = [](QPair<int, int> p) { return QStringLiteral("%1..%2").arg(p.first).arg(p.second); };

    const QPair<int, int> before = drawn();
    QVERIFY(before.first >= 0);
    QVERIFY(edit(title));
    auto *box = qobject_cast<QMAVTextEditDragView *>(overlay->dragViews().value(0));
    QVERIFY(box);
    // The single text's box shows, live, with its border.
    QVERIFY(!box->nonCanDrag());
    QVERIFY2(near(shown(box), before), qPrintable(text(shown(box)) + " drawn at " + text(before)));

    QMTextFieldEdit *field = box->textFild();
    field->setFocus();
    field->end(false);
    QTest::keyClicks(field, QStringLiteral(" there"));
    QTRY_COMPARE(layer->text(), QStringLiteral("Hi there"));
    const QPair<int, int> after = drawn();
    QVERIFY2(near(shown(box), after), qPrintable(text(shown(box)) + " drawn at " + text(after)));
}

OVRIN_TEST_MAIN(tst_QMAVPlayerWrapperView)
#include "tst_QMAVPlayerWrapperView.moc"
