/*
 * Lets engine item tests run without real media files and compare two items field by field.
 * FakeAssets swaps the asset probe's provider for a lambda that looks paths up in its own hash,
 * and puts the default provider back when it is destroyed. The clipInfo, soundInfo and stillInfo
 * builders fill the QMAVAssetInfo values that tests register with add(). t600 and r600 build times
 * and ranges in kEngineTimescale ticks. differences() checks the base fields first, then each
 * subclass section that applies to both items, and recurses into rich-text layers.
 * QVERIFY_SAME_FIELDS turns that list into one failure message.
 */
#pragma once

// Shared by the engine item tests: a probe that answers from a table instead
// of reading files, and a field-by-field comparison of two items.

#include "Engine/AVEditor/QMAVAssetProbe.h"
#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"

#include <QHash>
#include <QStringList>

// Readable QCOMPARE failures for media times (found by argument-dependent lookup).
inline char *toString(const CMTime &time)
{
    // QTest takes ownership of the returned string and frees it with delete[], so the text is
    // copied with qstrdup rather than returned from a temporary QString.
    return qstrdup(qPrintable(time.description()));
}

inline char *toString(const CMTimeRange &range)
{
    // Prints the range as start and duration, not start and end, so a wrong length shows up as the
    // second number.
    return qstrdup(qPrintable(QStringLiteral("(%1, %2)").arg(range.start.description(), range.duration.description())));
}

namespace ItemTestSupport {

/** Installs a probe answering from a table for as long as it lives; unknown paths are invalid. */
class FakeAssets
{
public:
    FakeAssets()
    {
        // The lambda captures this, so every probe lookup reads this object's hash. The object
        // must outlive every probe call, and copying is deleted so no copy holds a dangling
        // capture. A path never added gets a default-constructed info from value().
        QMAVAssetProbe::setProvider([this](const QString &path) { return m_assets.value(path); });
    }
    // Restores the normal provider, so later tests go back to reading real files.
    ~FakeAssets() { QMAVAssetProbe::resetProvider(); }
    FakeAssets(const FakeAssets &) = delete;
    FakeAssets &operator=(const FakeAssets &) = delete;

