#pragma once

#include "Engine/Widgets/QMColorView.h"

#include <QSizeF>

/**
 * @brief A colour view with a one-line title (the clip's name on video and
 * picture clips) in "Arial" 12 in light blue, drawn at the bottom left.
 *
 * A title wider than the view is drawn shortened with an ellipsis; the view
 * shows itself only when it has room for more than the ellipsis. setFrame()
 * decides, and it is the only place that does.
 */
class QMDrawFieldView : public QMColorView
{
    Q_OBJECT
public:
    explicit QMDrawFieldView(QWidget *parent = nullptr);

    /** @brief Stores and measures the title, then redraws. */
    void setTitle(const QString &title);
    QString title() const { return m_title; }
    /** @brief The measured size of the title, in pixels. */
    QSizeF titleSize() const { return m_titleSize; }

    /** @brief Places the view, then shows it only when it has room for more than an ellipsis. */
    void setFrame(const QRect &frame);

    /** @brief The title as drawn at the view's width: whole, or shortened with an ellipsis. */
    QString shownTitle() const;

    static QFont titleFont();
    static QColor titleColor() { return QColor(98, 163, 223); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QSizeF m_titleSize;
};
