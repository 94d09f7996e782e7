// Every entry of the effect code table is one real look: each filter,
// transition, overlay, mask, text background and motion gives a picture of
// its own, different from every other entry and from no effect, and a code
// the table does not list renders as no effect. The colour filters also give
// the pixels their formulas give.

#include "Engine/AVEditor/CompositionTestSupport.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVCompositor.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVEffectCodes.h"
#include "Engine/AVEditor/QMAVFilterRenderer.h"
#include "Engine/AVEditor/QMAVOverlayRenderer.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVShapeImages.h"
#include "Engine/AVEditor/QMAVTransitionRenderer.h"
#include "TestSupport/TestEnvironment.h"
#include "Utils/ResourceFolder.h"

#include <QPainter>
#include <QTemporaryDir>

#include <functional>
#include <map>

using namespace CompositionTestSupport;

namespace {

/**
 * A picture with something for every kind of look: colour gradients, hard
 * edges, a bright disc (glows, highlights), dark corners, and nothing
 * symmetric (mirrors, flips and turns all show).
 */
QImage testPattern(QSize size, int variant)
{
    // Red rises left to right from 40 to 220, and green rises top to bottom from 30 to 190. Blue
    // stays at 90 for variant 0 and falls from 200 to 80 across for variant 1, so the two variants
    // differ as transition ends. std::max(1, w - 1) keeps a one-pixel-wide size from dividing by
    // zero. For example, with w = 160 and x = 80, red is 40 + 14400 / 159 = 40 + 90 = 130 in
    // integer division.
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width();
    const int h = size.height();
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int r = 40 + 180 * x / std::max(1, w - 1);
            const int g = 30 + 160 * y / std::max(1, h - 1);
            const int b = variant == 0 ? 90 : 200 - 120 * x / std::max(1, w - 1);
            line[x] = qRgb(r, g, b);
        }
    }
    // Shapes are painted over the gradient with no outline, each at a fraction of the size, so
    // they land in the same place at every size.
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    // Variant 0 gets a near-white ellipse at upper right, a dark blue block at lower left and a
    // near-black bar low in the middle. Variant 1 gets a yellow block and a green ellipse instead.
    if (variant == 0) {
        painter.setBrush(QColor(250, 250, 240));
        painter.drawEllipse(QRectF(w * 0.60, h * 0.15, w * 0.22, h * 0.35));
        painter.setBrush(QColor(20, 20, 160));
        painter.drawRect(QRectF(w * 0.08, h * 0.55, w * 0.25, h * 0.3));
        painter.setBrush(QColor(10, 10, 10));
        painter.drawRect(QRectF(w * 0.40, h * 0.70, w * 0.08, h * 0.25));
    } else {
        painter.setBrush(QColor(255, 230, 60));
        painter.drawRect(QRectF(w * 0.15, h * 0.10, w * 0.30, h * 0.25));
        painter.setBrush(QColor(0, 120, 40));
        painter.drawEllipse(QRectF(w * 0.55, h * 0.55, w * 0.35, h * 0.35));
    }
    return image;
}

/** Share (0–1) of the pixels of two pictures of one size that differ by more than @p tolerance in a channel. */
double changedShare(const QImage &a, const QImage &b, int tolerance = 6)
{
    // Both inputs are converted to ARGB32 so that RGB32, premultiplied and other formats are
    // compared on one unpremultiplied layout; RGB32 pixels then read alpha 255.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    // Pictures of different sizes count as wholly different, so a renderer that resizes can never
    // pass a "changes nothing" or "looks alike" check by accident.
    if (x.size() != y.size())
        return 1.0;
    qint64 changed = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        // A pixel counts once if any one of its four channels, alpha included, moves by more than
        // the tolerance.
        for (int col = 0; col < x.width(); ++col)
            if (std::abs(qRed(p[col]) - qRed(q[col])) > tolerance
                || std::abs(qGreen(p[col]) - qGreen(q[col])) > tolerance
                || std::abs(qBlue(p[col]) - qBlue(q[col])) > tolerance
                || std::abs(qAlpha(p[col]) - qAlpha(q[col])) > tolerance)
                ++changed;
    }
    // The pixel count is formed in qint64 so width times height cannot overflow int before the
    // division.
    return double(changed) / double(qint64(x.width()) * x.height());
}

