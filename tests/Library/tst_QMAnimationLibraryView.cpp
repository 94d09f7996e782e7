/*
 * Tests the animation library: the pie geometry and its drawing in the install view, how a tile
 * shows and drops download progress, the notice shown when no catalogue address is set, and a full
 * run against a loopback HTTP server from catalogue through download and adding to a track to
 * preview. loadWindow brings up the main window and switches the side bar to the library, and each
 * view test calls it only after setting the catalogue address in user defaults. init and cleanup
 * reset the program, the saved animations folder and the singletons for downloads, thumbnails,
 * HTTP and property lists, so no download or cached picture carries over between tests.
 */
#include "Shell/FakeShellPrompts.h"
#include "Shell/ShellFixtures.h"
#include "TestSupport/TestEnvironment.h"

#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Engine/Comm/CommSettings.h"
#include "Engine/Comm/QMHTTPClient.h"
#include "Widgets/QMHoverButton.h"
#include "Library/GVGridView.h"
#include "Library/GVGridViewItem.h"
#include "Library/QMAnimationLibraryView.h"
#include "Library/QMInstallView.h"
#include "Model/QMAnimationDownloadManager.h"
#include "Model/QMAnimationThumbnailCache.h"
#include "Model/QMPlistHelper.h"
#include "Shell/QMMainWindow.h"
#include "Shell/QMSideBar.h"
#include "TestSupport/LoopbackHttpServer.h"
#include "TestSupport/MediaFixtures.h"
#include "Project/QMTimelineEdits.h"
#include "Project/QMTrackManager.h"
#include "Timeline/QMTrackView.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace ShellFixtures;

namespace {

// Encodes a 48x32 image of one colour as PNG bytes in memory, used as the served thumbnail.
QByteArray pngOf(const QColor &color)
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds one catalogue entry as the server sends it: name, clip address, a small thumbnail
// address, and meta with a fixed 160x120 size and the byte count.
QJsonObject clipItem(const QString &name, const QString &file, qint64 size, const QString &thumbnail)
{
    return QJsonObject{{"name", name},
                       {"file", file},
                       {"thumbnails", QJsonObject{{"small", thumbnail}}},
                       {"meta", QJsonObject{{"width", 160}, {"height", 120}, {"size", double(size)}}}};
}

// True when each of red, green and blue is within the tolerance of the colour, with alpha ignored;
// with the default 40, (230, 10, 70) is near (200, 40, 40), but (241, 40, 40) is not.
bool near(QRgb pixel, const QColor &colour, int tolerance = 40)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance && qAbs(qGreen(pixel) - colour.green()) <= tolerance
        && qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

} // namespace

class tst_QMAnimationLibraryView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pieGeometry_data();
    void pieGeometry();
    void pieDrawsAClockwiseSectorFromTwelve();
    void aReusedTileShowsNoProgress();
    void withoutAnAddressTheLibrarySaysSo();
    void catalogueDownloadAddAndPreview();

private:
    QMMainWindow *loadWindow();
    // Made fresh in init and destroyed first in cleanup, before the program is reset.
    std::unique_ptr<FakeShellPrompts> m_prompts;
};

void tst_QMAnimationLibraryView::init()
{
    resetProgram();
    // Network time limits follow the dispatch time scale: keep them real here.
    setDispatchTimeScale(1.0);
    // Removes animations downloaded earlier, so a catalogue clip starts off disk.
    QDir(AppSettings::pathForSourceAnimation()).removeRecursively();
    QMPlistHelper::resetForTests();
    m_prompts = std::make_unique<FakeShellPrompts>();
}

void tst_QMAnimationLibraryView::cleanup()
{
    m_prompts.reset();
    resetProgram();
    QMAnimationDownloadManager::resetForTests();
    QMAnimationThumbnailCache::resetForTests();
    QMHTTPClient::resetForTests();
    QMPlistHelper::resetForTests();
    setDispatchTimeScale(1.0);
}

QMMainWindow *tst_QMAnimationLibraryView::loadWindow()
{
    QMMainWindow *window = loadForNib<QMMainWindow>(nullptr);
    window->center();
    window->makeKeyAndOrderFront();
    // Only a warning, not a failure, when the window is not exposed in time.
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("main window not exposed");
    // Selects side bar button 5; the tests then expect the animation library view to be the one
    // shown.
    window->sideBar_didSelectButton(window->sideBar(), 5);
    return window;
}

