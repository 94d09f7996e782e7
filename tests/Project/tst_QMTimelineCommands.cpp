/*
 * Checks QMTimelineCommands, reached through the track manager, which turns user commands into
 * timeline edits: selection and the edit bar it shows, split at the playhead, copy, cut and paste
 * through a clipboard map, adding media and templates, transitions, separating a video's sound,
 * the export button, and which clip is edited in which panel. init resets the track manager and
 * the shared builder and clears the project-changed flag before each test, so every test starts
 * from the default tracks and can see whether a command marked the project. commandFaults runs
 * QMTimelineCheck over the result and most tests end requiring it empty; commandFingerprint
 * captures the project, clipboard, selection and export state so a refused command can be shown to
 * change none of them. Times are in 1/600 s units.
 */
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Model/QMPlistHelper.h"
#include "Model/QMReTextEntity.h"
#include "Model/QMReTransitionEntity.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/DispatchPump.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/ProjectFixtures.h"
#include "Project/QMClipFactory.h"
#include "Project/QMMissingMedia.h"
#include "Project/QMTimelineCheck.h"
#include "Project/QMTimelineCommands.h"
#include "Project/QMTrackManager.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using ProjectFixtures::at600;
using Code = QMAVTrackCode;
using SelKind = QMTimelineCommands::SelectionKind;
using Bar = QMTimelineCommands::EditBar;
using Refusal = QMEditResult::Refusal;

// Registered so the enums and the bar struct can be QTest data columns.
Q_DECLARE_METATYPE(QMTimelineCommands::SelectionKind)
Q_DECLARE_METATYPE(QMTimelineCommands::EditBar)
Q_DECLARE_METATYPE(QMEditResult::Refusal)

namespace {

QMTimelineCommands &commands()
{
    return manager().commands();
}

QStringList commandFaults()
{
    // Checks the manager's current tracks against the shared builder.
    return QMTimelineCheck::faults(manager().tracklists(), QMAVBuilder::sharedInstance());
}

// The project's content and the clipboard: equal texts mean nothing changed.
QString commandFingerprint()
{
    QStringList lines;
    // Starts with the project-changed flag and the builder's registered asset count.
    lines << QStringLiteral("changed %1 registered %2").arg(manager().projectChange())
                 .arg(QMAVBuilder::sharedInstance().assets().size());
    for (const QMTrackModelPtr &track : manager().tracklists()) {
        lines << QStringLiteral("track %1 %2").arg(track->indexItem()).arg(track->trackType());
        for (const QMAVBaseItemPtr &item : track->trackItems())
            lines << QString::fromLatin1(ProjectFixtures::itemArchive(item).toBase64());
    }
    // clipBoard is a QVariantMap, whose keys come sorted, so equal maps give equal lines.
    QStringList keys = commands().clipBoard().keys();
    for (const QString &key : keys)
        lines << key + QLatin1Char('=') + commands().clipBoard().value(key).toString();
    // The selected item by its address in hex: only the same object, not an equal one, counts as
    // unchanged.
    lines << QStringLiteral("selected %1 export %2")
                 .arg(quintptr(commands().selectedItem().get()), 0, 16)
                 .arg(commands().exportEnabled());
    return lines.join(QLatin1Char('\n'));
}

QString barText(const Bar &bar)
{
    // Comparing texts shows which flag differs when a bar is wrong.
    return QStringLiteral("edit %1 split %2 delete %3 crop %4 blur %5 export %6")
        .arg(bar.edit).arg(bar.split).arg(bar.remove).arg(bar.crop).arg(bar.blur).arg(bar.enablesExport);
}

} // namespace

class TestTimelineCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void editBarFollowsTheSelectedKind_data();
    void editBarFollowsTheSelectedKind();
    void splitPointLiesStrictlyInsideTheClip_data();
    void splitPointLiesStrictlyInsideTheClip();
    void splitAtThePlayheadLeavesTwoHalvesAndMarksTheProject();
    void refusedCommandsChangeNothing_data();
    void refusedCommandsChangeNothing();
    void copyAndPasteOfAMediaClip();
    void pastedTitlesFollowTheLastTitle();
    void laneCopiesRecordPathOrTemplate_data();
    void laneCopiesRecordPathOrTemplate();
    void cutCopiesThenDeletes();
    void selectionHasOneOwner();
    void editBeginsOnlyWhereItsPanelEdits_data();
    void editBeginsOnlyWhereItsPanelEdits();
    void editHasOneOwnerAndEndsOnlyForItsClip();
    void missingFileIsNotSelected();
    void transitionBadgeDeletesOnlyTheTransition();
    void refusalsSayWhatTheUserIsTold_data();
    void refusalsSayWhatTheUserIsTold();
    void deletingTheLastClipTurnsExportOffLater();
    void separatedSoundFindsItsGap_data();
    void separatedSoundFindsItsGap();
    void notificationsReachTheCommands();

private:
    QMAVBaseItemPtr placeMain(const QString &path);

    QTemporaryDir m_folder;
    ProjectFixtures::Media m_media;
    QString m_longVideo;
};

void TestTimelineCommands::initTestCase()
{
    // Turns on info messages of this category, which carry the refusal logs that
    // QTest::ignoreMessage expects further down.
    QLoggingCategory::setFilterRules(QStringLiteral("ovrin.timeline.commands.info=true"));
    m_media = ProjectFixtures::makeMedia(m_folder.filePath(QStringLiteral("media")));
    QVERIFY(m_media.isComplete());
    // 6 s with sound.
    m_longVideo = MediaFixtures::testPatternVideo(m_folder.path(), QStringLiteral("long.mp4"), 6.0, QSize(64, 48), true);
    QVERIFY(!m_longVideo.isEmpty());
    // The title tests need at least one text template in the store.
    QVERIFY(!QMPlistHelper::instance().textArray().isEmpty());
}

void TestTimelineCommands::init()
{
    // A fresh manager and builder, so no clip, selection or registration from an earlier test
    // remains.
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    manager().reloadData();
    // Cleared last, after the reload, so a test sees only its own commands mark the project.
    manager().setProjectChange(false);
}

