/*
 * Tests that edits to editor items raise a per-item revision counter, and that the shared builder
 * tracks two counters: the latest item revision it has seen, and a list revision that rises only
 * when what the builder holds or how it presents it changes. A data table pairs an item kind with
 * a Setter, which wraps a typed edit behind the common base-item signature. Each row applies its
 * Setter to an item registered with the shared builder next to an item made later. init resets the
 * builder singleton and the default settings and registers fake clip and still assets; cleanup
 * resets the builder and drops the assets, so every test and row starts from the same state. Title
 * items are checked to report the newest revision among their layers, and copies to keep revisions
 * apart from the original.
 */
#include "TestSupport/ItemTimingAccess.h"
#include "Engine/AVEditor/ItemTestSupport.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVTextItem.h"
#include "TestSupport/TestEnvironment.h"

#include <QtTest>

#include <functional>

using namespace ItemTestSupport;

namespace {

using Setter = std::function<void(QMAVBaseItem &)>;

// Adapts an edit written for a concrete item type to the common Setter signature. dynamic_cast on
// a reference throws std::bad_cast when the item is not a T, so each row's kind must make an item
// of exactly the type its setter names.
template <typename T>
Setter on(std::function<void(T &)> change)
{
    // change is captured by value, so the returned Setter stays usable after the temporary it was
    // built from is gone.
    return [change](QMAVBaseItem &item) { change(dynamic_cast<T &>(item)); };
}

} // namespace

// Registers Setter with the meta-type system, so QTest::addColumn<Setter> and QFETCH can store and
// return it through the data table.
Q_DECLARE_METATYPE(Setter)

class tst_QMAVItemRevisions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everySetterBumpsTheRevision_data();
    void everySetterBumpsTheRevision();
    void aTitleAnswersTheLatestOfItsLayers();
    void builderListRevisionFollowsWhatTheBuilderHolds();

private:
    // Builds one fresh item for a kind name. Any name not listed, such as "title", falls through
    // to a rich-text title with no background and no layers. It reads m_clip and m_still, so it is
    // only usable after init has run.
    QMAVBaseItemPtr make(const QString &kind);
    std::unique_ptr<FakeAssets> m_assets;
    // URLs that FakeAssets::add returned in init; make builds video items from the clip and photo
    // layers from the still.
    QUrl m_clip;
    QUrl m_still;
};

void tst_QMAVItemRevisions::init()
{
    // The builder is a process-wide singleton, so without this reset items and counters from the
    // previous test or row would still be present.
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
    m_assets = std::make_unique<FakeAssets>();
    // Durations here are values at timescale 600, so 6000 is a 10 s clip.
    m_clip = m_assets->add(QStringLiteral("/m/clip.mp4"), clipInfo(6000));
    m_still = m_assets->add(QStringLiteral("/m/still.png"), stillInfo(QSize(800, 600)));
}

void tst_QMAVItemRevisions::cleanup()
{
    QMAVBuilder::resetSharedInstanceForTests();
    m_assets.reset();
}

QMAVBaseItemPtr tst_QMAVItemRevisions::make(const QString &kind)
{
    if (kind == QLatin1String("video"))
        return QMAVVideoItem::initWithAssetURL_atTime(m_clip, t600(0));
    if (kind == QLatin1String("layer"))
        return QMAVPhotoLayerItem::initWithAssetURL_atTime(m_still, t600(0));
    if (kind == QLatin1String("filter"))
        return QMAVFilterItem::initWithTitle_filterType_atTime(QString(), 1, t600(0));
    if (kind == QLatin1String("overlay"))
        return QMAVOverLayerItem::initWithSourceName_atTime(QString(), t600(0));
    if (kind == QLatin1String("text"))
        return QMAVTextLayerItem::initWithTextItem(*QMAVTextItem::initWithDictionary({}));
    return QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QString(), QString(), {}, t600(0));
}

