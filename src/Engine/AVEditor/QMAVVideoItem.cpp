/*
 * A main-track video clip whose own state is whether its sound has been split off into an audio
 * item. separateAudio makes that item and sets the flag, the flag is archived with the rest of the
 * clip, and restoring from a snapshot keeps the current flag.
 */
#include "Engine/AVEditor/QMAVVideoItem.h"

#include "Engine/AVEditor/QMAVArchiveKeys.h"
#include "Engine/AVEditor/QMAVAudioItem.h"
#include "Engine/AVEditor/QMAVItemArchive.h"

QMAVVideoItem::QMAVVideoItem()
{
    // The factory places the item again at its requested time once the source is set.
    placeNewItem(kCMTimeZero);
}

std::shared_ptr<QMAVVideoItem> QMAVVideoItem::initWithAssetURL_atTime(const QUrl &url, const CMTime &atTime)
{
    auto item = std::make_shared<QMAVVideoItem>();
    item->setSource(url);
    item->placeNewItem(atTime);
    return item;
}

std::shared_ptr<QMAVVideoItem> QMAVVideoItem::initWithCoder(const KeyedUnarchiver &coder)
{
    auto item = std::make_shared<QMAVVideoItem>();
    item->decodeWithCoder(coder);
    return item;
}

QMAVBaseItemPtr QMAVVideoItem::copy() const
{
    return QMAVBaseItemPtr(new QMAVVideoItem(*this));
}

void QMAVVideoItem::setIsSeparatedAudio(bool separated)
{
    // An unchanged flag returns early, so compositionDidChange fires only on a real change.
    if (separated == m_isSeparatedAudio)
        return;
    m_isSeparatedAudio = separated;
    compositionDidChange();
}

std::shared_ptr<QMAVAudioItem> QMAVVideoItem::separateAudio()
{
    if (m_isSeparatedAudio || !containAudio())
        return nullptr;
    auto audio = std::make_shared<QMAVAudioItem>();
    // The audio item takes the clip's source and timing before the flag is set, so it is built
    // while the clip is still unseparated.
    adoptSourceAndTiming(*audio, *this);
    setIsSeparatedAudio(true);
    return audio;
}

void QMAVVideoItem::encodeWithCoder(KeyedArchiver &coder) const
{
    QMAVMainItem::encodeWithCoder(coder);
    coder.encodeBool(QMAVArchiveKeys::isSeparatedAudio, m_isSeparatedAudio);
}

void QMAVVideoItem::decodeWithCoder(const KeyedUnarchiver &coder)
{
    QMAVMainItem::decodeWithCoder(coder);
    // An archive without the key keeps the current value, which is false for a newly made item.
    if (const auto value = QMAVItemArchive::readBool(coder, QMAVArchiveKeys::isSeparatedAudio))
        m_isSeparatedAudio = *value;
}

bool QMAVVideoItem::restoreFrom(const QMAVBaseItem &snapshot)
{
    const QMAVVideoItem *same = sameClass(*this, snapshot);
    if (!same)
        return false;
    // A sound split off since the snapshot lives on as its own clip: the
    // clip keeps it separated, or the sound would play twice.
    const bool separated = m_isSeparatedAudio;
    // When the snapshot is this very item, the assignment is skipped.
    if (same != this)
        *this = *same;
    m_isSeparatedAudio = separated;
    restoredFromSnapshot();
    return true;
}
