/*
 * Builds snapshots from the builder. capture() reads the main track, the picture layers and the
 * other assets, copies each item through its copy(), and records where it sits on the timeline in
 * seconds. empty() gives a snapshot with the default ratio and play size and no content. One
 * shared lambda gathers the sounds from main clips, layers and audio assets. Items whose length is
 * zero or less are left out of every list. mainClipIndexAt finds a main clip by binary search,
 * which relies on the clips being in timeline order, side by side.
 */
#include "Engine/AVEditor/QMAVRenderSnapshot.h"

#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVBuilder.h"
#include "Engine/AVEditor/QMAVDefaultSettings.h"
#include "Engine/AVEditor/QMAVFilterItem.h"
#include "Engine/AVEditor/QMAVOverLayerItem.h"
#include "Engine/AVEditor/QMAVPhotoItem.h"
#include "Engine/AVEditor/QMAVPhotoLayerItem.h"
#include "Engine/AVEditor/QMAVRichTextItem.h"
#include "Engine/AVEditor/QMAVTextLayerItem.h"
#include "Engine/AVEditor/QMAVVideoItem.h"
#include "Engine/AVEditor/QMAVVideoStackItem.h"

#include <algorithm>

namespace {

double seconds(const CMTime &time)
{
    // A timescale of zero or less gives 0 s instead of dividing by it; for example, value 1200 at
    // timescale 600 is 2.0 s.
    return time.timescale > 0 ? double(time.value) / double(time.timescale) : 0.0;
}

template <typename T>
std::shared_ptr<const T> copyAs(const QMAVBaseItem &item)
{
    // Answers null when the copy is not a T, and the callers skip that item.
    return std::dynamic_pointer_cast<const T>(std::const_pointer_cast<const QMAVBaseItem>(item.copy()));
}

// The sound of an item, when it plays at all.
bool hasOwnSound(const QMAVBaseItem &item)
{
    if (item.assetPath().isEmpty() || !item.containAudio())
        return false;
    // A video whose audio is separated adds no sound of its own.
    if (const auto *video = dynamic_cast<const QMAVVideoItem *>(&item))
        return !video->isSeparatedAudio();
    // Of the other kinds, only audio items and stacked videos count; every other kind answers
    // false.
    return dynamic_cast<const QMAVAudioItem *>(&item) || dynamic_cast<const QMAVVideoStackItem *>(&item);
}

// A title without the layers the preview shows by other means.
std::shared_ptr<const QMAVRichTextItem> titleCopy(const QMAVRichTextItem &title,
                                                 const QSet<const QMAVBaseItem *> &hidden)
{
    auto copy = std::dynamic_pointer_cast<QMAVRichTextItem>(title.copy());
    if (!copy)
        return {};
    const auto originals = title.textArray();
    auto layers = copy->textArray();
    QList<std::shared_ptr<QMAVTextLayerItem>> kept;
    // Layers are matched to the originals by index, because the copy's layers are new objects
    // whose pointers the hidden set cannot contain; the loop stops at the shorter list.
    for (qsizetype i = 0; i < layers.size() && i < originals.size(); ++i)
        if (!hidden.contains(originals[i].get()))
            kept << layers[i];
    copy->setTextArray(kept);
    // The copy loses its background layer only when the original's background layer is hidden.
    if (title.photoLayer() && hidden.contains(title.photoLayer().get()))
        copy->setPhotoLayer(nullptr);
    return copy;
}

} // namespace

QMAVRenderSnapshotPtr QMAVRenderSnapshot::empty()
{
    auto snapshot = std::shared_ptr<QMAVRenderSnapshot>(new QMAVRenderSnapshot);
    // Both ends stay 0 and every list stays empty, so the composition has no length.
    snapshot->m_ratio = QMAVDefaultSettings::editFrameRatio();
    snapshot->m_playFrameSize = QMAVDefaultSettings::playFrameSize();
    return snapshot;
}

