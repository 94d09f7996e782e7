#pragma once

#include <QObject>
#include <QStringList>

class QMTrackView;

/**
 * @brief The space of the timeline's table below its rows as a drop target:
 * a text, filter or overlay template let go there goes into a track of its
 * own code at the pointer's time, as it does over any row of another kind
 * (QMLaneRules::dropTarget with no row). Anything else shows no operation.
 *
 * An event filter on the timeline's table widget, which it makes a drop
 * target; events aimed at the rows' own widgets are theirs. Main thread only.
 */
class QMRowsDropArea : public QObject
{
    Q_OBJECT
public:
    /** @brief Makes the table of @p timeline take drops below its rows; once per timeline. */
    static void installOn(QMTrackView *timeline);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit QMRowsDropArea(QWidget *table);

    QWidget *m_table;
    QStringList m_paths;
};
