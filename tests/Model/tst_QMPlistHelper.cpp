/*
 * Tests QMPlistHelper, the shared store that loads template catalogues (texts, filters, overlays,
 * transitions, masks, motions) plus a cached animation list. It writes one empty placeholder file
 * per text, filter, overlay and transition template. The shipped catalogues are checked in both
 * directions against QMAVEffectCodes and the resource pictures. The tests then exercise look-ups
 * by track code and index, by placeholder file name, by name and by an edit item. init deletes the
 * placeholder folder and the animation cache and calls resetForTests, so each test's first
 * instance() loads everything anew; damaged catalogues come from a temporary folder passed to
 * resetForTests.
 */
#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVItemArchive.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Model/QMPlistHelper.h"
#include "Platform/PropertyList.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/AppSettings.h"
#include "Utils/ResourceFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

using Codes = QMAVEffectCodes;

namespace {

// Writes value as an XML property list; true only when the file opened and a non-empty
// serialisation was written.
bool writePlist(const QString &path, const QVariant &value)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(PropertyList::serialize(value, PropertyList::Format::Xml)) > 0;
}

// The folder the store writes its placeholder files into, as indexesAndPlaceholderFiles checks.
QString placeholderFolder()
{
    return AppSettings::pathForSourceThumbDir();
}

// The animation list file in the Animation folder; tests write it and then reset the store so that
// it is read.
QString animationCache()
{
    return QDir(AppSettings::pathForSourceAnimation()).filePath(QStringLiteral("animation.plist"));
}

/** A picture resource that exists and reads as a picture. */
bool hasPicture(const QString &name)
{
    // An empty name fails before any resource is looked up.
    return !name.isEmpty() && !ResourceFolder::imageNamed(name).isNull();
}

} // namespace

