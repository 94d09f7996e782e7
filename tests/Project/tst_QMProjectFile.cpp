// The project file's reading and writing around crashes and odd files: a
// write cut short before its rename, paths that name no regular file, media
// replaced by a pipe after the save, a project handed on once decoded, and
// titles of hundreds of kilobytes read back letter for letter.

#include "Engine/AVEditor/Media/QMAVMediaProbe.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "TestSupport/ProjectAccess.h"
#include "TestSupport/SpecialPaths.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/ProjectFixtures.h"
#include "Project/QMProjectFile.h"
#include "Project/QMTrackManager.h"
#include "Utils/AppSettings.h"
#include "Utils/ToolFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using ProjectFixtures::readAll;
using ProjectFixtures::restartProgram;

// Names in @p folder that a write of @p target left behind.
QStringList leftoversOf(const QString &folder, const QString &target)
{
    QStringList names;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (name != target && name.startsWith(target + QLatin1Char('.')))
            names.append(name);
    return names;
}

// Stops every write between writing and renaming while it lives.
class StoppedWrites
{
public:
    StoppedWrites()
    {
        QMProjectFile::setWriteStepHookForTests([this](QMProjectFile::WriteStep step, const QString &temporary) {
            if (step != QMProjectFile::WriteStep::Named)
                return true;
            stopped.append(temporary);
            return false;
        });
    }
    ~StoppedWrites() { QMProjectFile::setWriteStepHookForTests({}); }
    QStringList stopped;
};

} // namespace

class tst_QMProjectFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writeStoppedBeforeTheRenameLeavesTheOldFile();
    void nextSaveRemovesTheLeftovers();
    void stoppedAutoSaveStillOffersTheRecovery();
    void writeThroughALinkKeepsTheLink();

    void specialProjectPathsAreRefusedAtOnce_data();
    void specialProjectPathsAreRefusedAtOnce();
    void mediaReplacedByAPipeAfterTheSaveIsTreatedAsMissing();

    void decodedProjectIsOpenedWithoutReadingAgain();
    void decodedProjectOfAChangedFileIsReadAgain();

    void longTitleTextsReadBackExactly_data();
    void longTitleTextsReadBackExactly();

    void projectsNotInTheBinaryFormAreRefusedUnparsed_data();
    void projectsNotInTheBinaryFormAreRefusedUnparsed();
    void aFontNameOfAMegabyteFallsBackAsAnUnknownFont();

private:
    QString saveDefaultProject(const QString &name);

    QTemporaryDir m_mediaFolder;
    ProjectFixtures::Media m_media;
    std::unique_ptr<QTemporaryDir> m_projects;
};

void tst_QMProjectFile::initTestCase()
{
    QVERIFY(m_mediaFolder.isValid());
    m_media = ProjectFixtures::makeMedia(m_mediaFolder.path());
    QVERIFY(m_media.isComplete());
}

void tst_QMProjectFile::init()
{
    UserDefaults::standardUserDefaults().resetForTests();
    restartProgram();
    NotificationCenter::resetForTests();
    QFile::remove(QMTrackManager::recoveryFilePath());
    m_projects = std::make_unique<QTemporaryDir>();
    QVERIFY(m_projects->isValid());
}

void tst_QMProjectFile::cleanup()
{
    QMProjectFile::setWriteStepHookForTests({});
    restartProgram();
    m_projects.reset();
}

QString tst_QMProjectFile::saveDefaultProject(const QString &name)
{
    const QString path = m_projects->filePath(name);
    manager().reloadData();
    return manager().saveCurrentVallueWithFilePath(path) ? path : QString();
}

void tst_QMProjectFile::writeStoppedBeforeTheRenameLeavesTheOldFile()
{
    const QString path = saveDefaultProject(QStringLiteral("Holiday.ve"));
    QVERIFY(!path.isEmpty());
    const QByteArray before = readAll(path);
    const QList<QMTrackModelPtr> tracks = ProjectFixtures::projectWithEveryItemClass(m_media);

    StoppedWrites stop;
    QString error;
    QVERIFY(!QMProjectFile::write(path, 2, tracks, &error));
    QCOMPARE(stop.stopped.size(), 1);
    // The old project is whole; beside it lies the complete new one, as a kill there leaves it.
    QCOMPARE(readAll(path), before);
    const QString temporary = stop.stopped.first();
    QCOMPARE(QFileInfo(temporary).absolutePath(), QFileInfo(path).absolutePath());
    QCOMPARE(leftoversOf(m_projects->path(), QStringLiteral("Holiday.ve")), QStringList{QFileInfo(temporary).fileName()});
    QCOMPARE(readAll(temporary), QMProjectFile::encode(2, tracks));
    // The track manager keeps its state when its save is stopped.
    manager().setProjectChange(true);
    QVERIFY(!manager().saveCurrentVallueWithFilePath(path));
    QVERIFY(manager().projectChange());
}

