#pragma once

#include "Widgets/QMColorView.h"

#include <QPointer>

class QLabel;

/**
 * @brief A colour view that keeps mouse presses, releases and drags to
 * itself, so they never reach the views behind it (footers and picture areas
 * of the edit panels), with a picture view filling it on demand.
 */
class QMNotMouseEventView : public QMColorView
{
    Q_OBJECT
public:
    explicit QMNotMouseEventView(QWidget *parent = nullptr);

    /** @brief The picture view filling this view, made on first use (scaled contents, no focus). */
    QLabel *imageView();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPointer<QLabel> m_imageView;
};
