#pragma once

#include "Engine/AVEditor/QMAVBaseStackItem.h"
#include "Preview/QMBasicDragView.h"
#include "Controls/QMDrawImageView.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include <memory>

/**
 * @brief The box the picture overlay lays over an overlaid video, an
 * overlaid picture or a title's picture layer while it is edited.
 *
 * The preview draws the item in its place among the other layers, so the
 * box shows only its border and handles over it; while it plays a motion
 * chosen in a panel the box stands in for the item (standsIn): the preview
 * leaves the item out and the box draws the moving still in its content
 * rectangle. The body moves the box and
 * the eight handles resize it (QMDragBoxGeometry::dragFrame); each step is
 * reported to the delegate, which writes the content rectangle into the
 * item. A shape mask chosen in a panel is kept in a mask view over the
 * content rectangle that holds the still cut by the mask, shown while the box
 * stands in; the mask is fitted to the box again when a gesture ends. Main
 * thread.
 */
class QMAVEditDragView : public QMBasicDragView
{
    Q_OBJECT
public:
    explicit QMAVEditDragView(QWidget *parent = nullptr);
    ~QMAVEditDragView() override;

    /** @brief The box is a title's picture layer: pressing it makes the overlay tell the text panel. */
    void setTextEdit(bool textEdit) { m_textEdit = textEdit; }
    bool textEdit() const { return m_textEdit; }
    /** @brief The still drawn in the content rectangle; redraws. */
    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    void setStackItem(const std::shared_ptr<QMAVBaseStackItem> &item) { m_stackItem = item; }
    std::shared_ptr<QMAVBaseStackItem> stackItem() const { return m_stackItem; }

    /**
     * @brief Applies, replaces or removes the shape mask: a name moves the still
     * into the mask view and cuts it by that mask; an empty name moves the
     * still back into the box and drops the mask view.
     */
    void setMaskImageName(const QString &name);
    /** @brief The mask view, made when absent (it starts with the box's still). */
    QMDrawImageView *maskView();
    /** @brief The mask view when there is one, without making it. */
    QMDrawImageView *existingMaskView() const { return m_maskView; }
    /** @brief The mask name now cut into the mask view's still; empty for none. */
    QString appliedMaskName() const { return m_appliedMask; }

    void setFrame(const QRectF &frame) override;

    /** @brief Plays motion @p code once over @p lengthSeconds on the box's still, from its start. */
    void playMotion(int code, double lengthSeconds);
    bool isPlayingMotion() const { return m_motionTimer.isActive(); }
    /** @brief Whether the box draws the item in place of the preview: while a motion plays. */
    bool standsIn() const { return isPlayingMotion(); }

signals:
    /** @brief The box starts or stops standing in for its item. */
    void standInChanged(bool standsIn);

protected:
    void mouseDown(QMouseEvent *event) override;
    void mouseDragged(QMouseEvent *event) override;
    void mouseUp(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeMaskView();
    void cutMask();
    double motionSeconds() const;
    /** @brief Ends a motion in progress; tells when the box stops standing in. */
    void stopMotion();

    bool m_textEdit = false;
    QImage m_image;
    std::shared_ptr<QMAVBaseStackItem> m_stackItem;
    QPointer<QMDrawImageView> m_maskView;
    QImage m_maskStill;     // the still shown by the mask view, before the cut
    QString m_appliedMask;
    int m_motionCode = 0;
    double m_motionLength = 0.0;
    QElapsedTimer m_motionClock;
    QTimer m_motionTimer;
};