QMAVBaseItemPtr TestTimelineCommands::placeMain(const QString &path)
{
    // addMedia places the file on the main track; item() is the placed clip.
    const QMEditResult placed = commands().addMedia(path, Code::MainVideo);
    return placed.item();
}

void TestTimelineCommands::editBarFollowsTheSelectedKind_data()
{
    QTest::addColumn<std::function<QMAVBaseItemPtr(const ProjectFixtures::Media &)>>("make");
    QTest::addColumn<SelKind>("kind");
    QTest::addColumn<Bar>("bar");
    using Make = std::function<QMAVBaseItemPtr(const ProjectFixtures::Media &)>;
    // Every class of ProjectFixtures' project: rows 0 to 5 of it.
    auto fromProject = [](int track, int item) -> Make {
        return [track, item](const ProjectFixtures::Media &media) {
            return ProjectFixtures::projectWithEveryItemClass(media).at(track)->trackItems().at(item);
        };
    };
    const Bar all{true, true, true, true, true, true};
    const Bar noPicture{true, true, true, false, false, true};
    const Bar deleteOnly{false, false, true, false, false, true};
    // An empty pointer is kind None, whose bar is the default Bar.
    QTest::newRow("nothing") << Make([](const ProjectFixtures::Media &) { return QMAVBaseItemPtr(); }) << SelKind::None
                             << Bar{};
    QTest::newRow("main video") << fromProject(0, 0) << SelKind::MainClip << all;
    QTest::newRow("main photo") << fromProject(0, 1) << SelKind::MainClip << all;
    QTest::newRow("video layer") << fromProject(1, 0) << SelKind::Layer << noPicture;
    QTest::newRow("photo layer") << fromProject(1, 1) << SelKind::Layer << noPicture;
    QTest::newRow("title") << fromProject(2, 0) << SelKind::TitleFilterSound << noPicture;
    QTest::newRow("sound") << fromProject(3, 0) << SelKind::TitleFilterSound << noPicture;
    QTest::newRow("filter") << fromProject(4, 0) << SelKind::TitleFilterSound << noPicture;
    QTest::newRow("overlay") << fromProject(5, 0) << SelKind::Overlay << deleteOnly;
}

void TestTimelineCommands::editBarFollowsTheSelectedKind()
{
    QFETCH(std::function<QMAVBaseItemPtr(const ProjectFixtures::Media &)>, make);
    QFETCH(SelKind, kind);
    QFETCH(Bar, bar);
    const QMAVBaseItemPtr item = make(m_media);
    // kindOf classifies the clip; editBarFor gives the buttons for that kind.
    QCOMPARE(QMTimelineCommands::kindOf(item), kind);
    QCOMPARE(barText(QMTimelineCommands::editBarFor(kind)), barText(bar));
    // The badge of a main clip: delete alone, and the export button is left as it is.
    QCOMPARE(barText(QMTimelineCommands::editBarFor(SelKind::TransitionBadge)), barText(Bar{false, false, true}));
}

void TestTimelineCommands::splitPointLiesStrictlyInsideTheClip_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<float>("playhead");
    QTest::addColumn<qint64>("cut"); // -1: no split

    // The clip covers 1200 to 4800 (2 s to 8 s); a playhead at 5 s is 3000.
    QTest::newRow("inside") << qint64(1200) << qint64(3600) << 5.0f << qint64(3000);
    // On an edge there is no split: the cut must lie strictly between start and end.
    QTest::newRow("on the start") << qint64(1200) << qint64(3600) << 2.0f << qint64(-1);
    QTest::newRow("on the end") << qint64(1200) << qint64(3600) << 8.0f << qint64(-1);
    QTest::newRow("before") << qint64(1200) << qint64(3600) << 1.0f << qint64(-1);
    QTest::newRow("after") << qint64(1200) << qint64(3600) << 9.5f << qint64(-1);
    // The playhead keeps single precision: 3.3f is 3.29999995 s, ⌊1.29999995 × 600⌋ = 779.
    QTest::newRow("truncated towards zero") << qint64(1200) << qint64(3600) << 3.3f << qint64(1200 + 779);
    // 0.001 s is 0.6 units, truncated to 0, the clip's own start, so no split.
    QTest::newRow("under one unit after the start") << qint64(0) << qint64(600) << 0.001f << qint64(-1);
}

void TestTimelineCommands::splitPointLiesStrictlyInsideTheClip()
{
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    QFETCH(float, playhead);
    QFETCH(qint64, cut);
    auto item = QMAVFilterItem::initWithTitle_filterType_atTime(QStringLiteral("filter"), 101, at600(start));
    item->setTimeRange(CMTimeRangeMake(at600(0), at600(length)));
    // An invalid time means there is no split point.
    const CMTime at = QMTimelineCommands::splitPoint(item, playhead);
    if (cut < 0) {
        QVERIFY(!at.isValid());
    } else {
        QVERIFY(at.isValid());
        QCOMPARE(at.timescale, 600);
        QCOMPARE(qint64(at.value), cut);
    }
}

void TestTimelineCommands::splitAtThePlayheadLeavesTwoHalvesAndMarksTheProject()
{
    // A clip at 4 s (after a still) lasting 6 s split at 7 s: 4–7 s and a copy at 7–10 s whose in-point lies 3 s later.
    QVERIFY(placeMain(m_media.image));
    const QMAVBaseItemPtr clip = placeMain(m_longVideo);
    QVERIFY(clip);
    // The still placed first lasts 4 s, so the video starts at 2400.
    QCOMPARE(clip->startTime().value, 2400);
    const qint64 inPoint = clip->timeRange().start.value;
    // Cleared so only the split can set it.
    manager().setProjectChange(false);
    QCOMPARE(commands().selectedItem(), clip);
    QSignalSpy edited(&edits(), &QMTimelineEdits::edited);
    // 7 s is 4200 units, 1800 into the clip that starts at 2400.
    const QMEditResult done = commands().splitSelected(7.0f);
    QVERIFY(done);
    QCOMPARE(edited.count(), 1);
    QVERIFY(manager().projectChange());
    const QMAVBaseItemPtr rest = done.item();
    QCOMPARE(clip->timeRange().duration.value, 1800);
    QCOMPARE(rest->startTime().value, 4200);
    // The second half's in-point moves 1800 units into the source, the length of the first half.
    QCOMPARE(rest->timeRange().start.value, inPoint + 1800);
    QCOMPARE(rest->timeRange().duration.value, 1800);
    // The two halves together still last the 6 s video's 3600 units.
    QCOMPARE(clip->timeRange().duration.value + rest->timeRange().duration.value, 3600);
    // The first half stays selected; the playhead now lies on its end, so a second split does nothing.
    QCOMPARE(commands().selectedItem(), clip);
    QVERIFY(!commands().isSelected(rest));
    // The playhead now sits on the first half's end at 4200, so no cut lies strictly inside.
    QCOMPARE(commands().splitSelected(7.0f).refusal(), Refusal::TimeOutside);
    QVERIFY2(commandFaults().isEmpty(), qPrintable(commandFaults().join('\n')));
}

