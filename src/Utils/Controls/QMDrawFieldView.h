#pragma once

#include "Engine/Widgets/QMColorView.h"

#include <QSizeF>

/**
 * @brief A colour view with a one-line title (the file name on video and
 * picture clips) in "Arial" 12 in light blue, drawn at the bottom left.
 *
 * The view shows itself only when it is wider than its title: setFrame()
 * decides, and it is the only place that does, so a longer title set later
 * stays visible until the next frame change.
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

    /** @brief Places the view, then shows it only when it is wider than its title. */
    void setFrame(const QRect &frame);

    static QFont titleFont();
    static QColor titleColor() { return QColor(98, 163, 223); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QSizeF m_titleSize;
};
