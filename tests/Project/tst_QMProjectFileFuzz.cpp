// Project files come from outside. These tests feed the reader random files,
// damaged copies of real projects and archives of random objects under the
// known class names, with a fixed seed so that every run sees the same cases.
// Whatever the reader accepts must be a consistent project, and opening it
// must leave the track manager and the builder in agreement.
// OVRIN_FUZZ_LAST_CASE names a file that receives each case before it runs,
// so an input that crashes the process can be kept.

#include "Engine/AVEditor/QMAVArchiveKeys.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVItemArchive.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "TestSupport/TestEnvironment.h"
#include "Project/ProjectFixtures.h"
#include "Project/QMProjectFile.h"
#include "Project/QMTrackManager.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// OVRIN_FUZZ_SEED and OVRIN_FUZZ_ROUNDS let a developer explore further than the default run.
const quint32 kSeed = qEnvironmentVariableIsSet("OVRIN_FUZZ_SEED") ? quint32(qEnvironmentVariableIntValue("OVRIN_FUZZ_SEED"))
                                                                  : 0x0f17e5;
// qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so qMax turns
// that into one round; OVRIN_FUZZ_ROUNDS=3 triples every loop below, for example 3000 random files
// instead of 1000.
const int kRounds = qMax(1, qEnvironmentVariableIntValue("OVRIN_FUZZ_ROUNDS"));

// An object of any class name with any fields, as another program might write it.
class FuzzObject : public Archivable
{
public:
    explicit FuzzObject(QString className)
        : className(std::move(className))
    {
    }
    QString archiveClassName() const override { return className; }
    // Every field is written under its own key with its value as it stands, so fields of the wrong
    // type, out of range or holding other objects reach the reader unchanged.
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
            coder.encodeValue(it.key(), it.value());
    }

    QString className;
    QVariantMap fields;
};

// A NUL, the noncharacter U+FFFF, a high surrogate with no low surrogate after it, then 'a'.
const char16_t kOddUtf16[] = {0x0000, 0xffff, 0xd800, u'a'};

// Builds random keyed archives from one generator owned by the caller, so a fixed seed gives the
// same archives in the same order. Objects made for the archive under construction are kept in
// m_made until archive() ends.
class RandomArchives
{
public:
    RandomArchives(QRandomGenerator &random, const ProjectFixtures::Media &media)
        : m_random(random)
    {
        // The track class and two names outside the known classes are added to the item classes,
        // so the reader also meets classes it must refuse.
        m_classNames = QMAVItemArchive::itemClassNames();
        m_classNames << QMTrackModel::kArchiveClassName << QStringLiteral("NSObject") << QStringLiteral("QMEvil");
        // Plain key names plus every archive key that items use, so random fields often land under
        // a key the reader looks for, but with an unexpected value.
        m_keys = {QStringLiteral("indexItem"), QStringLiteral("trackType"), QStringLiteral("Mute"),
                  QStringLiteral("trackItems"), QStringLiteral("unknownKey")};
        namespace K = QMAVArchiveKeys;
        m_keys << K::assetPath << K::assetValid << K::assetDurationAt600 << K::assetHasVideo << K::assetHasAudio
               << K::assetIsStill << K::assetNaturalSize << K::assetRotationDegrees << K::trackID
               << K::startTimeAt600 << K::timeRangeStartAt600 << K::timeRangeDurationAt600 << K::speed
               << K::selected << K::volume << K::fadeIn << K::fadeOut << K::muted << K::transitionType
               << K::radians << K::defaultRadians << K::flipHorizontal << K::flipVertical << K::contrast
               << K::saturation << K::brightness << K::hue << K::cropFrame << K::scaleSize << K::keepAspectRatio
               << K::gaussAreas << K::gaussLevel << K::animationType << K::isSeparatedAudio << K::frame
               << K::maskImageName << K::imageName << K::text << K::fontName << K::fontSize << K::font
               << K::color << K::isBoldFont << K::isItalicFont << K::haveUnderLine << K::alignmentMode
               << K::textShadow << K::bgRadius << K::title << K::bgImageName << K::textArray << K::photoLayer
               << K::filterType << K::sourceName;
        // Texts that parse, texts that almost parse, extreme numbers inside geometry strings, a
        // 5000-character string, real media paths, missing and relative paths, a folder and a
        // device file.
        m_texts = {QString(),
                   QStringLiteral("{{10, 20}, {300, 200}}"),
                   QStringLiteral("{{nan, 1}, {2, 3}}"),
                   QStringLiteral("{{-1e308, 1e308}, {1e308, -1e308}}"),
                   QStringLiteral("{1e308, 1e308}"),
                   QStringLiteral("{0, 0}"),
                   QStringLiteral("{-5, 7}"),
                   QStringLiteral("#80FF00FF"),
                   QStringLiteral("#zz"),
                   QStringLiteral("left"),
                   QStringLiteral("justified"),
                   QStringLiteral("Arial,12,-1,5,700,1,0,0,0,0"),
                   QStringLiteral("$null"),
                   QString(5000, QChar(0x4e2d)),
                   QString::fromUtf16(kOddUtf16, 4), // a lone surrogate
                   media.video,
                   media.audio,
                   media.image,
                   QStringLiteral("/no/such/file.mp4"),
                   QStringLiteral("relative/clip.mp4"),
                   QDir::tempPath(),
                   QStringLiteral("/dev/zero")};
    }

