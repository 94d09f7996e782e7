/*
 * Exercises the library panes (media, text, filters, overlays, transitions and animations) through
 * their public slots, synthetic mouse, wheel and drag events, and the notifications they post or
 * observe. Before each test, init resets user defaults, the database file and the language to
 * English. Each test then seeds the database or a catalogue folder, builds a pane under a
 * stack-owned host widget with loadForNib or makeLibrary, and checks what the pane shows, stores
 * or posts. AddToTrackSpy, AddCommandSpy and TemplateLogLines record posts, timeline add requests
 * and template log lines while they live. Tests that change global state restore it before
 * returning: the language, the dispatch time scale, the catalogue folder and the shared video
 * player.
 */
#include "Engine/AVEditor/QMAVShapeImages.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Widgets/QMHoverButton.h"
#include "Widgets/QMMenu.h"
#include "Library/GVGridView.h"
#include "Library/GVGridViewItem.h"
#include "Library/QMAnimationLibraryView.h"
#include "Library/QMMediaEmptyView.h"
#include "Library/QMMediaInfoWindow.h"
#include "Library/QMFilterLibraryView.h"
#include "Library/QMMediaLibraryView.h"
#include "Library/QMOverLayerLibraryView.h"
#include "Library/QMTextLibraryView.h"
#include "Library/QMTransitionLibraryView.h"
#include "Model/QMDatabaseUtil.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReAudioEntity.h"
#include "Model/QMReImageEntity.h"
#include "Model/QMReVideoEntity.h"
#include "Platform/Dispatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Platform/UserDefaults.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTrackManager.h"
#include "TestSupport/LibraryRecords.h"
#include "TestSupport/MediaFixtures.h"
#include "TestSupport/MenuLook.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppSettings.h"
#include "Utils/LanguageTables.h"
#include "Utils/NSStringExtension.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

namespace {

// Fills only the fid, the path, the file name and the image file type. The file name is the last
// component of the path, so "/media/a.png" gives "a.png". The file need not exist on disk.
QMResourceEntityPtr imageRecord(const QString &fid, const QString &path)
{
    auto record = std::make_shared<QMReImageEntity>();
    record->setFid(fid);
    record->setFilePath(path);
    record->setFileName(QFileInfo(path).fileName());
    record->setFileType(QMResourceEntity::FileTypeImage);
    return record;
}

// Creates a one-byte file, making any missing parent folders first. The QVERIFY returns only from
// this helper, so the calling test carries on after a failed open, with the failure recorded.
void touch(const QString &path)
{
    // QFile does not create folders when it opens a file, and the thumbnail and cover folders may
    // not exist yet in a fresh test home.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// The "NotificationAddToTrack" posts while it lives.
struct AddToTrackSpy
{
    // The lambda captures this, so each note is appended to this object's own list. owner serves
    // as the observer that the centre registers the block under.
    AddToTrackSpy()
    {
        NotificationCenter::defaultCenter().addObserver(&owner, NotificationNames::NotificationAddToTrack,
                                                        [this](const Notification &note) { posts.append(note); });
    }
    QObject owner;
    QList<Notification> posts;
};

// The adds the timeline's commands were asked for while it lives, as their requests.
struct AddCommandSpy
{
    // Only the request map of each answer is kept; the QMEditResult is dropped. Because owner is
    // the connection's context object, Qt disconnects the lambda when the spy is destroyed.
    AddCommandSpy()
    {
        QObject::connect(&QMTrackManager::trackManager().commands(), &QMTimelineCommands::addAnswered, &owner,
                         [this](const QMEditResult &, const QVariantMap &request) { requests.append(request); });
    }
    QObject owner;
    QList<QVariantMap> requests;
};

using LibraryRecords::fileNames;


// The library pane of @p kind: "media", "text", "filters", "overlays", "transitions" or "animations".
QMLibraryPaneView *makeLibrary(const QString &kind, QWidget *host)
{
    // Any string not matched below, including a misspelt kind, falls through to the animation
    // library.
    if (kind == "media")
        return loadForNib<QMMediaLibraryView>(host);
    if (kind == "text")
        return loadForNib<QMTextLibraryView>(host);
    if (kind == "filters")
        return loadForNib<QMFilterLibraryView>(host);
    if (kind == "overlays")
        return loadForNib<QMOverLayerLibraryView>(host);
    if (kind == "transitions")
        return loadForNib<QMTransitionLibraryView>(host);
    return loadForNib<QMAnimationLibraryView>(host);
}

// Three passes, so that events posted while earlier events are being handled (layout after a show,
// for example) also get to run.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The file path of each record that getResourceWithType(0) returns, in the order it returns them.
// Tests compare this list with what should remain after a delete.
QStringList storedPaths()
{
    QStringList paths;
    for (const QMResourceEntityPtr &record : QMDatabaseUtil::instance().getResourceWithType(0))
        paths.append(record->filePath());
    return paths;
}

// The template libraries' log lines written while it lives, in order.
struct TemplateLogLines
{
    // The handler is a plain function pointer and cannot capture, so the list and the previous
    // handler are reached through static members. For that reason only one instance should live at
    // a time.
    TemplateLogLines()
    {
        s_lines = &lines;
        s_previous = qInstallMessageHandler(&TemplateLogLines::handle);
    }
    ~TemplateLogLines()
    {
        // The previous handler is restored before s_lines is cleared, so no message reaches handle
        // while it points at a list that is going away.
        qInstallMessageHandler(s_previous);
        s_lines = nullptr;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // Only the "ovrin.library.templates" category is recorded. Every message, recorded or not,
        // is still passed on to the previous handler, so the usual test output continues.
        if (s_lines && context.category && qstrcmp(context.category, "ovrin.library.templates") == 0)
            s_lines->append(message);
        if (s_previous)
            s_previous(type, context, message);
    }
    QStringList lines;
    static inline QStringList *s_lines = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

// The middle of tile @p index in @p grid, where a click lands on it.
QPoint tileCentre(GVGridView *grid, qint64 index)
{
    // x is the horizontal middle and y is 40 % down the tile. For a rect at (20, 0) of size 110 by
    // 110, the point is (75, 44).
    const QRectF r = grid->rectForItemAtIndex(quint64(index));
    return QPoint(int(r.x() + r.width() / 2), int(r.y() + r.height() * 0.4));
}

void closeOpenMenus()
{
    // Closes the menu that a right click opened, so the double click that follows reaches a grid
    // with no menu still showing.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<QMMenu *>(widget); menu && menu->isVisible())
            menu->close();
}

} // namespace

// Qt Test runs each private slot as a test, calling init before it and cleanup after it. For each
// slot with a matching _data slot, it runs the test once per row that the _data slot adds.
class tst_QMLibraryViews : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eachViewHasItsTitleInTheCurrentLanguage_data();
    void eachViewHasItsTitleInTheCurrentLanguage();
    void mediaLibraryReadsTheDatabaseWhenItWakes();
    void mediaLibraryRereadsOnReloadResource();
    void deleteLibaryRemovesRecordThumbnailsAndCover();
    void deleteLibaryWithUnknownPathChangesNothing();
    void mediaAddCommand_data();
    void mediaAddCommand();
    void templateAddCommand_data();
    void templateAddCommand();
    void animationAddCommand();
    void templateLibrariesShowTheirCatalogueInAGrid();
    void templateLibrariesLogTheirGridReports_data();
    void templateLibrariesLogTheirGridReports();
    void overlayDoubleClickPreviewsOnlyTheWidePicture_data();
    void overlayDoubleClickPreviewsOnlyTheWidePicture();
    void mediaLibrarySortsAndFiltersThroughTheDatabase();
    void placeholderShowsWhileTheListIsEmpty();
    void mediaTilesShowTheirRecord();
    void oneTileIsHoveredInTheWindow();
    void contextCommandsActOnTheRecordsClicked();
    void coverIsDeletedOnlyInsideTheCoverFolder();
    void dropsImportAndSelectTheStoredRecords();
    void dropIsRefusedWhileATileIsDraggedOut();
    void infoWindowShowsEachKind();
    void tileTitlesFitOrEndInAnEllipsis_data();
    void tileTitlesFitOrEndInAnEllipsis();
    void aRenameEditsTheWholeTitle();
    void menusHaveTheirLibrarysLook_data();
    void menusHaveTheirLibrarysLook();
    void onlyTheSortMenuMarksWhatIsChosen();
};

void tst_QMLibraryViews::init()
{
    // Clears stored preferences such as the sort and category choices, so each pane starts from
    // its defaults.
    UserDefaults::standardUserDefaults().resetForTests();
    // The first reset drops the instance left by the previous test. instance() then opens one only
    // to learn the file path, and the second reset drops that instance after its file is removed,
    // so the first database use in the test starts without the earlier file.
    QMDatabaseUtil::resetForTests();
    QFile::remove(QMDatabaseUtil::instance().databasePath());
    QMDatabaseUtil::resetForTests();
    // Reads the English table after the reset, so every title compared below is English unless a
    // test switches the language.
    AppSettings::resetLanguageForTests();
    AppSettings::readEnglishLang();
}

void tst_QMLibraryViews::cleanup()
{
    // Drops the database instance so that no test inherits its open file.
    QMDatabaseUtil::resetForTests();
}

// The german column is the title expected after switching to "de". For text and overlays it
// matches the English one.
void tst_QMLibraryViews::eachViewHasItsTitleInTheCurrentLanguage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    QTest::newRow("media") << "media" << "Media" << "Medien";
    QTest::newRow("text") << "text" << "Text" << "Text";
    QTest::newRow("filters") << "filters" << "Filters" << "Filter";
    QTest::newRow("overlays") << "overlays" << "Overlays" << "Overlays";
    QTest::newRow("transitions") << "transitions" << "Transitions" << "Übergänge";
    QTest::newRow("animations") << "animations" << "Animations" << "Animationen";
}

