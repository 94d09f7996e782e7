#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"
#include "Widgets/QMMenu.h"
#include "Widgets/QMMenuItem.h"
#include "Lanes/QMAudioTrackTableCellView.h"
#include "Lanes/QMAudioTrackView.h"
#include "Lanes/LaneMenuSteps.h"
#include "Lanes/QMDragView.h"
#include "Lanes/QMFreeTrackTableCellView.h"
#include "Lanes/QMImageTrackTableCellView.h"
#include "Lanes/QMLaneCells.h"
#include "Lanes/QMVideoTrackPreviewView.h"
#include "Lanes/QMVideoTrackTableCellView.h"
#include "Lanes/QMWatermarkTrackView.h"
#include "Lanes/QMWordTrackTableCellView.h"
#include "Library/GVGridView.h"
#include "Library/GVGridViewItem.h"
#include "Library/QMFilterLibraryView.h"
#include "Library/QMTemplateLibraryView.h"
#include "Library/QMOverLayerLibraryView.h"
#include "Library/QMTextLibraryView.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/QMClipFactory.h"
#include "Project/QMSnapRules.h"
#include "Project/QMTimelineCheck.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTimelineGeometry.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMTimeShaftView.h"
#include "Timeline/QMTrackHeaderView.h"
#include "Widgets/QMCheckHoverButton.h"
#include "Timeline/QMTrackView.h"
#include "Timeline/ShownTimeline.h"
#include "Utils/AppSettings.h"
#include "Controls/QMDeleteFileWindow.h"
#include "Controls/QMDrawFieldView.h"

#include <QMimeData>
#include <QScrollBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// After every step: the track model, the builder and the lanes agree.
#define VERIFY_STEP(view)                                                                                    \
    do {                                                                                                     \
        const QStringList model_ = QMTimelineCheck::faults(QMTrackManager::trackManager().tracklists(),      \
                                                           QMAVBuilder::sharedInstance());                   \
        QVERIFY2(model_.isEmpty(), qPrintable(model_.join(QStringLiteral("; "))));                           \
        const QStringList faults_ = (view)->consistencyFaults();                                             \
        QVERIFY2(faults_.isEmpty(), qPrintable(faults_.join(QStringLiteral("; "))));                         \
    } while (false)

namespace {

enum class Kind { PictureLayer, VideoLayer, Title, Filter, Overlay, Sound };

QMAVTrackCode codeOf(Kind kind)
{
    switch (kind) {
    case Kind::PictureLayer:
    case Kind::VideoLayer:
        return QMAVTrackCode::OverlayPicture;
    case Kind::Title:
        return QMAVTrackCode::Text;
    case Kind::Filter:
        return QMAVTrackCode::Filter;
    case Kind::Overlay:
        return QMAVTrackCode::Overlay;
    case Kind::Sound:
        break;
    }
    return QMAVTrackCode::Audio;
}

bool isTemplate(Kind kind)
{
    return kind == Kind::Title || kind == Kind::Filter || kind == Kind::Overlay;
}

bool isTimed(Kind kind)
{
    return kind == Kind::VideoLayer || kind == Kind::Sound;
}

int64_t v600(const CMTime &time)
{
    return time.convertScale(600).value;
}

void sendMouse(QWidget *target, QEvent::Type type, const QPointF &local, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

class Recorder : public QObject
{
public:
    explicit Recorder(const QString &name)
    {
        NotificationCenter::defaultCenter().addObserver(this, name,
                                                        [this](const Notification &n) { received.append(n); });
    }
    QList<Notification> received;
};

using LaneMenuSteps::chooseInMenu;
using LaneMenuSteps::openMenu;

} // namespace

Q_DECLARE_METATYPE(Kind)

/**
 * The timeline with its lanes in a window: every kind of clip off the main
 * track placed by a drag and by "NotificationAddToTrack", moved, trimmed,
 * split and deleted with pointer events on the real clip views.
 */
class TestFreeLanes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyTrackCodeGetsItsLane();
    void placeByDragAndByNotification_data();
    void placeByDragAndByNotification();
    void moveWithAndWithoutSnapping_data();
    void moveWithAndWithoutSnapping();
    void trimBothEdges_data();
    void trimBothEdges();
    void splitAndDelete_data();
    void splitAndDelete();
    void deletingTheLastClipOfASecondTrackRemovesIt();
    void menuCopyPastesTheCopiedTemplate_data();
    void menuCopyPastesTheCopiedTemplate();
    void hoverShowsWhereTheDropLands_data();
    void hoverShowsWhereTheDropLands();
    void dropLandsOnTheRowDroppedOn_data();
    void dropLandsOnTheRowDroppedOn();
    void dropOverAClipOfTheRowMakesARowThere();
    void clickAndDragBackLeaveTheProjectAsItWas_data();
    void clickAndDragBackLeaveTheProjectAsItWas();
    void oneDragIsOneEdit_data();
    void oneDragIsOneEdit();
    void editsRedrawOnlyTheClipsTheyChange();
    void clipsFarOutOfViewShowWhenScrolledTo();
    void separatedSoundShowsOnTheAudioLane();
    void doubleClickAsksForTheEditPanel();
    void pressOnAClipWhoseFileIsGoneAsksForTheFile();
    void aRefusedDropLeavesTheProjectUnchanged_data();
    void aRefusedDropLeavesTheProjectUnchanged();
    void rightClickBesideTheClipsOpensTheLastClipsMenu_data();
    void rightClickBesideTheClipsOpensTheLastClipsMenu();

private:
    QMTrackModelPtr firstTrack(QMAVTrackCode code) const { return edits().firstTrack(code); }
    int rowOfCode(QMAVTrackCode code) const;
    QMFreeTrackTableCellView *laneOf(QMAVTrackCode code) const;
    QMBasicTrackView *viewOf(const QMAVBaseItemPtr &item) const;
    QStringList pathsFor(Kind kind);
    QMAVBaseItemPtr makeItem(Kind kind) const;
    QMAVBaseItemPtr placeAt(Kind kind, double seconds);
    void dragOnto(QWidget *lane, const QStringList &paths, const QPointF &lanePoint);
    void postAdd(Kind kind);
    void verifyAtItsStart(const QMAVBaseItemPtr &item);
    /** Presses the clip at @p grabX, drags it @p dx points (and @p dy down) in steps, releases. */
    void pointerDrag(QMBasicTrackView *clip, double grabX, double dx, double dy = 0.0,
                     const std::function<void()> &beforeRelease = {});
    void click(QMBasicTrackView *clip, double x = 4.0);
    void trim(const QMAVBaseItemPtr &item, bool leftEdge, double dx);

    QTemporaryDir m_dir;
    QString m_picture;
    QString m_video;
    QString m_tone;
    QString m_soundVideo;
    QPointer<QMTrackView> m_view;
    QWidget m_libraryHost;
};

void TestFreeLanes::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_picture = MediaFixtures::solidImage(m_dir.path(), QStringLiteral("still.png"), Qt::green);
    m_video = MediaFixtures::solidVideo(m_dir.path(), QStringLiteral("layer.mp4"), Qt::red, 4.0);
    m_tone = MediaFixtures::tone(m_dir.path(), QStringLiteral("tone.wav"), 4.0);
    m_soundVideo = MediaFixtures::solidVideo(m_dir.path(), QStringLiteral("talk.mp4"), Qt::blue, 2.0);
    QVERIFY(!m_picture.isEmpty() && !m_video.isEmpty() && !m_tone.isEmpty() && !m_soundVideo.isEmpty());
    AppSettings::readEnglishLang();
}