/** Fails with both names when two looks of a table cannot be told apart. */
template <typename Key>
void verifyPairwiseDistinct(const std::map<Key, QImage> &looks, double minimumShare,
                            const std::function<QString(const Key &)> &nameOf)
{
    // Each unordered pair is compared once; with n looks that makes n(n-1)/2 comparisons, ordered
    // by the map's key.
    for (auto i = looks.begin(); i != looks.end(); ++i)
        for (auto j = std::next(i); j != looks.end(); ++j) {
            const double share = changedShare(i->second, j->second);
            // The share must be strictly above the minimum, and the failure message names both
            // entries and the measured share.
            QVERIFY2(share > minimumShare, qPrintable(QStringLiteral("%1 and %2 look alike (%3 of the pixels differ)")
                                                          .arg(nameOf(i->first), nameOf(j->first))
                                                          .arg(share)));
        }
}

// A small 16:9 size keeps the per-pixel loops fast while leaving room for shapes and edges; the
// filter and transition tests use it.
const QSize kSize(160, 90);

} // namespace

// Each slot builds pictures through the renderers and compares them by changed-pixel share or
// checksum. Only the motion slots go through the shared builder and compositor, which init and
// cleanup reset around every slot.
class QMAVEffectLooksTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyFilterIsItsOwnLook();
    void colourFiltersFollowTheirFormulas_data();
    void colourFiltersFollowTheirFormulas();
    void unknownFilterCodesChangeNothing_data();
    void unknownFilterCodesChangeNothing();
    void filmGrainChangesFromFrameToFrame();

    void everyTransitionRunsFromAToB_data();
    void everyTransitionRunsFromAToB();
    void everyTransitionIsItsOwnLook();
    void unknownTransitionCodesAreRefused_data();
    void unknownTransitionCodesAreRefused();

    void everyOverlayIsItsOwnAnimatedLook();

    void everyMaskCutsItsOwnShape();
    void maskKeepsItsProportionsInAnyFrame();
    void everyTextBackgroundIsItsOwnPicture();
    void resourcePicturesServeOnlyKnownNames();

    void everyMotionMovesALayerItsOwnWay();
    void kenBurnsMovesStayInTheirFrameAndEntrancesSettle();

private:
    // The temporary folder holds the PNG files the motion slots write as layer assets, and it is
    // removed with the test object.
    QTemporaryDir m_media;
};

// QtTest calls init before each slot and cleanup after it. Resetting the shared builder and
// default settings both times keeps layers added by one motion slot out of the next.
void QMAVEffectLooksTest::init()
{
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
}

void QMAVEffectLooksTest::cleanup()
{
    QMAVBuilder::resetSharedInstanceForTests();
    QMAVDefaultSettings::resetForTests();
}

void QMAVEffectLooksTest::everyFilterIsItsOwnLook()
{
    const QImage original = testPattern(kSize, 0);
    std::map<int, QImage> looks;
    for (const auto &entry : QMAVEffectCodes::filters()) {
        // Each filter works on its own copy, since apply changes the picture in place.
        QImage picture = original.copy();
        QMAVFilterRenderer::apply(entry.code, picture, 1.0);
        QCOMPARE(picture.size(), original.size());
        // Local looks (sharpen, emboss at edges) change less of the picture than colour looks.
        const double share = changedShare(picture, original);
        // Every filter must change more than 2% of the pixels by more than the default tolerance
        // of 6; at 160x90 that means over 288 pixels.
        QVERIFY2(share > 0.02, qPrintable(QStringLiteral("%1 changes %2 of the picture").arg(entry.name).arg(share)));
        looks[entry.code] = picture;
    }
    // The map is keyed by code, so two table entries sharing a code would leave fewer looks than
    // entries and fail here.
    QCOMPARE(looks.size(), size_t(QMAVEffectCodes::filters().size()));
    // Names come from filterName, so a failure reports the two filters by name and not by number.
    verifyPairwiseDistinct<int>(looks, 0.02, [](const int &code) { return QMAVEffectCodes::filterName(code); });
}