void TestTimelineCommands::refusedCommandsChangeNothing_data()
{
    // Picks a case of the switch in refusedCommandsChangeNothing.
    QTest::addColumn<int>("command");
    QTest::addColumn<Refusal>("refusal");
    // A text the refusal's info log must contain; an empty one sets no expectation.
    QTest::addColumn<QString>("log");
    QTest::newRow("copy without a selection") << 0 << Refusal::UnknownItem << "copy: no clip is selected";
    QTest::newRow("paste with nothing copied") << 1 << Refusal::NothingToDo << "paste: nothing was copied";
    QTest::newRow("paste of a file that is gone") << 2 << Refusal::BadMedia << "is gone";
    QTest::newRow("split outside the clip") << 3 << Refusal::TimeOutside << ""; // an ordinary no-op
    QTest::newRow("split without a selection") << 4 << Refusal::UnknownItem << "no clip is selected";
    QTest::newRow("delete without a selection") << 5 << Refusal::UnknownItem << "no clip is selected";
    QTest::newRow("cut without a selection") << 6 << Refusal::UnknownItem << "no clip is selected";
    QTest::newRow("transition without a main clip") << 7 << Refusal::UnknownItem << "no main clip";
    // A still has no sound to separate; the refusal is by track code.
    QTest::newRow("separate the sound of a still") << 8 << Refusal::WrongTrackCode << "sound not separated";
    QTest::newRow("add a file that is gone") << 9 << Refusal::BadMedia << "gone.mp4";
    QTest::newRow("delete the badge of a clip without a transition") << 10 << Refusal::UnknownItem
                                                                     << "delete: no clip is selected";
    // A refused add keeps the selection and turns no export button on.
    QTest::newRow("add a file that is no media, a clip selected") << 11 << Refusal::BadMedia << "not added";
    QTest::newRow("add a template the store does not list") << 12 << Refusal::BadMedia << "not added";
}

void TestTimelineCommands::refusedCommandsChangeNothing()
{
    QFETCH(int, command);
    QFETCH(Refusal, refusal);
    QFETCH(QString, log);
    // A project with a still and a video on the main track, a copied file that is gone.
    const QMAVBaseItemPtr still = placeMain(m_media.image);
    QVERIFY(placeMain(m_media.video));
    // A third clip from a copy of the video is placed, taken off the timeline and its file
    // deleted, leaving a path that existed and is now gone.
    const QString gone = m_folder.filePath(QStringLiteral("gone.mp4"));
    QVERIFY(QFile::copy(m_media.video, gone));
    const QMAVBaseItemPtr doomed = placeMain(gone);
    QVERIFY(doomed);
    QVERIFY(edits().remove(doomed));
    QVERIFY(QFile::remove(gone));
    manager().setProjectChange(false);
    // Each command starts without a selection; only commands 3 and 11 select the still below.
    commands().clearSelection();

    QMEditResult result;
    if (command == 3 || command == 11)
        commands().select(still);
    const QString notMedia = m_folder.filePath(QStringLiteral("not-media.mp4"));
    // The file holds text, so it exists but is no media.
    if (command == 11) {
        QFile file(notMedia);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is no video");
    }
    if (command == 12) {
        // An empty project: the export button is off and stays off.
        edits().replaceTracks(QMTimelineEdits::defaultTracks());
        manager().setProjectChange(false);
        QVERIFY(!commands().exportEnabled());
    }
    QObject listener;
    // Counts NtificationCancelItemSelected notices posted during the command.
    int cleared = 0;
    NotificationCenter::defaultCenter().addObserver(&listener, NotificationNames::NtificationCancelItemSelected,
                                                    [&cleared](const Notification &) { ++cleared; });
    const QString before = commandFingerprint();
    QSignalSpy edited(&edits(), &QMTimelineEdits::edited);
    // QTest::ignoreMessage fails the test unless an info message containing the escaped text is
    // emitted, and keeps that message out of the output.
    if (!log.isEmpty())
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QRegularExpression::escape(log)));
    switch (command) {
    case 0: result = commands().selectedCopy(); break;
    case 1: result = commands().selectedPaste(); break;
    case 2:
        // Copying from lane 1 records the gone path on the clipboard; the paste then refuses it.
        QVERIFY(commands().copyFromLane(1, gone));
        result = commands().selectedPaste();
        break;
    case 3: result = commands().splitSelected(30.0f); break;
    case 4: result = commands().splitSelected(1.0f); break;
    case 5: result = commands().deleteItem(); break;
    case 6: result = commands().cutSelected(); break;
    case 7: result = commands().addTemplate(0, Code::Transition); break;
    case 8: result = commands().videoWithAudioSeparation(still); break;
    case 9:
        // Type 1 with a path asks for a media file to be added.
        result = commands().addResource({{NotificationKeys::resourceType, 1}, {NotificationKeys::resourcePath, gone}});
        break;
    case 10:
        commands().selectTransitionBadge(still);
        QCOMPARE(commands().selectionKind(), SelKind::None); // a clip without a transition has no badge
        result = commands().deleteItem();
        break;
    case 11: result = commands().addMedia(notMedia, Code::OverlayPicture); break;
    case 12: result = commands().addTemplate(9999, Code::Text); break;
    }
    // The refused adds, commands 9 to 12, post no cancel notice, so the selection survives.
    if (command >= 9)
        QCOMPARE(cleared, 0);
    // A refused result converts to false.
    QVERIFY(!result);
    QCOMPARE(result.refusal(), refusal);
    QCOMPARE(edited.count(), 0);
    // Refused commands leave the project unmarked.
    QVERIFY(!manager().projectChange());
    if (command != 2) // the lane's copy itself is no refusal
        QCOMPARE(commandFingerprint(), before);
    QVERIFY2(commandFaults().isEmpty(), qPrintable(commandFaults().join('\n')));
}