void tst_QMAnimationLibraryView::pieGeometry_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("span");
    // The rows fit radius = half the shorter side minus 20: 88 / 2 - 20 = 24, 90 / 2 - 20 = 25,
    // 100 / 2 - 20 = 30; the span is -360 times the progress, so a quarter gives -90 degrees.
    QTest::newRow("a quarter") << QSizeF(106, 88) << 0.25 << QPointF(53, 44) << 24.0 << -90.0;
    QTest::newRow("nothing yet") << QSizeF(106, 88) << 0.0 << QPointF(53, 44) << 24.0 << 0.0;
    QTest::newRow("complete") << QSizeF(90, 120) << 1.0 << QPointF(45, 60) << 25.0 << -360.0;
    // Progress above 1 is clamped, giving a full circle.
    QTest::newRow("held within 0 to 1") << QSizeF(100, 100) << 1.5 << QPointF(50, 50) << 30.0 << -360.0;
    // The radius is not held at zero: 30 / 2 - 20 = -5 is expected as is.
    QTest::newRow("too small for a pie") << QSizeF(30, 30) << 0.5 << QPointF(15, 15) << -5.0 << -180.0;
}

void tst_QMAnimationLibraryView::pieGeometry()
{
    QFETCH(QSizeF, size);
    QFETCH(double, progress);
    QFETCH(QPointF, centre);
    QFETCH(double, radius);
    QFETCH(double, span);
    const QMInstallView::Pie pie = QMInstallView::pieForSize(size, progress);
    QCOMPARE(pie.centre, centre);
    QCOMPARE(pie.radius, radius);
    // Every pie starts at 90 degrees, straight up in Qt's angle convention, and its negative span
    // turns clockwise.
    QCOMPARE(pie.startDegrees, 90.0);
    QCOMPARE(pie.spanDegrees, span);
}

void tst_QMAnimationLibraryView::pieDrawsAClockwiseSectorFromTwelve()
{
    QMInstallView view;
    view.resize(106, 88);
    view.setProgress(0.25);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    view.render(&image);
    const QColor sky(0, 191, 255);
    // The quarter from 12 to 3 o'clock is filled; the rest is only darkened.
    QVERIFY(near(image.pixel(53 + 10, 44 - 10), sky));
    QVERIFY(!near(image.pixel(53 - 10, 44 - 10), sky));
    QVERIFY(!near(image.pixel(53 + 10, 44 + 10), sky));
    // Outside the sector the white background reads as mid-grey, about 127, and so does the corner
    // (2, 2), so the whole view is shaded, not only the pie.
    QVERIFY(near(image.pixel(53 - 10, 44 - 10), QColor(127, 127, 127), 8));
    QVERIFY(near(image.pixel(2, 2), QColor(127, 127, 127), 8));
}

void tst_QMAnimationLibraryView::aReusedTileShowsNoProgress()
{
    GVGridViewItem *tile = GVGridViewItem::initWithLayout_reuseIdentifier(GVGridViewItemLayout::defaultLayout(),
                                                                           QStringLiteral("GVGridViewItem"));
    std::unique_ptr<GVGridViewItem> owner(tile);
    tile->resize(110, 110);
    tile->setNeedDownLoad(true);
    tile->setProgress(0.4f);
    // Progress shows the install view with that value and clears the need-download flag.
    QVERIFY(tile->installView() && !tile->installView()->isHidden());
    QCOMPARE(float(tile->installView()->progress()), 0.4f);
    // In a 110x110 tile the pie sits 2 in from the left and top, 106 wide and 88 tall.
    QCOMPARE(tile->installView()->geometry(), QRect(2, 2, 106, 88));
    QVERIFY(!tile->needDownLoad());
    // Reuse hides the pie even though progress was set.
    tile->prepareForReuse();
    QVERIFY(tile->installView()->isHidden());
    // A new progress value shows it again after reuse.
    tile->setProgress(0.1f);
    QVERIFY(!tile->installView()->isHidden());
    // A failed download gives the badge and button back, and takes the pie away.
    tile->setNeedDownLoad(true);
    QVERIFY(tile->installView()->isHidden());
}

