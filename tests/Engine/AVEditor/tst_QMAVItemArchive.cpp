/*
 * Tests how timeline items pass through the keyed archive, through copy and through restoreFrom.
 * makeFullItem builds each item kind with every field moved away from its default, and
 * makeDefaultItem builds a plain item of the same class to compare against. RawArchive writes
 * hand-made fields under any class name, and ItemWithExtras adds unknown keys; both reach the
 * reader through decode and roundTrip. The reader is expected to fall back to defaults on values
 * of the wrong kind or of excess length, to bound values that are out of range, and to build only
 * item classes. Before each test, init resets the shared settings and builder and gives the fake
 * assets three media files; some tests then remove or replace a file between writing and reading.
 */
#include "TestSupport/ItemTimingAccess.h"
#include "Engine/AVEditor/ItemTestSupport.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVItemArchive.h"
#include "Platform/KeyedArchiver.h"
#include "Platform/KeyedUnarchiver.h"
#include "TestSupport/TestEnvironment.h"

#include <cmath>
#include <functional>

using namespace ItemTestSupport;

namespace {

/** Writes exactly the given fields under the given class name: stands in for files of other writers. */
class RawArchive : public Archivable
{
public:
    // Used to feed the reader field values of any type, including unknown class names, without
    // going through an item's own encoder.
    RawArchive(QString className, QVariantMap fields)
        : m_className(std::move(className))
        , m_fields(std::move(fields))
    {
    }
    QString archiveClassName() const override { return m_className; }
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        // Each value is encoded exactly as given, with no check of its type, which is what lets
        // the tests supply wrong kinds.
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
            coder.encodeValue(it.key(), it.value());
    }

private:
    QString m_className;
    QVariantMap m_fields;
};

/** An item's own fields followed by extra keys. */
class ItemWithExtras : public Archivable
{
public:
    // Keeps the item's class name, so the reader builds the real class, and its own fields come
    // first. The extra keys are then written after them, where the reader must skip them.
    ItemWithExtras(QMAVBaseItemPtr item, QVariantMap extras)
        : m_item(std::move(item))
        , m_extras(std::move(extras))
    {
    }
    // Returning the wrapped item's name makes the reader build that item's class rather than
    // anything tied to this wrapper.
    QString archiveClassName() const override { return m_item->archiveClassName(); }
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        m_item->encodeWithCoder(coder);
        for (auto it = m_extras.cbegin(); it != m_extras.cend(); ++it)
            coder.encodeValue(it.key(), it.value());
    }

private:
    QMAVBaseItemPtr m_item;
    QVariantMap m_extras;
};

QVariant decode(const ArchivablePtr &root)
{
    // Writes the root the way a saved file would, then reads it back with a fresh unarchiver. If
    // the archive is empty, an invalid QVariant is returned without decoding.
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(root));
    if (data.isEmpty())
        return {};
    KeyedUnarchiver unarchiver;
    // The item classes are registered on this unarchiver before decodeRoot, as every reading in
    // this file does.
    QMAVItemArchive::registerItemClasses(unarchiver);
    return unarchiver.decodeRoot(data);
}

QMAVBaseItemPtr roundTrip(const ArchivablePtr &root)
{
    // Turns the decoded value back into an item pointer, so tests can compare the result field by
    // field with the original.
    return QMAVBaseItem::fromVariant(decode(root));
}

// These paths match the entries that init gives the fake assets.
const QString kClip = QStringLiteral("/media/turned.mp4");
const QString kSong = QStringLiteral("/media/song.m4a");
const QString kPicture = QStringLiteral("/media/picture.png");

// A failing QVERIFY in this helper returns from the helper only; QTest still records the failure
// for the calling test.
void setEveryBaseField(QMAVBaseItem &item)
{
    item.setTrackID(7);
    QVERIFY(item.setStartTime(t600(1234)));
    // Speed goes through the timing accessor, and is set after the start time and before the time
    // range, as the helpers here always do.
    QVERIFY(QMAVItemTimingAccess::updateSpeed(item, 1.5));
    QVERIFY(item.setTimeRange(r600(300, 2000)));
    item.setVolume(0.8);
    item.setFadeIn(0.25);
    item.setFadeOut(1.75);
    item.setMuted(true);
}

// Adds the fields of the main item classes (picture adjustments, crop, scale, blur areas) on top
// of the base fields.
void setEveryMainField(QMAVMainItem &item)
{
    setEveryBaseField(item);
    item.updateTransitionType(3);
    item.setRadians(1.25);
    item.setFlipHorizontal(true);
    item.setFlipVertical(true);
    item.setContrast(1.5);
    item.setSaturation(0.4);
    item.setBrightness(-0.3);
    item.setHue(0.6);
    item.setCropFrame(QRectF(10.5, 20.25, 300, 200.125));
    item.setScaleSize(QSizeF(1.5, 0.75));
    item.setKeepAspectRatio(true);
    // The second area has a negative, fractional origin, so the rectangle's text form must keep
    // sign and decimals.
    item.setGaussAreas({QRectF(1, 2, 30, 40), QRectF(-5.5, 0.1, 7, 8)});
    item.setGaussLevel(35.5);
    item.setAnimationType(4);
}

