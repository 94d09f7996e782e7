#pragma once

#include "Widgets/QMColorView.h"

#include <QImage>

/**
 * @brief A colour view that draws one picture stretched over its whole area
 * (proportions not kept), on top of its colour fill. Base of the thumbnail
 * and motion icon views and of the pictures of clips, lanes and panels.
 */
class QMDrawImageView : public QMColorView
{
    Q_OBJECT
public:
    explicit QMDrawImageView(QWidget *parent = nullptr);

    /** @brief Stores the picture and redraws the whole view. */
    void setImage(const QImage &image);
    QImage image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