void TestFreeLanes::init()
{
    m_view = ShownTimeline::show(QSize(1400, 520));
    QVERIFY(m_view);
    m_view->reloadData();
    VERIFY_STEP(m_view);
}

void TestFreeLanes::cleanup()
{
    if (QMMenu *menu = openMenu())
        menu->close();
    ShownTimeline::takeDown(m_view);
}

int TestFreeLanes::rowOfCode(QMAVTrackCode code) const
{
    for (int row = 0; row < m_view->numberOfRowsInTableView(); ++row) {
        if (m_view->trackAtRow(row) && m_view->trackAtRow(row)->trackCode() == code)
            return row;
    }
    return -1;
}

QMFreeTrackTableCellView *TestFreeLanes::laneOf(QMAVTrackCode code) const
{
    return qobject_cast<QMFreeTrackTableCellView *>(m_view->laneViewAtRow(rowOfCode(code)));
}

QMBasicTrackView *TestFreeLanes::viewOf(const QMAVBaseItemPtr &item) const
{
    for (int row = 0; row < m_view->numberOfRowsInTableView(); ++row) {
        if (auto *lane = qobject_cast<QMFreeTrackTableCellView *>(m_view->laneViewAtRow(row))) {
            if (QMBasicTrackView *view = lane->viewOfItem(item))
                return view;
        }
    }
    return nullptr;
}

QStringList TestFreeLanes::pathsFor(Kind kind)
{
    // Templates come as their library tile's drag carries them; media as the file browser's.
    QMTemplateLibraryView *library = nullptr;
    switch (kind) {
    case Kind::PictureLayer:
        return {m_picture};
    case Kind::VideoLayer:
        return {m_video};
    case Kind::Sound:
        return {m_tone};
    case Kind::Title:
        library = loadForNib<QMTextLibraryView>(&m_libraryHost);
        break;
    case Kind::Filter:
        library = loadForNib<QMFilterLibraryView>(&m_libraryHost);
        break;
    case Kind::Overlay:
        library = loadForNib<QMOverLayerLibraryView>(&m_libraryHost);
        break;
    }
    library->resize(360, 500);
    m_libraryHost.resize(360, 500);
    m_libraryHost.show();
    GVGridView *grid = library->gridView();
    if (!QTest::qWaitFor([grid] { return grid->placedItemAtIndex(0) != nullptr; }, 5000))
        return {};
    grid->selectItem(grid->placedItemAtIndex(0));
    QStringList paths;
    for (const QUrl &url : grid->dragPayload().urls)
        paths << url.toLocalFile();
    library->deleteLater();
    return paths;
}

QMAVBaseItemPtr TestFreeLanes::makeItem(Kind kind) const
{
    switch (kind) {
    case Kind::PictureLayer:
        return QMClipFactory::makeMediaItem(m_picture, QMAVTrackCode::OverlayPicture);
    case Kind::VideoLayer:
        return QMClipFactory::makeMediaItem(m_video, QMAVTrackCode::OverlayPicture);
    case Kind::Sound:
        return QMClipFactory::makeMediaItem(m_tone, QMAVTrackCode::Audio);
    default:
        return QMClipFactory::makeTemplateItem(0, codeOf(kind));
    }
}

QMAVBaseItemPtr TestFreeLanes::placeAt(Kind kind, double seconds)
{
    const QMAVBaseItemPtr item = makeItem(kind);
    if (!item || !edits().placeAt(item, CMTimeMakeWithSeconds(seconds, 600)))
        return nullptr;
    return item;
}

void TestFreeLanes::dragOnto(QWidget *lane, const QStringList &paths, const QPointF &lanePoint)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QDragEnterEvent enter(lanePoint.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lane, &enter);
    QDragMoveEvent move(lanePoint.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lane, &move);
    QDropEvent dropped(lanePoint, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lane, &dropped);
}

void TestFreeLanes::postAdd(Kind kind)
{
    QVariantMap info{{NotificationKeys::resourceType, trackCodeValue(codeOf(kind))}};
    if (isTemplate(kind))
        info.insert(NotificationKeys::resourceIndex, qint64(0));
    else
        info.insert(NotificationKeys::resourcePath, pathsFor(kind).first());
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationAddToTrack, QVariant(), info);
}

void TestFreeLanes::verifyAtItsStart(const QMAVBaseItemPtr &item)
{
    QMBasicTrackView *view = viewOf(item);
    QVERIFY2(view, "the item has no clip view");
    QVERIFY(view->isVisible());
    const double x = CMTimeGetSeconds(item->startTime()) * 12.0 / m_view->timeScale();
    QVERIFY2(std::abs(view->x() - x) <= 0.5, qPrintable(QStringLiteral("clip at x %1, start gives %2").arg(view->x()).arg(x)));
    QVERIFY(std::abs(view->frameWidth() - CMTimeGetSeconds(item->timeRange().duration) * 12.0 / m_view->timeScale())
            <= 0.5);
    // The clip view lies in the row of the track that holds its item.
    const int row = int(edits().rowOf(edits().trackOf(item)));
    QCOMPARE(view->parentWidget(), m_view->laneViewAtRow(row));
}

void TestFreeLanes::pointerDrag(QMBasicTrackView *clip, double grabX, double dx, double dy,
                                const std::function<void()> &beforeRelease)
{
    QMDragView *grab = clip->dragView();
    const QPoint pressLocal(int(grabX), 10);
    const QPoint start = grab->mapToGlobal(pressLocal);
    QTest::mousePress(grab, Qt::LeftButton, Qt::NoModifier, pressLocal);
    constexpr int kSteps = 6;
    for (int i = 1; i <= kSteps; ++i) {
        const QPoint at = start + QPoint(int(std::lround(dx * i / kSteps)), int(std::lround(dy * i / kSteps)));
        QTest::mouseMove(grab, grab->mapFromGlobal(at));
    }
    if (beforeRelease)
        beforeRelease();
    QTest::mouseRelease(grab, Qt::LeftButton, Qt::NoModifier,
                        grab->mapFromGlobal(start + QPoint(int(std::lround(dx)), int(std::lround(dy)))));
}

void TestFreeLanes::click(QMBasicTrackView *clip, double x)
{
    QTest::mouseClick(clip->dragView(), Qt::LeftButton, Qt::NoModifier, QPoint(int(x), 10));
}

void TestFreeLanes::trim(const QMAVBaseItemPtr &item, bool leftEdge, double dx)
{
    QMBasicTrackView *clip = viewOf(item);
    QVERIFY(clip);
    click(clip, clip->frameWidth() / 2);
    QVERIFY(clip->checkView());
    // The pointer rests in the edge zone first, then the press starts a trim there.
    const double x = leftEdge ? 2.0 : clip->dragView()->width() - 2.0;
    sendMouse(clip->dragView(), QEvent::MouseMove, QPointF(x, 10), Qt::NoButton, Qt::NoButton);
    QCOMPARE(clip->dragView()->arrowType(), leftEdge ? 1 : 2);
    pointerDrag(clip, x, dx);
}

// ---- Tests ----------------------------------------------------------------------------------