void setEveryStackField(QMAVBaseStackItem &item)
{
    setEveryBaseField(item);
    item.setFrame(QRectF(12.5, 40, 320.75, 180));
    item.setMaskImageName(QStringLiteral("mask_heart"));
    item.setAnimationType(5);
}

// Every field of a text layer differs from its default, and the colour carries an alpha of 200.
std::shared_ptr<QMAVTextLayerItem> fullTextLayer(const QString &text)
{
    auto layer = std::make_shared<QMAVTextLayerItem>();
    setEveryStackField(*layer);
    layer->setText(text);
    layer->setFontName(QStringLiteral("DejaVu Serif"));
    layer->setFontSize(33.5);
    layer->setIsBoldFont(true);
    layer->setIsItalicFont(true);
    layer->setHaveUnderLine(true);
    QFont panelFont(QStringLiteral("DejaVu Sans Mono"));
    panelFont.setPointSizeF(21);
    layer->setFont(panelFont); // differs from the named style on purpose
    layer->setColor(QColor(10, 20, 30, 200));
    layer->setAlignmentMode(QStringLiteral("right"));
    layer->setTextShadow(true);
    layer->setBgRadius(4.5);
    return layer;
}

// Any kind not named in the branches here ends at the final overlay item; kKinds reaches that case
// with "overlay".
QMAVBaseItemPtr makeFullItem(const QString &kind)
{
    const QUrl clip = QUrl::fromLocalFile(kClip);
    const QUrl song = QUrl::fromLocalFile(kSong);
    const QUrl picture = QUrl::fromLocalFile(kPicture);
    if (kind == "video") {
        auto item = QMAVVideoItem::initWithAssetURL_atTime(clip, t600(0));
        setEveryMainField(*item);
        item->setIsSeparatedAudio(true);
        return item;
    }
    if (kind == "photo") {
        auto item = QMAVPhotoItem::initWithAssetURL_atTime(picture, t600(0));
        setEveryMainField(*item);
        return item;
    }
    if (kind == "videoStack") {
        auto item = QMAVVideoStackItem::initWithAssetURL_atTime(clip, t600(0));
        setEveryStackField(*item);
        return item;
    }
    if (kind == "photoLayer") {
        auto item = QMAVPhotoLayerItem::initWithAssetURL_atTime(picture, t600(0));
        setEveryStackField(*item);
        item->setImageName(QStringLiteral("bg_resource"));
        return item;
    }
    if (kind == "textLayer")
        return fullTextLayer(QStringLiteral("Grüße\n世界 & <tags> \"quoted\""));
    if (kind == "audio") {
        auto item = QMAVAudioItem::initWithAssetURL_atTime(song, t600(0));
        setEveryBaseField(*item);
        return item;
    }
    if (kind == "richText") {
        auto item = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QStringLiteral("title_simple"),
                                                                                QStringLiteral("bg_banner"), {},
                                                                                t600(0));
        setEveryBaseField(*item);
        item->setTitle(QStringLiteral("Renamed title"));
        // Two full layers, with the second given another colour, so the two differ from each other
        // as well as from the defaults.
        item->setTextArray({fullTextLayer(QStringLiteral("first")), fullTextLayer(QStringLiteral("second"))});
        item->textArray().at(1)->setColor(QColor(200, 100, 50));
        // The background layer bears the same image name as the title's background image, and it
        // gets a frame of its own.
        auto background = QMAVPhotoLayerItem::initWithImageName(QStringLiteral("bg_banner"));
        setEveryStackField(*background);
        background->setFrame(QRectF(0, 0, 1280, 300));
        item->setPhotoLayer(background);
        return item;
    }
    if (kind == "filter") {
        auto item = QMAVFilterItem::initWithTitle_filterType_atTime(QStringLiteral("filter_warm"), 104, t600(0));
        setEveryBaseField(*item);
        return item;
    }
    // The overlay is the final fallback, built from a source name.
    auto item = QMAVOverLayerItem::initWithSourceName_atTime(QStringLiteral("overlay_snow"), t600(0));
    setEveryBaseField(*item);
    return item;
}

// Gives a freshly constructed item of the named class, as a reference for defaults; any name not
// listed yields an overlay item.
QMAVBaseItemPtr makeDefaultItem(const QString &className)
{
    if (className == QMAVVideoItem::kArchiveClassName)
        return std::make_shared<QMAVVideoItem>();
    if (className == QMAVPhotoItem::kArchiveClassName)
        return std::make_shared<QMAVPhotoItem>();
    if (className == QMAVVideoStackItem::kArchiveClassName)
        return std::make_shared<QMAVVideoStackItem>();
    if (className == QMAVPhotoLayerItem::kArchiveClassName)
        return std::make_shared<QMAVPhotoLayerItem>();
    if (className == QMAVTextLayerItem::kArchiveClassName)
        return std::make_shared<QMAVTextLayerItem>();
    if (className == QMAVAudioItem::kArchiveClassName)
        return std::make_shared<QMAVAudioItem>();
    if (className == QMAVRichTextItem::kArchiveClassName)
        return std::make_shared<QMAVRichTextItem>();
    if (className == QMAVFilterItem::kArchiveClassName)
        return std::make_shared<QMAVFilterItem>();
    return std::make_shared<QMAVOverLayerItem>();
}