void tst_QMLibraryViews::eachViewHasItsTitleInTheCurrentLanguage()
{
    QFETCH(QString, kind);
    QFETCH(QString, english);
    QFETCH(QString, german);

    QWidget host;
    QMLibraryPaneView *view = makeLibrary(kind, &host);
    // The pane is awake as soon as it is loaded, before the host is shown.
    QVERIFY(view->isAwake());
    QCOMPARE(view->titleText(), english);

    // Setting the language alone does not change the title: the pane rereads it only when the
    // language-change notification arrives.
    AppSettings::SetAppLanguage(QStringLiteral("de"));
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationLangrageChange);
    QCOMPARE(view->titleText(), german);
}

void tst_QMLibraryViews::mediaLibraryReadsTheDatabaseWhenItWakes()
{
    // The records are stored before the view exists, so they can reach it only through the read it
    // does on waking.
    QMDatabaseUtil::instance().insertResource(imageRecord(QStringLiteral("101"), QStringLiteral("/media/a.png")));
    QMDatabaseUtil::instance().insertResource(imageRecord(QStringLiteral("102"), QStringLiteral("/media/b.png")));
    QWidget host;
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    QCOMPARE(view->records().size(), 2);
    // The record inserted first comes first, in the pane's default order.
    QCOMPARE(view->records().at(0)->filePath(), QStringLiteral("/media/a.png"));
}

void tst_QMLibraryViews::mediaLibraryRereadsOnReloadResource()
{
    QWidget host;
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    QVERIFY(view->records().isEmpty());
    QMDatabaseUtil::instance().insertResource(imageRecord(QStringLiteral("201"), QStringLiteral("/media/c.png")));
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationReloadResource);
    // QTRY_COMPARE polls the condition, so the reread may happen after a later event turn instead
    // of inside the post.
    QTRY_COMPARE(view->records().size(), 1);
}

void tst_QMLibraryViews::deleteLibaryRemovesRecordThumbnailsAndCover()
{
    // Two records, two thumbnail folders and two covers. Only those of "gone" must disappear.
    const QString gone = TestEnvironment::home() + QStringLiteral("/media/gone.png");
    const QString kept = TestEnvironment::home() + QStringLiteral("/media/kept.png");
    QMDatabaseUtil::instance().insertResource(imageRecord(QStringLiteral("301"), gone));
    QMDatabaseUtil::instance().insertResource(imageRecord(QStringLiteral("302"), kept));
    // The thumbnail folder is named by the MD5 of the record's file path. The cover file is named
    // by the record id followed by ".jpg", e.g. "301.jpg" for record 301.
    const QString thumbs = QDir(AppSettings::pathForThumbDir()).filePath(NSStringExtension::md5(gone));
    const QString keptThumbs = QDir(AppSettings::pathForThumbDir()).filePath(NSStringExtension::md5(kept));
    touch(thumbs + QStringLiteral("/1.0.jpg"));
    touch(keptThumbs + QStringLiteral("/1.0.jpg"));
    const QString cover = QDir(AppSettings::pathForCoverDir()).filePath(QStringLiteral("301.jpg"));
    const QString keptCover = QDir(AppSettings::pathForCoverDir()).filePath(QStringLiteral("302.jpg"));
    touch(cover);
    touch(keptCover);

    QWidget host;
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    // The notification carries the file path, not the id. The checks below run without polling, so
    // the deletion must be complete once the post returns.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationDeleteLibary, gone);

    QCOMPARE(storedPaths(), QStringList{kept});
    QCOMPARE(view->records().size(), 1);
    // The whole thumbnail folder of "gone" must be removed, not just the file inside it.
    QVERIFY(!QFileInfo::exists(thumbs));
    QVERIFY(!QFileInfo::exists(cover));
    QVERIFY(QFileInfo::exists(keptThumbs + QStringLiteral("/1.0.jpg")));
    QVERIFY(QFileInfo::exists(keptCover));
}

void tst_QMLibraryViews::deleteLibaryWithUnknownPathChangesNothing()
{
    const QString path = TestEnvironment::home() + QStringLiteral("/media/here.png");
    QMDatabaseUtil::instance().insertResource(imageRecord(QStringLiteral("401"), path));
    // A record id that is not a number never names a file to delete.
    QMDatabaseUtil::instance().insertResource(
        imageRecord(QStringLiteral("../../escape"), TestEnvironment::home() + QStringLiteral("/media/odd.png")));
    // The file that joining the odd id onto the cover folder would name. It lies two levels above
    // the cover folder.
    const QString outside = QDir(AppSettings::pathForCoverDir()).filePath(QStringLiteral("../../escape.jpg"));
    touch(outside);

    QWidget host;
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    // A path that no record has leaves both the records and the database unchanged.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationDeleteLibary,
                                                             QStringLiteral("/nowhere/else.png"));
    QCOMPARE(view->records().size(), 2);
    QCOMPARE(storedPaths().size(), 2);

    // Deleting the odd record removes its database entry but must leave the file outside the cover
    // folder in place.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationDeleteLibary,
                                                             TestEnvironment::home() + QStringLiteral("/media/odd.png"));
    QCOMPARE(storedPaths(), QStringList{path});
    QVERIFY(QFileInfo::exists(outside));
}