// The colour filters are matrices: each one's formula, worked out by hand for a
// few pixels, against what the renderer makes of them (±2 for rounding).
void QMAVEffectLooksTest::colourFiltersFollowTheirFormulas_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QRgb>("input");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("mono 200 100 50") << int(QMAVEffectCodes::FilterMono) << qRgb(200, 100, 50) << qRgb(124, 124, 124);
    QTest::newRow("mono 30 60 90") << int(QMAVEffectCodes::FilterMono) << qRgb(30, 60, 90) << qRgb(54, 54, 54);
    QTest::newRow("mono 250 20 120") << int(QMAVEffectCodes::FilterMono) << qRgb(250, 20, 120) << qRgb(100, 100, 100);
    QTest::newRow("sepia 200 100 50") << int(QMAVEffectCodes::FilterSepia) << qRgb(200, 100, 50) << qRgb(165, 147, 114);
    QTest::newRow("sepia 30 60 90") << int(QMAVEffectCodes::FilterSepia) << qRgb(30, 60, 90) << qRgb(75, 67, 52);
    QTest::newRow("sepia 250 20 120") << int(QMAVEffectCodes::FilterSepia) << qRgb(250, 20, 120) << qRgb(136, 121, 94);
    QTest::newRow("warm 200 100 50") << int(QMAVEffectCodes::FilterWarm) << qRgb(200, 100, 50) << qRgb(230, 113, 53);
    QTest::newRow("warm 30 60 90") << int(QMAVEffectCodes::FilterWarm) << qRgb(30, 60, 90) << qRgb(43, 72, 87);
    QTest::newRow("warm 250 20 120") << int(QMAVEffectCodes::FilterWarm) << qRgb(250, 20, 120) << qRgb(255, 31, 112);
    QTest::newRow("cool 200 100 50") << int(QMAVEffectCodes::FilterCool) << qRgb(200, 100, 50) << qRgb(176, 100, 56);
    QTest::newRow("cool 30 60 90") << int(QMAVEffectCodes::FilterCool) << qRgb(30, 60, 90) << qRgb(26, 60, 101);
    QTest::newRow("cool 250 20 120") << int(QMAVEffectCodes::FilterCool) << qRgb(250, 20, 120) << qRgb(220, 20, 134);
    QTest::newRow("vivid 200 100 50") << int(QMAVEffectCodes::FilterVivid) << qRgb(200, 100, 50) << qRgb(249, 84, 1);
    QTest::newRow("vivid 30 60 90") << int(QMAVEffectCodes::FilterVivid) << qRgb(30, 60, 90) << qRgb(7, 56, 106);
    QTest::newRow("vivid 250 20 120") << int(QMAVEffectCodes::FilterVivid) << qRgb(250, 20, 120) << qRgb(255, 0, 130);
    QTest::newRow("faded 200 100 50") << int(QMAVEffectCodes::FilterFaded) << qRgb(200, 100, 50) << qRgb(182, 124, 95);
    QTest::newRow("faded 30 60 90") << int(QMAVEffectCodes::FilterFaded) << qRgb(30, 60, 90) << qRgb(74, 91, 108);
    QTest::newRow("faded 250 20 120") << int(QMAVEffectCodes::FilterFaded) << qRgb(250, 20, 120) << qRgb(207, 74, 132);
    QTest::newRow("noir 200 100 50") << int(QMAVEffectCodes::FilterNoir) << qRgb(200, 100, 50) << qRgb(122, 122, 122);
    QTest::newRow("noir 30 60 90") << int(QMAVEffectCodes::FilterNoir) << qRgb(30, 60, 90) << qRgb(11, 11, 11);
    QTest::newRow("noir 250 20 120") << int(QMAVEffectCodes::FilterNoir) << qRgb(250, 20, 120) << qRgb(84, 84, 84);
    QTest::newRow("vintage 200 100 50") << int(QMAVEffectCodes::FilterVintage) << qRgb(200, 100, 50) << qRgb(189, 126, 66);
    QTest::newRow("vintage 30 60 90") << int(QMAVEffectCodes::FilterVintage) << qRgb(30, 60, 90) << qRgb(67, 77, 63);
    QTest::newRow("vintage 250 20 120") << int(QMAVEffectCodes::FilterVintage) << qRgb(250, 20, 120) << qRgb(208, 71, 97);
    QTest::newRow("invert 200 100 50") << int(QMAVEffectCodes::FilterInvert) << qRgb(200, 100, 50) << qRgb(55, 155, 205);
    QTest::newRow("invert 30 60 90") << int(QMAVEffectCodes::FilterInvert) << qRgb(30, 60, 90) << qRgb(225, 195, 165);
    QTest::newRow("invert 250 20 120") << int(QMAVEffectCodes::FilterInvert) << qRgb(250, 20, 120) << qRgb(5, 235, 135);
}