// Each name selects one branch of makeFullItem.
const QStringList kKinds{"video", "photo", "videoStack", "photoLayer", "textLayer",
                         "audio", "richText", "filter", "overlay"};

// Every archive key by the kind of value it holds, spelt as the file format documents them.
const QStringList kBoolKeys{"assetValid", "assetHasVideo", "assetHasAudio", "assetIsStill", "selected",
                            "muted", "flipHorizontal", "flipVertical", "keepAspectRatio", "isSeparatedAudio",
                            "isBoldFont", "isItalicFont", "haveUnderLine", "textShadow"};
// Keys ending in At600 hold times counted at 600 per second: soundInfo(9000) is the 15 s song of
// fileIsProbedAgainWhenItChanged.
const QStringList kIntKeys{"assetDurationAt600", "assetRotationDegrees", "trackID", "startTimeAt600",
                           "timeRangeStartAt600", "timeRangeDurationAt600", "transitionType", "animationType",
                           "filterType"};
const QStringList kDoubleKeys{"speed", "volume", "fadeIn", "fadeOut", "radians", "defaultRadians", "contrast",
                              "saturation", "brightness", "hue", "gaussLevel", "fontSize", "bgRadius"};
const QStringList kStringKeys{"assetPath", "maskImageName", "imageName", "text", "fontName", "font",
                              "alignmentMode", "title", "bgImageName", "sourceName"};
// These keys hold text forms, such as "{{1, 2}, {30, 40}}" for a rectangle and "#FF102030" for a
// colour.
const QStringList kFormattedKeys{"assetNaturalSize", "cropFrame", "scaleSize", "frame", "color"};
// These keys hold lists or nested archived items rather than single values.
const QStringList kContainerKeys{"gaussAreas", "textArray", "photoLayer"};

} // namespace

class QMAVItemArchiveTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyFieldSurvivesTheArchive_data();
    void everyFieldSurvivesTheArchive();
    void copyHoldsEveryField_data();
    void copyHoldsEveryField();
    void titleCopyIsDeep();
    void restoreTakesEveryFieldBack_data();
    void restoreTakesEveryFieldBack();
    void restoreKeepsTheTitlesLayersAndASeparatedSound();
    void copyOfRegisteredItemIsUnregistered();
    void archivedSourceServesWhenTheFileIsGone();
    void fileIsProbedAgainWhenItChanged();
    void unknownKeysAreIgnored();
    void wrongTypesFallBackToDefaults_data();
    void wrongTypesFallBackToDefaults();
    void outOfRangeValuesAreBounded();
    void namesLongerThanAnyRealOneReadAsMissing_data();
    void namesLongerThanAnyRealOneReadAsMissing();
    void documentedKeysReadBack();
    void onlyItemClassesAreMade();
    void textFormsUseTheCLocale_data();
    void textFormsUseTheCLocale();

private:
    // Created in init and released in cleanup, so each test function starts from the same three
    // media files.
    std::unique_ptr<FakeAssets> m_assets;
};

void QMAVItemArchiveTest::init()
{
    // Shared settings and the shared builder are reset before each test, so registrations and
    // settings from one test cannot reach the next.
    QMAVDefaultSettings::resetForTests();
    QMAVBuilder::resetSharedInstanceForTests();
    m_assets = std::make_unique<FakeAssets>();
    m_assets->add(kClip, clipInfo(6000, true, QSize(1920, 1080), 90));
    m_assets->add(kSong, soundInfo(9000));
    m_assets->add(kPicture, stillInfo(QSize(800, 600)));
}

void QMAVItemArchiveTest::cleanup()
{
    m_assets.reset();
    // The builder is reset again after the assets go, so the items registered by a test do not
    // outlive it.
    QMAVBuilder::resetSharedInstanceForTests();
}

void QMAVItemArchiveTest::everyFieldSurvivesTheArchive_data()
{
    QTest::addColumn<QString>("kind");
    // One row per item kind; the copy and restore tests reuse these rows.
    for (const QString &kind : kKinds)
        QTest::newRow(qPrintable(kind)) << kind;
}

void QMAVItemArchiveTest::everyFieldSurvivesTheArchive()
{
    QFETCH(QString, kind);
    const QMAVBaseItemPtr original = makeFullItem(kind);
    // The fixture really moves every field away from its default.
    const QStringList changed = differences(*original, *makeDefaultItem(original->archiveClassName()));
    // At least nine fields must differ from a default item; otherwise an archive that dropped
    // fields and fell back to defaults could still pass the comparison below.
    QVERIFY2(changed.size() >= 9, qPrintable(changed.join(", ")));

    const QMAVBaseItemPtr decoded = roundTrip(original);
    QVERIFY(decoded);
    // The reader must build a new object, not hand back the original.
    QVERIFY(decoded != original);
    QCOMPARE(decoded->archiveClassName(), original->archiveClassName());
    QVERIFY_SAME_FIELDS(*original, *decoded);
    // Decoding alone must not register the item with the builder.
    QVERIFY(!decoded->isRegistered());
}