void tst_QMLibraryViews::mediaAddCommand_data()
{
    // Every row builds its record with imageRecord, so the stored file type is always image. The
    // expected type therefore depends on the path's extension only: Holiday.mp4 and Beach.jpg give
    // 1, while Song.mp3 and Voice.M4A give 3, so letter case in the extension makes no difference.
    QTest::addColumn<QString>("path");
    QTest::addColumn<quint64>("type");
    QTest::newRow("video") << QStringLiteral("/media/Holiday.mp4") << quint64(1);
    QTest::newRow("picture") << QStringLiteral("/media/Beach.jpg") << quint64(1);
    QTest::newRow("audio") << QStringLiteral("/media/Song.mp3") << quint64(3);
    QTest::newRow("audio, upper-case extension") << QStringLiteral("/media/Voice.M4A") << quint64(3);
}

void tst_QMLibraryViews::mediaAddCommand()
{
    QFETCH(QString, path);
    QFETCH(quint64, type);
    QWidget host;
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    // Both spies are created after the view, so only the add below can reach them.
    AddCommandSpy spy;
    AddToTrackSpy posted;
    QVERIFY(view->addRecordToTrack(imageRecord(QStringLiteral("7"), path)));
    // Posted, as the template and animation libraries post, with no object.
    QCOMPARE(posted.posts.size(), 1);
    const Notification &note = posted.posts.first();
    QVERIFY(!note.object.isValid());
    // The type and path travel in userInfo. The resourceIndex key, which the template libraries
    // send, is absent.
    QCOMPARE(note.userInfo.value(NotificationKeys::resourceType).value<quint64>(), type);
    QCOMPARE(note.userInfo.value(NotificationKeys::resourcePath).toString(), path);
    QVERIFY(!note.userInfo.contains(NotificationKeys::resourceIndex));
    // The library calls no command itself: without a timeline to observe the post, nothing is added.
    QVERIFY(spy.requests.isEmpty());

    // A null record and a record with an empty path are both refused, and neither posts. The count
    // therefore stays at 1.
    QVERIFY(!view->addRecordToTrack(nullptr));
    QVERIFY(!view->addRecordToTrack(imageRecord(QStringLiteral("8"), QString())));
    QCOMPARE(posted.posts.size(), 1);
}

void tst_QMLibraryViews::templateAddCommand_data()
{
    // Each row names a library by its track code. The switch below maps a code to the view that
    // owns it.
    QTest::addColumn<QMAVTrackCode>("code");
    QTest::newRow("text") << QMAVTrackCode::Text;
    QTest::newRow("filters") << QMAVTrackCode::Filter;
    QTest::newRow("overlays") << QMAVTrackCode::Overlay;
    QTest::newRow("transitions") << QMAVTrackCode::Transition;
}

void tst_QMLibraryViews::templateAddCommand()
{
    QFETCH(QMAVTrackCode, code);
    QWidget host;
    QMTemplateLibraryView *view = nullptr;
    switch (code) {
    case QMAVTrackCode::Text:
        view = loadForNib<QMTextLibraryView>(&host);
        break;
    case QMAVTrackCode::Filter:
        view = loadForNib<QMFilterLibraryView>(&host);
        break;
    case QMAVTrackCode::Overlay:
        view = loadForNib<QMOverLayerLibraryView>(&host);
        break;
    // Transition is the only row that reaches default.
    default:
        view = loadForNib<QMTransitionLibraryView>(&host);
        break;
    }
    QCOMPARE(view->trackCode(), code);
    // The shipped catalogue of the kind, index for index.
    const qint64 count = view->templateCount();
    QVERIFY(count > 0);
    QVERIFY(QMPlistHelper::instance().getItemWithType_sourceIndex(code, count - 1));
    QVERIFY(!QMPlistHelper::instance().getItemWithType_sourceIndex(code, count));

    AddToTrackSpy spy;
    // The last index and the first are both accepted, and the posts arrive in call order, so
    // posts.first() belongs to count - 1.
    QVERIFY(view->addTemplateAtIndex(count - 1));
    QVERIFY(view->addTemplateAtIndex(0));
    QCOMPARE(spy.posts.size(), 2);
    const Notification &note = spy.posts.first();
    QVERIFY(!note.object.isValid());
    // The type is the track code's value, compared through trackCodeValue. It is not a media type.
    QCOMPARE(note.userInfo.value(NotificationKeys::resourceType).value<QMAVTrackCodeValue>(), trackCodeValue(code));
    QCOMPARE(note.userInfo.value(NotificationKeys::resourceIndex).toLongLong(), count - 1);
    QCOMPARE(spy.posts.at(1).userInfo.value(NotificationKeys::resourceIndex).toLongLong(), 0);
    QVERIFY(!note.userInfo.contains(NotificationKeys::resourcePath));

    // The timeline relies on the index lying within the list.
    QVERIFY(!view->addTemplateAtIndex(count));
    // A negative index is refused as well, so no post is added and the count stays at 2.
    QVERIFY(!view->addTemplateAtIndex(-1));
    QCOMPARE(spy.posts.size(), 2);
}

void tst_QMLibraryViews::animationAddCommand()
{
    QWidget host;
    auto *view = loadForNib<QMAnimationLibraryView>(&host);
    // The animation pane lists exactly the entries that the catalogue helper holds.
    QCOMPARE(view->animations().size(), QMPlistHelper::instance().animationArray().size());
    AddToTrackSpy spy;
    const QString clip = TestEnvironment::home() + QStringLiteral("/Animation/Confetti.mp4");
    QVERIFY(view->addClipToTrack(clip));
    // An empty path is refused without a post, so the single post belongs to the clip.
    QVERIFY(!view->addClipToTrack(QString()));
    QCOMPARE(spy.posts.size(), 1);
    QCOMPARE(spy.posts.first().userInfo.value(NotificationKeys::resourceType).value<quint64>(), quint64(1));
    QCOMPARE(spy.posts.first().userInfo.value(NotificationKeys::resourcePath).toString(), clip);
}

void tst_QMLibraryViews::templateLibrariesShowTheirCatalogueInAGrid()
{
    QWidget host;
    // Both the host and the view are sized to 360 by 500, so the grid is laid out at that size
    // whatever the host does with its child.
    host.resize(360, 500);
    auto *view = loadForNib<QMTextLibraryView>(&host);
    view->resize(360, 500);
    host.show();
    settle();
    GVGridView *grid = view->gridView();
    QVERIFY(grid);
    // Tiles are placed only after the show has been processed, so the count is polled rather than
    // read once.
    QTRY_VERIFY(grid->numberOfVisibleItems() > 2);
    // The template grid uses 110 by 110 tiles and single selection, unlike the media grid checked
    // further down.
    QCOMPARE(grid->itemSize(), QSizeF(110, 110));
    QVERIFY(!grid->allowsMultipleSelection());
    GVGridViewItem *third = grid->placedItemAtIndex(2);
    QCOMPARE(third->itemTitle(), view->dataArray().at(2)->title());
    // Grid index 2 shows catalogue entry 2: the tile's title and model both come from dataArray at
    // that index.
    QCOMPARE(third->materialModel(), view->dataArray().at(2));
    // Its add button posts the template's kind and index.
    AddToTrackSpy spy;
    third->onClickItem();
    QCOMPARE(spy.posts.size(), 1);
    // For the text library the type is 4 and the index is the tile's, here 2.
    QCOMPARE(spy.posts.first().userInfo.value(NotificationKeys::resourceType).value<quint64>(), quint64(4));
    QCOMPARE(spy.posts.first().userInfo.value(NotificationKeys::resourceIndex).toLongLong(), 2);
    // The context menu's add acts on the selected tile.
    grid->selectItem(grid->placedItemAtIndex(1));
    // onAddToTrack takes no index: it uses the selected tile, so selecting tile 1 first makes the
    // post carry index 1.
    view->onAddToTrack();
    QCOMPARE(spy.posts.last().userInfo.value(NotificationKeys::resourceIndex).toLongLong(), 1);
}