    // Keys on the exact path string, and QHash::insert replaces any earlier entry for the same
    // path. The returned URL is what items are given, so the probe must see the same path back.
    QUrl add(const QString &path, const QMAVAssetInfo &info)
    {
        m_assets.insert(path, info);
        return QUrl::fromLocalFile(path);
    }
    // After removal, later probes of this path get the same default info as a path never added.
    void remove(const QString &path) { m_assets.remove(path); }

private:
    QHash<QString, QMAVAssetInfo> m_assets;
};

// The length is counted in kEngineTimescale ticks. Only the fields set here differ from the
// defaults; isStill keeps its default.
inline QMAVAssetInfo clipInfo(int64_t lengthAt600, bool withAudio = true, QSize size = QSize(1920, 1080),
                              int rotationDegrees = 0)
{
    QMAVAssetInfo info;
    info.valid = true;
    info.duration = CMTimeMake(lengthAt600, kEngineTimescale);
    info.hasVideo = true;
    info.hasAudio = withAudio;
    info.naturalSize = size;
    info.rotationDegrees = rotationDegrees;
    return info;
}

// Audio-only: hasVideo and naturalSize keep their defaults.
inline QMAVAssetInfo soundInfo(int64_t lengthAt600)
{
    QMAVAssetInfo info;
    info.valid = true;
    info.duration = CMTimeMake(lengthAt600, kEngineTimescale);
    info.hasAudio = true;
    return info;
}

// Stills get no duration; only validity, video, the still flag and the size are set.
inline QMAVAssetInfo stillInfo(QSize size)
{
    QMAVAssetInfo info;
    info.valid = true;
    info.hasVideo = true;
    info.isStill = true;
    info.naturalSize = size;
    return info;
}

inline CMTime t600(int64_t value)
{
    return CMTimeMake(value, kEngineTimescale);
}

// The second argument is a length, not an end: r600(600, 300) starts at tick 600 and runs to tick
// 900.
inline CMTimeRange r600(int64_t start, int64_t length)
{
    return CMTimeRange{t600(start), t600(length)};
}

/** Every field of two items, one line per difference; empty when they hold the same values. */
inline QStringList differences(const QMAVBaseItem &a, const QMAVBaseItem &b)
{
    QStringList out;
    // Uses !(x == y) so a field type only needs operator==. Only the field name is recorded, not
    // the two values.
    auto check = [&out](const char *name, const auto &x, const auto &y) {
        if (!(x == y))
            out << QString::fromLatin1(name);
    };
    // The class is compared first because the subclass sections below run only when both items
    // share that type. A type mismatch would otherwise skip those fields silently and report
    // nothing for them.
    check("class", a.archiveClassName(), b.archiveClassName());
    check("assetUrl", a.assetUrl(), b.assetUrl());
    check("asset", a.asset(), b.asset());
    check("trackID", a.trackID(), b.trackID());
    check("startTime", a.startTime(), b.startTime());
    check("timeRange", a.timeRange(), b.timeRange());
    check("speed", a.speed(), b.speed());
    check("volume", a.volume(), b.volume());
    check("fadeIn", a.fadeIn(), b.fadeIn());
    check("fadeOut", a.fadeOut(), b.fadeOut());
    check("muted", a.muted(), b.muted());

    // If only one item is a QMAVMainItem, this whole section is skipped; the "class" entry above
    // is what reports that.
    const auto *mainA = dynamic_cast<const QMAVMainItem *>(&a);
    const auto *mainB = dynamic_cast<const QMAVMainItem *>(&b);
    if (mainA && mainB) {
        check("transitionType", mainA->transitionType(), mainB->transitionType());
        check("radians", mainA->radians(), mainB->radians());
        check("defaultRadians", mainA->defaultRadians(), mainB->defaultRadians());
        check("flipHorizontal", mainA->flipHorizontal(), mainB->flipHorizontal());
        check("flipVertical", mainA->flipVertical(), mainB->flipVertical());
        check("contrast", mainA->contrast(), mainB->contrast());
        check("saturation", mainA->saturation(), mainB->saturation());
        check("brightness", mainA->brightness(), mainB->brightness());
        check("hue", mainA->hue(), mainB->hue());
        check("cropFrame", mainA->cropFrame(), mainB->cropFrame());
        check("scaleSize", mainA->scaleSize(), mainB->scaleSize());
        check("keepAspectRatio", mainA->keepAspectRatio(), mainB->keepAspectRatio());
        check("gaussAreas", mainA->gaussAreas(), mainB->gaussAreas());
        check("gaussLevel", mainA->gaussLevel(), mainB->gaussLevel());
        check("animationType", mainA->animationType(), mainB->animationType());
    }
    const auto *videoA = dynamic_cast<const QMAVVideoItem *>(&a);
    const auto *videoB = dynamic_cast<const QMAVVideoItem *>(&b);
    if (videoA && videoB)
        check("isSeparatedAudio", videoA->isSeparatedAudio(), videoB->isSeparatedAudio());

    const auto *stackA = dynamic_cast<const QMAVBaseStackItem *>(&a);
    const auto *stackB = dynamic_cast<const QMAVBaseStackItem *>(&b);
    if (stackA && stackB) {
        check("frame", stackA->frame(), stackB->frame());
        check("maskImageName", stackA->maskImageName(), stackB->maskImageName());
        check("animationType", stackA->animationType(), stackB->animationType());
    }
    const auto *photoLayerA = dynamic_cast<const QMAVPhotoLayerItem *>(&a);
    const auto *photoLayerB = dynamic_cast<const QMAVPhotoLayerItem *>(&b);
    if (photoLayerA && photoLayerB)
        check("imageName", photoLayerA->imageName(), photoLayerB->imageName());

    const auto *textA = dynamic_cast<const QMAVTextLayerItem *>(&a);
    const auto *textB = dynamic_cast<const QMAVTextLayerItem *>(&b);
    if (textA && textB) {
        check("text", textA->text(), textB->text());
        check("fontName", textA->fontName(), textB->fontName());
        check("fontSize", textA->fontSize(), textB->fontSize());
        check("font", textA->font().toString(), textB->font().toString());
        check("color", textA->color(), textB->color());
        check("isBoldFont", textA->isBoldFont(), textB->isBoldFont());
        check("isItalicFont", textA->isItalicFont(), textB->isItalicFont());
        check("haveUnderLine", textA->haveUnderLine(), textB->haveUnderLine());
        check("alignmentMode", textA->alignmentMode(), textB->alignmentMode());
        check("textShadow", textA->textShadow(), textB->textShadow());
        check("bgRadius", textA->bgRadius(), textB->bgRadius());
    }

    const auto *richA = dynamic_cast<const QMAVRichTextItem *>(&a);
    const auto *richB = dynamic_cast<const QMAVRichTextItem *>(&b);
    if (richA && richB) {
        check("title", richA->title(), richB->title());
        check("bgImageName", richA->bgImageName(), richB->bgImageName());
        // Layers are compared by position. A size mismatch reports only "textArray.size", and no
        // layer contents are compared in that case.
        const auto layersA = richA->textArray();
        const auto layersB = richB->textArray();
        if (layersA.size() != layersB.size()) {
            out << QStringLiteral("textArray.size");
        } else {
            // Recursion prefixes each nested name, so a colour difference in the second layer
            // reads "textArray[1].color".
            for (qsizetype i = 0; i < layersA.size(); ++i)
                for (const QString &d : differences(*layersA[i], *layersB[i]))
                    out << QStringLiteral("textArray[%1].%2").arg(i).arg(d);
        }
        // A layer on one side only is reported as "photoLayer". When both sides have none, nothing
        // is added. When both have one, its fields are compared with a "photoLayer." prefix.
        if (bool(richA->photoLayer()) != bool(richB->photoLayer()))
            out << QStringLiteral("photoLayer");
        else if (richA->photoLayer())
            for (const QString &d : differences(*richA->photoLayer(), *richB->photoLayer()))
                out << QStringLiteral("photoLayer.%1").arg(d);
    }
    const auto *filterA = dynamic_cast<const QMAVFilterItem *>(&a);
    const auto *filterB = dynamic_cast<const QMAVFilterItem *>(&b);
    if (filterA && filterB) {
        check("title", filterA->title(), filterB->title());
        check("filterType", filterA->filterType(), filterB->filterType());
    }
    const auto *overlayA = dynamic_cast<const QMAVOverLayerItem *>(&a);
    const auto *overlayB = dynamic_cast<const QMAVOverLayerItem *>(&b);
    if (overlayA && overlayB)
        check("sourceName", overlayA->sourceName(), overlayB->sourceName());
    // Names come out in check order, which sets the order the failure message lists them in.
    return out;
}

} // namespace ItemTestSupport

/** Fails with the names of the differing fields. */
#define QVERIFY_SAME_FIELDS(a, b)                                                  \
    do {                                                                           \
        const QStringList differing_ = ItemTestSupport::differences((a), (b));     \
        QVERIFY2(differing_.isEmpty(), qPrintable(differing_.join(QLatin1String(", ")))); \
    } while (false)
