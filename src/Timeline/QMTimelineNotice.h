#pragma once

#include <QLabel>

/**
 * @brief The notice over the timeline's rows that says why something did
 * nothing: an add that was refused, a drop a lane does not take. It stays
 * for a few seconds, or, not timed, until it is taken away (a lane's notice
 * while a refused drag hovers). Centred in its parent, at most 520 points
 * wide. Main thread only.
 */
class QMTimelineNotice : public QLabel
{
public:
    explicit QMTimelineNotice(QWidget *parent);

    /** @brief Shows @p text at @p top of the parent: for a few seconds, or, not @p timed, until takeAway. */
    void showText(const QString &text, bool timed, int top);
    /** @brief Hides the notice, and a timed one shown earlier stays hidden. */
    void takeAway();
    /** @brief Follows the parent's width, at @p top. */
    void place(int top);

private:
    quint64 m_shown = 0;
};
