#include "Library/QMAnimationLibraryView.h"

#include "Engine/AVEditor/QMAVTrackCode.h"
#include "Engine/AVEditor/QMAVVideoPlayer.h"
#include "Library/GVGridView.h"
#include "Library/GVGridViewItem.h"
#include "Model/QMAnimationDownloadManager.h"
#include "Model/QMAnimationThumbnailCache.h"
#include "Platform/NotificationCenter.h"
#include "Platform/NotificationNames.h"
#include "Utils/AppSettings.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcAnimationLibrary, "ovrin.library.animations")

namespace {
const QString kNoticeKey = QStringLiteral("animation_catalogue_unavailable");

QString tooltipFor(const QMReAnimationEntityPtr &clip)
{
    QString text = QStringLiteral("%1\n%2\n%3").arg(clip->sourceName(), clip->videoSize(), clip->videoFormat());
    text.remove(QLatin1Char(' '));
    return text;
}
} // namespace

QMAnimationLibraryView::QMAnimationLibraryView(QWidget *parent)
    : QMTemplateLibraryView(parent)
{
}

QMAnimationLibraryView::~QMAnimationLibraryView() = default;

void QMAnimationLibraryView::awakeFromNib()
{
    // The family's set-up makes the grid, its looks, the context menu and the
    // language observer; the list comes from the store's cache here.
    QMTemplateLibraryView::awakeFromNib();
    m_noticeLabel = new QLabel(this);
    m_noticeLabel->setObjectName(QStringLiteral("animationNotice"));
    m_noticeLabel->setAlignment(Qt::AlignCenter);
    m_noticeLabel->setWordWrap(true);
    m_noticeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_noticeLabel->setStyleSheet(QStringLiteral("QLabel { color: rgb(150, 150, 150); background: transparent; }"));
    m_noticeLabel->hide();

    QMPlistHelper &store = QMPlistHelper::instance();
    setAnimations(store.animationArray());
    QPointer<QMAnimationLibraryView> self(this);
    store.loadAnimationValueWithBlock(
        [self](const QMPlistHelper::AnimationList &animations) {
            if (self) {
                self->setUnavailable(false);
                self->setAnimations(animations);
            }
        },
        [self](const QString &) {
            // The cached list stays; with none the pane says so.
            if (self)
                self->setUnavailable(self->m_animations.isEmpty());
        });

    QMAnimationDownloadManager &downloads = QMAnimationDownloadManager::sharedManager();
    connect(&downloads, &QMAnimationDownloadManager::progressChanged, this,
            [this](const QString &localPath, float progress) {
                for (GVGridViewItem *tile : placedTilesFor(localPath))
                    tile->setProgress(progress);
            });
    connect(&downloads, &QMAnimationDownloadManager::downloadFinished, this,
            [this](const QString &localPath, bool success, const QString &) {
                if (success) {
                    reloadGrid(); // the tile is rebuilt as a clip on disk
                    return;
                }
                for (GVGridViewItem *tile : placedTilesFor(localPath)) {
                    if (const auto clip = std::dynamic_pointer_cast<QMReAnimationEntity>(tile->materialModel()))
                        configureTile(tile, clip);
                }
            });
    connect(&QMAnimationThumbnailCache::sharedCache(), &QMAnimationThumbnailCache::thumbnailReady, this,
            [this](const QString &url) {
                if (!gridView())
                    return;
                for (qint64 index : gridView()->indexesForVisibleItems()) {
                    GVGridViewItem *tile = gridView()->placedItemAtIndex(index);
                    const auto clip =
                        tile ? std::dynamic_pointer_cast<QMReAnimationEntity>(tile->materialModel()) : nullptr;
                    if (clip && clip->smallThumbnailPath() == url)
                        tile->setItemImage(QMAnimationThumbnailCache::sharedCache().imageForUrl(url));
                }
            });
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::NotificationLangrageChange,
                                                    [this](const Notification &) {
                                                        m_noticeLabel->setText(AppSettings::GetAppLang(kNoticeKey));
                                                    });
}

void QMAnimationLibraryView::resizeEvent(QResizeEvent *event)
{
    QMTemplateLibraryView::resizeEvent(event);
    if (m_noticeLabel)
        m_noticeLabel->setGeometry(24, gridTop(), qMax(0, width() - 48), qMax(0, height() - gridTop()) / 2);
}

void QMAnimationLibraryView::setAnimations(const QMPlistHelper::AnimationList &animations)
{
    m_animations = animations;
    reloadGrid();
}

void QMAnimationLibraryView::reloadGrid()
{
    if (gridView())
        gridView()->reloadData();
}

void QMAnimationLibraryView::setUnavailable(bool unavailable)
{
    m_unavailable = unavailable;
    if (!m_noticeLabel)
        return;
    m_noticeLabel->setText(AppSettings::GetAppLang(kNoticeKey));
    m_noticeLabel->setVisible(unavailable);
    m_noticeLabel->raise();
}

bool QMAnimationLibraryView::showsUnavailableNotice() const
{
    return m_unavailable && m_animations.isEmpty();
}

