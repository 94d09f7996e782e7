#pragma once

#include "Project/QMTrackModel.h"

#include <QWidget>

/**
 * @brief The lane area of a track row without clip views: the dark lane
 * background with its 1-point lower edge.
 *
 * The timeline shows it for tracks whose kind has no lane class, and for
 * every track until a lane factory is installed (QMTrackView::setLaneFactory).
 * Main thread only.
 */
class QMEmptyLaneView : public QWidget
{
    Q_OBJECT
public:
    explicit QMEmptyLaneView(QWidget *parent = nullptr);

    QMTrackModelPtr trackItem() const { return m_trackItem; }
    void setTrackItem(const QMTrackModelPtr &trackItem) { m_trackItem = trackItem; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMTrackModelPtr m_trackItem;
};