    // An integer or a real with equal chance; the values sit at zero, at small counts, at type
    // limits and at non-finite reals.
    QVariant number()
    {
        static const qint64 integers[] = {0,
                                          1,
                                          -1,
                                          2,
                                          3,
                                          4,
                                          5,
                                          6,
                                          7,
                                          600,
                                          2400,
                                          std::numeric_limits<qint32>::max(),
                                          std::numeric_limits<qint32>::min(),
                                          std::numeric_limits<qint64>::max(),
                                          std::numeric_limits<qint64>::min(),
                                          qint64(1) << 40,
                                          qint64(1000) * 3600 * 600 + 1};
        static const double reals[] = {0.0,
                                       -0.0,
                                       0.5,
                                       1.0,
                                       2.0,
                                       -1.0,
                                       1e-300,
                                       1e308,
                                       -1e308,
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::denorm_min()};
        if (m_random.bounded(2) == 0)
            return QVariant::fromValue(integers[m_random.bounded(int(std::size(integers)))]);
        return reals[m_random.bounded(int(std::size(reals)))];
    }

    QVariant value(int depth)
    {
        // Beyond depth 3 only cases 0 to 4 can occur (booleans, numbers, texts and bytes), which
        // ends the nesting of lists, maps and objects. At lower depths, numbers take two slots in
        // nine and objects two (cases 7 and 8 both fall to default).
        switch (m_random.bounded(depth > 3 ? 5 : 9)) {
        case 0:
            return m_random.bounded(2) == 1;
        case 1:
        case 2:
            return number();
        case 3:
            return m_texts.at(m_random.bounded(int(m_texts.size())));
        case 4: {
            QByteArray data(int(m_random.bounded(64)), Qt::Uninitialized);
            for (char &byte : data)
                byte = char(m_random.bounded(256));
            return data;
        }
        case 5: {
            QVariantList list;
            const int count = int(m_random.bounded(6));
            for (int i = 0; i < count; ++i)
                list.append(value(depth + 1));
            return list;
        }
        case 6: {
            QVariantMap map;
            const int count = int(m_random.bounded(4));
            for (int i = 0; i < count; ++i)
                map.insert(m_keys.at(m_random.bounded(int(m_keys.size()))), value(depth + 1));
            return map;
        }
        default:
            return QVariant::fromValue(ArchivablePtr(object(depth + 1)));
        }
    }

    // Returns either a new object with up to eleven random fields, or, one time in six once any
    // exist, an object already made for this archive, so archives also hold shared objects and
    // cycles.
    std::shared_ptr<FuzzObject> object(int depth)
    {
        // Sometimes an object made earlier: shared objects and objects that reach themselves.
        if (!m_made.empty() && m_random.bounded(6) == 0)
            return m_made.at(m_random.bounded(int(m_made.size())));
        auto made = std::make_shared<FuzzObject>(m_classNames.at(m_random.bounded(int(m_classNames.size()))));
        // Recorded before its fields are filled, so a nested call can pick this very object and
        // make it reach itself.
        m_made.push_back(made);
        const int count = int(m_random.bounded(12));
        for (int i = 0; i < count; ++i)
            made->fields.insert(m_keys.at(m_random.bounded(int(m_keys.size()))), value(depth));
        // Half of the objects named as tracks also get a plausible trackType from 0 to 7 and a
        // list of up to three objects as items. These overwrite any random values under the same
        // keys.
        if (made->className == QMTrackModel::kArchiveClassName && m_random.bounded(2) == 0) {
            made->fields.insert(QStringLiteral("trackType"), QVariant::fromValue(qint64(m_random.bounded(8))));
            QVariantList items;
            const int itemCount = int(m_random.bounded(4));
            for (int i = 0; i < itemCount; ++i)
                items.append(QVariant::fromValue(ArchivablePtr(object(depth + 1))));
            made->fields.insert(QStringLiteral("trackItems"), items);
        }
        return made;
    }