void tst_QMAVItemRevisions::everySetterBumpsTheRevision_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Setter>("setter");
    using V = QMAVVideoItem;
    using L = QMAVPhotoLayerItem;
    using T = QMAVTextLayerItem;
    // The items are registered: their timing moves through the edit class's writers.
    QTest::newRow("start") << "video" << Setter([](QMAVBaseItem &i) { QMAVItemTimingAccess::updateStartTime(i, t600(60)); });
    // Timing rows go through QMAVItemTimingAccess rather than public setters. The remaining rows
    // use the item's own setters, directly or through on<T>.
    QTest::newRow("range") << "video" << Setter([](QMAVBaseItem &i) { QMAVItemTimingAccess::updateTimeRange(i, r600(60, 600)); });
    QTest::newRow("speed") << "video" << Setter([](QMAVBaseItem &i) { QMAVItemTimingAccess::updateSpeed(i, 2.0); });
    QTest::newRow("volume") << "video" << Setter([](QMAVBaseItem &i) { i.setVolume(0.8); });
    QTest::newRow("fade in") << "video" << Setter([](QMAVBaseItem &i) { i.setFadeIn(1.0); });
    QTest::newRow("fade out") << "video" << Setter([](QMAVBaseItem &i) { i.setFadeOut(1.0); });
    QTest::newRow("mute") << "video" << Setter([](QMAVBaseItem &i) { i.setMuted(true); });
    QTest::newRow("track id") << "video" << Setter([](QMAVBaseItem &i) { i.setTrackID(12); });
    QTest::newRow("transition") << "video" << on<V>([](V &i) { i.updateTransitionType(1); });
    QTest::newRow("radians") << "video" << on<V>([](V &i) { i.setRadians(1.0); });
    QTest::newRow("flip h") << "video" << on<V>([](V &i) { i.setFlipHorizontal(true); });
    QTest::newRow("flip v") << "video" << on<V>([](V &i) { i.setFlipVertical(true); });
    QTest::newRow("contrast") << "video" << on<V>([](V &i) { i.setContrast(1.5); });
    QTest::newRow("saturation") << "video" << on<V>([](V &i) { i.setSaturation(1.5); });
    QTest::newRow("brightness") << "video" << on<V>([](V &i) { i.setBrightness(0.5); });
    QTest::newRow("hue") << "video" << on<V>([](V &i) { i.setHue(0.5); });
    QTest::newRow("crop") << "video" << on<V>([](V &i) { i.setCropFrame(QRectF(0, 0, 10, 10)); });
    QTest::newRow("scale size") << "video" << on<V>([](V &i) { i.setScaleSize(QSizeF(2, 2)); });
    QTest::newRow("keep ratio") << "video" << on<V>([](V &i) { i.setKeepAspectRatio(true); });
    QTest::newRow("blur areas") << "video" << on<V>([](V &i) { i.setGaussAreas({QRectF(0, 0, 5, 5)}); });
    QTest::newRow("blur level") << "video" << on<V>([](V &i) { i.setGaussLevel(20); });
    QTest::newRow("motion") << "video" << on<V>([](V &i) { i.setAnimationType(2); });
    QTest::newRow("separated sound") << "video" << on<V>([](V &i) { i.setIsSeparatedAudio(true); });
    QTest::newRow("frame") << "layer" << on<L>([](L &i) { i.setFrame(QRectF(1, 2, 3, 4)); });
    QTest::newRow("mask") << "layer" << on<L>([](L &i) { i.setMaskImageName(QStringLiteral("heart")); });
    QTest::newRow("layer motion") << "layer" << on<L>([](L &i) { i.setAnimationType(3); });
    QTest::newRow("image name") << "layer" << on<L>([](L &i) { i.setImageName(QStringLiteral("bg")); });
    QTest::newRow("filter type") << "filter"
                                 << on<QMAVFilterItem>([](QMAVFilterItem &i) { i.setFilterType(2); });
    QTest::newRow("filter title") << "filter" << on<QMAVFilterItem>([](QMAVFilterItem &i) {
        i.setTitle(QStringLiteral("mono"));
    });
    QTest::newRow("overlay source") << "overlay" << on<QMAVOverLayerItem>([](QMAVOverLayerItem &i) {
        i.setSourceName(QStringLiteral("snow"));
    });
    QTest::newRow("text") << "text" << on<T>([](T &i) { i.setText(QStringLiteral("Hello")); });
    QTest::newRow("font name") << "text" << on<T>([](T &i) { i.setFontName(QStringLiteral("Serif")); });
    QTest::newRow("font size") << "text" << on<T>([](T &i) { i.setFontSize(60); });
    QTest::newRow("font") << "text" << on<T>([](T &i) { i.setFont(QFont(QStringLiteral("Serif"))); });
    QTest::newRow("colour") << "text" << on<T>([](T &i) { i.setColor(Qt::red); });
    QTest::newRow("bold") << "text" << on<T>([](T &i) { i.setIsBoldFont(true); });
    QTest::newRow("italic") << "text" << on<T>([](T &i) { i.setIsItalicFont(true); });
    QTest::newRow("underline") << "text" << on<T>([](T &i) { i.setHaveUnderLine(true); });
    QTest::newRow("alignment") << "text" << on<T>([](T &i) { i.setAlignmentMode(QStringLiteral("left")); });
    QTest::newRow("shadow") << "text" << on<T>([](T &i) { i.setTextShadow(true); });
    QTest::newRow("panel radius") << "text" << on<T>([](T &i) { i.setBgRadius(4); });
    // "title" matches none of make's names, so make returns the QMAVRichTextItem that
    // on<QMAVRichTextItem> casts to.
    QTest::newRow("title") << "title" << on<QMAVRichTextItem>([](QMAVRichTextItem &i) {
        i.setTitle(QStringLiteral("New"));
    });
    QTest::newRow("title layers") << "title" << on<QMAVRichTextItem>([](QMAVRichTextItem &i) {
        i.setTextArray({QMAVTextLayerItem::initWithTextItem(*QMAVTextItem::initWithDictionary({}))});
    });
    QTest::newRow("title background") << "title" << on<QMAVRichTextItem>([](QMAVRichTextItem &i) {
        i.setPhotoLayer(QMAVPhotoLayerItem::initWithImageName(QStringLiteral("bg")));
    });
}

