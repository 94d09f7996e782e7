#pragma once

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

/**
 * @brief The magnifying view that shows the preview's picture.
 *
 * Its document is measured in points of the engine's picture
 * (QMAVDefaultSettings::playFrameSize), y up from the bottom left; the
 * magnification scales document points to the view's pixels. The document
 * view (black) fills the view; the picture view lies in it at a document
 * origin and has the picture's size in document points, so on screen it is
 * picture size × magnification.
 *
 * Every resize sets the magnification that fits the whole picture: the
 * smaller of width ÷ picture width and height ÷ picture height. The view
 * takes the keyboard focus on a press, so key releases with the focus there
 * reach the preview panel; it handles no key itself.
 */
class QMAVPreScrollView : public QWidget
{
    Q_OBJECT
public:
    explicit QMAVPreScrollView(QWidget *parent = nullptr);

    /** @brief The document view (black); the picture view is placed inside it. */
    QWidget *documentView() const { return m_documentView; }
    void setDocumentView(QWidget *view);
    /** @brief The view drawn at pictureOrigin() with the picture's size. */
    QWidget *pictureView() const { return m_pictureView; }
    void setPictureView(QWidget *view);

    double magnification() const { return m_magnification; }
    void setMagnification(double magnification);
    /** @brief The fitting magnification of @p viewSize for @p pictureSize; 0 when either is empty. */
    static double fittingMagnification(const QSizeF &viewSize, const QSizeF &pictureSize);

    /** @brief The picture size in document points (the engine's play size). */
    QSizeF pictureSize() const;
    /** @brief The picture view's origin in document points, y up. */
    QPointF pictureOrigin() const { return m_pictureOrigin; }
    void setPictureOrigin(const QPointF &origin);
    /** @brief Where a document rectangle (points, y up) lies in the view (pixels, y down). */
    QRect viewRectForDocumentRect(const QRectF &rect) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void placeViews();

    QPointer<QWidget> m_documentView;
    QPointer<QWidget> m_pictureView;
    double m_magnification = 1.0;
    QPointF m_pictureOrigin;
};
