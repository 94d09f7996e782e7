#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPointer>

#include <functional>

class QMSideBar;
class QPainter;

/**
 * @brief One tab of the side bar: an image above a title on a dark row.
 *
 * The selected tab is a shade lighter, its title blue, and its outline is
 * drawn open towards the content on its right; an unselected tab shows its
 * alternate image (when it has one), a grey title, and a line closing it
 * towards the content. A tab may have a target and action of its own
 * (realTarget, realAction), which the side bar then uses instead of its
 * delegate. Checkable; the side bar keeps one tab on.
 */
class QMSideBarButtonCell : public QAbstractButton
{
    Q_OBJECT
public:
    using Action = std::function<void(QMSideBar *sideBar)>;

    explicit QMSideBarButtonCell(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    void setAlternateImage(const QImage &image);
    QImage alternateImage() const { return m_alternateImage; }

    void setRealTarget(QObject *target) { m_realTarget = target; }
    QObject *realTarget() const { return m_realTarget; }
    void setRealAction(Action action) { m_realAction = std::move(action); }
    const Action &realAction() const { return m_realAction; }
    /** @brief True when both the target (still alive) and the action are set. */
    bool hasRealTargetAction() const { return m_realTarget && m_realAction; }

    void setBorderWidth(double width);
    double borderWidth() const { return m_borderWidth; }

    /** @brief The title colour of the normal state (white after creation). */
    void setTextColor(const QColor &color);
    QColor textColor() const { return m_textColor; }

    /** @brief The title colour the cell draws in its current state. */
    QColor drawnTitleColor() const;
    /** @brief The image the cell draws in its current state. */
    QImage drawnImage() const;

    static QColor onColor() { return QColor(24, 24, 25); }
    static QColor offColor() { return QColor(15, 15, 15); }
    static QColor selectedTitleColor() { return QColor(92, 159, 228); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void drawBezelWithFrame_inView(QPainter &painter, const QRectF &frame);
    void drawSelectionWithFrame_inView(QPainter &painter, const QRectF &frame);

private:
    bool showsSelectedLook() const { return isChecked() || isDown(); }

    QImage m_image;
    QImage m_alternateImage;
    QPointer<QObject> m_realTarget;
    Action m_realAction;
    double m_borderWidth = 2.0;
    QColor m_textColor = Qt::white;
};