void TestTimelineCommands::copyAndPasteOfAMediaClip()
{
    const QMAVBaseItemPtr clip = placeMain(m_media.video);
    QVERIFY(placeMain(m_media.image));
    commands().select(clip);
    QVERIFY(commands().selectedCopy());
    // A main clip's copy records its file path and type 1.
    QCOMPARE(commands().clipBoard(), (QVariantMap{{NotificationKeys::resourcePath, m_media.video},
                                                   {NotificationKeys::resourceType, quint64(1)}}));
    manager().setProjectChange(false);
    QStringList posted;
    // The lambda records each cancel notice; the observer is removed right after the paste.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NtificationCancelItemSelected,
                                                    [&posted](const Notification &n) { posted << n.object.typeName(); });
    const QMEditResult pasted = commands().selectedPaste();
    NotificationCenter::defaultCenter().removeObserver(this);
    QVERIFY(pasted);
    QCOMPARE(posted.size(), 1); // the selection is cleared before the add
    QVERIFY(manager().projectChange());
    const QMTrackModelPtr main = edits().firstTrack(Code::MainVideo);
    QCOMPARE(main->trackItems().size(), 3);
    // The paste goes after the still, as the last of three clips.
    QCOMPARE(main->trackItems().last(), pasted.item());
    QCOMPARE(pasted.item()->assetPath(), m_media.video);
    // The pasted clip is selected at once, and alone.
    QCOMPARE(commands().selectedItem(), pasted.item());
    QVERIFY(!commands().isSelected(clip));
    // The clipboard keeps its content: every paste adds the clip again.
    QVERIFY(commands().selectedPaste());
    // The second paste adds a fourth clip.
    QCOMPARE(main->trackItems().size(), 4);
    QVERIFY2(commandFaults().isEmpty(), qPrintable(commandFaults().join('\n')));
}

void TestTimelineCommands::pastedTitlesFollowTheLastTitle()
{
    // A text track without gaps longer than 4 s: each paste goes 0.01 s after the title before.
    QVERIFY(commands().addTemplate(0, Code::Text));
    QVERIFY(commands().addTemplate(1, Code::Text));
    const QMTrackModelPtr texts = edits().firstTrack(Code::Text);
    QCOMPARE(texts->trackItems().size(), 2);
    commands().select(texts->trackItems().first());
    QVERIFY(commands().selectedCopy());
    const QMReTextEntityPtr first = QMPlistHelper::instance().textArray().first();
    // A title copy records type 4 and the template's store index rather than a path.
    QCOMPARE(commands().clipBoard().value(NotificationKeys::resourceType).toULongLong(), quint64(4));
    QCOMPARE(commands().clipBoard().value(NotificationKeys::resourceIndex).toLongLong(), first->resourceIndex());
    for (int i = 0; i < 3; ++i)
        QVERIFY(commands().selectedPaste());
    // Two titles plus three pastes.
    QCOMPARE(texts->trackItems().size(), 5);
    for (int i = 1; i < texts->trackItems().size(); ++i) {
        const QMAVBaseItemPtr before = texts->trackItems().at(i - 1);
        // Each start is the previous end in 1/600 s plus 6 units, the 0.01 s gap.
        QCOMPARE(texts->trackItems().at(i)->startTime().value, before->endTime().convertScale(600).value + 6);
    }
    QVERIFY2(commandFaults().isEmpty(), qPrintable(commandFaults().join('\n')));
}

void TestTimelineCommands::laneCopiesRecordPathOrTemplate_data()
{
    QTest::addColumn<quint64>("lane");
    QTest::addColumn<QVariant>("source");
    QTest::addColumn<QVariantMap>("clipBoard");
    // The second text template, given by its title in a row below.
    const QMReTextEntityPtr second = QMPlistHelper::instance().textArray().value(1);
    QVERIFY(second);
    const auto text = [](const char *value) { return QVariant(QString::fromUtf8(value)); };
    const auto templateOf = [](qint64 index, quint64 code) {
        return QVariantMap{{NotificationKeys::resourceIndex, index}, {NotificationKeys::resourceType, code}};
    };
    // Main and sound lanes hand a path, recorded with the lane's code as the type.
    QTest::newRow("main") << quint64(1) << text("/m/a.mp4")
                          << QVariantMap{{NotificationKeys::resourcePath, "/m/a.mp4"}, {NotificationKeys::resourceType, quint64(1)}};
    QTest::newRow("sound") << quint64(3) << text("/m/b.m4a")
                           << QVariantMap{{NotificationKeys::resourcePath, "/m/b.m4a"}, {NotificationKeys::resourceType, quint64(3)}};
    // A title given by name is recorded by that template's index, with type 4.
    QTest::newRow("title by its name") << quint64(4) << QVariant(second->title()) << templateOf(second->resourceIndex(), 4);
    // Any text on the filter lane gives the store's first template, index 0.
    QTest::newRow("filter: the store's first") << quint64(5) << text("anything") << templateOf(0, 5);
    // An overlay name the store lacks also falls back to template 0.
    QTest::newRow("unknown overlay name") << quint64(6) << text("no such overlay") << templateOf(0, 6);
    // The text, filter and overlay lane hands the template's index itself.
    QTest::newRow("title by its index") << quint64(4) << QVariant(qint64(2)) << templateOf(2, 4);
    QTest::newRow("filter by its index") << quint64(5) << QVariant(qint64(3)) << templateOf(3, 5);
    QTest::newRow("overlay by its index") << quint64(6) << QVariant(qint64(1)) << templateOf(1, 6);
}