// Each setter leaves the item with a revision above every revision handed out
// before: the builder's latest item revision grows with it, registered or not.
void tst_QMAVItemRevisions::everySetterBumpsTheRevision()
{
    QFETCH(QString, kind);
    QFETCH(Setter, setter);
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    const QMAVBaseItemPtr item = make(kind);
    const QMAVBaseItemPtr other = make(QStringLiteral("filter")); // made later: a higher revision
    QVERIFY(item && other);
    QVERIFY(builder.addAsset(item));
    QVERIFY(builder.addAsset(other));
    const quint64 before = item->revision();
    const quint64 latestBefore = builder.latestItemRevision();
    // Together with the check after the setter, this proves the new revision exceeds those of
    // items made later, not only the item's own earlier value.
    QVERIFY(latestBefore >= other->revision());
    const quint64 listBefore = builder.listRevision();

    setter(*item);
    QVERIFY2(item->revision() > before, "the item's revision did not grow");
    QVERIFY2(item->revision() > latestBefore, "the revision is not above the ones handed out before");
    // Equality shows the builder learns the item's new revision with no extra call after the
    // setter.
    QCOMPARE(builder.latestItemRevision(), item->revision());
    QCOMPARE(builder.listRevision(), listBefore); // a setting is not a change of the list
}

void tst_QMAVItemRevisions::aTitleAnswersTheLatestOfItsLayers()
{
    // The same text element is passed twice, yet the title holds two separate layers: editing
    // layer 1 below changes only that layer, and the title's revision then equals that layer's.
    const auto text = QMAVTextItem::initWithDictionary({});
    auto title = QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QString(), QStringLiteral("bg"),
                                                                               {text, text}, t600(0));
    QCOMPARE(title->textArray().size(), 2);
    // A non-empty background name gives the title a photo layer; editing that layer must also
    // raise the title's revision.
    QVERIFY(title->photoLayer());
    const quint64 before = title->revision();
    title->textArray().at(1)->setColor(Qt::green);
    QVERIFY(title->revision() > before);
    QCOMPARE(title->revision(), title->textArray().at(1)->revision());
    const quint64 afterText = title->revision();
    title->photoLayer()->setFrame(QRectF(0, 0, 10, 10));
    QVERIFY(title->revision() > afterText);

    // A copy holds the same settings; changing the copy leaves the original alone.
    const auto copy = std::static_pointer_cast<QMAVRichTextItem>(title->copy());
    // Taken after the copy exists, so any rise in the original's revision would come from the edit
    // to the copy.
    const quint64 original = title->revision();
    copy->textArray().first()->setText(QStringLiteral("copy"));
    QCOMPARE(title->revision(), original);
    // The copy's revision must exceed the original's, so the copy's layers carry their own
    // counters.
    QVERIFY(copy->revision() > original);
}

void tst_QMAVItemRevisions::builderListRevisionFollowsWhatTheBuilderHolds()
{
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    const auto a = make(QStringLiteral("video"));
    const auto b = make(QStringLiteral("video"));
    struct Step
    {
        const char *name;
        std::function<void()> change;
        bool grows;
    };
    // The steps run in order against one builder, and several expectations depend on the steps
    // before them. "add again" is refused only because a is already held. The exchange of 0 and 1
    // needs both items, and index 5 lies past them, so that exchange is refused. "end edit again"
    // and "same ratio" repeat a state already set. "remove again" follows the removal of b.
    const std::vector<Step> steps = {
        {"add", [&] { builder.addAsset(a); }, true},
        {"add without a post", [&] { builder.addAsset_withUpdate(b, false); }, true},
        {"add again (refused)", [&] { builder.addAsset(a); }, false},
        {"exchange", [&] { builder.mainTrackExchangeItemAtIndex_withIndex(0, 1); }, true},
        {"exchange outside (refused)", [&] { builder.mainTrackExchangeItemAtIndex_withIndex(0, 5); }, false},
        {"edit mode", [&] { builder.beginEditMainItem(a); }, true},
        {"end edit", [&] { builder.endEdit(); }, true},
        {"end edit again", [&] { builder.endEdit(); }, false},
        {"mute a track", [&] { builder.setAudioWithTrackId_isMuted(1, true); }, true},
        {"ratio", [&] { builder.setPreViewRatio(2); }, true},
        {"same ratio", [&] { builder.setPreViewRatio(2); }, false},
        {"remove", [&] { builder.removeAsset(b); }, true},
        {"remove again (refused)", [&] { builder.removeAsset(b); }, false},
        {"clear", [&] { builder.clear(); }, true},
    };
    for (const Step &step : steps) {
        const quint64 before = builder.listRevision();
        step.change();
        // Comparing the two booleans checks both directions: an accepted step must raise the list
        // revision, and a refused or repeated step must leave it exactly as it was.
        QVERIFY2((builder.listRevision() > before) == step.grows, step.name);
    }
}

OVRIN_TEST_MAIN(tst_QMAVItemRevisions)
#include "tst_QMAVItemRevisions.moc"
