// The catalogue pictures among the application's images are the engine's own:
// each filter, transition and overlay tile and preview equals what the
// compositor draws for the catalogue entry's code on the same sample scene,
// and a title's preview around its texts, the mask pictures and title
// backgrounds are the engine's drawings, and the mask tiles are cut by the
// engine's masks. A look changed without drawing the
// art again fails here.

#include "CatalogueArt.h"
#include "Engine/AVEditor/CompositionTestSupport.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVMainItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVRenderSnapshot.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVShapeImages.h"
#include "Engine/AVEditor/QMAVTextItem.h"
#include "Platform/PropertyList.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/ResourceFolder.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

using namespace CompositionTestSupport;

namespace {

const QSize kTileSize(120, 68);
const QSize kPreviewSize(320, 180);
const QSize kChoiceSize(96, 72);

// The files keep an adaptive palette of 256 colours: a tile is its picture
// within this mean difference (0–255 per channel), with few pixels far off
// (a colour the palette lacks along a hard edge);
constexpr double kSameLook = 2.5;
constexpr int kFarOff = 40;
constexpr double kFewFarOff = 0.02;
// any other look of its catalogue is clearly further in the mean (colour looks)
// or has clearly more pixels far off (sparse overlays).
constexpr double kFurtherInTheMean = 1.0;
constexpr double kMoreFarOff = 0.004;

QVariantList catalogue(const QString &fileName)
{
    QFile file(ResourceFolder::filePath(QStringLiteral("Templates/") + fileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return PropertyList::parse(file.readAll()).toList();
}

QImage resource(const QString &name)
{
    return ResourceFolder::imageNamed(name).convertToFormat(QImage::Format_RGB32);
}

/** The share of pixels of which a colour channel differs by more than @p threshold; two pictures of one size. */
double farOffShare(const QImage &a, const QImage &b, int threshold)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 1.0;
    int count = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))})
                > threshold)
                ++count;
        }
    return double(count) / (x.width() * x.height());
}

/** Mean difference of the alpha channels of two pictures of one size, 0–255. */
double alphaDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size())
        return 255.0;
    double sum = 0.0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qAlpha(x.pixel(col, row)) - qAlpha(y.pixel(col, row)));
    return sum / (x.width() * x.height());
}

} // namespace

class CatalogueArtTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void tilesAreTheCompositorsPictures_data();
    void tilesAreTheCompositorsPictures();
    void titleTilesAreTheCompositorsPicturesAroundTheirTexts();
    void maskPicturesAndTitleBackgroundsAreTheEnginesDrawings();
    void maskTilesAreCutByTheEnginesMasks();

private:
    /** A composition of @p scenes as photos on the main track, then what @p extra adds. */
    void stage(const QList<QString> &scenes, const std::function<void(QMAVBuilder &)> &extra);
    /** The compositor's picture of the composition at @p seconds. */
    QImage frameAt(double seconds);

    QTemporaryDir m_folder;
    QString m_day;
    QString m_dusk;
};

void CatalogueArtTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_day = m_folder.filePath(QStringLiteral("day.png"));
    m_dusk = m_folder.filePath(QStringLiteral("dusk.png"));
    QVERIFY(CatalogueArt::sceneA(CatalogueArt::kWorkSize).save(m_day));
    QVERIFY(CatalogueArt::sceneB(CatalogueArt::kWorkSize).save(m_dusk));
}

void CatalogueArtTest::cleanup()
{
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
}

void CatalogueArtTest::stage(const QList<QString> &scenes, const std::function<void(QMAVBuilder &)> &extra)
{
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVBuilder &builder = QMAVBuilder::sharedInstance();
    CMTime end = at600(0);
    for (const QString &scene : scenes) {
        auto photo = QMAVPhotoItem::initWithAssetURL_atTime(url(scene), end);
        builder.addAsset(photo);
        end = photo->endTime();
    }
    extra(builder);
}

QImage CatalogueArtTest::frameAt(double seconds)
{
    QMAVCompositor compositor;
    return compositor.compose(*QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance()), seconds,
                              CatalogueArt::kWorkSize).copy();
}

void CatalogueArtTest::tilesAreTheCompositorsPictures_data()
{
    QTest::addColumn<QString>("catalogueFile");
    QTest::newRow("filters") << QStringLiteral("FilterTemplate.plist");
    QTest::newRow("transitions") << QStringLiteral("TransitionTemplate.plist");
    QTest::newRow("overlays") << QStringLiteral("OverlayerTemplate.plist");
}