void QMAVItemArchiveTest::copyHoldsEveryField_data()
{
    everyFieldSurvivesTheArchive_data();
}

void QMAVItemArchiveTest::copyHoldsEveryField()
{
    QFETCH(QString, kind);
    const QMAVBaseItemPtr original = makeFullItem(kind);
    const QMAVBaseItemPtr copy = original->copy();
    // copy must return a new object that equals the original in every field.
    QVERIFY(copy && copy != original);
    QVERIFY_SAME_FIELDS(*original, *copy);
}

void QMAVItemArchiveTest::titleCopyIsDeep()
{
    // The cast holds because makeFullItem returns a rich text item for "richText".
    const auto original = std::static_pointer_cast<QMAVRichTextItem>(makeFullItem(QStringLiteral("richText")));
    const auto copy = std::static_pointer_cast<QMAVRichTextItem>(original->copy());
    QCOMPARE(copy->textArray().size(), 2);
    for (qsizetype i = 0; i < copy->textArray().size(); ++i)
        QVERIFY(copy->textArray().at(i) != original->textArray().at(i));
    QVERIFY(copy->photoLayer() && copy->photoLayer() != original->photoLayer());

    // Editing the copy (as an edit panel's snapshot is edited) leaves the original alone.
    copy->textArray().at(0)->setText(QStringLiteral("changed"));
    copy->textArray().at(1)->setFrame(QRectF(1, 1, 1, 1));
    copy->photoLayer()->setAnimationType(9);
    // Emptying the copy's list must leave the original's list at two layers.
    copy->setTextArray({});
    QCOMPARE(original->textArray().size(), 2);
    QCOMPARE(original->textArray().at(0)->text(), QStringLiteral("first"));
    // This is the frame that setEveryStackField gave every layer, so the edit to the copy's layer
    // did not reach it.
    QCOMPARE(original->textArray().at(1)->frame(), QRectF(12.5, 40, 320.75, 180));
    QCOMPARE(original->photoLayer()->animationType(), 5);
}

void QMAVItemArchiveTest::restoreTakesEveryFieldBack_data()
{
    everyFieldSurvivesTheArchive_data();
}

// A default item on the timeline takes every field of a full one (an edit
// panel's Reset of a clip changed in every field), and stays registered.
void QMAVItemArchiveTest::restoreTakesEveryFieldBack()
{
    QFETCH(QString, kind);
    const QMAVBaseItemPtr full = makeFullItem(kind);
    // A separated sound is never taken back (see the next test).
    if (const auto video = std::dynamic_pointer_cast<QMAVVideoItem>(full))
        video->setIsSeparatedAudio(false);
    const QMAVBaseItemPtr item = makeDefaultItem(full->archiveClassName());
    // Registering the item first checks that restoreFrom keeps the registration.
    QVERIFY(QMAVBuilder::sharedInstance().addAsset(item));
    const quint64 before = item->revision();
    QVERIFY(QMAVItemTimingAccess::restoreFrom(*item, *full));
    QVERIFY_SAME_FIELDS(*full, *item);
    QVERIFY(item->isRegistered());
    // A successful restore must raise the revision.
    QVERIFY(item->revision() > before);

    // An item of another class is no snapshot of it: nothing changes.
    const QMAVBaseItemPtr other = makeDefaultItem(kind == QLatin1String("audio") ? QStringLiteral("QMAVFilterItem")
                                                                                 : QStringLiteral("QMAVAudioItem"));
    const quint64 restored = item->revision();
    QVERIFY(!QMAVItemTimingAccess::restoreFrom(*item, *other));
    QVERIFY_SAME_FIELDS(*full, *item);
    // A refused restore must leave the revision unchanged.
    QCOMPARE(item->revision(), restored);
}

void QMAVItemArchiveTest::restoreKeepsTheTitlesLayersAndASeparatedSound()
{
    // The layers stay the same objects (the picture's boxes hold them) and take the snapshot's values.
    const auto title = std::static_pointer_cast<QMAVRichTextItem>(makeFullItem(QStringLiteral("richText")));
    const auto snapshot = std::static_pointer_cast<QMAVRichTextItem>(title->copy());
    // A copy of the list of layer pointers, so the comparison below checks that the same objects
    // remain in the title.
    const auto layers = title->textArray();
    const auto picture = title->photoLayer();
    // These edits come after the snapshot, so the restore has to take them back.
    layers.at(0)->setText(QStringLiteral("typed"));
    picture->setFrame(QRectF(1, 2, 3, 4));
    QVERIFY(QMAVItemTimingAccess::restoreFrom(*title, *snapshot));
    QCOMPARE(title->textArray(), layers);
    QCOMPARE(title->photoLayer(), picture);
    QVERIFY_SAME_FIELDS(*snapshot, *title);

    // A sound split off after the snapshot lives on as its own clip: the video stays separated.
    const auto video = std::static_pointer_cast<QMAVVideoItem>(makeFullItem(QStringLiteral("video")));
    video->setIsSeparatedAudio(false);
    const QMAVBaseItemPtr before = video->copy();
    video->setIsSeparatedAudio(true);
    // The snapshot was taken while not separated, yet the restored video keeps its separation.
    QVERIFY(QMAVItemTimingAccess::restoreFrom(*video, *before));
    QVERIFY(video->isSeparatedAudio());
}