void tst_QMProjectFile::nextSaveRemovesTheLeftovers()
{
    const QString path = saveDefaultProject(QStringLiteral("Holiday.ve"));
    QVERIFY(!path.isEmpty());
    {
        StoppedWrites stop;
        QVERIFY(!manager().saveCurrentVallueWithFilePath(path));
        QVERIFY(!manager().saveCurrentVallueWithFilePath(path));
        QCOMPARE(stop.stopped.size(), 2);
    }
    QCOMPARE(leftoversOf(m_projects->path(), QStringLiteral("Holiday.ve")).size(), 2);
    // Files the writer did not make stay, even with similar names.
    const QStringList foreign = {QStringLiteral("Holiday.ve.backup"), QStringLiteral("Holiday.ve.AbCdEf"),
                                 QStringLiteral("Holiday.ve.saving-AbC123"), QStringLiteral("Other.ve.saving-AbCdEf")};
    for (const QString &name : foreign) {
        QFile file(m_projects->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }

    QVERIFY(manager().saveCurrentVallueWithFilePath(path));
    QStringList left = leftoversOf(m_projects->path(), QStringLiteral("Holiday.ve"));
    left.sort();
    QCOMPARE(left, (QStringList{QStringLiteral("Holiday.ve.AbCdEf"), QStringLiteral("Holiday.ve.backup"),
                                QStringLiteral("Holiday.ve.saving-AbC123")}));
    QVERIFY(QFile::exists(m_projects->filePath(QStringLiteral("Other.ve.saving-AbCdEf"))));
    QVERIFY(QMProjectFile::read(path));
}

void tst_QMProjectFile::stoppedAutoSaveStillOffersTheRecovery()
{
    // An untitled project auto-saved once, then an auto-save killed before its rename.
    manager().reloadData();
    QVERIFY(manager().autoSaveFile());
    const QString recovery = QMTrackManager::recoveryFilePath();
    QCOMPARE(AppSettings::defoultSaveWork(), recovery);
    const QByteArray saved = readAll(recovery);
    {
        StoppedWrites stop;
        QVERIFY(!manager().autoSaveFile());
    }
    const QString folder = QFileInfo(recovery).absolutePath();
    QCOMPARE(leftoversOf(folder, QMTrackManager::kRecoveryFileName).size(), 1);

    // The next start: the question offers the last complete auto-save.
    restartProgram();
    QCOMPARE(AppSettings::defoultSaveWork(), recovery);
    QCOMPARE(readAll(recovery), saved);
    QVERIFY(manager().openRecoveryWrok(recovery));
    QCOMPARE(manager().tracklists().size(), 4);
    // Its next auto-save clears what the killed one left.
    QVERIFY(manager().autoSaveFile());
    QVERIFY(leftoversOf(folder, QMTrackManager::kRecoveryFileName).isEmpty());
    QCOMPARE(AppSettings::defoultSaveWork(), recovery);
}

void tst_QMProjectFile::writeThroughALinkKeepsTheLink()
{
    const QString real = saveDefaultProject(QStringLiteral("Real.ve"));
    QVERIFY(!real.isEmpty());
    const QString link = m_projects->filePath(QStringLiteral("Link.ve"));
    QVERIFY(QFile::link(real, link));
    const QList<QMTrackModelPtr> tracks = ProjectFixtures::projectWithEveryItemClass(m_media);
    QVERIFY(QMProjectFile::write(link, 1, tracks));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(real), QMProjectFile::encode(1, tracks));
}

void tst_QMProjectFile::specialProjectPathsAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fifo");
    for (const SpecialPaths::Item &item : SpecialPaths::make(TestEnvironment::home() + QStringLiteral("/special-projects"),
                                                             QStringLiteral(".ve")))
        QTest::newRow(item.name) << item.path << item.fifo;
}