void TestFreeLanes::everyTrackCodeGetsItsLane()
{
    QVERIFY(edits().addTrack(QMAVTrackCode::Filter, 1));
    QVERIFY(edits().addTrack(QMAVTrackCode::Overlay, 1));
    const struct
    {
        QMAVTrackCode code;
        const char *lane;
        const char *icon;
        bool muteButton;
    } expected[] = {
        {QMAVTrackCode::MainVideo, "QMVideoTrackTableCellView", "trackNameVideo", true},
        {QMAVTrackCode::OverlayPicture, "QMImageTrackTableCellView", "trackNameVideo", false},
        {QMAVTrackCode::Audio, "QMAudioTrackTableCellView", "trackNameSound", true},
        {QMAVTrackCode::Text, "QMWordTrackTableCellView", "trackNameText", false},
        {QMAVTrackCode::Filter, "QMWordTrackTableCellView", "trackNameFilters", false},
        {QMAVTrackCode::Overlay, "QMWordTrackTableCellView", "trackNameOverlay", false},
    };
    for (const auto &row : expected) {
        QWidget *lane = m_view->laneViewAtRow(rowOfCode(row.code));
        QVERIFY(lane);
        QCOMPARE(lane->metaObject()->className(), row.lane);
        if (auto *free = qobject_cast<QMFreeTrackTableCellView *>(lane))
            QCOMPARE(free->trackType(), trackCodeValue(row.code));
        // The row's header: the kind's icon, a mute button on the main and the sound rows only.
        auto *header = qobject_cast<QMTrackHeaderView *>(m_view->headerViewAtRow(rowOfCode(row.code)));
        QVERIFY(header);
        QCOMPARE(header->iconName(), QString::fromLatin1(row.icon));
        QCOMPARE(header->musicBtn()->isVisible(), row.muteButton);
    }
    VERIFY_STEP(m_view);
}

void TestFreeLanes::placeByDragAndByNotification_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("picture layer") << Kind::PictureLayer;
    QTest::newRow("video layer") << Kind::VideoLayer;
    QTest::newRow("title") << Kind::Title;
    QTest::newRow("filter") << Kind::Filter;
    QTest::newRow("overlay") << Kind::Overlay;
    QTest::newRow("sound") << Kind::Sound;
}

void TestFreeLanes::placeByDragAndByNotification()
{
    QFETCH(Kind, kind);
    const QMAVTrackCode code = codeOf(kind);
    const QStringList paths = pathsFor(kind);
    QVERIFY(!paths.isEmpty());
    Recorder sure(NotificationNames::NtificationSureExport);
    Recorder widened(NotificationNames::NotificationAddVideoFile);

    // Filters and overlays have no row yet: dragging over another lane offers one under the main track.
    if (!firstTrack(code)) {
        QMFreeTrackTableCellView *text = laneOf(QMAVTrackCode::Text);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(paths.first())});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(text, &enter);
        QCOMPARE(rowOfCode(code), 1);
        VERIFY_STEP(m_view);
    }
    QMFreeTrackTableCellView *lane = laneOf(code);
    QVERIFY(lane);
    dragOnto(lane, paths, QPointF(240, 10));
    QMTrackModelPtr track = firstTrack(code);
    QVERIFY(track);
    QCOMPARE(track->trackItems().size(), 1);
    const QMAVBaseItemPtr dropped = track->trackItems().first();
    QCOMPARE(dropped->trackCode(), code);
    if (kind == Kind::VideoLayer)
        QVERIFY(std::dynamic_pointer_cast<QMAVVideoStackItem>(dropped));
    if (kind == Kind::PictureLayer) {
        QVERIFY(std::dynamic_pointer_cast<QMAVPhotoLayerItem>(dropped));
        QCOMPARE(v600(dropped->timeRange().duration), 2400);
    }
    // Dropped at lane x 240 at 1 s per tick: 20 s.
    QCOMPARE(v600(dropped->startTime()), 12000);
    QVERIFY(dropped->isRegistered());
    QVERIFY(QMTrackManager::trackManager().commands().isSelected(dropped));
    QCOMPARE(sure.received.size(), 1);
    QCOMPARE(widened.received.size(), kind == Kind::VideoLayer || kind == Kind::Sound ? 1 : 0);
    QCOMPARE(m_view->selectedItem(), dropped);
    verifyAtItsStart(dropped);
    QVERIFY(viewOf(dropped)->checkView());
    VERIFY_STEP(m_view);

    // The library's add command: the first gap after the clip.
    postAdd(kind);
    track = firstTrack(code);
    QCOMPARE(track->trackItems().size(), 2);
    const QMAVBaseItemPtr added = track->trackItems().at(1);
    QVERIFY(added != dropped);
    QVERIFY(v600(added->startTime()) >= v600(dropped->endTime()));
    verifyAtItsStart(dropped);
    verifyAtItsStart(added);
    VERIFY_STEP(m_view);
}

void TestFreeLanes::moveWithAndWithoutSnapping_data()
{
    placeByDragAndByNotification_data();
}

void TestFreeLanes::moveWithAndWithoutSnapping()
{
    QFETCH(Kind, kind);
    const QMAVTrackCode code = codeOf(kind);
    const QMAVBaseItemPtr a = placeAt(kind, 0.0);
    const QMAVBaseItemPtr b = placeAt(kind, 10.0);
    QVERIFY(a && b);
    QCOMPARE(edits().trackOf(a), edits().trackOf(b));
    VERIFY_STEP(m_view);
    const int rows = m_view->numberOfRowsInTableView();
    const int row = rowOfCode(code);
    const double aEnd = QMSnapRules::laneXOf(v600(a->endTime()), 1.0);

    // 1. Without snapping, and 80 points down over other rows: only the time changes.
    QMBasicTrackView *clip = viewOf(b);
    bool liftedAlone = false;
    pointerDrag(clip, 6, 30, 80, [&] {
        // While dragged, the clip has a track of its own at its old row; the other clip is one row down.
        liftedAlone = m_view->numberOfRowsInTableView() == rows + 1 && edits().trackOf(b)->trackItems().size() == 1
            && edits().rowOf(edits().trackOf(b)) == row && edits().rowOf(edits().trackOf(a)) == row + 1
            && viewOf(b) == clip && std::abs(clip->x() - 150.0) <= 0.5;
        QVERIFY(!m_view->adsorbTimeLineView()->isVisible());
    });
    QVERIFY2(liftedAlone, "the dragged clip was not lifted into a track of its own");
    QCOMPARE(v600(b->startTime()), QMSnapRules::at600Of(150.0, 1.0));
    QCOMPARE(m_view->numberOfRowsInTableView(), rows);
    QCOMPARE(edits().trackOf(a), edits().trackOf(b));
    QVERIFY(manager().projectChange());
    verifyAtItsStart(b);
    VERIFY_STEP(m_view);

    // 2. Its left edge 6 points after the other clip's end: the snap line shows there, the clip lands on it.
    clip = viewOf(b);
    bool lineShown = false;
    double lineX = 0.0;
    pointerDrag(clip, 6, aEnd + 6.0 - clip->x(), 0, [&] {
        lineShown = m_view->adsorbTimeLineView()->isVisible();
        lineX = m_view->adsorbTimeLineView()->originX();
    });
    QVERIFY2(lineShown, "no snap line near the other clip's end");
    QCOMPARE(lineX, double(float(aEnd + 64.0)));
    QVERIFY(!m_view->adsorbTimeLineView()->isVisible());
    QCOMPARE(v600(b->startTime()), v600(a->endTime()));
    // Exactly at the other clip's end, with no gap and not over it: both stay in one track.
    QCOMPARE(edits().trackOf(a), edits().trackOf(b));
    verifyAtItsStart(b);
    VERIFY_STEP(m_view);

    // 3. Dragged onto the other clip: the packing gives it a track of its own.
    clip = viewOf(b);
    const double offset = double(std::lround(20.0 - clip->x()));
    const double landing = clip->x() + offset;
    pointerDrag(clip, 6, offset);
    QVERIFY(edits().trackOf(a) != edits().trackOf(b));
    QCOMPARE(v600(b->startTime()), QMSnapRules::at600Of(landing, 1.0));
    verifyAtItsStart(a);
    verifyAtItsStart(b);
    VERIFY_STEP(m_view);

    // 4. Dragged left past time zero: it starts at 0 (the line there takes it).
    clip = viewOf(b);
    pointerDrag(clip, 6, -200);
    QCOMPARE(v600(b->startTime()), 0);
    VERIFY_STEP(m_view);
}