void TestTimelineCommands::laneCopiesRecordPathOrTemplate()
{
    QFETCH(quint64, lane);
    QFETCH(QVariant, source);
    QFETCH(QVariantMap, clipBoard);
    QVERIFY(commands().copyFromLane(lane, source));
    const QVariantMap got = commands().clipBoard();
    // Same keys, then values compared as text, so a value of another type with the same number or
    // text passes.
    QCOMPARE(got.keys(), clipBoard.keys());
    for (const QString &key : got.keys())
        QCOMPARE(got.value(key).toString(), clipBoard.value(key).toString());
    // An index the store does not list copies nothing.
    if (source.typeId() == QMetaType::LongLong) {
        // 100000 is refused, and the earlier copy stays on the clipboard.
        QCOMPARE(commands().copyFromLane(lane, QVariant(qint64(100000))).refusal(), QMEditResult::Refusal::NothingToDo);
        QCOMPARE(commands().clipBoard(), got);
    }
}

void TestTimelineCommands::cutCopiesThenDeletes()
{
    const QMAVBaseItemPtr first = placeMain(m_media.image);
    const QMAVBaseItemPtr second = placeMain(m_media.video);
    commands().select(first);
    manager().setProjectChange(false);
    QVERIFY(commands().cutSelected());
    QVERIFY(manager().projectChange());
    const QMTrackModelPtr main = edits().firstTrack(Code::MainVideo);
    QCOMPARE(main->trackItems(), (QList<QMAVBaseItemPtr>{second}));
    QCOMPARE(second->startTime().value, 0); // the main track closed up
    // The cut clip's selection goes with it.
    QVERIFY(!commands().selectedItem());
    QCOMPARE(commands().clipBoard().value(NotificationKeys::resourcePath).toString(), m_media.image);
    QVERIFY(commands().selectedPaste());
    QCOMPARE(main->trackItems().size(), 2);
    // The pasted still goes after the remaining video.
    QCOMPARE(main->trackItems().last()->assetPath(), m_media.image);
    QVERIFY2(commandFaults().isEmpty(), qPrintable(commandFaults().join('\n')));
}

void TestTimelineCommands::selectionHasOneOwner()
{
    const QMAVBaseItemPtr a = placeMain(m_media.image);
    const QMAVBaseItemPtr b = placeMain(m_media.video);
    QVERIFY(commands().addTemplate(0, Code::Text));
    // A template add selects the new title, so it is the selection before select(a).
    const QMAVBaseItemPtr title = commands().selectedItem();
    QVERIFY(title);
    QSignalSpy changed(&commands(), &QMTimelineCommands::selectionChanged);
    // Selected::Item is the outcome for a clip whose file is present.
    QCOMPARE(commands().select(a), QMTimelineCommands::Selected::Item);
    QCOMPARE(changed.count(), 1);
    // The change names the clip selected before and the one selected now, no other.
    QCOMPARE(changed.last().at(0).value<QMAVBaseItemPtr>(), title);
    // selectionChanged carries the clip before and the clip after.
    QCOMPARE(changed.last().at(1).value<QMAVBaseItemPtr>(), a);
    QVERIFY(commands().isSelected(a) && !commands().isSelected(b) && !commands().isSelected(title));
    // Selecting it again is no change.
    commands().select(a);
    QCOMPARE(changed.count(), 1);
    // A clip that leaves the project leaves the selection (an edit, a load).
    QVERIFY(edits().remove(a));
    QVERIFY(!commands().selectedItem());
    // The removal emits one more change.
    QCOMPARE(changed.count(), 2);
    commands().select(b);
    // After a reload and a default project, b is no longer selected.
    manager().reloadData();
    edits().replaceTracks(QMTimelineEdits::defaultTracks());
    QVERIFY(!commands().selectedItem());
}

void TestTimelineCommands::editBeginsOnlyWhereItsPanelEdits_data()
{
    using Panel = QMTimelineCommands::EditPanel;
    QTest::addColumn<QString>("clip");
    QTest::addColumn<int>("panel");
    // begins is beginEdit's answer; engineEdits says whether the builder's editItem becomes the
    // clip.
    QTest::addColumn<bool>("begins");
    QTest::addColumn<bool>("engineEdits");
    QTest::newRow("main video, settings") << "video" << int(Panel::Settings) << true << true;
    QTest::newRow("main video, crop") << "video" << int(Panel::Crop) << true << true;
    QTest::newRow("main photo, blur") << "photo" << int(Panel::Blur) << true << true;
    QTest::newRow("sound, settings") << "sound" << int(Panel::Settings) << true << false;
    QTest::newRow("title, settings") << "title" << int(Panel::Settings) << true << false;
    QTest::newRow("title, crop") << "title" << int(Panel::Crop) << false << false;
    QTest::newRow("filter, settings") << "filter" << int(Panel::Settings) << false << false;
    QTest::newRow("overlay picture, blur") << "layer" << int(Panel::Blur) << false << false;
    QTest::newRow("overlay picture, settings") << "layer" << int(Panel::Settings) << true << false;
    // "loose" is made by QMClipFactory and placed on no track.
    QTest::newRow("main video on no track") << "loose" << int(Panel::Settings) << false << false;
    QTest::newRow("main video, no panel") << "video" << int(Panel::None) << false << false;
}