void tst_QMProjectFile::specialProjectPathsAreRefusedAtOnce()
{
    QFETCH(QString, path);
    QFETCH(QString, fifo);
    auto read = std::make_shared<bool>(true);
    auto error = std::make_shared<QString>();
    QVERIFY(SpecialPaths::finishes([=] { *read = QMProjectFile::read(path, error.get()).has_value(); }, fifo));
    QVERIFY(!*read);
    QVERIFY(!error->isEmpty());
    // Opening it changes nothing, like any unusable file.
    manager().reloadData();
    QVERIFY(!manager().openFile(path));
    QVERIFY(manager().currentFileName().isEmpty());
    QCOMPARE(manager().tracklists().size(), 4);
}

void tst_QMProjectFile::mediaReplacedByAPipeAfterTheSaveIsTreatedAsMissing()
{
    // A project of a clip and a picture, saved; then both files become pipes.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const ProjectFixtures::Media media = ProjectFixtures::makeMedia(folder.path());
    QVERIFY(media.isComplete());
    auto video = QMAVVideoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(media.video), ProjectFixtures::at600(0));
    auto photo = QMAVPhotoItem::initWithAssetURL_atTime(QUrl::fromLocalFile(media.image), ProjectFixtures::at600(1200));
    const QString path = m_projects->filePath(QStringLiteral("Piped.ve"));
    QVERIFY(QMProjectFile::write(path, 0, {ProjectFixtures::track(1, 0, {video, photo})}));
    for (const QString &file : {media.video, media.image}) {
        QVERIFY(QFile::remove(file));
        QVERIFY(SpecialPaths::makeFifo(file));
    }

    QVERIFY(manager().openFile(path));
    QCOMPARE(manager().tracklists().size(), 1);
    QCOMPARE(manager().tracklists().first()->trackItems().size(), 2);
    for (const QString &file : {media.video, media.image})
        QVERIFY(!ToolFile::isFileExistsAtPath(file));

    // The first pictures of the opened project come, black where the media were.
    const QMAVRenderSnapshotPtr snapshot = QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance());
    auto frames = std::make_shared<QList<QImage>>();
    const bool finished = SpecialPaths::finishes([=] {
        QMAVCompositor compositor;
        frames->append(compositor.compose(*snapshot, 0.5, QSize(64, 36)));
        frames->append(compositor.compose(*snapshot, 2.5, QSize(64, 36)));
    }, media.video);
    SpecialPaths::release(media.image);
    QVERIFY(finished);
    QCOMPARE(frames->size(), 2);
    for (const QImage &frame : std::as_const(*frames)) {
        QCOMPARE(frame.size(), QSize(64, 36));
        QCOMPARE(QColor(frame.pixel(32, 18)), QColor(Qt::black));
    }
    const QMAVMediaInfo info = QMAVMediaProbe::probe(media.video);
    QVERIFY(!info.valid);
}

void tst_QMProjectFile::decodedProjectIsOpenedWithoutReadingAgain()
{
    const QString path = m_projects->filePath(QStringLiteral("Once.ve"));
    QVERIFY(QMProjectFile::write(path, 3, ProjectFixtures::projectWithEveryItemClass(m_media)));
    std::optional<QMProjectFile::Contents> decoded = QMProjectFile::read(path);
    QVERIFY(decoded && decoded->stamp);
    QVERIFY(QMProjectFile::isUnchangedSinceRead(path, *decoded));
    const QList<QMTrackModelPtr> tracks = decoded->tracks;

    QVERIFY(manager().openFile(path, std::move(decoded)));
    // The very tracks that were decoded, not a second reading of the file.
    QCOMPARE(manager().tracklists().size(), tracks.size());
    for (qsizetype i = 0; i < tracks.size(); ++i)
        QCOMPARE(manager().tracklists().at(i).get(), tracks.at(i).get());
    QCOMPARE(manager().currentFileName(), path);
    QCOMPARE(QMAVBuilder::sharedInstance().preViewRatio(), 3);
}