void TestFreeLanes::trimBothEdges_data()
{
    placeByDragAndByNotification_data();
}

void TestFreeLanes::trimBothEdges()
{
    QFETCH(Kind, kind);
    const QMAVBaseItemPtr a = placeAt(kind, 0.0);
    const QMAVBaseItemPtr b = placeAt(kind, 10.0);
    QVERIFY(a && b);
    const int64_t length = v600(b->timeRange().duration);
    const int64_t inPoint = v600(b->timeRange().start);
    QVERIFY(length >= 1800);

    // Left edge 12 points (1 s) in: a second later, a second shorter; a timed source moves its in-point.
    trim(b, true, 12);
    QCOMPARE(v600(b->startTime()), 6600);
    QCOMPARE(v600(b->timeRange().duration), length - 600);
    QCOMPARE(v600(b->timeRange().start), isTimed(kind) ? inPoint + 600 : 0);
    verifyAtItsStart(b);
    VERIFY_STEP(m_view);

    // Right edge 6 points (0.5 s) in.
    trim(b, false, -6);
    QCOMPARE(v600(b->startTime()), 6600);
    QCOMPARE(v600(b->timeRange().duration), length - 900);
    verifyAtItsStart(b);
    VERIFY_STEP(m_view);

    // A neighbour starts 0.5 s after the clip's end: its right edge dragged 3 points out lands on that start.
    const QMAVBaseItemPtr c = placeAt(kind, CMTimeGetSeconds(b->endTime()) + 0.5);
    QVERIFY(c);
    VERIFY_STEP(m_view);
    bool lineShown = false;
    QMBasicTrackView *clip = viewOf(b);
    click(clip, clip->frameWidth() / 2);
    sendMouse(clip->dragView(), QEvent::MouseMove, QPointF(clip->dragView()->width() - 2.0, 10), Qt::NoButton,
              Qt::NoButton);
    pointerDrag(clip, clip->dragView()->width() - 2.0, 3, 0,
                [&] { lineShown = m_view->adsorbTimeLineView()->isVisible(); });
    QVERIFY2(lineShown, "no snap line at the neighbour's start");
    QCOMPARE(v600(b->endTime()), v600(c->startTime()));
    QCOMPARE(edits().trackOf(b), edits().trackOf(c));
    verifyAtItsStart(b);
    VERIFY_STEP(m_view);

    // Trims keep one second, and a timed source's edges: no trim past its start or its end.
    trim(b, false, -200);
    QCOMPARE(v600(b->timeRange().duration), 600);
    VERIFY_STEP(m_view);
    if (isTimed(kind)) {
        trim(b, true, -200);
        QCOMPARE(v600(b->timeRange().start), 0);
        QCOMPARE(v600(b->startTime()), 6600 - inPoint - 600);
        VERIFY_STEP(m_view);
        const QMAVBaseItemPtr lone = placeAt(kind, 40.0);
        trim(lone, false, 200);
        QCOMPARE(v600(lone->timeRange().duration), v600(lone->duration()) - v600(lone->timeRange().start));
        VERIFY_STEP(m_view);
    }
    // Never before time zero.
    trim(a, true, -100);
    QVERIFY(v600(a->startTime()) >= 0);
    VERIFY_STEP(m_view);
}

void TestFreeLanes::splitAndDelete_data()
{
    placeByDragAndByNotification_data();
}

void TestFreeLanes::splitAndDelete()
{
    QFETCH(Kind, kind);
    const QMAVTrackCode code = codeOf(kind);
    const QMAVBaseItemPtr a = placeAt(kind, 0.0);
    const QMAVBaseItemPtr b = placeAt(kind, 10.0);
    QVERIFY(a && b);
    VERIFY_STEP(m_view);
    const int64_t end = v600(b->endTime());

    // Split at the playhead from the clip's menu.
    m_view->setPlayheadTime(11.0f);
    chooseInMenu(viewOf(b), QStringLiteral("split"));
    const QList<QMAVBaseItemPtr> items = firstTrack(code)->trackItems();
    QCOMPARE(items.size(), 3);
    const QMAVBaseItemPtr rest = items.at(2);
    QCOMPARE(v600(b->endTime()), 6600);
    QCOMPARE(v600(rest->startTime()), 6600);
    QCOMPARE(v600(rest->endTime()), end);
    verifyAtItsStart(b);
    verifyAtItsStart(rest);
    VERIFY_STEP(m_view);

    // The selected clip goes with the delete command; the one from the menu with its delete.
    // The command's announcement alone deletes nothing: the views only follow it.
    Recorder ended(NotificationNames::KNotificationEndEdit);
    click(viewOf(rest), 10);
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NtificationDeleteItemSelected);
    QCOMPARE(firstTrack(code)->trackItems(), (QList<QMAVBaseItemPtr>{a, b, rest}));
    QVERIFY(QMTrackManager::trackManager().commands().deleteItem());
    QCOMPARE(firstTrack(code)->trackItems(), (QList<QMAVBaseItemPtr>{a, b}));
    QVERIFY(!rest->isRegistered());
    QCOMPARE(QMAVBaseItem::fromVariant(ended.received.last().object), rest);
    VERIFY_STEP(m_view);
    chooseInMenu(viewOf(b), QStringLiteral("delete"));
    QCOMPARE(firstTrack(code)->trackItems(), (QList<QMAVBaseItemPtr>{a}));
    VERIFY_STEP(m_view);

    // The last clip: a filter or overlay track goes with it; the other tracks stay, empty.
    const int rows = m_view->numberOfRowsInTableView();
    chooseInMenu(viewOf(a), QStringLiteral("delete"));
    if (code == QMAVTrackCode::Filter || code == QMAVTrackCode::Overlay) {
        QVERIFY(!firstTrack(code));
        QCOMPARE(m_view->numberOfRowsInTableView(), rows - 1);
    } else {
        QVERIFY(firstTrack(code) && firstTrack(code)->trackItems().isEmpty());
        QCOMPARE(m_view->numberOfRowsInTableView(), rows);
    }
    VERIFY_STEP(m_view);
}

void TestFreeLanes::deletingTheLastClipOfASecondTrackRemovesIt()
{
    // Two overlapping titles lie in two text tracks.
    const QMAVBaseItemPtr a = placeAt(Kind::Title, 0.0);
    const QMAVBaseItemPtr b = placeAt(Kind::Title, 1.0);
    QVERIFY(a && b);
    QVERIFY(edits().trackOf(a) != edits().trackOf(b));
    const int rows = m_view->numberOfRowsInTableView();
    VERIFY_STEP(m_view);
    chooseInMenu(viewOf(b), QStringLiteral("delete"));
    QCOMPARE(m_view->numberOfRowsInTableView(), rows - 1);
    QCOMPARE(firstTrack(QMAVTrackCode::Text)->trackItems(), QList<QMAVBaseItemPtr>{a});
    VERIFY_STEP(m_view);
}

void TestFreeLanes::menuCopyPastesTheCopiedTemplate_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("title") << Kind::Title;
    QTest::newRow("filter") << Kind::Filter;
    QTest::newRow("overlay") << Kind::Overlay;
}