void TestTimelineCommands::editBeginsOnlyWhereItsPanelEdits()
{
    QFETCH(QString, clip);
    QFETCH(int, panel);
    QFETCH(bool, begins);
    QFETCH(bool, engineEdits);
    QMAVBaseItemPtr item;
    // Each name places a clip through the commands; "loose" is made but never placed.
    if (clip == QLatin1String("video"))
        item = placeMain(m_media.video);
    else if (clip == QLatin1String("photo"))
        item = placeMain(m_media.image);
    else if (clip == QLatin1String("sound"))
        item = commands().addMedia(m_media.audio, Code::Audio).item();
    else if (clip == QLatin1String("layer"))
        item = commands().addMedia(m_media.image, Code::OverlayPicture).item();
    else if (clip == QLatin1String("title"))
        item = commands().addTemplate(0, Code::Text).item();
    else if (clip == QLatin1String("filter"))
        item = commands().addTemplate(0, Code::Filter).item();
    else
        item = QMClipFactory::makeMediaItem(m_media.video, Code::MainVideo);
    QVERIFY(item);
    QSignalSpy changed(&commands(), &QMTimelineCommands::editChanged);
    const auto asked = QMTimelineCommands::EditPanel(panel);
    QCOMPARE(commands().beginEdit(item, asked), begins);
    QCOMPARE(commands().editedItem(), begins ? item : QMAVBaseItemPtr());
    QCOMPARE(commands().editPanel(), begins ? asked : QMTimelineCommands::EditPanel::None);
    QCOMPARE(commands().isEdited(item), begins);
    QCOMPARE(changed.count(), begins ? 1 : 0);
    // Only rows of main clips expect the builder's edit item to be set.
    QCOMPARE(QMAVBuilder::sharedInstance().editItem(), engineEdits ? item : QMAVBaseItemPtr());
    // Asked again: nothing changes.
    QCOMPARE(commands().beginEdit(item, asked), begins);
    // A repeated begin emits no further change.
    QCOMPARE(changed.count(), begins ? 1 : 0);
}

void TestTimelineCommands::editHasOneOwnerAndEndsOnlyForItsClip()
{
    using Panel = QMTimelineCommands::EditPanel;
    const QMAVBaseItemPtr a = placeMain(m_media.video);
    const QMAVBaseItemPtr b = placeMain(m_media.image);
    const QMAVBaseItemPtr title = commands().addTemplate(0, Code::Text).item();
    QVERIFY(a && b && title);
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    QSignalSpy changed(&commands(), &QMTimelineCommands::editChanged);
    // The pair of clips carried by the latest editChanged: before, then after.
    const auto lastChange = [&] {
        return QPair(changed.last().at(0).value<QMAVBaseItemPtr>(), changed.last().at(1).value<QMAVBaseItemPtr>());
    };

    // A's settings, then its crop: one clip, its panel changes, the engine edits it throughout.
    QVERIFY(commands().beginEdit(a));
    QVERIFY(commands().beginEdit(a, Panel::Crop));
    // Settings then crop on the same clip: two changes, the last from a to a.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(lastChange(), QPair(a, a));
    QCOMPARE(commands().editPanel(), Panel::Crop);
    // Gives the builder an edit look other than the default.
    QVERIFY(builder.setEditLook({true, false}));
    // Its settings again start from the clip's own look.
    QVERIFY(commands().beginEdit(a));
    QCOMPARE(builder.editItem(), a);
    // Back to the default look after beginning the settings edit again.
    QCOMPARE(builder.editLook(), QMAVBuilder::EditLook{});

    // Neither a selection, nor the end of another clip's edit, nor another clip's delete touches it.
    commands().select(b);
    commands().clearSelection();
    QVERIFY(!commands().endEdit(b));
    QVERIFY(!commands().endEdit(nullptr));
    QVERIFY(commands().deleteClip(b));
    QCOMPARE(commands().editedItem(), a);
    QCOMPARE(builder.editItem(), a);
    // Still three: re-beginning the settings edit was the third, and the calls since added none.
    QCOMPARE(changed.count(), 3);

    // Edit on a filter, which has no panel, ends A's edit and begins none; A's edit comes back by asking.
    const QMAVBaseItemPtr filter = commands().addTemplate(0, Code::Filter).item();
    QVERIFY(filter);
    // The filter's begin fails, yet it ends a's edit with the change (a, none).
    QVERIFY(!commands().beginEdit(filter));
    QCOMPARE(lastChange(), QPair(a, QMAVBaseItemPtr()));
    QVERIFY(!commands().editedItem());
    QVERIFY(!builder.editItem());
    QVERIFY(commands().beginEdit(a));
    // The fourth change ended a's edit, the fifth began it again.
    QCOMPARE(changed.count(), 5);

    // Another clip's edit ends A's: the engine leaves its edit mode for a title.
    QVERIFY(commands().beginEdit(title));
    QCOMPARE(lastChange(), QPair(a, title));
    // A title edit leaves the builder with no edit item.
    QVERIFY(!builder.editItem());
    // endEdit for the clip being edited succeeds and clears the panel.
    QVERIFY(commands().endEdit(title));
    QCOMPARE(lastChange(), QPair(title, QMAVBaseItemPtr()));
    QCOMPARE(commands().editPanel(), Panel::None);

    // The edited clip's delete ends its edit once, and announces the end once.
    QVERIFY(commands().beginEdit(a, Panel::Blur));
    QList<QMAVBaseItemPtr> ended;
    // Records the clip each KNotificationEndEdit names.
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::KNotificationEndEdit,
                                                    [&ended](const Notification &n) { ended << QMAVBaseItem::fromVariant(n.object); });
    const qsizetype before = changed.count();
    QVERIFY(commands().deleteClip(a));
    NotificationCenter::defaultCenter().removeObserver(this);
    // One change for the delete, not one for the end and another for the removal.
    QCOMPARE(changed.count(), before + 1);
    QCOMPARE(lastChange(), QPair(a, QMAVBaseItemPtr()));
    QCOMPARE(ended, QList<QMAVBaseItemPtr>{a});
    QVERIFY(!builder.editItem());
    QVERIFY(!commands().editedItem());

    // A load ends the edit of a clip of the project before.
    QVERIFY(commands().beginEdit(title));
    edits().replaceTracks(QMTimelineEdits::defaultTracks());
    // The load ends the title's edit.
    QVERIFY(!commands().editedItem());
}

void TestTimelineCommands::missingFileIsNotSelected()
{
    const QString path = m_folder.filePath(QStringLiteral("moved.png"));
    // The copy is placed, then its file deleted, so this clip's file is missing while the other's
    // is present.
    QVERIFY(QFile::copy(m_media.image, path));
    const QMAVBaseItemPtr clip = placeMain(path);
    QVERIFY(clip);
    const QMAVBaseItemPtr other = placeMain(m_media.image);
    QVERIFY(QFile::remove(path));
    // missingPath names the absent file and is empty for a present one.
    QCOMPARE(QMMissingMedia::missingPath(clip), path);
    QCOMPARE(QMMissingMedia::missingPath(other), QString());
    // The select is refused with MissingFile and nothing is selected.
    QCOMPARE(commands().select(clip), QMTimelineCommands::Selected::MissingFile);
    QVERIFY(!commands().selectedItem());
    QVERIFY(!commands().isSelected(clip) && !commands().isSelected(other));
    // The bar equals the default Bar, as with no selection.
    QCOMPARE(barText(commands().editBar()), barText(Bar{}));
}