void tst_QMProjectFile::decodedProjectOfAChangedFileIsReadAgain()
{
    const QString path = m_projects->filePath(QStringLiteral("Twice.ve"));
    QVERIFY(QMProjectFile::write(path, 3, ProjectFixtures::projectWithEveryItemClass(m_media)));
    std::optional<QMProjectFile::Contents> decoded = QMProjectFile::read(path);
    QVERIFY(decoded);
    const int decodedTracks = int(decoded->tracks.size());

    // Saved over in between (as the save-changes question does): the file's version wins.
    QVERIFY(QMProjectFile::write(path, 1, {ProjectFixtures::track(1, 0, {})}));
    QVERIFY(!QMProjectFile::isUnchangedSinceRead(path, *decoded));
    QVERIFY(manager().openFile(path, std::move(decoded)));
    QVERIFY(decodedTracks > 1);
    QCOMPARE(manager().tracklists().size(), 1);
    QCOMPARE(QMAVBuilder::sharedInstance().preViewRatio(), 1);

    // A file gone in between is not opened from the old decoding either.
    std::optional<QMProjectFile::Contents> again = QMProjectFile::read(path);
    QVERIFY(again);
    QVERIFY(QFile::remove(path));
    QVERIFY(!manager().openFile(path, std::move(again)));
}

void tst_QMProjectFile::longTitleTextsReadBackExactly_data()
{
    QTest::addColumn<QString>("text");
    // Texts longer than the file's pages: plain letters are stored as they are,
    // any other letter turns the whole text into two bytes a character.
    auto repeated = [](const QString &piece, qsizetype length) {
        QString text;
        while (text.size() < length)
            text += piece;
        text.truncate(length);
        return text;
    };
    QTest::newRow("plain, 324 KB") << repeated(QStringLiteral("the river light over a quiet town. \n"), 324 * 1024);
    QTest::newRow("accents and scripts, 200 K characters")
        << repeated(QStringLiteral("Straße über den Fluss – 川の光、静かな町。 Ночь. "), 200 * 1024);
    QTest::newRow("characters beyond the first plane, line breaks")
        << repeated(QStringLiteral("\U0001F600 tab\there\r\nend "), 150 * 1024) + QStringLiteral("\U0001F680");
}

void tst_QMProjectFile::longTitleTextsReadBackExactly()
{
    QFETCH(QString, text);
    // Each text twice (the archive keeps it once) and a short one after it, in
    // the last of the file's objects.
    auto title = [](const QStringList &texts, qint64 at) {
        QList<std::shared_ptr<QMAVTextItem>> elements;
        for (const QString &line : texts) {
            auto element = std::make_shared<QMAVTextItem>();
            element->text = line;
            elements.append(element);
        }
        return QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(
            QStringLiteral("text_title_3"), QStringLiteral("text_bg_3"), elements, ProjectFixtures::at600(at));
    };
    const QList<QStringList> written{{text, QStringLiteral("second line")}, {QStringLiteral("Another ") + text}, {text}};
    QList<QMAVBaseItemPtr> titles;
    for (qsizetype i = 0; i < written.size(); ++i)
        titles.append(title(written.at(i), 3600 * i));
    const QString path = m_projects->filePath(QStringLiteral("Long titles.ve"));
    QVERIFY(QMProjectFile::write(path, 2, {ProjectFixtures::track(1, 0, {}), ProjectFixtures::track(4, 1, titles)}));
    QVERIFY(QFileInfo(path).size() > text.size());

    QString error;
    const std::optional<QMProjectFile::Contents> contents = QMProjectFile::read(path, &error);
    QVERIFY2(contents, qPrintable(error));
    QCOMPARE(contents->ratio, std::optional<int>(2));
    QCOMPARE(contents->tracks.size(), 2);
    const QList<QMAVBaseItemPtr> items = contents->tracks.at(1)->trackItems();
    QCOMPARE(items.size(), written.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto read = std::dynamic_pointer_cast<QMAVRichTextItem>(items.at(i));
        QVERIFY(read);
        QStringList texts;
        for (const auto &layer : read->textArray())
            texts.append(layer->text());
        QVERIFY2(texts == written.at(i), qPrintable(QStringLiteral("title %1 differs").arg(i)));
    }
    // The file as bytes decodes to the same.
    const std::optional<QMProjectFile::Contents> fromBytes = QMProjectFile::decode(readAll(path));
    QVERIFY(fromBytes);
    const auto last = std::dynamic_pointer_cast<QMAVRichTextItem>(fromBytes->tracks.at(1)->trackItems().last());
    QVERIFY(last && !last->textArray().isEmpty());
    QCOMPARE(last->textArray().first()->text(), text);
}