// Copy and paste from a clip's menu add the copied template, not the store's first.
void TestFreeLanes::menuCopyPastesTheCopiedTemplate()
{
    QFETCH(Kind, kind);
    const QMAVTrackCode code = codeOf(kind);
    const QMAVBaseItemPtr copied = QMClipFactory::makeTemplateItem(2, code);
    QVERIFY(copied);
    QVERIFY(edits().placeAt(copied, CMTimeMake(0, 600)));
    QCOMPARE(QMWordTrackTableCellView::templateIndexOf(copied), 2);
    VERIFY_STEP(m_view);
    chooseInMenu(viewOf(copied), QStringLiteral("copy"));
    chooseInMenu(viewOf(copied), QStringLiteral("paste"));
    QList<QMAVBaseItemPtr> pasted;
    for (const QMTrackModelPtr &track : edits().tracks())
        for (const QMAVBaseItemPtr &item : track->trackItems())
            if (item != copied && track->trackCode() == code)
                pasted.append(item);
    QCOMPARE(pasted.size(), 1);
    QCOMPARE(QMWordTrackTableCellView::templateIndexOf(pasted.first()), 2);
    VERIFY_STEP(m_view);
}

void TestFreeLanes::hoverShowsWhereTheDropLands_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QList<double>>("clipsAt"); // lane x of 4 s clips (48 points at 1 s per tick)
    QTest::addColumn<double>("pointer");
    QTest::addColumn<double>("landsAtX");
    // Every free lane steers the dragged 4 s clear of the clips it touches.
    const QList<double> one{100.0};
    QTest::newRow("title, left half: in front") << Kind::Title << one << 110.0 << 52.0;
    QTest::newRow("picture, left half: in front") << Kind::PictureLayer << one << 110.0 << 52.0;
    QTest::newRow("video layer, left half: in front") << Kind::VideoLayer << one << 110.0 << 52.0;
    // The overlay picture lane's own cases: clips at [100, 148) and [300, 348).
    const QList<double> two{100.0, 300.0};
    QTest::newRow("picture, right half: behind") << Kind::PictureLayer << two << 140.0 << 148.0;
    QTest::newRow("picture, between, touching nothing: at the pointer") << Kind::PictureLayer << two << 200.0 << 200.0;
    QTest::newRow("picture, left half of the second: before it") << Kind::PictureLayer << two << 310.0 << 252.0;
    // Gaps narrower than the dragged clip: pushed in front of all three.
    QTest::newRow("picture, gaps too narrow: in front of all")
        << Kind::PictureLayer << QList<double>{100.0, 180.0, 260.0} << 265.0 << 52.0;
}

void TestFreeLanes::hoverShowsWhereTheDropLands()
{
    QFETCH(Kind, kind);
    QFETCH(QList<double>, clipsAt);
    QFETCH(double, pointer);
    QFETCH(double, landsAtX);
    const QMAVTrackCode code = codeOf(kind);
    // Pictures and titles are placed 4 s long: at 1 s per tick 48 points.
    QList<QMAVBaseItemPtr> placed;
    for (double x : clipsAt) {
        placed.append(placeAt(kind == Kind::Title ? Kind::Title : Kind::PictureLayer, x / 12.0));
        QVERIFY(placed.last());
    }
    const QMTrackModelPtr track = edits().trackOf(placed.first());
    for (const QMAVBaseItemPtr &item : std::as_const(placed))
        QCOMPARE(edits().trackOf(item), track);
    const int rows = m_view->numberOfRowsInTableView();
    QMFreeTrackTableCellView *lane = laneOf(code);
    const QStringList paths = pathsFor(kind);
    QVERIFY(!paths.isEmpty());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(paths.first())});
    const QPoint at(int(pointer), 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lane, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lane, &move);
    QVERIFY(lane->dragView());
    QCOMPARE(lane->dragView()->x(), landsAtX);
    // The temporary clip is no clip of the project.
    VERIFY_STEP(m_view);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lane, &dropped);
    QVERIFY(!lane->dragView());
    // Steered clear, it lands in the row it was dropped on, where its preview stood.
    QCOMPARE(m_view->numberOfRowsInTableView(), rows);
    QMAVBaseItemPtr landed;
    for (const QMAVBaseItemPtr &item : track->trackItems())
        if (!placed.contains(item))
            landed = item;
    QVERIFY(landed);
    QCOMPARE(v600(landed->startTime()), QMSnapRules::at600Of(landsAtX, 1.0));
    for (qsizetype i = 0; i < placed.size(); ++i)
        QCOMPARE(v600(placed.at(i)->startTime()), QMSnapRules::at600Of(clipsAt.at(i), 1.0));
    verifyAtItsStart(landed);
    VERIFY_STEP(m_view);
}

void TestFreeLanes::dropLandsOnTheRowDroppedOn_data()
{
    placeByDragAndByNotification_data();
}

void TestFreeLanes::dropLandsOnTheRowDroppedOn()
{
    QFETCH(Kind, kind);
    const QMAVTrackCode code = codeOf(kind);
    const QStringList paths = pathsFor(kind);
    QVERIFY(!paths.isEmpty());
    // Two clips at 0 s: the code takes two rows.
    QVERIFY(placeAt(kind, 0.0));
    QVERIFY(placeAt(kind, 0.0));
    QList<QMTrackModelPtr> rows;
    for (const QMTrackModelPtr &track : edits().tracks()) {
        if (track->trackCode() == code)
            rows.append(track);
    }
    QCOMPARE(rows.size(), 2);
    VERIFY_STEP(m_view);

    // The lower row first: a re-pack would put the clip on the upper one.
    const quint64 editsBefore = edits().editCount();
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const QMTrackModelPtr track = rows.at(i);
        const qsizetype row = edits().rowOf(track);
        QVERIFY(row >= 0);
        auto *lane = qobject_cast<QMFreeTrackTableCellView *>(m_view->laneViewAtRow(int(row)));
        QVERIFY(lane);
        QCOMPARE(lane->trackItem(), track);
        const QList<QMAVBaseItemPtr> before = track->trackItems();
        // At 1 s per tick: lane x 240 is 20 s, x 480 is 40 s, clear of every clip.
        const double x = i == 0 ? 480.0 : 240.0;
        dragOnto(lane, paths, QPointF(x, 10));
        QCOMPARE(track->trackItems().size(), before.size() + 1);
        const QMAVBaseItemPtr dropped = track->trackItems().last();
        QVERIFY(!before.contains(dropped));
        QCOMPARE(edits().trackOf(dropped), track);
        QCOMPARE(edits().rowOf(track), row);
        QCOMPARE(v600(dropped->startTime()), QMSnapRules::at600Of(x, 1.0));
        verifyAtItsStart(dropped);
        VERIFY_STEP(m_view);
    }
    // The other row kept its clips; no row came or went.
    QCOMPARE(rows.at(0)->trackItems().size(), 2);
    QCOMPARE(rows.at(1)->trackItems().size(), 2);
    QCOMPARE(edits().editCount(), editsBefore + 2);
}