void QMAVItemArchiveTest::copyOfRegisteredItemIsUnregistered()
{
    const QMAVBaseItemPtr original = makeFullItem(QStringLiteral("video"));
    QVERIFY(QMAVBuilder::sharedInstance().addAsset(original));
    const QMAVBaseItemPtr copy = original->copy();
    QVERIFY(original->isRegistered());
    QVERIFY(!copy->isRegistered());
    QVERIFY(!QMAVBuilder::sharedInstance().containsAsset(copy));
    // The copy, being unregistered, can still be added to the builder as an item of its own.
    QVERIFY(QMAVBuilder::sharedInstance().addAsset(copy));
}

void QMAVItemArchiveTest::archivedSourceServesWhenTheFileIsGone()
{
    const QMAVBaseItemPtr original = makeFullItem(QStringLiteral("video"));
    // The archive is written while the clip is known; then the file is removed from the fake
    // assets before reading.
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(original)));
    m_assets->remove(kClip);

    KeyedUnarchiver unarchiver;
    QMAVItemArchive::registerItemClasses(unarchiver);
    const auto decoded = QMAVBaseItem::fromVariantAs<QMAVVideoItem>(unarchiver.decodeRoot(data));
    QVERIFY(decoded);
    // With the file gone, the decoded item must take its asset info, duration and range from the
    // archive alone.
    QCOMPARE(decoded->asset(), original->asset());
    QCOMPARE(decoded->duration(), original->duration());
    QCOMPARE(decoded->timeRange(), original->timeRange());
    QVERIFY(decoded->containAudio());
}

void QMAVItemArchiveTest::fileIsProbedAgainWhenItChanged()
{
    const QMAVBaseItemPtr original = makeFullItem(QStringLiteral("audio")); // 15 s song, speed 1.5, range (300, 2000)
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ArchivablePtr(original)));
    // The same path now reports 1200 at 600, which is 2 s.
    m_assets->add(kSong, soundInfo(1200)); // the file was replaced by a 2 s one

    KeyedUnarchiver unarchiver;
    QMAVItemArchive::registerItemClasses(unarchiver);
    const auto decoded = QMAVBaseItem::fromVariant(unarchiver.decodeRoot(data));
    QVERIFY(decoded);
    QCOMPARE(decoded->asset().duration, t600(1200));
    // At speed 1.5 the 1200-unit source lasts 1200 / 1.5 = 800 units.
    QCOMPARE(decoded->duration(), t600(800));
    // The range start stays at 300, and the duration is cut from 2000 to 800 - 300 = 500, so the
    // range ends where the new source ends.
    QCOMPARE(decoded->timeRange(), r600(300, 500)); // kept inside the new source
}

void QMAVItemArchiveTest::unknownKeysAreIgnored()
{
    for (const QString &kind : kKinds) {
        const QMAVBaseItemPtr original = makeFullItem(kind);
        // Unknown values of several kinds: a number, a mixed list, a string and a nested map.
        const QVariantMap extras{{"futureSetting", 3.5},
                                 {"futureFlags", QVariantList{1, "two", true}},
                                 {"futureName", "value"},
                                 {"futureMap", QVariantMap{{"a", 1}}}};
        const QMAVBaseItemPtr decoded = roundTrip(std::make_shared<ItemWithExtras>(original, extras));
        QVERIFY2(decoded, qPrintable(kind));
        QVERIFY_SAME_FIELDS(*original, *decoded);
    }
}

void QMAVItemArchiveTest::wrongTypesFallBackToDefaults_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("variant");
    // Two rows per class, each putting a different wrong kind into every key.
    for (const QString &className : QMAVItemArchive::itemClassNames()) {
        QTest::newRow(qPrintable(className + " A")) << className << 0;
        QTest::newRow(qPrintable(className + " B")) << className << 1;
    }
}