void tst_QMProjectFile::projectsNotInTheBinaryFormAreRefusedUnparsed_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("a saved project as an XML property list") << "xml project";
    QTest::newRow("an XML property list of a megabyte of entities") << "xml entities";
    QTest::newRow("the saved project after a blank line") << "blank first";
}

// Projects are written in one form, the binary property list. Any other is refused with
// the reason every unreadable project gets, before a parser reads it (an XML parser spends
// many seconds on a file of entities).
void tst_QMProjectFile::projectsNotInTheBinaryFormAreRefusedUnparsed()
{
    QFETCH(QString, form);
    const QString saved = saveDefaultProject(QStringLiteral("saved.ve"));
    QVERIFY(!saved.isEmpty());
    QVERIFY(QMProjectFile::read(saved));
    QByteArray bytes;
    if (form == QLatin1String("xml project")) {
        QString error;
        const PlistPtr tree = PropertyList::parseTree(readAll(saved), &error);
        QVERIFY2(tree, qPrintable(error));
        bytes = PropertyList::writeTree(tree.get(), PropertyList::Format::Xml);
        QVERIFY(bytes.startsWith("<?xml"));
        QVERIFY(PropertyList::parseTree(bytes));   // a well-formed property list, the same archive
    } else if (form == QLatin1String("xml entities")) {
        bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>$archiver</key><string>"
                + QByteArray("&amp;&#x41;&lt;").repeated(80 * 1024) + "</string></dict></plist>\n";
        QVERIFY(bytes.size() > 1024 * 1024);
    } else {
        bytes = "\n" + readAll(saved);
    }
    const QString path = m_projects->filePath(QStringLiteral("other form.ve"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    QString error;
    QVERIFY(!QMProjectFile::read(path, &error));
    QCOMPARE(error, QStringLiteral("not a readable archive: not a binary property list"));
    // Opening it changes nothing, like any unusable file.
    QVERIFY(!manager().openFile(path));
    QCOMPARE(manager().currentFileName(), saved);
    QCOMPARE(manager().tracklists().size(), 4);
}

// A title whose font name is a megabyte of CJK text (looking it up and drawing it with that
// name takes about a minute a picture) reads with the font of a name that names none: the
// default, as for a missing name.
void tst_QMProjectFile::aFontNameOfAMegabyteFallsBackAsAnUnknownFont()
{
    QString name;
    while (name.size() < 512 * 1024)
        name += QStringLiteral("明朝体ゴシック");
    auto element = std::make_shared<QMAVTextItem>();
    element->text = QStringLiteral("Title");
    auto title = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QStringLiteral("text_title_3"), QString(),
                                                                            {element}, ProjectFixtures::at600(0));
    QCOMPARE(title->textArray().size(), 1);
    title->textArray().first()->setFontName(name);
    QCOMPARE(title->textArray().first()->font().family(), name);
    const QString path = m_projects->filePath(QStringLiteral("Long font name.ve"));
    QVERIFY(QMProjectFile::write(path, 0, {ProjectFixtures::track(1, 0, {}), ProjectFixtures::track(4, 1, {title})}));
    QVERIFY(QFileInfo(path).size() > name.size());

    QString error;
    const std::optional<QMProjectFile::Contents> contents = QMProjectFile::read(path, &error);
    QVERIFY2(contents, qPrintable(error));
    QCOMPARE(contents->tracks.size(), 2);
    QCOMPARE(contents->tracks.at(1)->trackItems().size(), 1);
    const auto read = std::dynamic_pointer_cast<QMAVRichTextItem>(contents->tracks.at(1)->trackItems().first());
    QVERIFY(read);
    QCOMPARE(read->textArray().size(), 1);
    const QMAVTextLayerItem defaults;
    const auto layer = read->textArray().first();
    QCOMPARE(layer->text(), QStringLiteral("Title"));
    QCOMPARE(layer->fontName(), defaults.fontName());
    QCOMPARE(layer->font().family(), defaults.font().family());
}

OVRIN_TEST_MAIN(tst_QMProjectFile)
#include "tst_QMProjectFile.moc"