void TestFreeLanes::dropOverAClipOfTheRowMakesARowThere()
{
    // A 30 s sound dropped into the gap before a clip at 30 s: it would cover
    // that clip, so it gets a row of its own where it was dropped.
    const QString longTone = MediaFixtures::tone(m_dir.path(), QStringLiteral("long.wav"), 30.0);
    QVERIFY(!longTone.isEmpty());
    const QMAVBaseItemPtr a = placeAt(Kind::Sound, 30.0);
    QVERIFY(a);
    const QMTrackModelPtr track = edits().trackOf(a);
    const qsizetype row = edits().rowOf(track);
    auto *lane = qobject_cast<QMFreeTrackTableCellView *>(m_view->laneViewAtRow(int(row)));
    QVERIFY(lane);
    const int rows = m_view->numberOfRowsInTableView();
    // At lane x 120 (10 s) the 30 s sound would reach into the clip at 30 s.
    dragOnto(lane, {longTone}, QPointF(120, 10));
    QCOMPARE(m_view->numberOfRowsInTableView(), rows + 1);
    const QMTrackModelPtr made = edits().tracks().at(row);
    QVERIFY(made != track);
    QCOMPARE(made->trackCode(), QMAVTrackCode::Audio);
    QCOMPARE(made->trackItems().size(), 1);
    const QMAVBaseItemPtr dropped = made->trackItems().first();
    QCOMPARE(v600(dropped->startTime()), QMSnapRules::at600Of(120.0, 1.0));
    QCOMPARE(edits().rowOf(track), row + 1);
    QCOMPARE(track->trackItems(), QList<QMAVBaseItemPtr>{a});
    QCOMPARE(v600(a->startTime()), 30 * 600);
    verifyAtItsStart(dropped);
    verifyAtItsStart(a);
    VERIFY_STEP(m_view);
}

void TestFreeLanes::clickAndDragBackLeaveTheProjectAsItWas_data()
{
    placeByDragAndByNotification_data();
}

void TestFreeLanes::clickAndDragBackLeaveTheProjectAsItWas()
{
    QFETCH(Kind, kind);
    // Two clips sharing a track: a drag of one lifts it into a row of its own.
    const QMAVBaseItemPtr a = placeAt(kind, 0.0);
    const QMAVBaseItemPtr b = placeAt(kind, 10.0);
    QVERIFY(a && b);
    QCOMPARE(edits().trackOf(a), edits().trackOf(b));
    // The first click selects the clip; from there on nothing may change.
    click(viewOf(b), 6);
    QTRY_VERIFY(viewOf(b) && viewOf(b)->checkView());
    manager().setProjectChange(false);
    const QByteArray before = projectArchive();
    const quint64 count = edits().editCount();
    const int rows = m_view->numberOfRowsInTableView();
    const auto verifyUnchanged = [&](const char *step) {
        QVERIFY2(projectArchive() == before, step);
        QVERIFY2(!manager().projectChange(), step);
        QVERIFY2(edits().editCount() == count, step);
        QCOMPARE(m_view->numberOfRowsInTableView(), rows);
        QCOMPARE(edits().trackOf(a), edits().trackOf(b));
        QCOMPARE(v600(b->startTime()), 6000);
        verifyAtItsStart(b);
        VERIFY_STEP(m_view);
    };

    // A press and release on the same point.
    click(viewOf(b), 6);
    verifyUnchanged("a click changed the project");
    // A press and release with a pixel of jitter.
    pointerDrag(viewOf(b), 6, 1);
    verifyUnchanged("a click with a pixel of jitter changed the project");
    // A drag 60 points right (the clip lifted meanwhile), then back to where it began.
    QMBasicTrackView *clip = viewOf(b);
    QMDragView *grab = clip->dragView();
    const QPoint press(6, 10);
    const QPoint start = grab->mapToGlobal(press);
    QTest::mousePress(grab, Qt::LeftButton, Qt::NoModifier, press);
    for (int dx : {10, 30, 60, 30, 10, 0})
        QTest::mouseMove(grab, grab->mapFromGlobal(start + QPoint(dx, 0)));
    QCOMPARE(m_view->numberOfRowsInTableView(), rows + 1);
    QCOMPARE(edits().editCount(), count); // the lift is no edit
    QTest::mouseRelease(grab, Qt::LeftButton, Qt::NoModifier, grab->mapFromGlobal(start));
    verifyUnchanged("a drag back to the start changed the project");
    // The same with a trim of the right edge (shortened first: a timed source ends with the clip).
    trim(b, false, -24);
    QVERIFY(manager().projectChange());
    manager().setProjectChange(false);
    const QByteArray trimmed = projectArchive();
    const quint64 afterTrim = edits().editCount();
    QCOMPARE(afterTrim, count + 1);
    clip = viewOf(b);
    grab = clip->dragView();
    const QPoint edge(int(grab->width()) - 2, 10);
    sendMouse(grab, QEvent::MouseMove, edge, Qt::NoButton, Qt::NoButton);
    QCOMPARE(grab->arrowType(), 2);
    const QPoint edgeStart = grab->mapToGlobal(edge);
    QTest::mousePress(grab, Qt::LeftButton, Qt::NoModifier, edge);
    for (int dx : {10, 20, -10, 0})
        QTest::mouseMove(grab, grab->mapFromGlobal(edgeStart + QPoint(dx, 0)));
    QTest::mouseRelease(grab, Qt::LeftButton, Qt::NoModifier, grab->mapFromGlobal(edgeStart));
    QVERIFY(projectArchive() == trimmed);
    QVERIFY(!manager().projectChange());
    QCOMPARE(edits().editCount(), afterTrim);
    VERIFY_STEP(m_view);
}

void TestFreeLanes::oneDragIsOneEdit_data()
{
    placeByDragAndByNotification_data();
}

void TestFreeLanes::oneDragIsOneEdit()
{
    QFETCH(Kind, kind);
    const QMAVBaseItemPtr a = placeAt(kind, 0.0);
    const QMAVBaseItemPtr b = placeAt(kind, 10.0);
    const QMAVBaseItemPtr c = placeAt(kind, 30.0);
    QVERIFY(a && b && c);
    QCOMPARE(edits().trackOf(a), edits().trackOf(c));
    manager().setProjectChange(false);
    quint64 count = edits().editCount();
    int done = 0;
    QObject guard;
    connect(&edits(), &QMTimelineEdits::edited, &guard, [&](QMTimelineEdits::Change change) {
        if (change != QMTimelineEdits::Change::Tracks)
            ++done;
    });

    // A move of a clip that shares its track (lift, move, re-pack): one edit.
    pointerDrag(viewOf(b), 6, 60);
    QCOMPARE(edits().editCount(), count + 1);
    QCOMPARE(done, 1);
    QVERIFY(manager().projectChange());
    QCOMPARE(v600(b->startTime()), QMSnapRules::at600Of(180.0, 1.0));
    VERIFY_STEP(m_view);
    // A move onto another clip (a new row for it): one edit.
    count = edits().editCount();
    pointerDrag(viewOf(b), 6, 12.0 * 30 - viewOf(b)->x() + 12);
    QCOMPARE(edits().editCount(), count + 1);
    QVERIFY(edits().trackOf(b) != edits().trackOf(c));
    VERIFY_STEP(m_view);
    // A trim of each edge: one edit each.
    count = edits().editCount();
    trim(c, true, 12);
    QCOMPARE(edits().editCount(), count + 1);
    VERIFY_STEP(m_view);
    count = edits().editCount();
    trim(a, false, -12);
    QCOMPARE(edits().editCount(), count + 1);
    VERIFY_STEP(m_view);
}