    // Gives the encoded bytes of one archive. Up to six tracks are made, three in four under the
    // track class name. The root is a bare list one time in six, a random value one time in six,
    // and otherwise a map with the list, plus a random ratio in four of five such maps.
    QByteArray archive()
    {
        QVariant root;
        QVariantList list;
        const int count = int(m_random.bounded(7));
        for (int i = 0; i < count; ++i) {
            auto track = object(1);
            if (m_random.bounded(4) != 0)
                track->className = QMTrackModel::kArchiveClassName;
            list.append(QVariant::fromValue(ArchivablePtr(track)));
        }
        switch (m_random.bounded(6)) {
        case 0:
            root = list;
            break;
        case 1:
            root = value(0);
            break;
        default: {
            QVariantMap map{{QMProjectFile::kArchiveListKey, list}};
            if (m_random.bounded(5) != 0)
                map.insert(QMProjectFile::kArchiveRatioKey, number());
            root = map;
        }
        }
        const QByteArray data = KeyedArchiver::archivedDataWithRootObject(root);
        // Break the reference cycles between the objects made for this archive.
        for (const auto &made : m_made)
            made->fields.clear();
        m_made.clear();
        return data;
    }

private:
    QRandomGenerator &m_random;
    QStringList m_classNames;
    QStringList m_keys;
    QStringList m_texts;
    std::vector<std::shared_ptr<FuzzObject>> m_made;
};

// Gives a copy of data changed in one of five ways, each with chance one in five. Empty input
// comes back as it is, since every case needs a position inside the data.
QByteArray mutated(QByteArray data, QRandomGenerator &random)
{
    if (data.isEmpty())
        return data;
    static const char interesting[] = {'\x00', '\x01', '\x7f', '\x80', '\xff', '\x0f', '\x10', '\xd0', '\xa0', '\x80'};
    switch (random.bounded(5)) {
    case 0: { // a few bytes anywhere
        const int count = 1 + int(random.bounded(8));
        for (int i = 0; i < count; ++i)
            data[random.bounded(int(data.size()))] = char(random.bounded(256));
        break;
    }
    case 1: { // values that make sizes, offsets and markers extreme
        const int count = 1 + int(random.bounded(4));
        for (int i = 0; i < count; ++i)
            data[random.bounded(int(data.size()))] = interesting[random.bounded(int(std::size(interesting)))];
        break;
    }
    case 2: // the trailer: offset size, reference size, object count, top object, table offset
        for (int i = 0; i < 1 + int(random.bounded(3)); ++i) {
            // fromEnd runs from 1 to 32, or up to the size for shorter data, so only the last
            // bytes are hit.
            const int fromEnd = 1 + int(random.bounded(qMin<qsizetype>(32, data.size())));
            data[data.size() - fromEnd] = interesting[random.bounded(int(std::size(interesting)))];
        }
        break;
    case 3: // cut short
        // The new size is below the old one and may be zero. For example, 100 bytes keep 0 to 99.
        data.truncate(random.bounded(int(data.size())));
        break;
    default: { // a chunk repeated or removed
        const int at = int(random.bounded(int(data.size())));
        // The length is capped so the chunk ends inside the data. At 10 bytes from the end, length
        // is 1 to 10.
        const int length = 1 + int(random.bounded(qMin<qsizetype>(64, data.size() - at)));
        if (random.bounded(2) == 0)
            data.insert(at, data.mid(at, length));
        else
            data.remove(at, length);
        break;
    }
    }
    return data;
}

// Between 0 and 2047 random bytes. Half of the results start with "bplist00", the header of a
// binary property list.
QByteArray randomBytes(QRandomGenerator &random)
{
    QByteArray data(int(random.bounded(2048)), Qt::Uninitialized);
    for (char &byte : data)
        byte = char(random.bounded(256));
    if (random.bounded(2) == 0)
        data.prepend("bplist00");
    return data;
}

// Sums the items over all tracks; both the round trip and the builder check compare against this
// number.
int itemCount(const QList<QMTrackModelPtr> &tracks)
{
    int count = 0;
    for (const QMTrackModelPtr &track : tracks)
        count += int(track->trackItems().size());
    return count;
}

// True only if the file opened and every byte was written; a short write counts as failure.
bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

// Each test function feeds its own stream of inputs through runCase, which checks decoding always
// and opening through the track manager for some cases. Singletons are reset before and after each
// function.
class tst_QMProjectFileFuzz : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void randomFiles();
    void damagedProjects();
    void archivesOfRandomObjects();