void tst_QMLibraryViews::templateLibrariesLogTheirGridReports_data()
{
    QTest::addColumn<QString>("kind");
    // Filters write all four reports, overlays every one except double click, transitions only the
    // menu report, and text none.
    QTest::addColumn<QStringList>("logged"); // the reports each kind writes: select, deselect, menu, double click
    QTest::newRow("text") << "text" << QStringList{};
    QTest::newRow("filters") << "filters" << QStringList{"select", "deselect", "menu", "double click"};
    QTest::newRow("overlays") << "overlays" << QStringList{"select", "deselect", "menu"};
    QTest::newRow("transitions") << "transitions" << QStringList{"menu"};
}

void tst_QMLibraryViews::templateLibrariesLogTheirGridReports()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, logged);
    // The double click below may start a preview on the shared player, so each row starts and ends
    // with a fresh player.
    QMAVVideoPlayer::resetSharedInstanceForTests();
    QWidget host;
    host.resize(360, 500);
    auto *view = qobject_cast<QMTemplateLibraryView *>(makeLibrary(kind, &host));
    QVERIFY(view);
    view->resize(360, 500);
    host.show();
    GVGridView *grid = view->gridView();
    QTRY_VERIFY(grid->numberOfVisibleItems() > 3);

    // The spy is created only after the grid is filled, so the lines it collects come from the
    // clicks below alone.
    TemplateLogLines log;
    // A click on tile 1, one on tile 3, a right click on tile 3 and a double click on tile 2.
    QTest::mouseClick(grid, Qt::LeftButton, {}, tileCentre(grid, 1));
    QTest::mouseClick(grid, Qt::LeftButton, {}, tileCentre(grid, 3));
    QTest::mouseClick(grid, Qt::RightButton, {}, tileCentre(grid, 3));
    closeOpenMenus();
    // The menu from the right click is closed first, so the double click reaches the grid.
    QTest::mouseDClick(grid, Qt::LeftButton, {}, tileCentre(grid, 2));
    // QTest's double click ends on the second press; the button comes up as a user's would.
    QTest::mouseRelease(grid, Qt::LeftButton, {}, tileCentre(grid, 2));
    // Ends any preview that the double click started before the log is compared, so none of it
    // carries into the next row.
    QMAVVideoPlayer::sharedInstance().endPreView();

    // With the grid's own indexes; a template's catalogue index is never written.
    const QList<QPair<QString, QString>> all{
        {"select", "didSelectItemAtIndex: 1"},    {"deselect", "didDeselectItemAtIndex: 1"},
        {"select", "didSelectItemAtIndex: 3"},    {"menu", "rightMouseButtonClickedOnItemAtIndex: (3)"},
        {"deselect", "didDeselectItemAtIndex: 3"}, {"select", "didSelectItemAtIndex: 2"},
        {"double click", "didDoubleClickItemAtIndex: 2"},
    };
    QStringList expected;
    for (const auto &[report, line] : all)
        if (logged.contains(report))
            expected.append(line);
    // Joined with '|', so a failed comparison shows the whole sequence of lines at once.
    QCOMPARE(log.lines.join(QLatin1Char('|')), expected.join(QLatin1Char('|')));
    QMAVVideoPlayer::resetSharedInstanceForTests();
}

void tst_QMLibraryViews::overlayDoubleClickPreviewsOnlyTheWidePicture_data()
{
    // true keeps the shipped catalogue. false renames the first overlay's picture to one that has
    // no "169" variant.
    QTest::addColumn<bool>("wide"); // the first overlay has its "169" picture
    QTest::newRow("with its wide picture") << true;
    QTest::newRow("without one") << false;
}

void tst_QMLibraryViews::overlayDoubleClickPreviewsOnlyTheWidePicture()
{
    QFETCH(bool, wide);
    // The shipped catalogues are copied into a temporary folder, so the edit below never touches
    // the shipped files.
    QTemporaryDir catalogues;
    QVERIFY(catalogues.isValid());
    const QDir shipped(QMPlistHelper::defaultCatalogueFolder());
    for (const QString &name : shipped.entryList({QStringLiteral("*.plist")}, QDir::Files))
        QVERIFY(QFile::copy(shipped.filePath(name), catalogues.filePath(name)));
    if (!wide) {
        // The first overlay takes a thumbnail that has no wide picture beside it.
        QFile overlays(catalogues.filePath(QStringLiteral("OverlayerTemplate.plist")));
        QVERIFY(overlays.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(overlays.readAll());
        overlays.close();
        // In a plist the value follows its key. The first "<string>" after the imageName key is
        // therefore the first overlay's picture name.
        const qsizetype at = text.indexOf(QStringLiteral("<key>imageName</key>"));
        QVERIFY(at >= 0);
        // "<string>" is 8 characters long, so adding 8 lands on the first character of the value.
        // The replace then swaps out everything up to "</string>".
        const qsizetype valueStart = text.indexOf(QStringLiteral("<string>"), at) + 8;
        const qsizetype valueEnd = text.indexOf(QStringLiteral("</string>"), valueStart);
        text.replace(valueStart, valueEnd - valueStart, QStringLiteral("filter_mono"));
        QVERIFY(overlays.open(QIODevice::WriteOnly | QIODevice::Truncate));
        overlays.write(text.toUtf8());
        overlays.close();
    }
    // From here on, the catalogue helper reads the copied (and possibly edited) files.
    QMPlistHelper::resetForTests(catalogues.path());
    // Its destructor runs on every return, including an early return from a failed QVERIFY. It is
    // declared after catalogues, so it restores the default catalogue folder before the temporary
    // folder is removed.
    struct StoreBack
    {
        ~StoreBack()
        {
            QMPlistHelper::resetForTests();
            QMAVVideoPlayer::resetSharedInstanceForTests();
        }
    } storeBack;
    QMAVVideoPlayer::resetSharedInstanceForTests();
    QMAVVideoPlayer &player = QMAVVideoPlayer::sharedInstance();

    QWidget host;
    host.resize(360, 500);
    auto *view = loadForNib<QMOverLayerLibraryView>(&host);
    view->resize(360, 500);
    host.show();
    GVGridView *grid = view->gridView();
    QTRY_VERIFY(grid->numberOfVisibleItems() > 0);
    const QString name = view->dataArray().first()->imageName();
    // Confirms the edit took effect: the name is "filter_mono" exactly when the row is not wide,
    // and only then is its "169" picture missing. The thumbnail itself exists in both rows.
    QCOMPARE(name == QLatin1String("filter_mono"), !wide);
    QCOMPARE(QMAVShapeImages::resourceImage(QStringLiteral("169") + name).isNull(), !wide);
    QVERIFY(!QMAVShapeImages::resourceImage(name).isNull());

    // The double click shows "169" and the name, and nothing in its place when that picture is missing.
    QTest::mouseDClick(grid, Qt::LeftButton, {}, tileCentre(grid, 0));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, tileCentre(grid, 0));
    // A double click starts a preview only when the "169" picture exists. Otherwise nothing is
    // previewed at all.
    QCOMPARE(player.isPreviewing(), wide);
    if (wide)
        QCOMPARE(player.preViewImage(),
                 QMAVShapeImages::resourceImage(QStringLiteral("169") + name).convertToFormat(player.preViewImage().format()));
    player.endPreView();

    // The menu's preview shows the thumbnail.
    view->onReview();
    QVERIFY(player.isPreviewing());
    QCOMPARE(player.preViewImage(), QMAVShapeImages::resourceImage(name).convertToFormat(player.preViewImage().format()));
    player.endPreView();
}