class tst_QMPlistHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Both language tables are read once; later tests switch with readLang and put English
        // back before they finish.
        AppSettings::readEnglishLang();
        AppSettings::readLang(QStringLiteral("en"));
    }

    void init()
    {
        // Deleting the folder lets a test see exactly which placeholders the next load writes;
        // removing the cache keeps an earlier test's animation list out.
        QDir(placeholderFolder()).removeRecursively();
        QFile::remove(animationCache());
        QMPlistHelper::resetForTests();
    }

    void cleanupTestCase() { QMPlistHelper::resetForTests(); }

    // ---- the shipped catalogues -------------------------------------------------------

    void shippedTemplatesResolve()
    {
        // A key no entity has, or a value of the wrong kind, is refused with a
        // warning: the shipped catalogues must load without one.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // Floors rather than exact counts, so adding templates to a catalogue does not break the
        // test.
        QMPlistHelper &store = QMPlistHelper::instance();
        QVERIFY(store.textArray().size() >= 10);
        QVERIFY(store.filterArray().size() >= 16);
        QVERIFY(store.overLayerArray().size() >= 8);
        QVERIFY(store.transitionArray().size() >= 12);

        // The four lists gathered under the common entity type, so the same picture, title and
        // uniqueness checks run on each; slots 0 to 3 hold texts, filters, overlays and
        // transitions.
        QList<QList<QMMaterialEntityPtr>> lists(4);
        for (const auto &e : store.textArray())
            lists[0].append(e);
        for (const auto &e : store.filterArray())
            lists[1].append(e);
        for (const auto &e : store.overLayerArray())
            lists[2].append(e);
        for (const auto &e : store.transitionArray())
            lists[3].append(e);
        for (const auto &list : lists) {
            QSet<QString> titles; // a library shows each title once
            for (const auto &entity : list) {
                const QString key = entity->storedTitle();
                QVERIFY2(hasPicture(entity->imageName()), qPrintable(entity->imageName()));
                QVERIFY2(hasPicture(entity->previewPath()), qPrintable(entity->previewPath()));
                // Titles are language keys with an English text.
                QVERIFY2(!AppSettings::GetAppLang(key.toLower()).isNull(), qPrintable(key));
                QVERIFY2(entity->title() != key, qPrintable(key));
                QVERIFY2(!titles.contains(entity->title()), qPrintable(entity->title()));
                titles.insert(entity->title());
            }
        }

        // Each effect a template names must be one the engine's code tables know.
        for (const auto &filter : store.filterArray())
            QVERIFY2(Codes::isKnownFilter(int(filter->filterType())), qPrintable(filter->imageName()));
        for (const auto &transition : store.transitionArray())
            QVERIFY2(Codes::isKnownTransition(int(transition->transitionType())), qPrintable(transition->imageName()));
        for (const auto &overlay : store.overLayerArray()) {
            QVERIFY2(Codes::isKnownOverlay(overlay->sourceName()), qPrintable(overlay->sourceName()));
            // A double click in the overlay library previews "169" + the tile's name.
            QVERIFY2(hasPicture(QStringLiteral("169") + overlay->imageName()), qPrintable(overlay->imageName()));
        }
        for (const auto &text : store.textArray()) {
            // A text template needs at least one element; an empty background name means none and
            // is allowed.
            QVERIFY2(!text->textArray().isEmpty(), qPrintable(text->imageName()));
            const QString background = text->textBgImageName();
            QVERIFY2(background.isEmpty() || (Codes::isKnownTextBackground(background) && hasPicture(background)),
                     qPrintable(background));
            for (const auto &element : text->textArray()) {
                QVERIFY(!element->text.isEmpty());
                // 0 is accepted as no motion without asking the code table.
                QVERIFY(element->animationType == 0 || Codes::isKnownMotion(element->animationType));
                // contains() counts the edges as inside, so a frame of exactly 0, 0, 1, 1 passes,
                // while a frame reaching past the unit square or of zero width fails.
                QVERIFY(QRectF(0, 0, 1, 1).contains(element->frame));
            }
        }
    }

    void shippedChoicesResolve()
    {
        // Any warning while loading fails the test, as in shippedTemplatesResolve.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QMPlistHelper &store = QMPlistHelper::instance();
        QVERIFY(store.imageMaskArray().size() >= 10);
        QVERIFY(store.imageMotionArray().size() >= 10);
        for (const auto &mask : store.imageMaskArray()) {
            QVERIFY2(hasPicture(mask->imageName()), qPrintable(mask->imageName()));
            QVERIFY(!mask->title().isEmpty());
            QVERIFY(!mask->selected());
            if (!mask->sourceName().isEmpty()) {
                QVERIFY2(Codes::isKnownMask(mask->sourceName()), qPrintable(mask->sourceName()));
                // The mask is the picture's alpha: it must have some.
                const QImage picture = ResourceFolder::imageNamed(mask->sourceName());
                QVERIFY2(picture.hasAlphaChannel(), qPrintable(mask->sourceName()));
            }
        }
        // The first tile takes a mask away again.
        QCOMPARE(store.imageMaskArray().first()->sourceName(), QString());
        for (const auto &motion : store.imageMotionArray()) {
            QVERIFY2(hasPicture(motion->imageName()), qPrintable(motion->imageName()));
            QVERIFY(!motion->title().isEmpty());
            QVERIFY(motion->motionType() == 0 || Codes::isKnownMotion(int(motion->motionType())));
        }
        // The first motion tile carries type 0, the value the loop above lets through as no
        // motion.
        QCOMPARE(store.imageMotionArray().first()->motionType(), qint64(0));
    }

    void shippedTextElementsAreReadWhole()
    {
        // The engine's text element passes over keys and values it cannot read,
        // so a misspelt key or a bad colour in the catalogue would vanish
        // unseen: check the shipped elements against what the element reads.
        QFile file(QDir(QMPlistHelper::defaultCatalogueFolder()).filePath(QStringLiteral("TextTemplate.plist")));
        // The catalogue is read straight from the default folder, not through the store, so keys
        // the element would skip are still seen here.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QVariantList templates = PropertyList::parse(file.readAll()).toList();
        QVERIFY(!templates.isEmpty());
        // Each allowed key belongs to exactly one set, which fixes the metatype its value must
        // parse to; any other key fails the row.
        const QSet<QString> texts{"text", "fontName", "color", "alignmentMode", "frame"};
        const QSet<QString> flags{"isBoldFont", "isItalicFont", "haveUnderLine", "textShadow"};
        const QSet<QString> numbers{"fontSize", "bgRadius", "animationType"};
        for (const QVariant &entry : templates) {
            const QVariantList elements = entry.toMap().value(QStringLiteral("textArray")).toList();
            for (const QVariant &elementValue : elements) {
                QCOMPARE(elementValue.metaType().id(), int(QMetaType::QVariantMap));
                const QVariantMap element = elementValue.toMap();
                for (auto it = element.cbegin(); it != element.cend(); ++it) {
                    const QString &key = it.key();
                    // Numbers may come back as any of four numeric metatypes, so the number keys
                    // accept all of them.
                    const int kind = it.value().metaType().id();
                    if (texts.contains(key))
                        QVERIFY2(kind == QMetaType::QString, qPrintable(key));
                    else if (flags.contains(key))
                        QVERIFY2(kind == QMetaType::Bool, qPrintable(key));
                    else if (numbers.contains(key))
                        QVERIFY2(kind == QMetaType::Double || kind == QMetaType::Int || kind == QMetaType::LongLong
                                     || kind == QMetaType::ULongLong,
                                 qPrintable(key));
                    else
                        QFAIL(qPrintable(QStringLiteral("unknown text element key %1").arg(key)));
                }
                QVERIFY(!element.value("text").toString().isEmpty());
                // A false answer from colorFromString or rectFromString fails the row and prints
                // the string that was given.
                if (element.contains("color"))
                    QVERIFY2(QMAVItemArchive::colorFromString(element.value("color").toString()),
                             qPrintable(element.value("color").toString()));
                if (element.contains("frame")) {
                    const auto frame = QMAVItemArchive::rectFromString(element.value("frame").toString());
                    QVERIFY2(frame, qPrintable(element.value("frame").toString()));
                    QVERIFY(!frame->isEmpty() && QRectF(0, 0, 1, 1).contains(*frame));
                }
                if (element.contains("alignmentMode"))
                    QVERIFY(QMAVTextLayerItem::isAlignmentMode(element.value("alignmentMode").toString()));
                if (element.contains("fontSize"))
                    QVERIFY(element.value("fontSize").toDouble() > 0);
                if (element.contains("bgRadius"))
                    QVERIFY(element.value("bgRadius").toDouble() >= 0);
                if (element.contains("animationType")) {
                    const double motion = element.value("animationType").toDouble();
                    // The motion must be a whole number before the code table is asked: 3.0
                    // passes, while 3.5 differs from its truncation and fails.
                    QVERIFY(motion == std::trunc(motion) && Codes::isKnownMotion(int(motion)));
                }
            }
        }
    }

    void everyLookOfTheTableIsOffered()
    {
        QMPlistHelper &store = QMPlistHelper::instance();
        // The reverse of the earlier checks: every entry of each code table must be offered by at
        // least one template.
        QSet<qint64> filters, transitions, motions;
        QSet<QString> overlays, masks, backgrounds;
        for (const auto &e : store.filterArray())
            filters.insert(e->filterType());
        for (const auto &e : store.transitionArray())
            transitions.insert(e->transitionType());
        for (const auto &e : store.imageMotionArray())
            motions.insert(e->motionType());
        for (const auto &e : store.overLayerArray())
            overlays.insert(e->sourceName());
        for (const auto &e : store.imageMaskArray())
            masks.insert(e->sourceName());
        for (const auto &e : store.textArray())
            backgrounds.insert(e->textBgImageName());
        for (const auto &entry : Codes::filters())
            QVERIFY2(filters.contains(entry.code), qPrintable(entry.name));
        for (const auto &entry : Codes::transitions())
            QVERIFY2(transitions.contains(entry.code), qPrintable(entry.name));
        for (const auto &entry : Codes::motions())
            QVERIFY2(motions.contains(entry.code), qPrintable(entry.name));
        for (const QString &name : Codes::overlays())
            QVERIFY2(overlays.contains(name), qPrintable(name));
        for (const QString &name : Codes::masks())
            QVERIFY2(masks.contains(name), qPrintable(name));
        for (const QString &name : Codes::textBackgrounds())
            QVERIFY2(backgrounds.contains(name), qPrintable(name));
    }

    void indexesAndPlaceholderFiles()
    {
        // A placeholder left from an earlier run, with content, is replaced.
        QVERIFY(QDir().mkpath(placeholderFolder()));
        // A stale text placeholder with content; after loading it must be empty like every other
        // placeholder.
        QFile stale(QDir(placeholderFolder()).filePath(QStringLiteral("4-0.txt")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old content");
        stale.close();

        QMPlistHelper &store = QMPlistHelper::instance();
        // Codes 4 to 7 pair with the text, filter, overlay and transition lists, as the pairs
        // show.
        const QList<std::pair<int, qsizetype>> lists = {
            {4, store.textArray().size()}, {5, store.filterArray().size()},
            {6, store.overLayerArray().size()}, {7, store.transitionArray().size()}};
        QSet<QString> expected;
        // For each template i, the look-up by index, the placeholder file and the look-up by that
        // file must all lead to the same entity with resourceIndex i.
        for (const auto &[code, count] : lists) {
            for (qsizetype i = 0; i < count; ++i) {
                const auto entity = store.getItemWithType_sourceIndex(trackCodeFromValue(code), i);
                QVERIFY(entity);
                QCOMPARE(entity->resourceIndex(), qint64(i));
                const QString path = store.placeholderPathWithType_sourceIndex(trackCodeFromValue(code), i);
                QCOMPARE(QFileInfo(path).fileName(), QMPlistHelper::placeholderFileName(trackCodeFromValue(code), i));
                QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
                // Size 0 also covers 4-0.txt, so the stale file was emptied rather than left as it
                // was.
                QCOMPARE(QFileInfo(path).size(), qint64(0));
                // The placeholder names its template again.
                QCOMPARE(store.getItemWithFilePath(path), entity);
                expected.insert(QFileInfo(path).fileName());
            }
        }
        const QStringList written = QDir(placeholderFolder()).entryList(QDir::Files);
        // The folder holds exactly the expected names, so no placeholder of another kind is
        // written and none is left over.
        QCOMPARE(QSet<QString>(written.cbegin(), written.cend()), expected);
        // The name is the code, a dash, the index and an extension per kind; transition 12 gives
        // 7-12.transition.
        QCOMPARE(QMPlistHelper::placeholderFileName(QMAVTrackCode::Transition, 12), QStringLiteral("7-12.transition"));
        QCOMPARE(QMPlistHelper::placeholderFileName(QMAVTrackCode::Overlay, 0), QStringLiteral("6-0.layer"));
        QCOMPARE(QMPlistHelper::placeholderFileName(QMAVTrackCode::Filter, 3), QStringLiteral("5-3.filter"));
        // Animation clips get no placeholder name, and an index equal to the list size gets no
        // path.
        QVERIFY(QMPlistHelper::placeholderFileName(QMAVTrackCode::Animation, 0).isEmpty());
        QVERIFY(store.placeholderPathWithType_sourceIndex(QMAVTrackCode::Text, store.textArray().size()).isEmpty());
    }

    void lookUpByCodeAndIndex_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<bool>("found");
        QTest::newRow("first text") << qint64(4) << qint64(0) << true;
        QTest::newRow("last text") << qint64(4) << qint64(-2) << true; // -2: the list's last index, filled in below
        QTest::newRow("text past the end") << qint64(4) << qint64(-3) << false; // -3: the list's size
        QTest::newRow("negative index") << qint64(5) << qint64(-1) << false;
        // The extremes of qint64 must be refused like any other out-of-range index.
        QTest::newRow("huge index") << qint64(7) << std::numeric_limits<qint64>::max() << false;
        QTest::newRow("most negative index") << qint64(6) << std::numeric_limits<qint64>::min() << false;
        // Codes outside 4 to 7 find nothing here, the animation code included.
        QTest::newRow("animation code") << qint64(8) << qint64(0) << false;
        QTest::newRow("media code") << qint64(1) << qint64(0) << false;
        QTest::newRow("no code") << qint64(0) << qint64(0) << false;
    }

    void lookUpByCodeAndIndex()
    {
        QFETCH(qint64, code);
        QFETCH(qint64, index);
        QFETCH(bool, found);
        QMPlistHelper &store = QMPlistHelper::instance();
        // Rows are told apart by data tag; the two sentinel indexes are replaced with values taken
        // from the loaded text list.
        if (QByteArray(QTest::currentDataTag()) == "last text")
            index = store.textArray().size() - 1;
        else if (QByteArray(QTest::currentDataTag()) == "text past the end")
            index = store.textArray().size();
        const auto entity = store.getItemWithType_sourceIndex(trackCodeFromValue(QMAVTrackCodeValue(code)), index);
        // When found, the entity must carry the index asked for, not merely be some template.
        QCOMPARE(bool(entity), found);
        if (found)
            QCOMPARE(entity->resourceIndex(), index);
    }

    void lookUpByPlaceholderName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind"); // 0 none, else the code of the expected list
        QTest::addColumn<int>("index");
        // Only the last path segment is read: digits before the dash give the list code, digits
        // after it give the index, and the extension is not consulted.
        QTest::newRow("third text") << "/some/folder/4-2.txt" << 4 << 2;
        QTest::newRow("first filter") << "5-0.filter" << 5 << 0;
        QTest::newRow("overlay") << "/a.b/6-1.layer" << 6 << 1;
        QTest::newRow("transition without extension") << "7-3" << 7 << 3;
        // 4-1.filter still finds the second text, because the code before the dash decides, not
        // the extension.
        QTest::newRow("extension not looked at") << "4-1.filter" << 4 << 1;
        QTest::newRow("second animation clip") << "8-1.txt" << 8 << 1;
        QTest::newRow("unknown code") << "9-0.txt" << 0 << 0;
        QTest::newRow("no dash") << "x.txt" << 0 << 0;
        QTest::newRow("code only") << "4.txt" << 0 << 0;
        QTest::newRow("index past the list") << "4-999.txt" << 0 << 0;
        // The animation list holds only the two entries the test writes, so index 2 lies past it.
        QTest::newRow("animation past the list") << "8-2.txt" << 0 << 0;
        QTest::newRow("leading dash") << "-4-1.txt" << 0 << 0;
        // Reading stops at the first non-digit: 4--1 reads an empty index as 0, and 5x-1y reads
        // code 5 with index 1.
        QTest::newRow("empty index reads 0") << "4--1.txt" << 4 << 0;
        QTest::newRow("digits then letters") << "5x-1y.filter" << 5 << 1;
        // An index too large for an integer matches nothing.
        QTest::newRow("overflowing index") << "4-99999999999999999999999.txt" << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0;
    }

    void lookUpByPlaceholderName()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(int, index);
        // Two animation entries give the code 8 rows something to find; the reset below makes the
        // store read this file.
        QVERIFY(writePlist(animationCache(), QVariantList{
            QVariantMap{{"sourceName", "Heart.mp4"}, {"downFileUrl", "https://example.invalid/heart.mp4"}},
            QVariantMap{{"sourceName", "Stars.mp4"}, {"checkLocalFile", true}},
        }));
        QMPlistHelper::resetForTests();
        QMPlistHelper &store = QMPlistHelper::instance();
        const auto entity = store.getItemWithFilePath(path);
        if (kind == 0) {
            QVERIFY(!entity);
        } else if (kind == 8) {
            // Animation entries are compared as material entities, the type getItemWithFilePath
            // answers.
            QCOMPARE(entity, QMMaterialEntityPtr(store.animationArray().at(index)));
        } else {
            QCOMPARE(entity, store.getItemWithType_sourceIndex(trackCodeFromValue(QMAVTrackCodeValue(kind)), index));
            QVERIFY(entity);
        }
    }

    void lookUpByName()
    {
        QMPlistHelper &store = QMPlistHelper::instance();
        const auto third = store.textArray().at(2);
        // Matches the title as shown now and answers the template's index, 2 for the third text.
        QCOMPARE(store.getFileListWithSourceName_withType(third->title(), QMAVTrackCode::Text), qint64(2));
        // The stored key is not the shown title.
        QCOMPARE(store.getFileListWithSourceName_withType(third->storedTitle(), QMAVTrackCode::Text), qint64(0));
        const auto overlays = store.overLayerArray();
        const qint64 last = overlays.size() - 1;
        QCOMPARE(store.getFileListWithSourceName_withType(overlays.last()->sourceName(), QMAVTrackCode::Overlay), last);
        // A miss answers 0, the same value as the first index, which is why these checks use the
        // third text and the last overlay.
        QCOMPARE(store.getFileListWithSourceName_withType(QStringLiteral("no such overlay"), QMAVTrackCode::Overlay),
                 qint64(0));
        // The name is looked up only in the list the track code names, so the last overlay's name
        // is not found among filters.
        QCOMPARE(store.getFileListWithSourceName_withType(overlays.last()->sourceName(), QMAVTrackCode::Filter), qint64(0));

        const auto transition = store.transitionArray().at(3);
        QCOMPARE(store.getImageNameWithTransitionType(transition->transitionType()), transition->imageName());
        // Types that no transition has give a null string, not merely an empty one.
        QVERIFY(store.getImageNameWithTransitionType(0).isNull());
        QVERIFY(store.getImageNameWithTransitionType(100000).isNull());
    }

    // ---- a clip's own template -------------------------------------------------------

    void templateOfAClip_data()
    {
        QTest::addColumn<QString>("kind");        // "filter", "overlay", "title", "none"
        QTest::addColumn<QString>("shownIn");     // the language the clip was made in
        QTest::addColumn<QString>("lookedUpIn");  // the language of the look-up
        QTest::addColumn<QString>("damage");      // what differs from the template ("" none)
        QTest::addColumn<bool>("found");
        QTest::newRow("filter") << "filter" << "en" << "en" << "" << true;
        QTest::newRow("filter after a switch") << "filter" << "en" << "ja" << "" << true;
        QTest::newRow("filter of no template") << "filter" << "en" << "en" << "type" << false;
        QTest::newRow("overlay") << "overlay" << "en" << "en" << "" << true;
        QTest::newRow("overlay of no template") << "overlay" << "en" << "en" << "name" << false;
        QTest::newRow("title") << "title" << "en" << "en" << "" << true;
        QTest::newRow("title made in English, copied in Japanese") << "title" << "en" << "ja" << "" << true;
        QTest::newRow("title made in Japanese, copied in English") << "title" << "ja" << "en" << "" << true;
        QTest::newRow("title renamed") << "title" << "en" << "en" << "name" << false;
        QTest::newRow("title on another background") << "title" << "en" << "en" << "background" << false;
        QTest::newRow("no clip") << "none" << "en" << "en" << "" << false;
    }

    void templateOfAClip()
    {
        QFETCH(QString, kind);
        QFETCH(QString, shownIn);
        QFETCH(QString, lookedUpIn);
        QFETCH(QString, damage);
        QFETCH(bool, found);
        QMPlistHelper &store = QMPlistHelper::instance();
        // The clip is built while shownIn is active, so a title carries that language's text.
        AppSettings::readLang(shownIn);

        // The last template of its list whose key no other template of the list shares,
        // so that the index found can only be its own (and not the first template's).
        QMAVBaseItemPtr item;
        qint64 index = -1;
        if (kind == QLatin1String("filter")) {
            const auto filters = store.filterArray();
            // i > 0 keeps index 0 out, and the loop ends as soon as index is set.
            for (qsizetype i = filters.size() - 1; i > 0 && index < 0; --i)
                if (std::count_if(filters.cbegin(), filters.cend(),
                                  [&](const auto &f) { return f->filterType() == filters.at(i)->filterType(); }) == 1)
                    index = i;
            auto filter = std::make_shared<QMAVFilterItem>();
            filter->setFilterType(int(filters.value(index)->filterType()));
            filter->setTitle(filters.value(index)->title());
            if (damage == QLatin1String("type"))
                filter->setFilterType(-12345);
            item = filter;
        } else if (kind == QLatin1String("overlay")) {
            const auto overlays = store.overLayerArray();
            for (qsizetype i = overlays.size() - 1; i > 0 && index < 0; --i)
                if (std::count_if(overlays.cbegin(), overlays.cend(),
                                  [&](const auto &o) { return o->sourceName() == overlays.at(i)->sourceName(); }) == 1)
                    index = i;
            auto overlay = std::make_shared<QMAVOverLayerItem>();
            overlay->setSourceName(damage == QLatin1String("name") ? QStringLiteral("no such overlay.png")
                                                                  : overlays.value(index)->sourceName());
            item = overlay;
        } else if (kind == QLatin1String("title")) {
            // A title whose shown name differs between the two languages, so a look-up by the
            // name shown now would miss it.
            const auto texts = store.textArray();
            for (qsizetype i = texts.size() - 1; i > 0 && index < 0; --i) {
                const auto &t = texts.at(i);
                // The same template's title is read in both languages, leaving English active.
                AppSettings::readLang(QStringLiteral("ja"));
                const QString japanese = t->title();
                AppSettings::readLang(QStringLiteral("en"));
                const QString english = t->title();
                // A text template is told apart by its stored key together with its background
                // name, so the pair must occur once.
                const bool unique = std::count_if(texts.cbegin(), texts.cend(), [&](const auto &o) {
                    return o->storedTitle() == t->storedTitle() && o->textBgImageName() == t->textBgImageName();
                }) == 1;
                if (unique && japanese != english && !japanese.isEmpty() && !english.isEmpty())
                    index = i;
            }
            // Back to the clip's language before the title is taken for the item.
            AppSettings::readLang(shownIn);
            QVERIFY2(index > 0, "the store has a title named differently in Japanese");
            const auto entity = texts.at(index);
            const QString title = damage == QLatin1String("name") ? QStringLiteral("A title no template has")
                                                                  : entity->title();
            const QString background = damage == QLatin1String("background") ? QStringLiteral("no-such-background")
                                                                              : entity->textBgImageName();
            // A rich-text clip at time zero with no elements; the rows vary only its title and
            // background.
            item = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(title, background, {}, CMTimeMake(0, 600));
        }
        if (kind != QLatin1String("none"))
            QVERIFY2(index > 0, "the list has a template of its own key past the first");

        // The look-up runs in lookedUpIn, and English is restored before the QCOMPARE so that a
        // failing row does not leave another language active.
        AppSettings::readLang(lookedUpIn);
        const qint64 answer = store.templateIndexOfItem(item);
        AppSettings::readLang(QStringLiteral("en"));
        // A clip that matches nothing answers -1; the none row passes an empty item pointer.
        QCOMPARE(answer, found ? index : qint64(-1));
    }

    // ---- catalogues as outside input -------------------------------------------------

    void damagedCataloguesGiveWhatIsSound()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir dir(folder.path());
        // Five filter entries: a well-formed one, a string where a dictionary belongs, one with
        // wrongly typed values and an unknown key, one with a fractional type, and one with a type
        // far too large for an integer.
        QVERIFY(writePlist(dir.filePath("FilterTemplate.plist"), QVariantList{
            QVariantMap{{"title", "Filter_Mono"}, {"imageName", "filter_mono"}, {"filterType", 1}},
            QString("not a dictionary"),
            QVariantMap{{"title", 42}, {"filterType", "5"}, {"noSuchKey", "x"}, {"imageName", "kept"}},
            QVariantMap{{"title", "Title_Simple"}, {"filterType", 2.5}},
            QVariantMap{{"filterType", 1e300}},
        }));
        // A dictionary where a list belongs here, and below an XML file cut off mid-entry; both
        // catalogues load as empty lists.
        QVERIFY(writePlist(dir.filePath("TransitionTemplate.plist"), QVariantMap{{"not", "a list"}}));
        QFile garbage(dir.filePath("OverlayerTemplate.plist"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("<plist><array><dict><key>sourceName</key>");
        garbage.close();
        // The first text template mixes a valid element, a number and an empty dictionary, and
        // gives its background as a list.
        QVERIFY(writePlist(dir.filePath("TextTemplate.plist"), QVariantList{
            QVariantMap{{"title", "t"}, {"textArray", QVariantList{QVariantMap{{"text", "Hi"}}, 7, QVariantMap{}}},
                        {"textBgImageName", QVariantList{}}},
            QVariantMap{{"textArray", "not a list"}},
        }));
        // The second motion gives its type and its flag as strings.
        QVERIFY(writePlist(dir.filePath("MotionEditTemplate.plist"), QVariantList{
            QVariantMap{{"title", "Zoom"}, {"motionType", 1}, {"selected", true}},
            QVariantMap{{"motionType", "1"}, {"selected", "yes"}},
        }));
        // No mask catalogue at all.

        QMPlistHelper::resetForTests(folder.path());
        QMPlistHelper &store = QMPlistHelper::instance();

        const auto filters = store.filterArray();
        // The string entry is dropped, so four of the five filters load.
        QCOMPARE(filters.size(), 4);
        QCOMPARE(filters.at(0)->filterType(), qint64(1));
        QCOMPARE(filters.at(0)->title(), AppSettings::GetAppLang("filter_mono")); // looked up lower-cased
        // The numeric title and the string type fall back to an empty key and 0, while imageName
        // kept survives and the unknown key does not stop the entry loading.
        QCOMPARE(filters.at(1)->filterType(), qint64(0));                        // a text is no code
        QCOMPARE(filters.at(1)->storedTitle(), QString());
        QCOMPARE(filters.at(1)->imageName(), QStringLiteral("kept"));
        QCOMPARE(filters.at(1)->resourceIndex(), qint64(1));                     // skipped entries leave no hole
        QCOMPARE(filters.at(2)->title(), QStringLiteral("Title_Simple"));       // no text: shown as stored
        QCOMPARE(filters.at(2)->filterType(), qint64(0));                        // a fraction is no code
        // 1e300 also reads as type 0.
        QCOMPARE(filters.at(3)->filterType(), qint64(0));
        QVERIFY(store.transitionArray().isEmpty());
        QVERIFY(store.overLayerArray().isEmpty());
        QVERIFY(store.imageMaskArray().isEmpty());

        const auto texts = store.textArray();
        QCOMPARE(texts.size(), 2);
        // The number 7 is dropped from the element list while the empty dictionary is kept, so two
        // elements remain.
        QCOMPARE(texts.at(0)->textArray().size(), 2);
        QCOMPARE(texts.at(0)->textArray().first()->text, QStringLiteral("Hi"));
        QCOMPARE(texts.at(0)->textBgImageName(), QString());
        // A textArray that is not a list gives a template with no elements, not a skipped
        // template.
        QVERIFY(texts.at(1)->textArray().isEmpty());

        const auto motions = store.imageMotionArray();
        QCOMPARE(motions.size(), 2);
        QCOMPARE(motions.at(0)->motionType(), qint64(1));
        QVERIFY(motions.at(0)->selected());
        // String values for motionType and selected read as 0 and false.
        QCOMPARE(motions.at(1)->motionType(), qint64(0));
        QVERIFY(!motions.at(1)->selected());

        // Placeholders exist for what was loaded, and only for that.
        const QStringList written = QDir(placeholderFolder()).entryList(QDir::Files, QDir::Name);
        // Two text and four filter placeholders, and nothing for the empty transition and overlay
        // lists.
        QCOMPARE(written, QStringList({"4-0.txt", "4-1.txt", "5-0.filter", "5-1.filter", "5-2.filter", "5-3.filter"}));
    }

    void animationCacheEntries()
    {
        QVERIFY(writePlist(animationCache(), QVariantList{
            QVariantMap{{"sourceName", "Heart.mp4"}, {"videoSize", " 1.2 MB"}, {"videoFormat", "720x720"},
                        {"checkLocalFile", false}, {"previewPath", "/elsewhere/x.mp4"}},
            QVariantMap{{"sourceName", "../../outside"}},
        }));
        QMPlistHelper::resetForTests();
        const auto animations = QMPlistHelper::instance().animationArray();
        // Both entries load, including the one whose name climbs out of the folder.
        QCOMPARE(animations.size(), 2);
        const QDir folder(AppSettings::pathForSourceAnimation());
        const auto heart = animations.at(0);
        QCOMPARE(heart->videoFormat(), QStringLiteral("720x720"));
        // The previewPath given in the cache is not used: the path is the Animation folder joined
        // with sourceName.
        QCOMPARE(heart->previewPath(), folder.filePath(QStringLiteral("Heart.mp4")));
        QVERIFY(!heart->checkLocalFile());
        QFile clip(heart->previewPath());
        QVERIFY(clip.open(QIODevice::WriteOnly));
        clip.close();
        // checkLocalFile follows the file on disk: stored as false, it reads true once Heart.mp4
        // exists.
        QVERIFY(heart->checkLocalFile());
        // A name from the service never leads out of the Animation folder.
        QCOMPARE(QFileInfo(animations.at(1)->previewPath()).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    }
};

OVRIN_TEST_MAIN(tst_QMPlistHelper)
#include "tst_QMPlistHelper.moc"