private:
    /** @brief Decodes @p data; what is accepted must be a consistent project that can be saved again. */
    void checkDecode(const QByteArray &data);
    /** @brief Opens @p data as a file through the track manager and checks it against the builder. */
    void checkOpen(const QByteArray &data);
    // Runs one input, numbered by index, through the checks and keeps it as a file if they failed.
    void runCase(const QByteArray &data, int index);

    // Holds the media fixtures, the file each opened case is written to, and the inputs kept after
    // a failure.
    QTemporaryDir m_folder;
    ProjectFixtures::Media m_media;
    // Encoded projects that decode correctly, used as starting points for damage.
    QList<QByteArray> m_seeds;
    // How many inputs the decoder accepted in the current test function; reset in init.
    int m_accepted = 0;
};

void tst_QMProjectFileFuzz::initTestCase()
{
    // The reader explains every refusal in the log; thousands of them say nothing here.
    QLoggingCategory::setFilterRules(QStringLiteral("ovrin.*.debug=false\novrin.*.warning=false\novrin.*.info=false"));
    QVERIFY(m_folder.isValid());
    m_media = ProjectFixtures::makeMedia(m_folder.filePath(QStringLiteral("media")));
    QVERIFY(m_media.isComplete());

    // Three seeds in three shapes: a full project with every item class at ratio 2, the same
    // tracks as a bare list with no map root, and two empty tracks at ratio 0. Each must decode,
    // or damagedProjects would only damage inputs that are already refused.
    const QList<QMTrackModelPtr> project = ProjectFixtures::projectWithEveryItemClass(m_media);
    m_seeds.append(QMProjectFile::encode(2, project));
    QVariantList bare;
    for (const QMTrackModelPtr &track : project)
        bare.append(QVariant::fromValue(ArchivablePtr(track)));
    m_seeds.append(KeyedArchiver::archivedDataWithRootObject(bare));
    m_seeds.append(QMProjectFile::encode(0, {ProjectFixtures::track(1, 0, {}), ProjectFixtures::track(3, 1, {})}));
    for (const QByteArray &seed : std::as_const(m_seeds))
        QVERIFY(QMProjectFile::decode(seed));
}

void tst_QMProjectFileFuzz::init()
{
    // The defaults, the track manager, the builder and the default settings are reset, so a state
    // left by one test function cannot change the outcome of the next.
    UserDefaults::standardUserDefaults().resetForTests();
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
    m_accepted = 0;
}

void tst_QMProjectFileFuzz::cleanup()
{
    QMTrackManager::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
}

void tst_QMProjectFileFuzz::checkDecode(const QByteArray &data)
{
    const std::optional<QMProjectFile::Contents> contents = QMProjectFile::decode(data);
    if (!contents)
        return;
    ++m_accepted;
    // An accepted ratio must lie in 0 to 4; a missing ratio is allowed.
    if (contents->ratio)
        QVERIFY(*contents->ratio >= 0 && *contents->ratio <= 4);
    // A set of addresses across all tracks and items, so one object reached twice is caught.
    // Random archives share objects on purpose, and the reader must not hand the same one out in
    // two places.
    QSet<const void *> seen;
    for (const QMTrackModelPtr &track : contents->tracks) {
        QVERIFY(track);
        QVERIFY(track->hasValidTrackType());
        QVERIFY(!seen.contains(track.get()));
        seen.insert(track.get());
        for (const QMAVBaseItemPtr &item : track->trackItems()) {
            QVERIFY(item);
            QVERIFY(track->itemFitsTrack(*item));
            QVERIFY(!seen.contains(item.get()));
            seen.insert(item.get());
            // What the editor does with an item right away must work on anything a file gives.
            QVERIFY(item->speed() > 0);
            QVERIFY(item->insertRange().isValid());
            QVERIFY(item->copy());
        }
    }
    // Whatever was accepted can be saved and reads back the same.
    const QByteArray again = QMProjectFile::encode(contents->ratio.value_or(0), contents->tracks);
    QVERIFY(!again.isEmpty());
    const std::optional<QMProjectFile::Contents> reread = QMProjectFile::decode(again);
    // A re-encoded project may only be refused when it has no tracks. Otherwise the track and item
    // counts must survive the round trip.
    QVERIFY(reread || contents->tracks.isEmpty());
    if (reread) {
        QCOMPARE(reread->tracks.size(), contents->tracks.size());
        QCOMPARE(itemCount(reread->tracks), itemCount(contents->tracks));
    }
}

