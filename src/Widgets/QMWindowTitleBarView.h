#pragma once

#include "Widgets/QMColorView.h"

#include <QPointF>

class QLabel;

/**
 * @brief The title bar of a QMWindow: a coloured strip with the title text
 * centred on it. The window puts its close, minimise and zoom buttons on it.
 *
 * Presses on the bar itself (not on its buttons) are reported as a drag with
 * global positions, which the window turns into moving itself; a double click
 * asks the window to zoom.
 */
class QMWindowTitleBarView : public QMColorView
{
    Q_OBJECT
public:
    explicit QMWindowTitleBarView(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setTitleColor(const QColor &color);
    QLabel *winTitle() const { return m_winTitle; }

signals:
    void titleChanged(const QString &title);
    void dragStarted(const QPointF &globalPos);
    void dragMoved(const QPointF &globalPos);
    void dragFinished();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_winTitle;
    bool m_dragging = false;
};