void QMAVItemArchiveTest::wrongTypesFallBackToDefaults()
{
    QFETCH(QString, className);
    QFETCH(int, variant);

    QVariantMap fields;
    for (const QString &key : kBoolKeys)
        fields.insert(key, variant == 0 ? QVariant(qint64(1)) : QVariant(QStringLiteral("YES")));
    for (const QString &key : kIntKeys)
        fields.insert(key, variant == 0 ? QVariant(QStringLiteral("600")) : QVariant(600.5));
    for (const QString &key : kDoubleKeys)
        fields.insert(key, variant == 0 ? QVariant(QStringLiteral("0.7")) : QVariant(true));
    for (const QString &key : kStringKeys)
        fields.insert(key, variant == 0 ? QVariant(qint64(3)) : QVariant(QVariantList{QStringLiteral("/media/x")}));
    for (const QString &key : kFormattedKeys)
        fields.insert(key, variant == 0 ? QVariant(QStringLiteral("{{1, 2}, {3}")) : QVariant(qint64(5)));
    // A single string where a list belongs, or a list whose second element is not a string.
    fields.insert("gaussAreas", variant == 0 ? QVariant(QStringLiteral("{{1, 2}, {3, 4}}"))
                                             : QVariant(QVariantList{QStringLiteral("{{1, 2}, {3, 4}}"), 5}));
    fields.insert("textArray", variant == 0 ? QVariant(QStringLiteral("layers")) : QVariant(qint64(2)));
    fields.insert("photoLayer", variant == 0 ? QVariant(QStringLiteral("layer"))
                                             : QVariant::fromValue(ArchivablePtr(makeFullItem("videoStack"))));

    const QMAVBaseItemPtr decoded = roundTrip(std::make_shared<RawArchive>(className, fields));
    QVERIFY(decoded);
    QCOMPARE(decoded->archiveClassName(), className);
    // Every field must keep its default, because none of the values was of the right kind.
    QVERIFY_SAME_FIELDS(*makeDefaultItem(className), *decoded);
}

void QMAVItemArchiveTest::outOfRangeValuesAreBounded()
{
    const double nan = std::nan("");
    // Each value is of the right kind but out of bounds, not finite, or a relative path.
    const QVariantMap fields{{"assetPath", "relative/clip.mp4"},
                             {"trackID", qint64(1) << 40},
                             {"speed", -2.0},
                             {"startTimeAt600", qint64(-600)},
                             {"timeRangeStartAt600", qint64(QMAVBaseItem::kMaximumTimeAt600 + 1)},
                             {"timeRangeDurationAt600", qint64(-5)},
                             {"volume", 9.0},
                             {"fadeIn", -1.0},
                             {"fadeOut", nan},
                             {"contrast", 7.0},
                             {"saturation", -7.0},
                             {"brightness", nan},
                             {"hue", 2.0},
                             {"gaussLevel", 1000.0},
                             {"radians", std::numeric_limits<double>::infinity()},
                             {"cropFrame", "{{nan, 0}, {1, 1}}"},
                             {"gaussAreas", QVariantList{"{{1, 2}, {3, 4}}", "{{inf, 2}, {3, 4}}"}}};
    const auto decoded = QMAVBaseItem::fromVariantAs<QMAVPhotoItem>(
        decode(std::make_shared<RawArchive>(QMAVPhotoItem::kArchiveClassName, fields)));
    QVERIFY(decoded);
    QVERIFY(decoded->assetUrl().isEmpty());
    // A track ID of 2 to the power 40 reads as 1.
    QCOMPARE(decoded->trackID(), 1);
    QCOMPARE(decoded->speed(), 1.0);
    QCOMPARE(decoded->startTime(), t600(0));
    // A start beyond kMaximumTimeAt600 and a negative duration leave the range at r600(0, 2400).
    QCOMPARE(decoded->timeRange(), r600(0, 2400));
    QCOMPARE(decoded->volume(), 1.0);
    QCOMPARE(decoded->fadeIn(), 0.0);
    QCOMPARE(decoded->fadeOut(), 0.0);
    // Values beyond the ends are bounded: contrast 7 reads as 2, saturation -7 as 0, hue 2 as 1
    // and gaussLevel 1000 as 100, while NaN brightness and infinite radians read as 0.
    QCOMPARE(decoded->contrast(), 2.0);
    QCOMPARE(decoded->saturation(), 0.0);
    QCOMPARE(decoded->brightness(), 0.0);
    QCOMPARE(decoded->hue(), 1.0);
    QCOMPARE(decoded->gaussLevel(), 100.0);
    QCOMPARE(decoded->radians(), 0.0);
    QCOMPARE(decoded->cropFrame(), QRectF());
    QCOMPARE(decoded->gaussAreas(), QList<QRectF>()); // one bad element spoils the list

    // Each value here is out of bounds or malformed, and every one of them must leave the field at
    // a default text layer's value.
    const QVariantMap layerFields{{"fontSize", 1e9}, {"alignmentMode", "diagonal"}, {"color", "#12"},
                                  {"bgRadius", -1.0}, {"font", "not a font description"},
                                  {"assetRotationDegrees", qint64(45)}};
    const auto layer = QMAVBaseItem::fromVariantAs<QMAVTextLayerItem>(
        decode(std::make_shared<RawArchive>(QMAVTextLayerItem::kArchiveClassName, layerFields)));
    QVERIFY(layer);
    QVERIFY_SAME_FIELDS(QMAVTextLayerItem(), *layer);
}