void QMAVEffectLooksTest::colourFiltersFollowTheirFormulas()
{
    QFETCH(int, code);
    QFETCH(QRgb, input);
    QFETCH(QRgb, expected);
    // A flat 4x2 picture gives every pixel the same input, so reading the inner pixel (1, 1) shows
    // the formula's result without any edge effects. Only red, green and blue are compared, not
    // alpha.
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(input);
    QMAVFilterRenderer::apply(code, picture, 1.0);
    const QRgb made = picture.pixel(1, 1);
    // Each channel may be off by at most 2 either way.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    QVERIFY2(near(qRed(made), qRed(expected)) && near(qGreen(made), qGreen(expected))
                 && near(qBlue(made), qBlue(expected)),
             qPrintable(QStringLiteral("made %1, expected %2")
                            .arg(QColor(made).name(), QColor(expected).name())));
}

void QMAVEffectLooksTest::unknownFilterCodesChangeNothing_data()
{
    QTest::addColumn<int>("code");
    // FilterNone, codes just past the colour and shader ranges, a negative code and a large code
    // must all leave the picture untouched.
    QTest::newRow("none") << int(QMAVEffectCodes::FilterNone);
    QTest::newRow("after the colour filters") << int(QMAVEffectCodes::FilterInvert) + 1;
    QTest::newRow("last colour code") << 99;
    QTest::newRow("after the shader filters") << int(QMAVEffectCodes::FilterSharpen) + 1;
    QTest::newRow("negative") << -3;
    QTest::newRow("large") << 100000;
}

void QMAVEffectLooksTest::unknownFilterCodesChangeNothing()
{
    QFETCH(int, code);
    // Each code must also be unknown to isKnownFilter, so the table and the renderer agree on
    // which codes exist.
    QVERIFY(!QMAVEffectCodes::isKnownFilter(code));
    const QImage original = testPattern(kSize, 0);
    QImage picture = original.copy();
    QMAVFilterRenderer::apply(code, picture, 1.0);
    // Equal checksums require the picture to be identical to the original, not merely within a
    // tolerance.
    QCOMPARE(checksum(picture), checksum(original));
}

void QMAVEffectLooksTest::filmGrainChangesFromFrameToFrame()
{
    const QImage original = testPattern(kSize, 0);
    QImage first = original.copy();
    QImage again = original.copy();
    QImage next = original.copy();
    // Two renders at the same time must give identical pixels, so the grain depends only on the
    // time and not on hidden random state. A render one frame later at 30 fps must change over 30%
    // of the pixels by more than 2.
    QMAVFilterRenderer::apply(QMAVEffectCodes::FilterFilmGrain, first, 2.0);
    QMAVFilterRenderer::apply(QMAVEffectCodes::FilterFilmGrain, again, 2.0);
    QMAVFilterRenderer::apply(QMAVEffectCodes::FilterFilmGrain, next, 2.0 + 1.0 / 30.0);
    QCOMPARE(checksum(first), checksum(again));
    QVERIFY(changedShare(first, next, 2) > 0.3);
}

void QMAVEffectLooksTest::everyTransitionRunsFromAToB_data()
{
    QTest::addColumn<int>("code");
    // One data row per table entry, named after the entry, so a failure shows which transition
    // failed.
    for (const auto &entry : QMAVEffectCodes::transitions())
        QTest::newRow(qPrintable(entry.name)) << entry.code;
}