void CatalogueArtTest::tilesAreTheCompositorsPictures()
{
    QFETCH(QString, catalogueFile);
    const QVariantList entries = catalogue(catalogueFile);
    QVERIFY2(entries.size() > 1, qPrintable(catalogueFile));

    // What the compositor draws for each entry, as the application applies it.
    QList<QImage> looks;
    for (const QVariant &value : entries) {
        const QVariantMap entry = value.toMap();
        QImage look;
        if (entry.contains(QStringLiteral("filterType"))) {
            const int code = entry.value(QStringLiteral("filterType")).toInt();
            QVERIFY(QMAVEffectCodes::isKnownFilter(code));
            stage({m_day}, [code](QMAVBuilder &builder) {
                builder.addAsset(QMAVFilterItem::initWithTitle_filterType_atTime(QString(), code, at600(0)));
            });
            look = frameAt(CatalogueArt::kFilterSeconds);
        } else if (entry.contains(QStringLiteral("transitionType"))) {
            const int code = entry.value(QStringLiteral("transitionType")).toInt();
            QVERIFY(QMAVEffectCodes::isKnownTransition(code));
            // Two photos of the default length; the transition's window is centred on the cut.
            double cut = 0.0;
            stage({m_day, m_dusk}, [code, &cut](QMAVBuilder &builder) {
                const auto first = std::dynamic_pointer_cast<QMAVMainItem>(builder.mainTrackItems().front());
                first->setTransitionType(code);
                cut = first->endTime().seconds();
            });
            const double half = QMAVCompositor::transitionHalfLength(*QMAVRenderSnapshot::capture(QMAVBuilder::sharedInstance()), 0);
            QVERIFY(half > 0.0);
            look = frameAt(cut - half + 2.0 * half * CatalogueArt::transitionProgress(code));
        } else {
            const QString name = entry.value(QStringLiteral("sourceName")).toString();
            QVERIFY2(QMAVEffectCodes::isKnownOverlay(name), qPrintable(name));
            stage({CatalogueArt::overlayWantsDusk(name) ? m_dusk : m_day}, [name](QMAVBuilder &builder) {
                builder.addAsset(QMAVOverLayerItem::initWithSourceName_atTime(name, at600(0)));
            });
            look = frameAt(CatalogueArt::kOverlaySeconds);
        }
        QVERIFY(!look.isNull());
        looks << look;
    }

    for (const QSize size : {kTileSize, kPreviewSize}) {
        QList<QImage> scaledLooks;
        for (const QImage &look : looks)
            scaledLooks << CatalogueArt::scaled(look, size).convertToFormat(QImage::Format_RGB32);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QVariantMap entry = entries[i].toMap();
            const QString name = entry.value(size == kTileSize ? QStringLiteral("imageName") : QStringLiteral("previewPath"))
                                     .toString();
            const QImage file = resource(name);
            QVERIFY2(file.size() == size, qPrintable(name));
            const double mean = meanDifference(file, scaledLooks[i]);
            const double own = farOffShare(file, scaledLooks[i], kFarOff);
            QVERIFY2(mean < kSameLook && own < kFewFarOff,
                     qPrintable(QStringLiteral("%1 differs from its look by %2 (%3 of the pixels far off)")
                                    .arg(name).arg(mean).arg(own)));
            for (qsizetype j = 0; j < entries.size(); ++j) {
                if (j == i)
                    continue;
                const double otherMean = meanDifference(file, scaledLooks[j]);
                const double other = farOffShare(file, scaledLooks[j], kFarOff);
                QVERIFY2(otherMean > mean + kFurtherInTheMean || other > own + kMoreFarOff,
                         qPrintable(QStringLiteral("%1 is as near to entry %2 (%3, %4 far off) as to its own look (%5, %6)")
                                        .arg(name).arg(j).arg(otherMean).arg(other).arg(mean).arg(own)));
            }
        }
    }
}