void tst_QMLibraryViews::mediaLibrarySortsAndFiltersThroughTheDatabase()
{
    QMDatabaseUtil &db = QMDatabaseUtil::instance();
    // Three records, one of each type, given in the order c, a, b. The picture has no duration.
    db.insertResource(LibraryRecords::record(QMResourceEntity::FileTypeImage, QStringLiteral("1001"), QStringLiteral("c.png"), QString()));
    db.insertResource(LibraryRecords::record(QMResourceEntity::FileTypeVideo, QStringLiteral("1002"), QStringLiteral("a.mp4"),
                                  QStringLiteral("00:10:00")));
    db.insertResource(LibraryRecords::record(QMResourceEntity::FileTypeAudio, QStringLiteral("1003"), QStringLiteral("b.mp3"),
                                  QStringLiteral("00:09:59")));
    QWidget host;
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    QCOMPARE(fileNames(view->records()), (QStringList{"c.png", "a.mp4", "b.mp3"}));
    // The default sort type is 3, and with it the records stay in insertion order: c.png, a.mp4,
    // b.mp3.
    QCOMPARE(view->sortType(), 3);

    view->onSelectFilter(0);
    // Filter 0 gives name order, a, b, c. Sort method 1 then reverses it to c, b, a.
    QCOMPARE(fileNames(view->records()), (QStringList{"a.mp4", "b.mp3", "c.png"}));
    view->onSelectSortMethod(1);
    QCOMPARE(fileNames(view->records()), (QStringList{"c.png", "b.mp3", "a.mp4"}));
    view->onSelectSortMethod(0);
    view->onSelectFilter(1); // pictures have no duration; times sort as text
    // Compared as text, "" < "00:09:59" < "00:10:00", so the picture comes first and gives c, b,
    // a.
    QCOMPARE(fileNames(view->records()), (QStringList{"c.png", "b.mp3", "a.mp4"}));

    // Category 2 keeps only the video record, and the category button shows the title that was
    // passed in.
    view->onSelectCategory(2, QStringLiteral("Video"));
    QCOMPARE(fileNames(view->records()), QStringList{"a.mp4"});
    QCOMPARE(view->categoryButton()->title(), QStringLiteral("Video"));
    db.insertResource(LibraryRecords::record(QMResourceEntity::FileTypeVideo, QStringLiteral("1004"), QStringLiteral("0.mov"),
                                  QStringLiteral("00:00:05")));
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationReloadResource);
    // The new video appears after a reload, and the category and sort choices stay in force:
    // 00:00:05 sorts before 00:10:00, so 0.mov comes before a.mp4.
    QTRY_COMPARE(fileNames(view->records()), (QStringList{"0.mov", "a.mp4"}));
}

void tst_QMLibraryViews::placeholderShowsWhileTheListIsEmpty()
{
    QWidget host;
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    // With no records, both the empty view and the drag hint show. The hint text comes from the
    // language table.
    QVERIFY(!view->emptyView()->isHidden());
    QVERIFY(!view->dragHint()->isHidden());
    QCOMPARE(view->dragHint()->text(), AppSettings::GetAppLang(QStringLiteral("drag_import_files")));
    QMDatabaseUtil::instance().insertResource(imageRecord(QStringLiteral("501"), QStringLiteral("/media/p.png")));
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NotificationReloadResource);
    // The empty view hides once a reload brings in the first record.
    QTRY_VERIFY(view->emptyView()->isHidden());
}

void tst_QMLibraryViews::mediaTilesShowTheirRecord()
{
    QMDatabaseUtil &db = QMDatabaseUtil::instance();
    db.insertResource(LibraryRecords::record(QMResourceEntity::FileTypeVideo, QStringLiteral("601"), QStringLiteral("v.mp4"),
                                  QStringLiteral("00:00:07")));
    db.insertResource(LibraryRecords::record(QMResourceEntity::FileTypeAudio, QStringLiteral("602"), QStringLiteral("s.mp3"),
                                  QStringLiteral("00:03:00")));
    QWidget host;
    host.resize(360, 500);
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    view->resize(360, 500);
    host.show();
    // The tiles exist only after the view is shown, so the count is polled.
    QTRY_COMPARE(view->gridView()->numberOfVisibleItems(), 2);
    GVGridViewItem *video = view->gridView()->placedItemAtIndex(0);
    GVGridViewItem *audio = view->gridView()->placedItemAtIndex(1);
    QCOMPARE(video->itemTitle(), QStringLiteral("v.mp4"));
    // The corner icon follows the record's type: videoTipIcon for the video, soundTipIcon for the
    // audio.
    QCOMPARE(video->rightCornerImageName(), QStringLiteral("videoTipIcon"));
    QCOMPARE(audio->rightCornerImageName(), QStringLiteral("soundTipIcon"));
    // The tool tip ends with a line holding the duration.
    QVERIFY(audio->toolTip().endsWith(QStringLiteral("\n00:03:00")));
    // An audio record without artwork shows the music picture.
    QVERIFY(!audio->itemImage().isNull());
    QCOMPARE(video->hoverImageName(), QStringLiteral("addIcons"));
    AddToTrackSpy spy;
    // The click on the tile itself posts type 3 and the record's path, the same as the library's
    // add for an audio record.
    audio->onClickItem();
    QCOMPARE(spy.posts.size(), 1);
    QCOMPARE(spy.posts.first().userInfo.value(NotificationKeys::resourceType).value<quint64>(), quint64(3));
    QCOMPARE(spy.posts.first().userInfo.value(NotificationKeys::resourcePath).toString(), QStringLiteral("/media/s.mp3"));
    // Unlike the template grid, the media grid allows multiple selection and insets its content 20
    // points from the left.
    QVERIFY(view->gridView()->allowsMultipleSelection());
    QCOMPARE(view->gridView()->leftContentInset(), 20.0);
}

// The placed tiles that show the hover look.
QList<qint64> hoveredTiles(GVGridView *grid)
{
    // Only the placed, visible tiles are checked, so a hovered tile that has scrolled out of view
    // is not counted.
    QList<qint64> hovered;
    for (qint64 index : grid->indexesForVisibleItems())
        if (grid->placedItemAtIndex(index)->hovered())
            hovered.append(index);
    return hovered;
}