void tst_QMProjectFileFuzz::checkOpen(const QByteArray &data)
{
    QMTrackManager &manager = QMTrackManager::trackManager();
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    const QString path = m_folder.filePath(QStringLiteral("case.ve"));
    QVERIFY(writeAll(path, data));
    // Taken before the open, so a refused file can be shown to have left the tracks, the file name
    // and the preview ratio untouched.
    const QList<QMTrackModelPtr> before = manager.tracklists();
    const QString nameBefore = manager.currentFileName();
    const int ratioBefore = builder.preViewRatio();

    if (!manager.openFile(path)) {
        QCOMPARE(manager.tracklists(), before);
        QCOMPARE(manager.currentFileName(), nameBefore);
        QCOMPARE(builder.preViewRatio(), ratioBefore);
        return;
    }
    QCOMPARE(manager.currentFileName(), path);
    // After an accepted open, the builder holds exactly one asset per item, and each item is among
    // them.
    QCOMPARE(int(builder.assets().size()), itemCount(manager.tracklists()));
    for (const QMTrackModelPtr &track : manager.tracklists()) {
        for (const QMAVBaseItemPtr &item : track->trackItems())
            QVERIFY(builder.containsAsset(item));
    }
    // The opened project must auto-save, and the file at the path must still read afterwards.
    QVERIFY(manager.autoSaveFile());
    QVERIFY(QMProjectFile::read(path));
}

void tst_QMProjectFileFuzz::runCase(const QByteArray &data, int index)
{
    // To catch an input that crashes the process, name a file in OVRIN_FUZZ_LAST_CASE:
    // each case is written there before it runs.
    static const QString lastCase = qEnvironmentVariable("OVRIN_FUZZ_LAST_CASE");
    if (!lastCase.isEmpty())
        writeAll(lastCase, data);
    checkDecode(data);
    // A failed QVERIFY or QCOMPARE only returns from checkDecode, so the failure is detected here.
    // The input is then written, for example as failed-damagedProjects-17.ve, and the open check
    // is skipped.
    if (QTest::currentTestFailed()) {
        const QString kept = m_folder.filePath(QStringLiteral("failed-%1-%2.ve").arg(QTest::currentTestFunction()).arg(index));
        writeAll(kept, data);
        qWarning() << "case" << index << "kept as" << kept;
        return;
    }
    // Only cases 0, 8, 16, and so on also go through the track manager and the builder.
    if (index % 8 == 0)
        checkOpen(data);
    // Lets events queued by the open be handled before the next case.
    QCoreApplication::processEvents();
}

void tst_QMProjectFileFuzz::randomFiles()
{
    // Each test function seeds its own generator (kSeed, kSeed + 1, kSeed + 2), so the three
    // streams differ and each repeats from run to run. A loop stops at its first failing case.
    QRandomGenerator random(kSeed);
    for (int i = 0; i < 1000 * kRounds && !QTest::currentTestFailed(); ++i)
        runCase(randomBytes(random), i);
}

void tst_QMProjectFileFuzz::damagedProjects()
{
    QRandomGenerator random(kSeed + 1);
    for (int i = 0; i < 3000 * kRounds && !QTest::currentTestFailed(); ++i) {
        // The seeds are used in turn, i % 3, and each gets one to three mutations applied on top
        // of one another.
        QByteArray data = m_seeds.at(i % m_seeds.size());
        const int rounds = 1 + int(random.bounded(3));
        for (int round = 0; round < rounds; ++round)
            data = mutated(data, random);
        runCase(data, i);
    }
    qInfo("%d of %d damaged projects were still readable", m_accepted, 3000 * kRounds);
    // Light damage leaves many projects readable: none at all means the reader refuses everything.
    QVERIFY(m_accepted > 0);
}

void tst_QMProjectFileFuzz::archivesOfRandomObjects()
{
    QRandomGenerator random(kSeed + 2);
    RandomArchives archives(random, m_media);
    for (int i = 0; i < 2000 * kRounds && !QTest::currentTestFailed(); ++i) {
        QByteArray data = archives.archive();
        // One archive in four is also damaged at the byte level; the rest are well-formed archives
        // with nonsense content.
        if (random.bounded(4) == 0)
            data = mutated(data, random);
        runCase(data, i);
    }
    qInfo("%d of %d random archives were readable", m_accepted, 2000 * kRounds);
    QVERIFY(m_accepted > 0);
}

OVRIN_TEST_MAIN(tst_QMProjectFileFuzz)
#include "tst_QMProjectFileFuzz.moc"