void TestFreeLanes::editsRedrawOnlyTheClipsTheyChange()
{
    // Clips on the main track and on two title rows, and a sound.
    QVERIFY(placeMedia(m_picture, QMAVTrackCode::MainVideo));
    QVERIFY(placeMedia(m_picture, QMAVTrackCode::MainVideo));
    QVERIFY(placeMedia(m_picture, QMAVTrackCode::MainVideo));
    const QMAVBaseItemPtr a = placeAt(Kind::Title, 0.0);
    const QMAVBaseItemPtr b = placeAt(Kind::Title, 10.0);
    const QMAVBaseItemPtr c = placeAt(Kind::Title, 30.0);
    const QMAVBaseItemPtr sound = placeAt(Kind::Sound, 2.0);
    QVERIFY(a && b && c && sound);
    VERIFY_STEP(m_view);
    const QList<QMAVBaseItemPtr> mainItems = firstTrack(QMAVTrackCode::MainVideo)->trackItems();
    auto *mainLane = qobject_cast<QMVideoTrackTableCellView *>(m_view->laneViewAtRow(0));
    QVERIFY(mainLane);
    QMap<QMAVBaseItem *, QPointer<QMBasicTrackView>> before;
    const auto remember = [&] {
        before.clear();
        for (const QMAVBaseItemPtr &item : mainItems)
            if (QMBasicTrackView *view = mainLane->viewOfItem(item))
                before.insert(item.get(), view);
        for (const QMAVBaseItemPtr &item : {a, b, c, sound})
            before.insert(item.get(), viewOf(item));
    };
    // Each clip still shown by the view it had (the same widget).
    const auto sameViews = [&](const QList<QMAVBaseItemPtr> &items) {
        for (const QMAVBaseItemPtr &item : items) {
            QMBasicTrackView *now = mainLane->viewOfItem(item) ? mainLane->viewOfItem(item) : viewOf(item);
            if (!before.value(item.get()) || now != before.value(item.get()))
                return false;
        }
        return true;
    };

    // A title moved by the pointer (lifted, moved, re-packed): no clip view is made anew.
    remember();
    pointerDrag(viewOf(b), 6, 60);
    VERIFY_STEP(m_view);
    QVERIFY(sameViews({a, c, sound}));
    QVERIFY(sameViews(mainItems));
    // A main clip trimmed and one deleted: the main lane keeps the views of the others.
    remember();
    QVERIFY(edits().trimEnd(mainItems.first(), CMTimeMake(v600(mainItems.first()->endTime()) - 600, 600)));
    VERIFY_STEP(m_view);
    QVERIFY(sameViews(mainItems));
    QVERIFY(sameViews({a, b, c, sound}));
    QVERIFY(edits().remove(mainItems.at(1)));
    VERIFY_STEP(m_view);
    QVERIFY(sameViews({mainItems.first(), mainItems.last(), a, b, c, sound}));
    // The edit names what it changed: the main clip behind the deleted one moved.
    QMEditResult told;
    QObject guard;
    connect(&edits(), &QMTimelineEdits::edited, &guard,
            [&](QMTimelineEdits::Change, const QMEditResult &result) { told = result; });
    QVERIFY(edits().trimEnd(mainItems.first(), CMTimeMake(v600(mainItems.first()->endTime()) + 300, 600)));
    QCOMPARE(told.changedItems(), (QList<QMAVBaseItemPtr>{mainItems.first(), mainItems.last()}));
    QVERIFY(edits().moveFree(sound, CMTimeMake(v600(sound->startTime()) + 600, 600)));
    QCOMPARE(told.changedItems(), QList<QMAVBaseItemPtr>{sound});
    VERIFY_STEP(m_view);
}

void TestFreeLanes::clipsFarOutOfViewShowWhenScrolledTo()
{
    // At 1 s per tick the window shows about 110 s; a title at 600 s lies far beyond.
    const QMAVBaseItemPtr near = placeAt(Kind::Title, 2.0);
    const QMAVBaseItemPtr far = placeAt(Kind::Title, 600.0);
    QVERIFY(near && far);
    m_view->reloadData();
    VERIFY_STEP(m_view);
    QVERIFY(viewOf(near)->isVisible());
    QVERIFY(!viewOf(far)->isVisible());
    // Moved and trimmed while out of view: its frame follows at once.
    QVERIFY(edits().moveFree(far, CMTimeMake(620 * 600, 600)));
    QVERIFY(edits().trimEnd(far, CMTimeMake(622 * 600, 600)));
    VERIFY_STEP(m_view);
    QMBasicTrackView *view = viewOf(far);
    QCOMPARE(view->frame(), QRectF(620 * 12.0, 0, 2 * 12.0, view->frame().height()));
    // Scrolled to, it shows where its frame says, and the near one goes.
    m_view->scrollView()->horizontalScrollBar()->setValue(int(620 * 12.0));
    QTRY_VERIFY(viewOf(far)->isVisible());
    QCOMPARE(viewOf(far)->geometry(), QRect(620 * 12, 0, 24, int(viewOf(far)->frame().height())));
    QVERIFY(!viewOf(near)->isVisible());
    // And a pointer drag on it is one edit, as anywhere.
    const quint64 count = edits().editCount();
    pointerDrag(viewOf(far), 6, 24);
    QCOMPARE(edits().editCount(), count + 1);
    QCOMPARE(v600(far->startTime()), QMSnapRules::at600Of(622 * 12.0, 1.0));
    VERIFY_STEP(m_view);
}

void TestFreeLanes::separatedSoundShowsOnTheAudioLane()
{
    QVERIFY(placeMedia(m_soundVideo, QMAVTrackCode::MainVideo));
    auto *mainLane = qobject_cast<QMVideoTrackTableCellView *>(m_view->laneViewAtRow(0));
    QVERIFY(mainLane && mainLane->trackItems().size() == 1);
    chooseInMenu(mainLane->trackItems().first(), QStringLiteral("audio_detach"));
    const QMTrackModelPtr audio = firstTrack(QMAVTrackCode::Audio);
    QCOMPARE(audio->trackItems().size(), 1);
    const QMAVBaseItemPtr sound = audio->trackItems().first();
    auto *view = qobject_cast<QMAudioTrackView *>(viewOf(sound));
    QVERIFY2(view, "the separated sound has no clip view on the audio lane");
    QCOMPARE(view->parentWidget(), laneOf(QMAVTrackCode::Audio));
    QCOMPARE(view->titleLable()->title(), QStringLiteral("talk.mp4"));
    verifyAtItsStart(sound);
    VERIFY_STEP(m_view);
}

