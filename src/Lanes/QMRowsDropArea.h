#pragma once

#include <QObject>
#include <QStringList>

class QMTrackView;

/**
 * @brief The space of the timeline's table below its rows, as a drag sees
 * it: nothing is taken there (no operation), and a drag of files let go
 * there is told so over the rows and changes nothing. A template's track
 * that a row offered on the way goes when the drag ends here, as it does
 * wherever the drag ends.
 *
 * An event filter on the timeline's table widget, which it makes a drop
 * target so that the refusal is seen; events aimed at the rows' own widgets
 * are theirs. Main thread only.
 */
class QMRowsDropArea : public QObject
{
    Q_OBJECT
public:
    /** @brief Makes the table of @p timeline refuse drops below its rows; once per timeline. */
    static void installOn(QMTrackView *timeline);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMRowsDropArea(QWidget *table, QMTrackView *timeline);
    void tellRefused();

    QWidget *m_table;
    QMTrackView *m_timeline;
    QStringList m_paths;
};