bool QMAnimationLibraryView::addClipToTrack(const QString &localPath)
{
    if (localPath.isEmpty())
        return false;
    NotificationCenter::defaultCenter().postNotificationName(
        NotificationNames::NotificationAddToTrack, QVariant(),
        {{NotificationKeys::resourceType, QVariant::fromValue<QMAVTrackCodeValue>(trackCodeValue(QMAVTrackCode::MainVideo))},
         {NotificationKeys::resourcePath, localPath}});
    return true;
}

bool QMAnimationLibraryView::downloadClipAtIndex(qint64 index)
{
    if (index < 0 || index >= m_animations.size())
        return false;
    const QMReAnimationEntityPtr clip = m_animations.at(index);
    if (!QMAnimationDownloadManager::sharedManager().startDownload(clip))
        return false;
    // The tile shows the download at once, before the first bytes arrive.
    for (GVGridViewItem *tile : placedTilesFor(clip->previewPath()))
        configureTile(tile, clip);
    return true;
}

void QMAnimationLibraryView::onAddToTrack()
{
    // Passed on as it stands: the timeline shows its missing-file dialog for a clip not on disk.
    if (const auto clip = std::dynamic_pointer_cast<QMReAnimationEntity>(firstSelectedTemplate()))
        addClipToTrack(clip->previewPath());
}

bool QMAnimationLibraryView::previewTemplate(const QMMaterialEntityPtr &entity, bool)
{
    const auto clip = std::dynamic_pointer_cast<QMReAnimationEntity>(entity);
    if (!clip)
        return false;
    return QMAVVideoPlayer::sharedInstance().playWithPreViewSource_autoPlay(clip->previewPath(), true);
}

QList<GVGridViewItem *> QMAnimationLibraryView::placedTilesFor(const QString &localPath) const
{
    QList<GVGridViewItem *> tiles;
    if (!gridView() || localPath.isEmpty())
        return tiles;
    for (qint64 index : gridView()->indexesForVisibleItems()) {
        GVGridViewItem *tile = gridView()->placedItemAtIndex(index);
        const auto clip = tile ? std::dynamic_pointer_cast<QMReAnimationEntity>(tile->materialModel()) : nullptr;
        if (clip && clip->previewPath() == localPath)
            tiles.append(tile);
    }
    return tiles;
}

qint64 QMAnimationLibraryView::gridView_numberOfItemsInSection(GVGridView *, qint64)
{
    return m_animations.size();
}

GVGridViewItem *QMAnimationLibraryView::gridView_itemAtIndex_inSection(GVGridView *grid, qint64 index, qint64)
{
    if (index < 0 || index >= m_animations.size())
        return nullptr;
    GVGridViewItem *tile = reusableTile(grid);
    const QMReAnimationEntityPtr clip = m_animations.at(index);
    tile->setModel(QMMaterialEntityPtr(clip));
    tile->setToolTip(tooltipFor(clip));
    tile->setItemTitle(clip->sourceName());
    tile->setItemImage(QMAnimationThumbnailCache::sharedCache().imageForUrl(clip->smallThumbnailPath()));
    configureTile(tile, clip);
    return tile;
}

void QMAnimationLibraryView::configureTile(GVGridViewItem *tile, const QMReAnimationEntityPtr &clip)
{
    const QMAnimationDownloadManager &downloads = QMAnimationDownloadManager::sharedManager();
    const QMAnimationDownloadManager::State state = downloads.stateOf(clip);
    tile->setNeedDownLoad(true);
    if (state == QMAnimationDownloadManager::State::OnDisk) {
        tile->setHoverImageName(QStringLiteral("addIcons"));
        tile->setRightCornerImageName(QString());
    } else {
        tile->setRightCornerImageName(QStringLiteral("fillterDownLoad"));
        tile->setHoverImageName(QStringLiteral("fillterDownloading"));
    }
    QPointer<QMAnimationLibraryView> self(this);
    tile->setClickBlock([self, clip] {
        if (!self)
            return;
        if (clip->checkLocalFile()) {
            self->addClipToTrack(clip->previewPath());
            return;
        }
        const qint64 index = self->m_animations.indexOf(clip);
        self->downloadClipAtIndex(index);
    });
    if (state == QMAnimationDownloadManager::State::Downloading) {
        tile->setProgress(downloads.progressOf(clip)); // hides badge and button, shows the pie
        tile->setSelectable(false);
    } else {
        tile->setSelectable(true);
    }
}

void QMAnimationLibraryView::gridView_didSelectItemAtIndex_inSection(GVGridView *, qint64 index, qint64)
{
    if (index >= 0 && index < m_animations.size() && !m_animations.at(index)->checkLocalFile())
        downloadClipAtIndex(index);
}

void QMAnimationLibraryView::gridView_didDoubleClickItemAtIndex_inSection(GVGridView *, qint64 index, qint64)
{
    if (index >= 0 && index < m_animations.size())
        previewTemplate(m_animations.at(index), true);
}