void TestFreeLanes::doubleClickAsksForTheEditPanel()
{
    const QMAVBaseItemPtr sound = placeAt(Kind::Sound, 2.0);
    QVERIFY(sound);
    Recorder edit(NotificationNames::KNotificationEditFile);
    QMBasicTrackView *clip = viewOf(sound);
    QTest::mouseDClick(clip->dragView(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(edit.received.size(), 1);
    QCOMPARE(QMAVBaseItem::fromVariant(edit.received.first().object), sound);
    // While edited, a drag does not start.
    pointerDrag(clip, 10, 40);
    QCOMPARE(v600(sound->startTime()), 1200);
    VERIFY_STEP(m_view);
}

void TestFreeLanes::pressOnAClipWhoseFileIsGoneAsksForTheFile()
{
    const QString gone = m_dir.filePath(QStringLiteral("gone.png"));
    QVERIFY(QFile::copy(m_picture, gone));
    const QMAVBaseItemPtr picture = QMClipFactory::makeMediaItem(gone, QMAVTrackCode::OverlayPicture);
    QVERIFY(picture && edits().placeAt(picture, CMTimeMake(1200, 600)));
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NtificationCancelItemSelected);
    QVERIFY(QFile::remove(gone));
    QMBasicTrackView *clip = viewOf(picture);
    QVERIFY(clip && !clip->checkView());
    QTest::mouseClick(clip->dragView(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The clip is not selected; the missing-file dialog names its path.
    QVERIFY(!clip->checkView());
    QVERIFY(!QMTrackManager::trackManager().commands().isSelected(picture));
    QMDeleteFileWindow *dialog = nullptr;
    QTRY_VERIFY((dialog = m_view->window()->findChild<QMDeleteFileWindow *>()));
    QCOMPARE(dialog->pathString(), gone);
    VERIFY_STEP(m_view);
}

void TestFreeLanes::aRefusedDropLeavesTheProjectUnchanged_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("file");
    QTest::newRow("picture file gone") << Kind::PictureLayer << "gone.png";
    QTest::newRow("sound file gone") << Kind::Sound << "gone.wav";
    QTest::newRow("not a picture") << Kind::PictureLayer << "notes.png";
    QTest::newRow("not a sound") << Kind::Sound << "notes.wav";
}

void TestFreeLanes::aRefusedDropLeavesTheProjectUnchanged()
{
    QFETCH(Kind, kind);
    QFETCH(QString, file);
    const QString path = m_dir.filePath(file);
    if (file.startsWith(QLatin1String("notes"))) {
        QFile notes(path);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not media\n");
    }
    QVERIFY(placeAt(kind, 0.0));
    manager().setProjectChange(false);
    const quint64 editsBefore = edits().editCount();
    QMFreeTrackTableCellView *lane = laneOf(codeOf(kind));
    QVERIFY(lane);
    const QList<QMAVBaseItemPtr> before = lane->trackItem()->trackItems();

    dragOnto(lane, {path}, QPointF(480, 10));
    QCOMPARE(lane->trackItem()->trackItems(), before);
    QCOMPARE(edits().editCount(), editsBefore);
    QVERIFY(!manager().projectChange());
    if (file.startsWith(QLatin1String("gone")))
        QTRY_VERIFY(m_view->window()->findChild<QMDeleteFileWindow *>());

    // A drop that lands marks it.
    dragOnto(lane, pathsFor(kind), QPointF(480, 10));
    QCOMPARE(edits().editCount(), editsBefore + 1);
    QVERIFY(manager().projectChange());
}

void TestFreeLanes::rightClickBesideTheClipsOpensTheLastClipsMenu_data()
{
    QTest::addColumn<QString>("lane"); // "main", or the kind of a free lane's clips
    QTest::addColumn<bool>("menuWithNoClip");
    QTest::newRow("main video lane, a picture") << "main" << true;
    QTest::newRow("overlay picture lane") << "picture" << false;
    QTest::newRow("title lane") << "title" << false;
}

// A right click beside the clips opens the menu of the clip last
// right-clicked in that lane while its view exists, for that menu only: the
// edit bar's split and the Delete command act on the selection.
void TestFreeLanes::rightClickBesideTheClipsOpensTheLastClipsMenu()
{
    QFETCH(QString, lane);
    QFETCH(bool, menuWithNoClip);
    QMAVBaseItemPtr a, b;
    if (lane == QLatin1String("main")) {
        for (QMAVBaseItemPtr *clip : {&a, &b}) {
            auto photo = QMAVPhotoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_picture), kCMTimeZero);
            photo->setTimeRange(CMTimeRangeMake(kCMTimeZero, CMTimeMake(2400, 600)));
            *clip = photo;
            QVERIFY(edits().placeMain(*clip));
        }
    } else {
        const Kind kind = lane == QLatin1String("picture") ? Kind::PictureLayer : Kind::Title;
        a = placeAt(kind, 0.0);
        b = placeAt(kind, 10.0);
    }
    QVERIFY(a && b);
    QCOMPARE(edits().trackOf(a), edits().trackOf(b));
    QMTrackModelPtr track = edits().trackOf(a);
    auto *cell = qobject_cast<QMClipLaneView *>(m_view->laneViewAtRow(int(edits().rowOf(track))));
    QVERIFY(cell);
    VERIFY_STEP(m_view);
    // At 1 s per tick, lane x 1000 lies beside every clip.
    const QPointF beside(1000, 10);
    QVERIFY(!cell->clipViewAt(beside));
    const auto rightClickBeside = [&] {
        sendMouse(cell, QEvent::MouseButtonPress, beside, Qt::RightButton, Qt::RightButton);
        return openMenu();
    };
    const auto titlesOf = [](const QMMenu *menu) {
        QStringList titles;
        for (const QMMenuItem *item : menu->items())
            titles << (item->isSeparator() ? QStringLiteral("-") : item->title());
        return titles;
    };

    // Nothing right-clicked yet: the main lane's menu has no clip behind it, the others open none.
    QMMenu *before = rightClickBeside();
    QCOMPARE(before != nullptr, menuWithNoClip);
    if (before)
        before->close();

    // A right click on the second clip, then one beside the clips: the second clip's menu again.
    QVERIFY(cell->viewOfItem(a) && cell->viewOfItem(b));
    QTest::mousePress(cell->viewOfItem(b)->dragView(), Qt::RightButton, Qt::NoModifier, QPoint(6, 10));
    QPointer<QMMenu> onClip = openMenu();
    QVERIFY(onClip);
    const QStringList clipMenu = titlesOf(onClip);
    onClip->close();
    QTRY_VERIFY(!onClip || !onClip->isVisible());
    QCOMPARE(cell->rightCheckDragView(), cell->viewOfItem(b));
    QPointer<QMMenu> again = rightClickBeside();
    QVERIFY(again);
    QCOMPARE(titlesOf(again), clipMenu);
    again->close();

    // The remembered clip is no selection: with the first clip selected, split and delete act on it.
    click(cell->viewOfItem(a), 4);
    QVERIFY(QMTrackManager::trackManager().commands().isSelected(a));
    const float insideB = float(CMTimeGetSeconds(b->startTime()) + 1.0); // inside the second clip only
    m_view->setPlayheadTime(insideB);
    QVERIFY(!QMTrackManager::trackManager().commands().splitSelected(insideB));
    QCOMPARE(track->trackItems().size(), 2);
    QVERIFY(QMTrackManager::trackManager().commands().deleteItem());
    QCOMPARE(track->trackItems(), QList<QMAVBaseItemPtr>{b});
    VERIFY_STEP(m_view);
    // Its menu still opens beside the clips, and its entries act on it: its delete is chosen
    // with the keys, at once (a test's window can turn inactive meanwhile, which closes pop-ups).
    QPointer<QMMenu> menu = rightClickBeside();
    QVERIFY(menu);
    QCOMPARE(titlesOf(menu), clipMenu);
    int downs = 0;
    for (QMMenuItem *item : menu->items()) {
        if (item->isSeparator())
            continue;
        ++downs;
        if (item->title().startsWith(AppSettings::GetAppLang(QStringLiteral("delete"))))
            break;
    }
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(menu.data(), Qt::Key_Down);
    QTest::keyClick(menu.data(), Qt::Key_Return);
    QTRY_VERIFY(!edits().trackOf(b));
    VERIFY_STEP(m_view);

    // Its view gone, the lane remembers nothing.
    if (QMClipLaneView *now = qobject_cast<QMClipLaneView *>(m_view->laneViewAtRow(int(edits().rowOf(track)))))
        cell = now;
    QTRY_VERIFY(!cell->rightCheckDragView());
    QMMenu *after = rightClickBeside();
    QCOMPARE(after != nullptr, menuWithNoClip);
    if (after)
        after->close();
}

OVRIN_TEST_MAIN(TestFreeLanes)
#include "tst_QMFreeLanes.moc"