QMAVRenderSnapshotPtr QMAVRenderSnapshot::capture(const QMAVBuilder &builder, const CaptureOptions &options)
{
    auto snapshot = std::shared_ptr<QMAVRenderSnapshot>(new QMAVRenderSnapshot);
    snapshot->m_ratio = builder.preViewRatio();
    // The play size follows the builder's ratio, not the default ratio.
    snapshot->m_playFrameSize = QMAVDefaultSettings::playFrameSizeForRatio(snapshot->m_ratio);
    snapshot->m_visualEnd = seconds(builder.maxVideoTimeDuration());
    snapshot->m_totalEnd = seconds(builder.totalDuration());
    const auto &hidden = options.hiddenItems;

    auto addSound = [&](const QMAVBaseItem &item) {
        // A silenced item adds no sound, whichever list it comes from.
        if (!hasOwnSound(item) || builder.isItemSilenced(item))
            return;
        Sound sound;
        sound.path = item.assetPath();
        sound.start = seconds(item.startTime());
        sound.length = seconds(item.timeRange().duration);
        sound.sourceStart = seconds(item.sourceRange().start);
        sound.speed = item.speed();
        sound.gain = item.gain();
        sound.fadeIn = item.fadeIn();
        sound.fadeOut = item.fadeOut();
        // A sound with no length, or with a gain of zero or below, is skipped.
        if (sound.length > 0.0 && sound.gain > 0.0)
            snapshot->m_sounds.push_back(sound);
    };

    const QMAVBuilder::EditLook look = builder.editLook();
    for (const QMAVBaseItemPtr &item : builder.mainTrackItems()) {
        auto copy = copyAs<QMAVMainItem>(*item);
        if (!copy)
            continue;
        // Only the item being edited gets the edit look, and only when at least one of its two
        // switches is set.
        if (item == builder.editItem() && (look.defaultRotation || look.withoutCrop)) {
            // The capture's own copy takes the edit's look; the item stays as it is.
            auto shown = std::const_pointer_cast<QMAVMainItem>(copy);
            if (look.defaultRotation)
                shown->setRadians(shown->defaultRadians());
            if (look.withoutCrop)
                shown->setCropFrame(QRectF());
        }
        MainClip clip;
        clip.item = copy;
        clip.start = seconds(item->startTime());
        clip.length = seconds(item->timeRange().duration);
        clip.sourceStart = seconds(item->sourceRange().start);
        clip.speed = item->speed();
        clip.isPhoto = dynamic_cast<const QMAVPhotoItem *>(item.get()) != nullptr;
        if (clip.length > 0.0)
            snapshot->m_mainClips.push_back(clip);
        addSound(*item);
    }

    // Layers: the given order first, then the rest in the order of registration.
    std::vector<QMAVBaseItemPtr> layerItems;
    // A given order takes the place of the builder's; from it, only overlay-picture items the
    // builder still contains are taken, each once.
    const std::vector<QMAVBaseItemPtr> &order = options.layerOrder.empty() ? builder.layerOrder() : options.layerOrder;
    for (const QMAVBaseItemPtr &item : order)
        if (item && item->trackCode() == QMAVTrackCode::OverlayPicture && builder.containsAsset(item)
            && std::find(layerItems.begin(), layerItems.end(), item) == layerItems.end())
            layerItems.push_back(item);
    // Every overlay-picture asset not yet listed follows in builder.assets() order, so a layer
    // missing from the order is still drawn.
    for (const QMAVBaseItemPtr &item : builder.assets())
        if (item->trackCode() == QMAVTrackCode::OverlayPicture
            && std::find(layerItems.begin(), layerItems.end(), item) == layerItems.end())
            layerItems.push_back(item);
    for (const QMAVBaseItemPtr &item : layerItems) {
        // The sound is added before the hidden check, so a hidden layer stays audible.
        addSound(*item);
        if (hidden.contains(item.get()))
            continue;
        auto copy = copyAs<QMAVBaseStackItem>(*item);
        if (!copy)
            continue;
        Layer layer;
        layer.item = copy;
        layer.start = seconds(item->startTime());
        layer.length = seconds(item->timeRange().duration);
        layer.sourceStart = seconds(item->sourceRange().start);
        layer.speed = item->speed();
        layer.isVideo = dynamic_cast<const QMAVVideoStackItem *>(item.get()) != nullptr;
        if (layer.length > 0.0)
            snapshot->m_layers.push_back(layer);
    }

    // A second pass over the assets picks out titles, filters, overlays and audio items by their
    // dynamic type.
    for (const QMAVBaseItemPtr &item : builder.assets()) {
        const double start = seconds(item->startTime());
        const double length = seconds(item->timeRange().duration);
        if (const auto *title = dynamic_cast<const QMAVRichTextItem *>(item.get())) {
            // A hidden title is dropped whole; titleCopy removes the hidden layers inside a title
            // that is shown.
            if (hidden.contains(title) || length <= 0.0)
                continue;
            // A failed copy adds no title.
            if (auto copy = titleCopy(*title, hidden))
                snapshot->m_titles.push_back(Title{copy, start, length});
        } else if (const auto *filter = dynamic_cast<const QMAVFilterItem *>(item.get())) {
            if (length > 0.0)
                snapshot->m_filters.push_back(Filter{filter->filterType(), start, length});
        } else if (const auto *overlay = dynamic_cast<const QMAVOverLayerItem *>(item.get())) {
            if (length > 0.0)
                snapshot->m_overlays.push_back(Overlay{overlay->sourceName(), start, length});
        } else if (dynamic_cast<const QMAVAudioItem *>(item.get())) {
            addSound(*item);
        }
    }
    return snapshot;
}

int QMAVRenderSnapshot::mainClipIndexAt(double seconds) const
{
    // Clips stand side by side in order; the first whose end lies after the time.
    const auto it = std::upper_bound(m_mainClips.begin(), m_mainClips.end(), seconds,
                                     [](double t, const MainClip &clip) { return t < clip.end(); });
    // A time past the last end, or in a gap before the found clip's start, shows no clip and gives
    // -1; with clips at 0–2 s and 3–5 s, 2.5 gives -1.
    if (it == m_mainClips.end() || seconds < it->start)
        return -1;
    return int(it - m_mainClips.begin());
}