void TestTimelineCommands::transitionBadgeDeletesOnlyTheTransition()
{
    const QMAVBaseItemPtr a = placeMain(m_media.image);
    QVERIFY(placeMain(m_media.video));
    commands().select(a);
    const QList<QMReTransitionEntityPtr> transitions = QMPlistHelper::instance().transitionArray();
    QVERIFY(!transitions.isEmpty());
    // Adding the first transition template while a is selected gives a that template's transition
    // type.
    QVERIFY(commands().addTemplate(transitions.first()->resourceIndex(), Code::Transition));
    // The clip is a main item, whose transition type is read.
    const auto main = std::static_pointer_cast<QMAVMainItem>(a);
    QCOMPARE(main->transitionType(), int(transitions.first()->transitionType()));
    commands().selectTransitionBadge(a);
    QCOMPARE(commands().selectionKind(), SelKind::TransitionBadge);
    // Selecting the badge leaves no clip selected.
    QVERIFY(!commands().selectedItem());
    manager().setProjectChange(false);
    QVERIFY(commands().deleteItem());
    // The delete resets the transition type to 0 and keeps the clip on its track.
    QCOMPARE(main->transitionType(), 0);
    QVERIFY(edits().trackOf(a));
    QVERIFY(manager().projectChange());
    // The badge selection ends with the delete.
    QCOMPARE(commands().selectionKind(), SelKind::None);
}

void TestTimelineCommands::refusalsSayWhatTheUserIsTold_data()
{
    QTest::addColumn<QString>("selected"); // "none", "first", "last", "filter"
    QTest::addColumn<QString>("add");      // "transition" or "gone file"
    // A QMEditResult::Cause as int, or -1 when the add succeeds.
    QTest::addColumn<int>("cause");

    using Cause = QMEditResult::Cause;
    QTest::newRow("transition, nothing selected") << "none" << "transition" << int(Cause::NoMainClip);
    // A filter is no main clip, so the transition has nowhere to go.
    QTest::newRow("transition, a filter selected") << "filter" << "transition" << int(Cause::NoMainClip);
    QTest::newRow("transition onto the last clip: done") << "last" << "transition" << -1;
    QTest::newRow("a file that is gone") << "first" << "gone file" << int(Cause::MissingFile);
}

void TestTimelineCommands::refusalsSayWhatTheUserIsTold()
{
    QFETCH(QString, selected);
    QFETCH(QString, add);
    QFETCH(int, cause);

    const QMAVBaseItemPtr first = placeMain(m_media.image);
    const QMAVBaseItemPtr last = placeMain(m_media.video);
    QVERIFY(first && last);
    const QList<QMReTransitionEntityPtr> transitions = QMPlistHelper::instance().transitionArray();
    QVERIFY(!transitions.isEmpty());
    commands().clearSelection();
    if (selected == QLatin1String("first"))
        commands().select(first);
    else if (selected == QLatin1String("last"))
        commands().select(last);
    else if (selected == QLatin1String("filter"))
        commands().select(commands().addTemplate(0, Code::Filter).item());

    // This file is never created.
    const QString gone = m_folder.filePath(QStringLiteral("never-there.mp4"));
    if (cause >= 0) // a refusal is logged
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral(".")));
    // Transitions are asked for by type and store index, files by type 1 and a path.
    const QMEditResult result = add == QLatin1String("transition")
        ? commands().addResource({{NotificationKeys::resourceType, int(Code::Transition)},
                                  {NotificationKeys::resourceIndex, transitions.first()->resourceIndex()}})
        : commands().addResource({{NotificationKeys::resourceType, 1}, {NotificationKeys::resourcePath, gone}});
    if (cause < 0) {
        QVERIFY(result);
        QCOMPARE(std::static_pointer_cast<QMAVMainItem>(last)->transitionType(),
                 int(transitions.first()->transitionType()));
        return;
    }
    QVERIFY(!result);
    // cause() says why the add was refused.
    QCOMPARE(int(result.cause()), cause);
    // The file a missing-file refusal names is the one asked for, not a text to parse.
    QCOMPARE(result.path(), cause == int(QMEditResult::Cause::MissingFile) ? gone : QString());
}

void TestTimelineCommands::deletingTheLastClipTurnsExportOffLater()
{
    // The default project holds no clip, so export starts off.
    QVERIFY(!commands().exportEnabled());
    const QMAVBaseItemPtr a = placeMain(m_media.image);
    const QMAVBaseItemPtr b = placeMain(m_media.video);
    QVERIFY(commands().exportEnabled());
    // deleteSettled carries whether clips remain; exportEnabledChanged carries the new state.
    QSignalSpy settled(&commands(), &QMTimelineCommands::deleteSettled);
    QSignalSpy exportChanges(&commands(), &QMTimelineCommands::exportEnabledChanged);
    QStringList posted;
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NtificationDeleteItemSelected,
                                                    [&posted](const Notification &n) { posted << n.name; });
    commands().select(a);
    QVERIFY(commands().deleteItem());
    // One NtificationDeleteItemSelected per delete.
    QCOMPARE(posted.size(), 1);
    QVERIFY(!commands().selectedItem());
    // runDelaysUpTo runs delayed work for kDeleteSettleSeconds; the settle signal arrives only
    // then.
    QVERIFY(DispatchPump::runDelaysUpTo(QMTimelineCommands::kDeleteSettleSeconds));
    QCOMPARE(settled.count(), 1);
    // true: a clip remains, so export stays on.
    QCOMPARE(settled.at(0).at(0).toBool(), true);
    QVERIFY(commands().exportEnabled());

    commands().select(b);
    QVERIFY(commands().deleteItem());
    QVERIFY(DispatchPump::runDelaysUpTo(QMTimelineCommands::kDeleteSettleSeconds));
    NotificationCenter::defaultCenter().removeObserver(this);
    QCOMPARE(settled.count(), 2);
    // false after the last clip, and export turns off.
    QCOMPARE(settled.at(1).at(0).toBool(), false);
    QVERIFY(!commands().exportEnabled());
    QCOMPARE(exportChanges.last().at(0).toBool(), false);
    // A drop's "NtificationSureExport" turns it on again.
    NotificationCenter::defaultCenter().postNotificationName(NotificationNames::NtificationSureExport);
    QVERIFY(commands().exportEnabled());

    // A load decides by what the project holds: a new project has nothing to export, an opened one with clips has.
    edits().replaceTracks(QMTimelineEdits::defaultTracks());
    // A default project: export off.
    QVERIFY(!commands().exportEnabled());
    QList<QMTrackModelPtr> opened = QMTimelineEdits::defaultTracks();
    auto still = QMAVPhotoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(m_media.image), at600(0));
    still->setTimeRange(CMTimeRangeMake(at600(0), at600(2400)));
    // The opened project's first track becomes a main track holding a 4 s still.
    opened.first() = ProjectFixtures::track(1, 0, {still});
    edits().replaceTracks(opened);
    QVERIFY(commands().exportEnabled());
}

