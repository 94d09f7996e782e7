/*
 * Serves as data source and delegate for a 110 × 110 tile grid built from the animation list read
 * at wake. A tile's centre button becomes an add-to-track post and a double-click becomes a player
 * preview. Both act only when the clip's local file checks out. A language change reloads the grid
 * from the same list.
 */
#include "Library/QMAnimationLibraryView.h"

#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Library/GVGridView.h"
#include "Library/GVGridViewItem.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"

#include <QPointer>

QMAnimationLibraryView::QMAnimationLibraryView(QWidget *parent)
    : QMLibraryPaneView(parent)
{
}

void QMAnimationLibraryView::awakeFromNib()
{
    QMLibraryPaneView::awakeFromNib();
    // The list is read only here; later grid reloads reuse this copy.
    m_animations = QMPlistHelper::instance().animationArray();
    GVGridView *grid = installTileGrid(this, this, QSizeF(110, 110), libraryTileLooks(false));
    grid->reloadData();
    // This must come after installTileGrid, because installGridView always clears the
    // empty-picture flag.
    setShowsEmptyPicture(m_animations.isEmpty());
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NotificationLangrageChange,
                                                    [grid](const Notification &) { grid->reloadData(); });
}

qint64 QMAnimationLibraryView::gridView_numberOfItemsInSection(GVGridView *, qint64)
{
    return m_animations.size();
}

GVGridViewItem *QMAnimationLibraryView::gridView_itemAtIndex_inSection(GVGridView *grid, qint64 index, qint64)
{
    // An out-of-range index yields null rather than a tile.
    if (index < 0 || index >= m_animations.size())
        return nullptr;
    GVGridViewItem *item = reusableTile(grid);
    const QMReAnimationEntityPtr clip = m_animations.at(index);
    item->setModel(QMMaterialEntityPtr(clip));
    item->setItemTitle(clip->sourceName());
    item->setToolTip(clip->sourceName());
    item->setSelectable(true);
    // needDownLoad shows the corner badge at rest and the add button under the pointer.
    item->setNeedDownLoad(true);
    item->setHoverImageName(QStringLiteral("addIcons"));
    // A pooled tile keeps this block. The QPointer makes a click after the view is destroyed do
    // nothing, and the block holds its own copy of the clip.
    QPointer<QMAnimationLibraryView> self(this);
    item->setClickBlock([self, clip] {
        // Until checkLocalFile passes, a click adds nothing.
        if (self && clip->checkLocalFile())
            self->addClipToTrack(clip->previewPath());
    });
    return item;
}

void QMAnimationLibraryView::gridView_didDoubleClickItemAtIndex_inSection(GVGridView *, qint64 index, qint64)
{
    // The index is checked before both lookups, and a clip whose local file fails the check is not
    // previewed.
    if (index >= 0 && index < m_animations.size() && m_animations.at(index)->checkLocalFile())
        QMAVVideoPlayer::sharedInstance().playWithPreViewSource_autoPlay(m_animations.at(index)->previewPath(), true);
}

bool QMAnimationLibraryView::addClipToTrack(const QString &localPath)
{
    if (localPath.isEmpty())
        return false;
    // The post has no object. The timeline reads the track code and the path from the info map.
    NotificationCenter::defaultCenter().postNotificationName(
        NotificationNames::NotificationAddToTrack, QVariant(),
        {{NotificationKeys::resourceType, QVariant::fromValue<QMAVTrackCodeValue>(trackCodeValue(QMAVTrackCode::MainVideo))},
         {NotificationKeys::resourcePath, localPath}});
    return true;
}
