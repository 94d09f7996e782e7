#pragma once

#include "Lanes/QMFreeTrackTableCellView.h"

/**
 * @brief The lane of a text (code 4), filter (5) or overlay (6) track: one
 * card per template clip at free times. It takes the placeholder files of
 * its own code; a drop makes the template's item at the drop time. Copy
 * hands the timeline the template's index. Main thread only.
 */
class QMWordTrackTableCellView : public QMFreeTrackTableCellView
{
    Q_OBJECT
public:
    explicit QMWordTrackTableCellView(QWidget *parent = nullptr);

    /** @brief The index of @p item's template in the store's list of its code; -1 when none matches. */
    static qint64 templateIndexOf(const QMAVBaseItemPtr &item);

protected:
    QMBasicTrackView *makeClipView(const QMAVBaseItemPtr &item) override;
    QMAVBaseItemPtr makeDroppedItem(const QString &path) override;
    bool dropsMediaFiles() const override { return false; }
    QVariant copySource(const QMAVBaseItemPtr &item) const override;
};
