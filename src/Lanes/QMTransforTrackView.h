#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "Widgets/QMColorView.h"
#include "Controls/QMDrawImageView.h"
class QMMenu;
class QMTransforTrackView;

/** @brief The badge-to-host protocol: the badge asks its host to remove the transition. */
class QMTransforTrackViewDelegate
{
public:
    virtual ~QMTransforTrackViewDelegate() = default;
    virtual void transforTrackViewWithDeleteView(QMTransforTrackView *view) = 0;
    /** @brief The badge was pressed: the host has the session select its transition. */
    virtual void transforTrackViewPressed(QMTransforTrackView *view) = 0;
};

/**
 * @brief The transition badge at the right end of a main-track clip whose
 * item has a transition: the template's picture, a selection frame, and a
 * one-entry context menu ("delete") that removes the transition.
 *
 * A press has its host select the badge's transition in the timeline's
 * edit session (every clip drops its selection), then announces it with
 * "NtificationCancelItemSelected" and the badge as object; the badge shows
 * the session's selection through its host. The host makes, places and removes the badge. Main thread only.
 */
class QMTransforTrackView : public QWidget
{
    Q_OBJECT
public:
    explicit QMTransforTrackView(QWidget *parent = nullptr);

    void setDelegate(QMTransforTrackViewDelegate *delegate) { m_delegate = delegate; }
    QMTransforTrackViewDelegate *delegate() const { return m_delegate; }
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    bool checkView() const { return m_checkView; }
    void setCheckView(bool checkView);
    QMDrawImageView *imageView();
    QMColorView *checBoardkView();

    /** @brief The frame in the host's coordinates (double precision). */
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame);

    /** @brief The badge's menu, as the right button opens it. */
    QMMenu *makeMenu();
    /** @brief The menu entry's action. */
    void selectDeleteFile();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QMTransforTrackViewDelegate *m_delegate = nullptr;
    QPointer<QMDrawImageView> m_imageView;
    QPointer<QMColorView> m_checBoardkView;
    QImage m_image;
    bool m_checkView = false;
    QRectF m_frame;
};

/** @brief The picture of a transition code: the template's named image of the application. */
QImage transitionImageForType(int transitionType);