void tst_QMLibraryViews::oneTileIsHoveredInTheWindow()
{
    QMDatabaseUtil &db = QMDatabaseUtil::instance();
    // Thirty records, so the list is taller than the 500-point view and the grid can scroll.
    for (int i = 0; i < 30; ++i)
        db.insertResource(imageRecord(QString::number(3000 + i), QStringLiteral("/media/h%1.png").arg(i)));
    QWidget host;
    host.resize(360, 500);
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    view->resize(360, 500);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    GVGridView *grid = view->gridView();
    QTRY_VERIFY(grid->numberOfVisibleItems() > 0);
    QWidget *viewport = grid->scrollArea()->viewport();
    const QRectF first = grid->rectForItemAtIndex(0);
    const qint64 columns = qint64(grid->columnsInGridView());
    // Guards the scroll below: there must be more items than the visible rows can hold.
    QVERIFY(grid->numberOfItems() > columns * qint64(grid->visibleRowsInGridView()));
    // One wheel notch scrolls exactly one row.
    grid->scrollArea()->verticalScrollBar()->setSingleStep(
        qRound(first.height() / QApplication::wheelScrollLines()));

    // The pointer over the first tile: it alone is hovered.
    const QPoint overFirst =
        grid->mapTo(viewport, QPointF(first.center().x(), first.top() + first.height() * 0.3).toPoint());
    QTest::mouseMove(viewport, overFirst);
    QTRY_COMPARE(hoveredTiles(grid), QList<qint64>{0});

    // A wheel notch under the still pointer: the tile now under it is the hovered one.
    QWheelEvent wheel(overFirst, viewport->mapToGlobal(overFirst), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
    QTRY_VERIFY(grid->scrollArea()->verticalScrollBar()->value() > 0);
    // After one row of scrolling, the tile under the unmoved pointer is the first tile of the
    // second row, whose index equals the column count.
    const qint64 under = grid->indexForItemAtLocation(grid->mapFrom(viewport, overFirst));
    QCOMPARE(under, columns);
    QTRY_COMPARE(hoveredTiles(grid), QList<qint64>{columns});

    // Out of the grid (onto the panel's bar above it): nothing changes, not even after a scroll.
    const QPoint aboveTheGrid(view->width() / 2, 5);
    QVERIFY(!viewport->rect().contains(viewport->mapFrom(view, aboveTheGrid)));
    QTest::mouseMove(view, aboveTheGrid);
    QCOMPARE(hoveredTiles(grid), QList<qint64>{columns});
    // Scrolling back to 0 while the pointer is outside the grid must not move the hover. Both the
    // tile's look and lastHoveredIndex keep the second row's first tile.
    grid->scrollArea()->verticalScrollBar()->setValue(0);
    settle();
    QCOMPARE(hoveredTiles(grid), QList<qint64>{columns});
    QCOMPARE(grid->lastHoveredIndex(), columns);
}

void tst_QMLibraryViews::contextCommandsActOnTheRecordsClicked()
{
    QMDatabaseUtil &db = QMDatabaseUtil::instance();
    for (int i = 0; i < 3; ++i)
        db.insertResource(imageRecord(QString::number(2000 + i), QStringLiteral("/media/r%1.png").arg(i)));
    QWidget host;
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    // The context menu is opened on indexes 1 and 2, but the view keeps the ids of those records,
    // not the indexes.
    view->gridView_didActivateContextMenuWithIndexes_inSection(view->gridView(), {1, 2}, 0);
    QCOMPARE(view->contextRecordIds(), (QStringList{"2001", "2002"}));
    // A record imported meanwhile lands before them and shifts every index.
    db.insertResource(imageRecord(QStringLiteral("1999"), QStringLiteral("/media/new.png")));
    view->reloadRecords();
    // After the reload the new record is at index 0 and 2000 is at index 1, so the old indexes now
    // name other records. The commands below still act on 2001 and 2002.
    QCOMPARE(view->records().at(1)->fid(), QStringLiteral("2000"));
    AddToTrackSpy spy;
    view->onAddToTrack();
    // The first post carries r1's path, the record whose id is 2001.
    QCOMPARE(spy.posts.first().userInfo.value(NotificationKeys::resourcePath).toString(), QStringLiteral("/media/r1.png"));
    view->onDelete();
    // Both records from the context menu are removed. The old r0 and the new record remain.
    QCOMPARE(storedPaths(), (QStringList{"/media/r0.png", "/media/new.png"}));
    QCOMPARE(view->records().size(), 2);
    // Nothing is left to act on.
    view->onDelete();
    // A second delete with the same context removes nothing more.
    QCOMPARE(storedPaths().size(), 2);
}

void tst_QMLibraryViews::coverIsDeletedOnlyInsideTheCoverFolder()
{
    const QString outside = TestEnvironment::home() + QStringLiteral("/Pictures/precious.jpg");
    touch(outside);
    const QString inside = QDir(AppSettings::pathForCoverDir()).filePath(QStringLiteral("77.jpg"));
    touch(inside);
    // Neither record is stored in the database. removeRecord is called directly on them to check
    // only its cover handling.
    QMResourceEntityPtr foreign = imageRecord(QStringLiteral("76"), QStringLiteral("/media/f.png"));
    foreign->setCoverPath(outside);
    QMResourceEntityPtr own = imageRecord(QStringLiteral("77"), QStringLiteral("/media/o.png"));
    own->setCoverPath(inside);
    QMMediaLibrary::removeRecord(foreign);
    QMMediaLibrary::removeRecord(own);
    // Only a cover inside the cover folder is deleted: the foreign record's cover outside that
    // folder stays, and the own record's 77.jpg goes.
    QVERIFY(QFileInfo::exists(outside));
    QVERIFY(!QFileInfo::exists(inside));
}

void tst_QMLibraryViews::dropsImportAndSelectTheStoredRecords()
{
    // Shortens dispatch delays to 5 % so the import finishes sooner. The scale is set back to 1 at
    // the end.
    setDispatchTimeScale(0.05);
    const QString folder = TestEnvironment::home() + QStringLiteral("/drop");
    const QString picture = MediaFixtures::solidImage(folder, QStringLiteral("d.png"), Qt::red);
    const QString sound = MediaFixtures::tone(folder, QStringLiteral("d.m4a"), 0.5);
    const QString inner = folder + QStringLiteral("/inner");
    const QString innerPicture = MediaFixtures::solidImage(inner, QStringLiteral("e.jpg"), Qt::blue);
    QVERIFY(!picture.isEmpty() && !sound.isEmpty() && !innerPicture.isEmpty());
    QMDatabaseUtil::instance().insertResource(imageRecord(QStringLiteral("1"), QStringLiteral("/media/old.png")));
    // x.txt is a file that the drop must skip.
    touch(folder + QStringLiteral("/x.txt"));

    QWidget host;
    host.resize(360, 500);
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    view->resize(360, 500);
    host.show();
    const QStringList dropped{picture, sound, folder + QStringLiteral("/x.txt"), inner};
    // usableFileList drops x.txt but keeps the folder inner, in the order given.
    QCOMPARE(QMMediaLibrary::usableFileList(dropped), (QStringList{picture, sound, inner}));
    // The return value is the number of usable paths, here 3: the picture, the sound and the
    // folder.
    QCOMPARE(view->importDroppedPaths(dropped), 3);
    // The import runs asynchronously, so the test polls for up to 20 s. The result is 4 records:
    // the old one plus d.png, d.m4a and the e.jpg found inside inner.
    QTRY_COMPARE_WITH_TIMEOUT(view->records().size(), 4, 20000);
    // The stored records become the selection, the older one stays out.
    QTRY_COMPARE(view->gridView()->selectedIndexes().size(), 3);
    for (qint64 index : view->gridView()->selectedIndexes())
        QVERIFY(view->records().at(index)->filePath() != QStringLiteral("/media/old.png"));
    setDispatchTimeScale(1);
}

void tst_QMLibraryViews::dropIsRefusedWhileATileIsDraggedOut()
{
    QWidget host;
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/media/a.mp4"))});
    // An mp4 URL offered on entering is accepted.
    QDragEnterEvent offered(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &offered);
    QVERIFY(offered.isAccepted());
    // The flag is global: while it is set, a move over the pane is refused even for the same data.
    // It is cleared before the next check.
    AppSettings::setSourceIsDraggingOut(true);
    QDragMoveEvent back(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &back);
    QVERIFY(!back.isAccepted());
    AppSettings::setSourceIsDraggingOut(false);
    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(QStringLiteral("/media/a.txt"))});
    // A URL with a .txt extension is refused already on entering.
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &refused);
    QVERIFY(!refused.isAccepted());
}

