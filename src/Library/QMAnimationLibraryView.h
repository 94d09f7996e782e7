#pragma once

#include "Library/QMTemplateLibraryView.h"
#include "Model/QMPlistHelper.h"

class QLabel;

/**
 * @brief The library of downloadable animation clips in the side bar.
 *
 * It shows the template store's cached animation list at once and asks the
 * store for the current catalogue of the web service when it wakes; when that
 * arrives it replaces the list and the grid in one step. Without a catalogue
 * (no web service address, or the fetch failed with nothing cached) it says
 * that none is available.
 *
 * A tile is in one of three states, read from the shared download manager by
 * the clip it shows: not on disk (download badge; the hover button or a
 * selection starts the download), downloading (the progress pie, not
 * selectable), on disk (the add button posts "NotificationAddToTrack" with no
 * object and {"resourceType": 1, "resourcePath": the clip's local path}; the
 * timeline adds it to the main track). Pictures come from the thumbnail cache
 * in the background. The context menu's "add_to_track" and "preview" and the
 * double click (preview) act on the clip's local path. Main thread only.
 */
class QMAnimationLibraryView : public QMTemplateLibraryView
{
    Q_OBJECT
public:
    explicit QMAnimationLibraryView(QWidget *parent = nullptr);
    ~QMAnimationLibraryView() override;

    QString titleKey() const override { return QStringLiteral("dlc"); }
    QString emptyImageName() const override { return QStringLiteral("animation"); }
    QMAVTrackCode trackCode() const override { return QMAVTrackCode::Animation; }

    /** @brief The clips shown. */
    const QMPlistHelper::AnimationList &animations() const { return m_animations; }
    /** @brief The list handler: the clips become @p animations and the grid reloads, in one step. */
    void setAnimations(const QMPlistHelper::AnimationList &animations);

    /** @brief The add command for the downloaded clip at @p localPath; false (nothing posted) for an empty path. */
    bool addClipToTrack(const QString &localPath);
    /** @brief Starts the download of clip @p index; false when it is on disk, downloading or refused. */
    bool downloadClipAtIndex(qint64 index);
    /** @brief Whether the pane says that no catalogue is available. */
    bool showsUnavailableNotice() const;

    void onAddToTrack() override;

    qint64 gridView_numberOfItemsInSection(GVGridView *gridView, qint64 section) override;
    GVGridViewItem *gridView_itemAtIndex_inSection(GVGridView *gridView, qint64 index, qint64 section) override;
    void gridView_didSelectItemAtIndex_inSection(GVGridView *gridView, qint64 index, qint64 section) override;
    void gridView_didDoubleClickItemAtIndex_inSection(GVGridView *gridView, qint64 index, qint64 section) override;

protected:
    void awakeFromNib() override;
    void resizeEvent(QResizeEvent *event) override;
    bool previewTemplate(const QMMaterialEntityPtr &entity, bool fromDoubleClick) override;

private:
    void configureTile(GVGridViewItem *tile, const QMReAnimationEntityPtr &clip);
    /** @brief The placed tiles showing the clip whose local file is @p localPath. */
    QList<GVGridViewItem *> placedTilesFor(const QString &localPath) const;
    void reloadGrid();
    void setUnavailable(bool unavailable);

    QMPlistHelper::AnimationList m_animations;
    QLabel *m_noticeLabel = nullptr;
    bool m_unavailable = false;
};