void QMAVEffectLooksTest::everyTransitionRunsFromAToB()
{
    QFETCH(int, code);
    const QImage a = testPattern(kSize, 0);
    const QImage b = testPattern(kSize, 1);
    // compose fills the output images it is given; they start as null images.
    QImage start;
    QImage end;
    QVERIFY(QMAVTransitionRenderer::compose(code, a, b, 0.0, start));
    QVERIFY(QMAVTransitionRenderer::compose(code, a, b, 1.0, end));
    QCOMPARE(start.size(), kSize);
    // At progress 0 the result must match A, and at 1 it must match B, with fewer than 1% of
    // pixels off by more than 6.
    QVERIFY2(changedShare(start, a) < 0.01, qPrintable(QString::number(changedShare(start, a))));
    QVERIFY2(changedShare(end, b) < 0.01, qPrintable(QString::number(changedShare(end, b))));
    // Half way it is neither clip.
    QImage middle;
    QVERIFY(QMAVTransitionRenderer::compose(code, a, b, 0.5, middle));
    // At progress 0.5, over 10% of the pixels must differ both from A and from B.
    QVERIFY2(changedShare(middle, a) > 0.1, qPrintable(QString::number(changedShare(middle, a))));
    QVERIFY2(changedShare(middle, b) > 0.1, qPrintable(QString::number(changedShare(middle, b))));
}

void QMAVEffectLooksTest::everyTransitionIsItsOwnLook()
{
    // Some pairs meet at one moment (at the midpoint a wipe to the left and
    // a clock wipe both show B on the right half), so the look is the
    // pictures at several moments together.
    const QImage a = testPattern(kSize, 0);
    const QImage b = testPattern(kSize, 1);
    // The three moments stack vertically into a 160x270 strip, each frame drawn at its row offset.
    const QList<double> moments{0.3, 0.5, 0.7};
    std::map<int, QImage> looks;
    for (const auto &entry : QMAVEffectCodes::transitions()) {
        QImage strip(kSize.width(), kSize.height() * int(moments.size()), QImage::Format_RGB32);
        QPainter painter(&strip);
        for (int i = 0; i < moments.size(); ++i) {
            QImage out;
            QVERIFY(QMAVTransitionRenderer::compose(entry.code, a, b, moments[i], out));
            painter.drawImage(0, kSize.height() * i, out);
        }
        // The painter is ended before the strip is stored, so the map receives the finished image.
        painter.end();
        looks[entry.code] = strip;
    }
    QCOMPARE(looks.size(), size_t(QMAVEffectCodes::transitions().size()));
    // Pairs must differ in more than 5% of the whole strip, which is a tighter margin than the 10%
    // one-frame check at the midpoint.
    verifyPairwiseDistinct<int>(looks, 0.05, [](const int &code) { return QMAVEffectCodes::transitionName(code); });
}

void QMAVEffectLooksTest::unknownTransitionCodesAreRefused_data()
{
    QTest::addColumn<int>("code");
    // TransitionNone, the code one past TransitionBlurDissolve, and -1 must all be refused.
    QTest::newRow("none") << int(QMAVEffectCodes::TransitionNone);
    QTest::newRow("after the last") << int(QMAVEffectCodes::TransitionBlurDissolve) + 1;
    QTest::newRow("negative") << -1;
}

void QMAVEffectLooksTest::unknownTransitionCodesAreRefused()
{
    QFETCH(int, code);
    const QImage a = testPattern(kSize, 0);
    const QImage b = testPattern(kSize, 1);
    // The output starts as a copy of A, so the checksum comparison catches any write made by a
    // refused compose.
    QImage out = a.copy();
    QVERIFY(!QMAVTransitionRenderer::compose(code, a, b, 0.5, out));
    QCOMPARE(checksum(out), checksum(a));
}