void tst_QMLibraryViews::infoWindowShowsEachKind()
{
    QWidget window;
    window.resize(900, 700);
    auto *view = loadForNib<QMMediaLibraryView>(&window);
    window.show();
    auto video = std::static_pointer_cast<QMReVideoEntity>(
        LibraryRecords::record(QMResourceEntity::FileTypeVideo, QStringLiteral("801"), QStringLiteral("v.mp4"), QStringLiteral("00:00:07")));
    video->setFileSize(QStringLiteral("1.2 MB"));
    video->setVideoPixFrame(QStringLiteral("1920 x 1080"));
    video->setVideoFps(QStringLiteral("30 fps"));
    QMDatabaseUtil::instance().insertResource(video);
    view->reloadRecords();
    // The info command acts on the context records, so the context menu is opened on index 0
    // first.
    view->gridView_didActivateContextMenuWithIndexes_inSection(view->gridView(), {0}, 0);
    view->onShowInfo();
    // onShowInfo opens the panel under the window, and openPanelOfClass finds it there.
    auto *panel = QMBaseWindow::openPanelOfClass<QMMediaInfoWindow>(&window);
    QVERIFY(panel);
    // The panel has a fixed 420 by 580 size and no minimise button.
    QCOMPARE(panel->size(), QSize(420, 580));
    QVERIFY(panel->minButton()->isHidden());
    QCOMPARE(panel->positionTextField()->text(), QStringLiteral("/media/v.mp4"));
    QCOMPARE(panel->timeTextField()->text(), QStringLiteral("00:00:07"));
    // Titles are the language text followed by a colon, e.g. "%1:" filled with the video_format
    // text.
    QCOMPARE(panel->firstFormatTitle()->text(), QStringLiteral("%1:").arg(AppSettings::GetAppLang("video_format")));
    QCOMPARE(panel->firstFormatTwo()->text(), QStringLiteral("1920 x 1080"));
    // No sound track: the second block is empty.
    QVERIFY(panel->secondFormatOne()->text().isEmpty());
    // onSureAction closes the panel. The close is polled, so it may finish on a later event turn.
    panel->onSureAction();
    QTRY_VERIFY(!QMBaseWindow::openPanelOfClass<QMMediaInfoWindow>(&window));

    // Loaded with no parent and owned by the scoped pointer, so it is deleted at the end of the
    // test.
    auto *info = loadForNib<QMMediaInfoWindow>(nullptr);
    QScopedPointer<QMMediaInfoWindow> owner(info);
    auto audio = std::static_pointer_cast<QMReAudioEntity>(
        LibraryRecords::record(QMResourceEntity::FileTypeAudio, QStringLiteral("802"), QStringLiteral("s.mp3"), QStringLiteral("00:01:00")));
    audio->setAudioChannel(QStringLiteral("2 Channels"));
    // setEntity reuses one window for each kind: the audio record fills the first block with
    // audio_format and the channel count, and leaves the second title empty.
    info->setEntity(audio);
    QCOMPARE(info->firstFormatTitle()->text(), QStringLiteral("%1:").arg(AppSettings::GetAppLang("audio_format")));
    QCOMPARE(info->firstFormatTwo()->text(), QStringLiteral("2 Channels"));
    QVERIFY(info->secondFormatTitle()->text().isEmpty());
    auto image = std::static_pointer_cast<QMReImageEntity>(
        LibraryRecords::record(QMResourceEntity::FileTypeImage, QStringLiteral("803"), QStringLiteral("p.png"), QString()));
    image->setImageFormat(QStringLiteral("png"));
    image->setImagePix(QStringLiteral("64x48"));
    // For a picture, the time row shows the image format instead and the first block shows the
    // pixel size.
    info->setEntity(image);
    QCOMPARE(info->timeTitle()->text(), QStringLiteral("%1:").arg(AppSettings::GetAppLang("image_format")));
    QCOMPARE(info->timeTextField()->text(), QStringLiteral("png"));
    QCOMPARE(info->firstFormatOne()->text(), QStringLiteral("64x48"));
}

void tst_QMLibraryViews::tileTitlesFitOrEndInAnEllipsis_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("kind");
    // One row for each language and library kind. Animations are left out.
    for (const LanguageTables::Language &language : LanguageTables::languages()) {
        for (const char *kind : {"media", "text", "filters", "overlays", "transitions"})
            QTest::addRow("%s, %s", qPrintable(language.code), kind) << language.code << QString::fromLatin1(kind);
    }
}

void tst_QMLibraryViews::tileTitlesFitOrEndInAnEllipsis()
{
    QFETCH(QString, code);
    QFETCH(QString, kind);
    // The language is set before the pane is made, so the pane reads it on loading without needing
    // the language-change notification.
    AppSettings::SetAppLanguage(code);
    QMDatabaseUtil &db = QMDatabaseUtil::instance();
    // A long one-word file name that no tile width can fit, plus a short name.
    db.insertResource(LibraryRecords::record(QMResourceEntity::FileTypeVideo, QStringLiteral("701"),
                                  QStringLiteral("clipB_smptebars_1080p.mp4"), QStringLiteral("00:00:07")));
    db.insertResource(LibraryRecords::record(QMResourceEntity::FileTypeImage, QStringLiteral("702"), QStringLiteral("a.png"), QString()));

    QWidget host;
    // The host is 2400 points tall so that every tile is placed and checked.
    host.resize(360, 2400);
    QMLibraryPaneView *view = makeLibrary(kind, &host);
    view->resize(host.size());
    host.show();
    // makeLibrary returns the base pane type, so the grid is found as a child widget.
    GVGridView *grid = view->findChild<GVGridView *>();
    QVERIFY(grid);
    QTRY_VERIFY(grid->numberOfVisibleItems() > 1);

    QStringList cut;
    int shortened = 0;
    QHash<QString, QString> titleOfShown;
    for (GVGridViewItem *tile : grid->findChildren<GVGridViewItem *>()) {
        // Hidden tiles and tiles without a title are skipped.
        if (!tile->isVisibleTo(&host) || tile->itemTitle().isEmpty())
            continue;
        const GVGridViewItem::TitleLayout shown = tile->shownTitleLayout();
        QFont font = tile->itemTextField()->font();
        // Widths are measured with the font at the size the tile actually draws, which may be
        // smaller than the text field's own font.
        font.setPixelSize(shown.pixelSize);
        const QFontMetricsF metrics(font);
        const double room = tile->titleRect().width();
        const QString title = tile->itemTitle();
        const QString drawn = shown.lines.join(QLatin1Char(' '));
        // A title fits when it has at least one line and at most kTitleLines lines, and every
        // line's width is within the title rect.
        bool fits = !shown.lines.isEmpty() && shown.lines.size() <= GVGridViewItem::kTitleLines;
        for (const QString &line : shown.lines)
            fits = fits && metrics.horizontalAdvance(line) <= room;
        // Whole words on each line, or the last line cut with the whole title in the tool tip.
        const bool whole = !shown.elided && drawn == title.simplified();
        const bool ellipsis = shown.elided && drawn.endsWith(QChar(0x2026)) && tile->toolTip().contains(title);
        if (!fits || (!whole && !ellipsis))
            cut << QStringLiteral("%1 as \"%2\"").arg(title, shown.lines.join(QStringLiteral(" / ")));
        shortened += shown.elided ? 1 : 0;
        // Tiles of different titles look different.
        if (titleOfShown.contains(drawn) && titleOfShown.value(drawn) != title)
            cut << QStringLiteral("%1 and %2 both as \"%3\"").arg(titleOfShown.value(drawn), title, drawn);
        titleOfShown.insert(drawn, title);
    }
    // All the problems found are joined into one message, so a failure lists every tile at once.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
    // The long file name, one word, is too wide for a tile at any size.
    if (kind == "media")
        QVERIFY(shortened > 0);
    // Restores English for the tests that follow.
    AppSettings::SetAppLanguage(QStringLiteral("en"));
}