void tst_QMAnimationLibraryView::withoutAnAddressTheLibrarySaysSo()
{
    UserDefaults::standardUserDefaults().setObject(CommSettings::kApiUrlKey, QString());
    QMMainWindow *window = loadWindow();
    QMAnimationLibraryView *view = window->animationLibraryView();
    // The notice appears asynchronously, so QTRY polls for it.
    QTRY_VERIFY(view->showsUnavailableNotice());
    auto *notice = view->findChild<QLabel *>(QStringLiteral("animationNotice"));
    QVERIFY(notice && notice->isVisible());
    // Its text is the translated animation_catalogue_unavailable string, and the grid lists no
    // tiles.
    QCOMPARE(notice->text(), AppSettings::GetAppLang(QStringLiteral("animation_catalogue_unavailable")));
    QCOMPARE(view->gridView()->numberOfItems(), 0);
}

void tst_QMAnimationLibraryView::catalogueDownloadAddAndPreview()
{
    QTemporaryDir media;
    const QColor green(40, 200, 60);
    const QString source = MediaFixtures::solidVideo(media.path(), QStringLiteral("clip.mp4"), green, 1.0,
                                                     QSize(160, 120), false);
    QVERIFY(!source.isEmpty());
    QFile sourceFile(source);
    QVERIFY(sourceFile.open(QIODevice::ReadOnly));
    const QByteArray clipBytes = sourceFile.readAll();
    const QByteArray thumbnail = pngOf(QColor(200, 40, 40));

    // The server answers three kinds of path: /api with a two-item catalogue, /t/ with the red
    // PNG, and any other path with the clip bytes.
    LoopbackHttpServer server([&](const QUrl &request) {
        const QString path = request.path();
        if (path == QLatin1String("/api")) {
            const QJsonArray items{clipItem("Sparkle Star", server.url("/c/sparkle.mp4"), clipBytes.size(), server.url("/t/s.png")),
                                   clipItem("Heart", server.url("/c/heart.mp4"), clipBytes.size(), server.url("/t/h.png"))};
            const QJsonObject statistics{{"total_count", 2}, {"perpage_count", 100}, {"current_page", 1}};
            return LoopbackHttpServer::json(
                QJsonDocument(QJsonObject{{"data", QJsonObject{{"items", items}, {"statistics", statistics}}}}).toJson());
        }
        LoopbackHttpServer::Answer answer;
        if (path.startsWith(QLatin1String("/t/"))) {
            answer.contentType = "image/png";
            answer.body = thumbnail;
            return answer;
        }
        // The clip comes in pieces, so the pie has steps to show.
        answer.contentType = "video/mp4";
        answer.body = clipBytes;
        // Pieces are a sixteenth of the clip, at least 256 bytes, every 30 ms: a 64000-byte clip
        // goes out in 4000-byte pieces, about 16 steps.
        answer.dripBytes = qMax<int>(256, clipBytes.size() / 16);
        answer.dripMilliseconds = 30;
        return answer;
    });
    QVERIFY(server.isListening());
    // The address must be set before loadWindow, which opens the library view that fetches the
    // catalogue.
    UserDefaults::standardUserDefaults().setObject(CommSettings::kApiUrlKey, server.url("/api"));

    QMMainWindow *window = loadWindow();
    QMAnimationLibraryView *view = window->animationLibraryView();
    QVERIFY(view->isVisible());
    GVGridView *grid = view->gridView();

    // The catalogue shows, with pictures, names, tool tips and download badges.
    QTRY_COMPARE(grid->numberOfVisibleItems(), 2);
    QVERIFY(!view->showsUnavailableNotice());
    GVGridViewItem *tile = grid->placedItemAtIndex(0);
    QCOMPARE(tile->itemTitle(), QStringLiteral("Sparkle Star"));
    // The tool tip begins with the name without its space and ends with the meta size 160x120.
    QVERIFY(tile->toolTip().startsWith(QStringLiteral("SparkleStar\n")));
    QVERIFY(tile->toolTip().endsWith(QStringLiteral("\n160x120")));
    // A clip not on disk carries the download badge and the downloading hover image.
    QCOMPARE(tile->rightCornerImageName(), QStringLiteral("fillterDownLoad"));
    QCOMPARE(tile->hoverImageName(), QStringLiteral("fillterDownloading"));
    // The thumbnail loads later; after the wait tile 0 is fetched from the grid again before its
    // picture is read.
    QTRY_VERIFY(!grid->placedItemAtIndex(0)->itemImage().isNull());
    tile = grid->placedItemAtIndex(0);
    // Tolerance 4 passes only a close match to the served red.
    QVERIFY(near(tile->itemImage().pixel(10, 10), QColor(200, 40, 40), 4));

    // A click on the tile's button downloads the clip, with a pie that moves.
    const QMReAnimationEntityPtr clip = view->animations().at(0);
    QVERIFY(!clip->checkLocalFile());
    QList<double> pie;
    bool tileLockedWhileDownloading = true;
    QMAnimationDownloadManager &downloads = QMAnimationDownloadManager::sharedManager();
    // Each progress report is sampled only while tile 0's pie is visible, recording the value and
    // whether badge, button and selection are all off at that moment.
    connect(&downloads, &QMAnimationDownloadManager::progressChanged, this, [&](const QString &, float) {
        GVGridViewItem *shown = grid->placedItemAtIndex(0);
        if (!shown || !shown->installView() || !shown->installView()->isVisible())
            return;
        pie.append(shown->installView()->progress());
        // While the pie shows, the tile has no badge, no button and cannot be selected.
        tileLockedWhileDownloading = tileLockedWhileDownloading && !shown->selectable()
            && !shown->smallImageView()->isVisible() && !shown->centerButton()->isVisible();
    });
    // A point centred across the tile's rect and 40% of the way down.
    auto pointAt = [grid](qint64 index) {
        const QRectF r = grid->rectForItemAtIndex(quint64(index));
        return QPoint(int(r.x() + r.width() / 2), int(r.y() + r.height() * 0.4));
    };
    // Moving over tile 1 first makes the move to tile 0 a fresh entry, so tile 0 becomes hovered
    // and shows its button.
    QTest::mouseMove(grid, pointAt(1));
    QTest::mouseMove(grid, pointAt(0));
    QTRY_VERIFY(tile->centerButton()->isVisible());
    QTest::mouseClick(tile->centerButton(), Qt::LeftButton);
    // Allows up to 20 s for the dripped download to land on disk.
    QTRY_VERIFY_WITH_TIMEOUT(clip->checkLocalFile(), 20000);
    // At least two samples show the pie moved in steps; the message gives the count and the clip
    // size.
    QVERIFY2(pie.size() >= 2, qPrintable(QStringLiteral("%1 steps of a clip of %2 bytes").arg(pie.size()).arg(clipBytes.size())));
    QVERIFY(tileLockedWhileDownloading);
    QVERIFY(pie.last() > pie.first());
    // Samples never go backwards.
    for (int i = 1; i < pie.size(); ++i)
        QVERIFY(pie.at(i) >= pie.at(i - 1));
    QFile downloaded(clip->previewPath());
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    // The file at the preview path holds exactly the served bytes.
    QCOMPARE(downloaded.readAll(), clipBytes);

    // The tile is rebuilt as a clip on disk: its button adds the clip to the main track.
    QTRY_COMPARE(grid->placedItemAtIndex(0)->hoverImageName(), QStringLiteral("addIcons"));
    tile = grid->placedItemAtIndex(0);
    QVERIFY(tile->installView() == nullptr || tile->installView()->isHidden());
    QVERIFY(tile->rightCornerImageName().isEmpty());
    QVERIFY(tile->selectable());
    QTest::mouseMove(grid, pointAt(1));
    QTest::mouseMove(grid, pointAt(0));
    QTRY_VERIFY(tile->centerButton()->isVisible());
    QTest::mouseClick(tile->centerButton(), Qt::LeftButton);
    // The click adds exactly one item to the first track for trackCodeFromValue(1), a video item
    // pointing at the downloaded file.
    QTRY_COMPARE(QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(1))->trackItems().size(), 1);
    const QMAVBaseItemPtr added = QMTrackManager::trackManager().edits().firstTrack(trackCodeFromValue(1))->trackItems().first();
    QVERIFY(std::dynamic_pointer_cast<QMAVVideoItem>(added));
    QCOMPARE(added->assetPath(), clip->previewPath());

    // A double click plays the clip in the preview.
    QMAVVideoPlayer &player = QMAVVideoPlayer::sharedInstance();
    // Clears the player's counters, so framesShown counts only this preview.
    player.resetStatistics();
    QTest::mouseDClick(grid, Qt::LeftButton, Qt::NoModifier, pointAt(0));
    QTRY_VERIFY(player.isPreviewing());
    // Waits up to 20 s for a shown frame, then checks that its centre pixel is the clip's green.
    QTRY_VERIFY_WITH_TIMEOUT(player.statistics().framesShown > 0, 20000);
    const QImage shown = player.currentPicture();
    QVERIFY(!shown.isNull());
    QVERIFY(near(shown.pixel(shown.width() / 2, shown.height() / 2), green));
}

OVRIN_TEST_MAIN(tst_QMAnimationLibraryView)
#include "tst_QMAnimationLibraryView.moc"
