#pragma once

#include "Library/GVGridViewDataSource.h"
#include "Library/GVGridViewDelegate.h"
#include "Library/QMLibraryPaneView.h"
#include "Model/QMPlistHelper.h"

/**
 * @brief The library of downloadable animation clips in the side bar: the
 * template store's cached animation list, read when the view wakes, and the
 * add command for a downloaded clip.
 *
 * The add command posts "NotificationAddToTrack" with no object and
 * {"resourceType": 1, "resourcePath": the clip's local path}; the timeline
 * adds it as a video. The clips are tiles of a 110 × 110 grid with single
 * selection; a tile drags out as the URL of the clip's local file. The
 * downloads and the refresh from the web service come with the animation
 * library's own work. Main thread only.
 */
class QMAnimationLibraryView : public QMLibraryPaneView, public GVGridViewDataSource, public GVGridViewDelegate
{
    Q_OBJECT
public:
    explicit QMAnimationLibraryView(QWidget *parent = nullptr);

    QString titleKey() const override { return QStringLiteral("dlc"); }
    QString emptyImageName() const override { return QStringLiteral("animation"); }

    /** @brief The animation list as read when the view woke. */
    const QMPlistHelper::AnimationList &animations() const { return m_animations; }

    /** @brief The add command for the downloaded clip at @p localPath; false (nothing posted) for an empty path. */
    bool addClipToTrack(const QString &localPath);

    qint64 gridView_numberOfItemsInSection(GVGridView *gridView, qint64 section) override;
    GVGridViewItem *gridView_itemAtIndex_inSection(GVGridView *gridView, qint64 index, qint64 section) override;
    void gridView_didDoubleClickItemAtIndex_inSection(GVGridView *gridView, qint64 index, qint64 section) override;

protected:
    void awakeFromNib() override;

private:
    QMPlistHelper::AnimationList m_animations;
};