void TestTimelineCommands::separatedSoundFindsItsGap_data()
{
    QTest::addColumn<QList<qint64>>("sounds"); // start, length pairs in seconds
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("index");
    // Sounds at 0–5 s and 10–30 s: the 5 s gap cannot hold the 12 s video's sound, so it goes at
    // 30 s after both, index 2.
    QTest::newRow("no gap long enough: the end") << QList<qint64>{0, 5, 10, 20} << qint64(30) << 2;
    // Sounds at 0–5 s and 20–30 s leave 15 s from 5 s, enough for 12 s, so the sound lands at 5 s
    // as index 1.
    QTest::newRow("a 15 s gap") << QList<qint64>{0, 5, 20, 10} << qint64(5) << 1;
    QTest::newRow("empty track") << QList<qint64>{} << qint64(0) << 0;
}

void TestTimelineCommands::separatedSoundFindsItsGap()
{
    QFETCH(QList<qint64>, sounds);
    QFETCH(qint64, start);
    QFETCH(int, index);
    // Static so the two files are generated on the first row only and reused by the others, in a
    // folder that outlives the rows.
    static QString twelve;
    static QString tone;
    if (twelve.isEmpty()) {
        twelve = MediaFixtures::testPatternVideo(m_folder.path(), QStringLiteral("twelve.mp4"), 12.0, QSize(32, 24), true);
        tone = MediaFixtures::tone(m_folder.path(), QStringLiteral("long.m4a"), 20.0);
    }
    QVERIFY(!twelve.isEmpty() && !tone.isEmpty());
    // Pairs of start and length; a trailing lone value is ignored.
    for (qsizetype i = 0; i + 1 < sounds.size(); i += 2) {
        QMAVBaseItemPtr item = QMAVAudioItem::initWithAssetURL_atTime(QUrl::fromLocalFile(tone), at600(0));
        item->setTimeRange(CMTimeRangeMake(at600(0), at600(sounds.at(i + 1) * 600)));
        // placeAt puts each sound at its start, given in seconds.
        QVERIFY(edits().placeAt(item, at600(sounds.at(i) * 600)));
    }
    const QMAVBaseItemPtr clip = placeMain(twelve);
    QVERIFY(clip);
    // Cleared so the separation alone must mark the project.
    manager().setProjectChange(false);
    commands().select(clip);
    QCOMPARE(commands().selectedItem(), clip);
    // The commands announce the sound the edit class placed, and clear the selection: neither the
    // video nor its sound stays selected.
    QList<QPair<QString, QMAVBaseItemPtr>> posted;
    QObject listener;
    // Both notices go to one list, keeping their order and the object each names.
    for (const QString &name : {NotificationNames::NotifacationSeparateAudio, NotificationNames::NtificationCancelItemSelected})
        NotificationCenter::defaultCenter().addObserver(&listener, name, [&posted](const Notification &n) {
            posted.append({n.name, QMAVBaseItem::fromVariant(n.object)});
        });
    const QMEditResult done = commands().videoWithAudioSeparation(clip);
    QVERIFY(done);
    QVERIFY(manager().projectChange());
    const QMTrackModelPtr audio = edits().firstTrack(Code::Audio);
    QCOMPARE(audio->trackItems().indexOf(done.item()), index);
    // The sound's start converted to 1/600 s.
    QCOMPARE(done.item()->startTime().convertScale(600).value, start * 600);
    // The separate notice names the new sound; the cancel notice follows with no object.
    QCOMPARE(posted, (QList<QPair<QString, QMAVBaseItemPtr>>{{NotificationNames::NotifacationSeparateAudio, done.item()},
                                                              {NotificationNames::NtificationCancelItemSelected, nullptr}}));
    QVERIFY(!commands().selectedItem());
    // The edit class alone places the sound and announces nothing.
    const QMAVBaseItemPtr second = placeMain(twelve);
    posted.clear();
    // detachAudio is the edit class's own call, without the commands around it.
    QVERIFY(second && edits().detachAudio(second));
    QVERIFY(posted.isEmpty());
    NotificationCenter::defaultCenter().removeObserver(&listener);
    QVERIFY2(commandFaults().isEmpty(), qPrintable(commandFaults().join('\n')));
}

void TestTimelineCommands::notificationsReachTheCommands()
{
    const QMAVBaseItemPtr clip = placeMain(m_media.image);
    commands().select(clip);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The copy notice copies the selected still's path to the clipboard.
    center.postNotificationName(NotificationNames::NotificationTrackCopy);
    QCOMPARE(commands().clipBoard().value(NotificationKeys::resourcePath).toString(), m_media.image);
    center.postNotificationName(NotificationNames::NotificationTrackPaste);
    // The paste notice adds a second clip to the main track.
    QCOMPARE(edits().firstTrack(Code::MainVideo)->trackItems().size(), 2);
}

OVRIN_TEST_MAIN(TestTimelineCommands)
#include "tst_QMTimelineCommands.moc"