void CatalogueArtTest::titleTilesAreTheCompositorsPicturesAroundTheirTexts()
{
    // The letters depend on the fonts a machine has; the background picture,
    // the panels' places and the scene do not. The texts' frames, grown well
    // beyond what a wrapped line or a shadow may take, are left out.
    const QVariantList entries = catalogue(QStringLiteral("TextTemplate.plist"));
    QVERIFY(entries.size() > 1);
    for (const QVariant &value : entries) {
        const QVariantMap entry = value.toMap();
        const QString background = entry.value(QStringLiteral("textBgImageName")).toString();
        QList<QMAVTextItemPtr> texts;
        for (const QVariant &element : entry.value(QStringLiteral("textArray")).toList())
            texts << QMAVTextItem::initWithDictionary(element.toMap());
        QVERIFY(!texts.isEmpty());
        stage({m_dusk}, [&](QMAVBuilder &builder) {
            builder.addAsset(
                QMAVRichTextItem::initWithTitle_bgImageName_textArray_atTime(QString(), background, texts, at600(0)));
        });
        const QImage look = CatalogueArt::scaled(frameAt(CatalogueArt::kTitleSeconds), kPreviewSize)
                                .convertToFormat(QImage::Format_RGB32);
        const QString name = entry.value(QStringLiteral("previewPath")).toString();
        const QImage file = resource(name);
        QCOMPARE(file.size(), kPreviewSize);

        QList<QRect> letters;
        for (const QMAVTextItemPtr &text : texts) {
            // Fractions of the picture, origin bottom left.
            const QRectF f = text->frame;
            const QRectF pixels(f.x() * kPreviewSize.width(), (1.0 - f.y() - f.height()) * kPreviewSize.height(),
                                f.width() * kPreviewSize.width(), f.height() * kPreviewSize.height());
            letters << pixels.adjusted(-0.1 * kPreviewSize.width(), -pixels.height(), 0.1 * kPreviewSize.width(),
                                       pixels.height()).toAlignedRect();
        }
        double sum = 0.0;
        int counted = 0;
        int farOff = 0;
        for (int y = 0; y < kPreviewSize.height(); ++y)
            for (int x = 0; x < kPreviewSize.width(); ++x) {
                if (std::any_of(letters.cbegin(), letters.cend(), [x, y](const QRect &r) { return r.contains(x, y); }))
                    continue;
                const QRgb p = file.pixel(x, y);
                const QRgb q = look.pixel(x, y);
                const int r = std::abs(qRed(p) - qRed(q));
                const int g = std::abs(qGreen(p) - qGreen(q));
                const int b = std::abs(qBlue(p) - qBlue(q));
                sum += (r + g + b) / 3.0;
                farOff += std::max({r, g, b}) > kFarOff ? 1 : 0;
                ++counted;
            }
        QVERIFY2(counted > kPreviewSize.width() * kPreviewSize.height() / 5, qPrintable(name));
        QVERIFY2(sum / counted < kSameLook && double(farOff) / counted < kFewFarOff,
                 qPrintable(QStringLiteral("%1 differs around its texts by %2 (%3 of the pixels far off)")
                                .arg(name).arg(sum / counted).arg(double(farOff) / counted)));
    }
}

void CatalogueArtTest::maskPicturesAndTitleBackgroundsAreTheEnginesDrawings()
{
    for (const QString &name : QMAVEffectCodes::masks()) {
        const QImage file = ResourceFolder::imageNamed(name);
        QVERIFY2(!file.isNull(), qPrintable(name));
        const QImage drawn = QMAVShapeImages::drawnMask(name, file.size());
        QVERIFY2(alphaDifference(file, drawn) < 1.0, qPrintable(name));
        // The engine's mask at another size is the picture scaled.
        QVERIFY2(alphaDifference(QMAVShapeImages::maskImage(name, QSize(90, 90)), QMAVShapeImages::drawnMask(name, QSize(90, 90)))
                     < 3.0,
                 qPrintable(name));
    }
    for (const QString &name : QMAVEffectCodes::textBackgrounds()) {
        const QImage file = ResourceFolder::imageNamed(name);
        QVERIFY2(!file.isNull(), qPrintable(name));
        const QImage drawn = QMAVShapeImages::drawnBackground(name, file.size());
        QVERIFY2(alphaDifference(file, drawn) < 1.0, qPrintable(name));
        QVERIFY2(meanDifference(file, drawn) < 1.0, qPrintable(name));
    }
}

void CatalogueArtTest::maskTilesAreCutByTheEnginesMasks()
{
    // The mask fills the tile's middle square; around it the tile is transparent.
    const int side = std::min(kChoiceSize.width(), kChoiceSize.height());
    const QRect square(QPoint((kChoiceSize.width() - side) / 2, (kChoiceSize.height() - side) / 2), QSize(side, side));
    const QVariantList entries = catalogue(QStringLiteral("PhotoMaskTemplate.plist"));
    QVERIFY(entries.size() > 1);
    QList<QImage> masks;
    QList<QImage> tiles;
    for (const QVariant &value : entries) {
        const QString name = value.toMap().value(QStringLiteral("sourceName")).toString();
        if (name.isEmpty())
            continue; // the tile that takes the mask away
        const QImage tile = ResourceFolder::imageNamed(value.toMap().value(QStringLiteral("imageName")).toString());
        QCOMPARE(tile.size(), kChoiceSize);
        QVERIFY2(qAlpha(tile.pixel(0, 0)) == 0 && qAlpha(tile.pixel(kChoiceSize.width() - 1, 0)) == 0, qPrintable(name));
        QImage mask(kChoiceSize, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        QPainter painter(&mask);
        painter.drawImage(square.topLeft(), QMAVShapeImages::drawnMask(name, square.size()));
        painter.end();
        masks << mask;
        tiles << tile;
    }
    QCOMPARE(masks.size(), QMAVEffectCodes::masks().size());
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const double own = alphaDifference(tiles[i], masks[i]);
        QVERIFY2(own < 4.0, qPrintable(QStringLiteral("tile %1 is cut %2 off its mask").arg(i).arg(own)));
        for (qsizetype j = 0; j < masks.size(); ++j)
            if (j != i)
                QVERIFY2(alphaDifference(tiles[i], masks[j]) > own + 1.0,
                         qPrintable(QStringLiteral("tile %1 is cut like mask %2").arg(i).arg(j)));
    }
}

OVRIN_TEST_MAIN(CatalogueArtTest)

#include "tst_CatalogueArt.moc"
