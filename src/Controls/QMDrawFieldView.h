#pragma once

#include "Widgets/QMColorView.h"

#include <QSizeF>

/**
 * @brief A colour view with a one-line title (the clip's name on video,
 * picture and sound clips) in "Arial" 12 in light blue, drawn at the bottom
 * left.
 *
 * The view is shown only when its width is greater than the title's; setFrame()
 * decides, and it is the only place that does, so a longer title set later
 * stays shown until the next frame. A title is measured only as far as the
 * widths asked need: a long text is laid out up to a little past the view's
 * width, never whole, and drawn up to there. Main thread.
 */
class QMDrawFieldView : public QMColorView
{
    Q_OBJECT
public:
    explicit QMDrawFieldView(QWidget *parent = nullptr);

    /** @brief Stores the title, then redraws. */
    void setTitle(const QString &title);
    QString title() const { return m_title; }
    /** @brief The measured size of the whole title, in pixels (lays the whole title out once). */
    QSizeF titleSize() const;

    /** @brief Places the view, then shows it only when it is wider than its title. */
    void setFrame(const QRect &frame);

    /** @brief True when the title measures less than @p width (measured only as far as @p width needs). */
    bool titleFits(qreal width) const;
    /** @brief How many characters of the title have been laid out so far. */
    qsizetype measuredLength() const { return m_measuredLength; }

    /** @brief The rule of setFrame(): a title is shown when the view is wider than it. */
    static bool showsTitle(qreal viewWidth, qreal titleWidth) { return viewWidth > titleWidth; }

    static QFont titleFont();
    static QColor titleColor() { return QColor(98, 163, 223); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    /** @brief Lays out longer starts of the title until one measures @p width or more, or the whole is laid out. */
    void measureUpTo(qreal width) const;

    QString m_title;
    // The first m_measuredLength characters of the title measure m_measuredWidth.
    mutable qsizetype m_measuredLength = 0;
    mutable qreal m_measuredWidth = 0.0;
};