void tst_QMLibraryViews::aRenameEditsTheWholeTitle()
{
    QMDatabaseUtil &db = QMDatabaseUtil::instance();
    const QString longName = QStringLiteral("clipB_smptebars_1080p.mp4");
    db.insertResource(LibraryRecords::record(QMResourceEntity::FileTypeVideo, QStringLiteral("711"), longName, QStringLiteral("00:00:07")));
    QWidget host;
    host.resize(360, 500);
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    view->resize(360, 500);
    host.show();
    QTRY_COMPARE(view->gridView()->numberOfVisibleItems(), 1);
    GVGridViewItem *tile = view->gridView()->placedItemAtIndex(0);
    // The name editor is the child QLineEdit named "itemTextField". It stays hidden until editing
    // starts.
    auto *field = tile->findChild<QLineEdit *>(QStringLiteral("itemTextField"));
    QVERIFY(tile->shownTitleLayout().elided);
    QVERIFY(!field->isVisible());

    // The editor holds the whole name; ending the edit unchanged keeps the name.
    tile->setEditable(true);
    QVERIFY(field->isVisible());
    QCOMPARE(field->text(), longName);
    // While editing, the tile draws no title lines, so only the editor shows the name.
    QVERIFY(tile->shownTitleLayout().lines.isEmpty());
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(tile->resourceModel()->fileName(), longName);
    QCOMPARE(tile->itemTitle(), longName);
    QVERIFY(!field->isVisible());
    // Return with the name unchanged keeps the name, hides the editor and brings back the
    // shortened drawing.
    QVERIFY(tile->shownTitleLayout().elided);

    // A name typed at the end of the whole name is stored whole.
    tile->setEditable(true);
    field->setFocus();
    // end(false) moves the cursor to the end without selecting, so the typed text is appended to
    // the whole name.
    field->end(false);
    QTest::keyClicks(field, QStringLiteral("_v2"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(tile->resourceModel()->fileName(), longName + QStringLiteral("_v2"));
    // The new name is stored both in the tile's record and in the database, whose only record this
    // is.
    QCOMPARE(db.getResourceWithType(0).first()->fileName(), longName + QStringLiteral("_v2"));

    // A name typed with spaces around it is stored with them.
    tile->setEditable(true);
    field->setFocus();
    // selectAll makes the typed text replace the whole name.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral(" Trip 2 "));
    QTest::keyClick(field, Qt::Key_Return);
    // The leading and trailing spaces are kept in the model and in the database.
    QCOMPARE(tile->resourceModel()->fileName(), QStringLiteral(" Trip 2 "));
    QCOMPARE(db.getResourceWithType(0).first()->fileName(), QStringLiteral(" Trip 2 "));
}

void tst_QMLibraryViews::menusHaveTheirLibrarysLook_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<MenuLook>("look");
    // Shared by every row. Only the first three colours and the fifth differ between menus.
    const QColor hover(92, 159, 228);
    // Used by the media import menu and by the context menu of every template kind.
    const MenuLook light{Qt::white, Qt::black, Qt::black, hover, QColor()};
    // The category menu is the one dark menu: a (15, 15, 15) background with white text.
    QTest::newRow("media: category") << "media" << "category" << MenuLook{QColor(15, 15, 15), Qt::white, Qt::white, hover, QColor()};
    QTest::newRow("media: sort") << "media" << "sort" << MenuLook{Qt::white, Qt::black, Qt::black, hover, Qt::black};
    QTest::newRow("media: import") << "media" << "import" << light;
    QTest::newRow("media: context") << "media" << "context"
                                    << MenuLook{Qt::white, Qt::black, Qt::black, hover, QColor(225, 225, 225)};
    for (const char *kind : {"text", "filters", "overlays", "transitions", "animations"})
        QTest::newRow(qPrintable(QStringLiteral("%1: context").arg(QLatin1String(kind)))) << kind << "context" << light;
}

void tst_QMLibraryViews::menusHaveTheirLibrarysLook()
{
    QFETCH(QString, kind);
    QFETCH(QString, menu);
    QFETCH(MenuLook, look);
    QWidget host;
    QMLibraryPaneView *view = makeLibrary(kind, &host);
    QMMenu *made = nullptr;
    // Only the media pane has the category, sort and import menus. Every other kind, animations
    // included, is cast to QMTemplateLibraryView and checked for its context menu only.
    if (auto *media = qobject_cast<QMMediaLibraryView *>(view)) {
        made = menu == "category" ? media->makeCategoryMenu()
            : menu == "sort"      ? media->makeSortMenu()
            : menu == "import"    ? media->makeImportMenu()
                                  : media->makeContextMenu();
    } else {
        made = qobject_cast<QMTemplateLibraryView *>(view)->makeContextMenu();
    }
    // The menu is deleted before the QVERIFY2, so a failure still frees it. The faults are printed
    // one per line.
    const QStringList faults = menuLookFaults(made, look);
    delete made;
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void tst_QMLibraryViews::onlyTheSortMenuMarksWhatIsChosen()
{
    QWidget host;
    auto *view = loadForNib<QMMediaLibraryView>(&host);
    // The marked items' titles of a menu, in menu order.
    const auto marked = [](QMMenu *menu) {
        QStringList titles;
        for (QMMenuItem *item : menu->items())
            if (item->isSelected())
                titles.append(item->title());
        delete menu;
        return titles;
    };
    const auto text = [](const char *key) { return AppSettings::GetAppLang(QLatin1String(key)); };
    // The category menu lists the kinds; the button's title says which one is listed, no item is marked.
    QCOMPARE(marked(view->makeCategoryMenu()), QStringList());
    // By default the sort menu marks import time and ascending.
    QCOMPARE(marked(view->makeSortMenu()), (QStringList{text("importtime"), text("ascending")}));
    view->onSelectCategory(2, text("enum_formattype_video"));
    view->onSelectFilter(1);
    view->onSelectSortMethod(1);
    // The category menu still marks nothing after a category is chosen, while the sort menu
    // follows filter 1 and sort method 1, which mark duration and descending.
    QCOMPARE(marked(view->makeCategoryMenu()), QStringList());
    QCOMPARE(marked(view->makeSortMenu()), (QStringList{text("duration"), text("descending")}));
}

OVRIN_TEST_MAIN(tst_QMLibraryViews)
#include "tst_QMLibraryViews.moc"