void QMAVItemArchiveTest::namesLongerThanAnyRealOneReadAsMissing_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<qsizetype>("length");   // characters of each name; paths one more
    // One character past the bound is enough to be refused.
    const qsizetype justTooLong = QMAVItemArchive::kMaxNameLength + 1;
    for (const QString &className : QMAVItemArchive::itemClassNames()) {
        QTest::newRow(qPrintable(className + ", one character too long")) << className << justTooLong;
        QTest::newRow(qPrintable(className + ", a megabyte")) << className << qsizetype(1024 * 1024);
    }
}

// A name longer than any real one (a font name of a megabyte of CJK text, which would take a
// minute to look up and draw) reads as missing: the field keeps its default, as for a value
// of another kind. Paths are bounded by the file system's length, text forms like names.
void QMAVItemArchiveTest::namesLongerThanAnyRealOneReadAsMissing()
{
    QFETCH(QString, className);
    QFETCH(qsizetype, length);
    // Repeats piece and cuts the result to exactly characters: with a five-character piece, 12
    // characters takes three pieces (15) and cuts 3.
    auto text = [](const QString &piece, qsizetype characters) {
        QString result;
        while (result.size() < characters)
            result += piece;
        result.truncate(characters);
        return result;
    };
    const QString name = text(QStringLiteral("漢字の名前"), length);
    QVariantMap fields;
    for (const char *key : {"maskImageName", "imageName", "fontName", "title", "bgImageName", "sourceName"})
        fields.insert(QLatin1String(key), name);
    // "left" plus length - 4 blanks totals length characters.
    fields.insert("alignmentMode", QStringLiteral("left") + text(QStringLiteral(" "), length - 4));
    fields.insert("font", name + QStringLiteral(",40,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"));
    // The path is "/" and at least kMaxPathBytes one-byte characters, so it is at least one byte
    // over the path bound.
    fields.insert("assetPath", QStringLiteral("/") + text(QStringLiteral("a"), std::max(length, QMAVItemArchive::kMaxPathBytes)));
    // Text forms padded with blanks, which they may hold, beyond any the writer makes.
    const QString blanks = text(QStringLiteral(" "), length);
    fields.insert("frame", QStringLiteral("{{1, 2}, {30, 40}}") + blanks);
    fields.insert("cropFrame", QStringLiteral("{{1, 2}, {30, 40}}") + blanks);
    fields.insert("scaleSize", QStringLiteral("{2, 2}") + blanks);
    fields.insert("assetNaturalSize", blanks + QStringLiteral("{64, 48}"));
    fields.insert("color", QStringLiteral("#FF102030") + blanks);
    const QMAVBaseItemPtr decoded = roundTrip(std::make_shared<RawArchive>(className, fields));
    QVERIFY(decoded);
    // Every field must read as missing, giving the same result as a default item of the class.
    QVERIFY_SAME_FIELDS(*makeDefaultItem(className), *decoded);

    // At the bound they are kept.
    const QString longest = text(QStringLiteral("漢字の名前"), QMAVItemArchive::kMaxNameLength);
    // "/" plus kMaxPathBytes - 1 characters is exactly kMaxPathBytes bytes.
    const QString longestPath = QStringLiteral("/") + text(QStringLiteral("a"), QMAVItemArchive::kMaxPathBytes - 1);
    const auto layer = QMAVBaseItem::fromVariantAs<QMAVTextLayerItem>(decode(std::make_shared<RawArchive>(
        QMAVTextLayerItem::kArchiveClassName,
        QVariantMap{{"fontName", longest}, {"maskImageName", longest}, {"assetPath", longestPath}})));
    QVERIFY(layer);
    QCOMPARE(layer->fontName(), longest);
    QCOMPARE(layer->maskImageName(), longest);
    QCOMPARE(layer->assetUrl().toLocalFile(), longestPath);
}

void QMAVItemArchiveTest::documentedKeysReadBack()
{
    // Files written by earlier versions must keep reading: the key names are the format.
    const QVariantMap fields{{"assetPath", kClip},
                             {"trackID", qint64(3)},
                             {"startTimeAt600", qint64(900)},
                             {"timeRangeStartAt600", qint64(60)},
                             {"timeRangeDurationAt600", qint64(1200)},
                             {"speed", 2.0},
                             {"selected", true},
                             {"volume", 0.25},
                             {"fadeIn", 0.5},
                             {"fadeOut", 0.75},
                             {"muted", true},
                             {"transitionType", qint64(2)},
                             {"cropFrame", "{{1, 2}, {30, 40}}"},
                             {"gaussAreas", QVariantList{"{{5, 6}, {7, 8}}"}},
                             {"isSeparatedAudio", true}};
    const auto item = QMAVBaseItem::fromVariantAs<QMAVVideoItem>(
        decode(std::make_shared<RawArchive>(QStringLiteral("QMAVVideoItem"), fields)));
    QVERIFY(item);
    QCOMPARE(item->assetPath(), kClip);
    QVERIFY(item->asset().valid);
    QCOMPARE(item->trackID(), 3);
    QCOMPARE(item->startTime(), t600(900));
    QCOMPARE(item->speed(), 2.0);
    QCOMPARE(item->timeRange(), r600(60, 1200));
    // The source range is the time range multiplied by speed 2: (60, 1200) becomes (120, 2400).
    QCOMPARE(item->sourceRange(), r600(120, 2400));
    // "selected" is read by nobody: the selection is the timeline's, not the file's.
    QCOMPARE(item->volume(), 0.25);
    QCOMPARE(item->fadeIn(), 0.5);
    QCOMPARE(item->fadeOut(), 0.75);
    QVERIFY(item->muted());
    QCOMPARE(item->transitionType(), 2);
    QCOMPARE(item->cropFrame(), QRectF(1, 2, 30, 40));
    QCOMPARE(item->gaussAreas(), QList<QRectF>{QRectF(5, 6, 7, 8)});
    QVERIFY(item->isSeparatedAudio());
}