void QMAVEffectLooksTest::everyOverlayIsItsOwnAnimatedLook()
{
    // Overlays are painted over flat grey, so any pixel that moves away from grey belongs to the
    // overlay.
    const QSize size(320, 180);
    QImage plain(size, QImage::Format_RGB32);
    plain.fill(QColor(90, 90, 90));
    // painted draws one overlay by name at a given time onto a fresh copy of the grey picture,
    // with antialiasing and smooth scaling turned on.
    auto painted = [&](const QString &name, double seconds) {
        QImage picture = plain.copy();
        QPainter painter(&picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QMAVOverlayRenderer::paint(name, painter, size, seconds);
        painter.end();
        return picture;
    };
    std::map<QString, QImage> looks;
    for (const QString &name : QMAVEffectCodes::overlays()) {
        const QImage now = painted(name, 1.0);
        const double share = changedShare(now, plain);
        // An overlay must change more than 0.3% of 320x180, which is at least 173 pixels.
        QVERIFY2(share > 0.003, qPrintable(QStringLiteral("%1 covers %2 of the picture").arg(name).arg(share)));
        // Animated: a little later the picture is another, the same time gives the same picture.
        QVERIFY2(changedShare(now, painted(name, 1.4), 2) > 0.001, qPrintable(name));
        // Repainting at the same time must give identical pixels, so the overlay depends only on
        // its name and the time.
        QCOMPARE(checksum(painted(name, 1.0)), checksum(now));
        looks[name] = now;
    }
    QCOMPARE(looks.size(), size_t(QMAVEffectCodes::overlays().size()));
    verifyPairwiseDistinct<QString>(looks, 0.003, [](const QString &name) { return name; });
    // An empty name, "Snow" and a made-up name must all paint nothing.
    for (const QString &unknown : {QString(), QStringLiteral("Snow"), QStringLiteral("no_such_overlay")})
        QCOMPARE(checksum(painted(unknown, 1.0)), checksum(plain));
}

void QMAVEffectLooksTest::everyMaskCutsItsOwnShape()
{
    const QSize size(100, 100);
    std::map<QString, QImage> shapes;
    for (const QString &name : QMAVEffectCodes::masks()) {
        // Each mask name is checked through both maskImage and drawnMask. Both must give a 100x100
        // image that is nearly opaque at the centre.
        for (const QImage &mask : {QMAVShapeImages::maskImage(name, size), QMAVShapeImages::drawnMask(name, size)}) {
            QVERIFY2(!mask.isNull(), qPrintable(name));
            QCOMPARE(mask.size(), size);
            QVERIFY2(qAlpha(mask.pixel(50, 50)) > 200, qPrintable(name));
            // Every shape leaves the top corners (the triangle stands on the bottom ones).
            for (const QPoint &corner : {QPoint(1, 1), QPoint(98, 1)})
                QVERIFY2(qAlpha(mask.pixel(corner)) < 40, qPrintable(name));
        }
        // Only maskImage results take part in the distinctness check, with a 1% margin, which is
        // at least 101 of 10000 pixels.
        shapes[name] = QMAVShapeImages::maskImage(name, size);
    }
    verifyPairwiseDistinct<QString>(shapes, 0.01, [](const QString &name) { return name; });
    // Names outside the mask table give a null image, and so does "Mask_Circle".
    for (const QString &unknown : {QString(), QStringLiteral("no_such_mask"), QStringLiteral("Mask_Circle")})
        QVERIFY(QMAVShapeImages::maskImage(unknown, size).isNull());
}

void QMAVEffectLooksTest::maskKeepsItsProportionsInAnyFrame()
{
    // A circle stays a circle in a wide frame: it fills the frame's width and
    // is cut at the top and the bottom, as the editing box shows it.
    for (const QImage &mask : {QMAVShapeImages::maskImage(QMAVEffectCodes::MaskCircle, QSize(200, 100)),
                               QMAVShapeImages::drawnMask(QMAVEffectCodes::MaskCircle, QSize(200, 100))}) {
        // The same 200x100 checks run on both the maskImage and the drawnMask result.
        QCOMPARE(mask.size(), QSize(200, 100));
        QVERIFY(qAlpha(mask.pixel(100, 50)) > 200);
        QVERIFY(qAlpha(mask.pixel(100, 1)) > 200); // the circle runs past the top edge
        QVERIFY(qAlpha(mask.pixel(5, 50)) > 200);  // and reaches the sides
        QVERIFY(qAlpha(mask.pixel(15, 15)) > 200); // where a stretched ellipse would not reach
        QVERIFY(qAlpha(mask.pixel(2, 2)) < 40);    // but not the corners
        QVERIFY(qAlpha(mask.pixel(197, 97)) < 40);
    }
}

void QMAVEffectLooksTest::everyTextBackgroundIsItsOwnPicture()
{
    const QSize size(200, 60);
    // The comparison base is a fully transparent frame, so any pixel a background draws counts
    // against it.
    const QImage empty = [&] {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }();
    std::map<QString, QImage> pictures;
    for (const QString &name : QMAVEffectCodes::textBackgrounds()) {
        const QImage picture = QMAVShapeImages::backgroundImage(name, size);
        QVERIFY2(!picture.isNull(), qPrintable(name));
        QCOMPARE(picture.size(), size);
        const double share = changedShare(picture, empty);
        // Each background must cover more than 3% of its 200x60 frame, that is more than 360
        // pixels.
        QVERIFY2(share > 0.03, qPrintable(QStringLiteral("%1 covers %2 of its frame").arg(name).arg(share)));
        pictures[name] = picture;
    }
    // Backgrounds must differ pairwise in more than 5% of their pixels, which is a stricter margin
    // than the one used for masks.
    verifyPairwiseDistinct<QString>(pictures, 0.05, [](const QString &name) { return name; });
    QVERIFY(QMAVShapeImages::backgroundImage(QStringLiteral("no_such_background"), size).isNull());
}

void QMAVEffectLooksTest::resourcePicturesServeOnlyKnownNames()
{
    // Application images exist for many names; only the listed ones are masks or backgrounds.
    QImage square(8, 8, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::white);
    // The provider is replaced by one that returns the same 8x8 white square for any name. This
    // isolates the name check from the real resource folder.
    QMAVShapeImages::setResourceProvider([square](const QString &) { return square; });
    const QSize size(40, 20);
    const QImage mask = QMAVShapeImages::maskImage(QMAVEffectCodes::MaskCircle, size);
    const QImage background = QMAVShapeImages::backgroundImage(QMAVEffectCodes::TextBgBanner, size);
    const QImage strangerMask = QMAVShapeImages::maskImage(QStringLiteral("masktile_circle"), size);
    const QImage strangerBackground = QMAVShapeImages::backgroundImage(QStringLiteral("text_plain_title"), size);
    // The real provider is restored before any check runs, because a failing QCOMPARE returns from
    // the slot and would otherwise leave the stub in place for later tests.
    QMAVShapeImages::setResourceProvider(ResourceFolder::imageNamed);
    // Known names take the resource picture (here a white square filling the size).
    QCOMPARE(mask.size(), size);
    // A full alpha of 255 at (1, 1) in a 40x20 result shows that the 8x8 square was used and
    // filled the requested size.
    QCOMPARE(qAlpha(mask.pixel(1, 1)), 255);
    QCOMPARE(background.size(), size);
    QCOMPARE(qAlpha(background.pixel(1, 1)), 255);
    // Names the provider would serve, but that are not in the mask or background lists, still give
    // null images.
    QVERIFY(strangerMask.isNull());
    QVERIFY(strangerBackground.isNull());
}

void QMAVEffectLooksTest::everyMotionMovesALayerItsOwnWay()
{
    const QString path = m_media.filePath(QStringLiteral("pattern.png"));
    // The 320x180 pattern is saved as a PNG so that a photo layer can load it from a file path.
    QVERIFY(testPattern(QSize(320, 180), 0).save(path));
    // The layer takes the middle of the 16:9 picture for 4 s; the pictures
    // at several moments together are the motion's look.
    const QList<double> moments{0.15, 0.5, 1.5, 2.5, 3.8};
    const QSize size(256, 144);
    // film builds a project holding one layer that uses the given motion, and composes it at each
    // moment into a 256x720 strip. The builder is reset first so layers from earlier calls do not
    // pile up.
    auto film = [&](int code) {
        QMAVBuilder::resetSharedInstanceForTests();
        auto layer = QMAVPhotoLayerItem::initWithAssetURL_atTime(url(path), at600(0));
        layer->setFrame(QRectF(320, 180, 640, 360));
        layer->setAnimationType(code);
        QMAVBuilder::sharedInstance().addAsset(layer);
        // One snapshot of the builder is taken per film and then composed at every moment.
        const auto snap = snapshot();
        QMAVCompositor compositor;
        QImage strip(size.width(), size.height() * int(moments.size()), QImage::Format_RGB32);
        QPainter painter(&strip);
        for (int i = 0; i < moments.size(); ++i)
            painter.drawImage(0, size.height() * i, compositor.compose(*snap, moments[i], size));
        painter.end();
        return strip;
    };
    // The film with no motion is the baseline that every motion must move away from.
    const QImage still = film(QMAVEffectCodes::MotionNone);
    std::map<int, QImage> looks;
    for (const auto &entry : QMAVEffectCodes::motions()) {
        looks[entry.code] = film(entry.code);
        // Each motion must change more than 1% of the strip compared with the still film.
        const double share = changedShare(looks[entry.code], still);
        QVERIFY2(share > 0.01, qPrintable(QStringLiteral("%1 changes %2 of the pictures").arg(entry.name).arg(share)));
    }
    verifyPairwiseDistinct<int>(looks, 0.01, [](const int &code) { return QMAVEffectCodes::motionName(code); });
    // Codes of -1, one past MotionPulse and 500 must render bit for bit like the still film.
    for (int unknown : {-1, int(QMAVEffectCodes::MotionPulse) + 1, 500})
        QCOMPARE(checksum(film(unknown)), checksum(still));
}

void QMAVEffectLooksTest::kenBurnsMovesStayInTheirFrameAndEntrancesSettle()
{
    const QString path = m_media.filePath(QStringLiteral("white.png"));
    QImage white(160, 90, QImage::Format_RGB32);
    white.fill(Qt::white);
    QVERIFY(white.save(path));
    const QSize size(256, 144);
    // frameAt renders a single 256x144 picture of a white layer at one moment, with a fresh
    // builder on each call.
    auto frameAt = [&](int code, double seconds) {
        QMAVBuilder::resetSharedInstanceForTests();
        auto layer = QMAVPhotoLayerItem::initWithAssetURL_atTime(url(path), at600(0));
        layer->setFrame(QRectF(320, 180, 640, 360)); // pixels x 64–192, y 36–108
        layer->setAnimationType(code);
        QMAVBuilder::sharedInstance().addAsset(layer);
        QMAVCompositor compositor;
        return compositor.compose(*snapshot(), seconds, size);
    };
    // around is the whole output, and frame is where the layer's rect lands at 256x144.
    const QRect around(0, 0, 256, 144);
    const QRect frame(64, 36, 128, 72);
    // The count of pixels inside the frame while the layer is at rest is the coverage every zoom
    // and pan must keep.
    const int inFrame = litPixels(frameAt(QMAVEffectCodes::MotionNone, 2.0), frame);
    for (int code : {QMAVEffectCodes::MotionZoomIn, QMAVEffectCodes::MotionZoomOut, QMAVEffectCodes::MotionPanLeft,
                     QMAVEffectCodes::MotionPanRight, QMAVEffectCodes::MotionPanUp, QMAVEffectCodes::MotionPanDown}) {
        for (double t : {0.2, 2.0, 3.9}) {
            const QImage picture = frameAt(code, t);
            // Nothing outside the frame; the frame stays covered.
            QCOMPARE(litPixels(picture, around) - litPixels(picture, frame), 0);
            // Inside the frame, up to 2 x (128 + 72) = 400 pixels may be lost, which is one ring
            // around the frame's edge; the rest stays covered at every moment.
            QVERIFY2(litPixels(picture, frame) >= inFrame - 2 * (frame.width() + frame.height()),
                     qPrintable(QStringLiteral("%1 at %2").arg(QMAVEffectCodes::motionName(code)).arg(t)));
        }
    }
    // Entrances must have settled by 2 s into a picture identical to the still one, yet still look
    // different at 0.3 s.
    const QByteArray resting = checksum(frameAt(QMAVEffectCodes::MotionNone, 2.0));
    for (int code : {QMAVEffectCodes::MotionFadeIn, QMAVEffectCodes::MotionPopIn, QMAVEffectCodes::MotionSlideInLeft,
                     QMAVEffectCodes::MotionSlideInBottom, QMAVEffectCodes::MotionSpinIn}) {
        QCOMPARE(checksum(frameAt(code, 2.0)), resting);
        QVERIFY(checksum(frameAt(code, 0.3)) != resting);
    }
}

OVRIN_TEST_MAIN(QMAVEffectLooksTest)
#include "tst_QMAVEffectLooks.moc"
