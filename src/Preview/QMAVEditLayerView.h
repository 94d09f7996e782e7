#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;

/**
 * @brief A plain view that shows one layer of a picture: an optional fill
 * colour, an optional picture fitted whole and centred, a caption, and,
 * while selected, eight yellow handles at its corners and edge midpoints
 * (centred on the edges, so only their inner part shows).
 *
 * Setting a picture or the selection asks for no redraw: both show at the
 * next one. Main thread.
 */
class QMAVEditLayerView : public QWidget
{
    Q_OBJECT
public:
    explicit QMAVEditLayerView(QWidget *parent = nullptr);
    ~QMAVEditLayerView() override;

    /** @brief Stores the fill and redraws. */
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    /** @brief Stores the caption and shows it in the caption field. */
    void setText(const QString &text);
    QString text() const { return m_text; }
    /** @brief Stores the picture and asks for a new layout only. */
    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    /** @brief Stores the flag without a redraw. */
    void setIsSelected(bool selected) { m_isSelected = selected; }
    bool isSelected() const { return m_isSelected; }
    /** @brief The caption field, made when absent: clear, not editable, system font of size 30, centred, filling the view. */
    QLabel *textField();
    void setTextField(QLabel *field);

    /** @brief Where a picture of @p picture is drawn in @p bounds: fitted whole, centred. */
    static QRectF fittedImageRect(const QSizeF &picture, const QSizeF &bounds);
    /** @brief The centres of the eight handles in @p bounds, in drawing order (y-down view coordinates). */
    static QList<QPointF> handleCentres(const QRectF &bounds);
    static constexpr double kHandleSide = 10.0;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void drawHandlesInView(QPainter &painter, QWidget *view);
    void drawHandleInView_atPoint(QPainter &painter, QWidget *view, const QPointF &point);

    bool m_isSelected = false;
    QColor m_color;
    QImage m_image;
    QString m_text;
    QPointer<QLabel> m_textField;
};