void QMAVItemArchiveTest::onlyItemClassesAreMade()
{
    // One real item and one object under an unknown class name, both written in a single list.
    const QVariantList list{QVariant::fromValue(ArchivablePtr(makeFullItem(QStringLiteral("filter")))),
                            QVariant::fromValue(ArchivablePtr(std::make_shared<RawArchive>(
                                QStringLiteral("QMAVSomethingElse"), QVariantMap{{"speed", 2.0}})))};
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(list);
    KeyedUnarchiver unarchiver;
    QMAVItemArchive::registerItemClasses(unarchiver);
    const QVariantList decoded = unarchiver.decodeRoot(data).toList();
    QCOMPARE(decoded.size(), 2);
    QVERIFY(QMAVBaseItem::fromVariantAs<QMAVFilterItem>(decoded.at(0)));
    // The unknown class decodes to a value that fromVariant does not accept as an item.
    QVERIFY(!QMAVBaseItem::fromVariant(decoded.at(1)));

    // A title keeps only text layers in its text array and a picture layer as its background.
    const QVariantMap titleFields{
        {"title", "mixed"},
        {"textArray", QVariantList{QVariant::fromValue(ArchivablePtr(makeFullItem(QStringLiteral("video")))),
                                   QVariant::fromValue(ArchivablePtr(makeFullItem(QStringLiteral("textLayer")))),
                                   QStringLiteral("text")}},
        {"photoLayer", QVariant::fromValue(ArchivablePtr(makeFullItem(QStringLiteral("videoStack"))))}};
    const auto title = QMAVBaseItem::fromVariantAs<QMAVRichTextItem>(
        decode(std::make_shared<RawArchive>(QMAVRichTextItem::kArchiveClassName, titleFields)));
    QVERIFY(title);
    // Only the text layer is kept, and the video stack is dropped as background.
    QCOMPARE(title->textArray().size(), 1);
    QVERIFY_SAME_FIELDS(*title->textArray().at(0), *makeFullItem(QStringLiteral("textLayer")));
    QVERIFY(!title->photoLayer());
}

void QMAVItemArchiveTest::textFormsUseTheCLocale_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<QRectF>("rect");
    // Comma with space separates the numbers, which may be signed, in exponent form, or have no
    // leading digit.
    QTest::newRow("plain") << "{{1, 2}, {3, 4}}" << true << QRectF(1, 2, 3, 4);
    QTest::newRow("tight") << "{{-1.5,2e1},{0.25,.5}}" << true << QRectF(-1.5, 20, 0.25, 0.5);
    // With a decimal point, "1,5" is two numbers, so the first pair has three numbers and is
    // refused.
    QTest::newRow("decimal comma") << "{{1,5, 2}, {3, 4}}" << false << QRectF();
    QTest::newRow("three numbers") << "{{1, 2}, {3}}" << false << QRectF();
    QTest::newRow("trailing text") << "{{1, 2}, {3, 4}} x" << false << QRectF();
    // 1e999 does not fit a double, so the value would not be finite and is refused.
    QTest::newRow("not finite") << "{{1e999, 2}, {3, 4}}" << false << QRectF();
}

void QMAVItemArchiveTest::textFormsUseTheCLocale()
{
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QFETCH(QRectF, rect);

    const QLocale previous;
    // German uses a decimal comma, so a parser or writer that followed the default locale would
    // give other results.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto parsed = QMAVItemArchive::rectFromString(text);
    QCOMPARE(parsed.has_value(), parses);
    if (parses) {
        QCOMPARE(*parsed, rect);
        // The written form of the rectangle must read back as the same rectangle.
        QCOMPARE(QMAVItemArchive::rectFromString(QMAVItemArchive::rectToString(rect)), std::optional<QRectF>(rect));
        QVERIFY(!QMAVItemArchive::rectToString(QRectF(0.5, 1.25, 2, 3)).contains(QLatin1Char(';')));
        QCOMPARE(QMAVItemArchive::rectToString(QRectF(0.5, 1.25, 2, 3)), QStringLiteral("{{0.5, 1.25}, {2, 3}}"));
    }
    // The default locale is put back, so the next rows and tests are not affected.
    QLocale::setDefault(previous);
}

OVRIN_TEST_MAIN(QMAVItemArchiveTest)
#include "tst_QMAVItemArchive.moc"
