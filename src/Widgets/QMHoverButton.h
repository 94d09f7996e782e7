#pragma once

#include "Widgets/QMNibView.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <functional>

class QLabel;

/**
 * @brief Push button that draws itself in four looks: normal, under the mouse
 * (hover), pressed (down) and disabled, each with its own background, border
 * and title colour, and optional images for hover and down.
 *
 * A colour or image that is not set for hover, down or disabled falls back to
 * the normal one. The border is drawn only with setHasBorder(true). Clicks are
 * reported by the clicked() signal and by the one action set with setAction()
 * (a later setAction() replaces the earlier one, as a control has one target).
 *
 * Subclasses read and change the protected state fields and then call
 * refreshLook(); every state change of the base goes through refreshLook(),
 * which fills the drawn colours (_backgroundDrawColor and friends) from the
 * fields and the current state.
 */
class QMHoverButton : public QAbstractButton, public QMNibView
{
    Q_OBJECT
public:
    using Action = std::function<void(QMHoverButton *sender)>;

    explicit QMHoverButton(QWidget *parent = nullptr);
    ~QMHoverButton() override;

    void setAction(Action action);
    /** @brief An integer chosen by the owner to tell its buttons apart. */
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    void setTitle(const QString &title) { setText(title); }
    QString title() const { return text(); }
    void setTitleFont(const QFont &font);
    QFont titleFont() const { return font(); }

    void setBackgroundColor(const QColor &color);
    void setBackgroundHoverColor(const QColor &color);
    void setBackgroundDownColor(const QColor &color);
    void setBackgroundDisableColor(const QColor &color);
    QColor backgroundColor() const { return _backgroundColor; }

    void setBorderColor(const QColor &color);
    void setBorderHoverColor(const QColor &color);
    void setBorderDownColor(const QColor &color);
    QColor borderColor() const { return _borderColor; }
    void setBorderRadius(qreal radius);
    qreal borderRadius() const { return m_borderRadius; }
    void setBorderLineWith(qreal width);
    qreal borderLineWith() const { return m_borderWidth; }
    void setHasBorder(bool hasBorder);
    bool hasBorder() const { return m_hasBorder; }

    void setTitleColor(const QColor &color);
    void setTitleHoverColor(const QColor &color);
    void setTitleDownColor(const QColor &color);
    void setTitleDisableColor(const QColor &color);
    QColor titleColor() const { return _titleColor; }

    void setImage(const QPixmap &image);
    void setHoverImage(const QPixmap &image);
    void setDownImage(const QPixmap &image);
    QPixmap image() const { return m_image; }

    /**
     * @brief Puts @p imageView (for example a QLabel) inside the button, centred
     * at its own size; the button takes ownership. When the view is a QLabel and
     * the button has images, the label shows the image of the current look and
     * the button draws none itself. Clicks on the view reach the button.
     */
    void setImageView(QWidget *imageView);
    QWidget *imageView() const { return m_imageView; }

    /** @brief Enables or disables the button; disabled, it is drawn half transparent. */
    void setEnabledToAlpha(bool enabled);
    bool enabledToAlpha() const { return isEnabled(); }

    /** @brief While locked the button keeps its hover look whatever the mouse does. */
    void setIsHoverStateLock(bool locked);
    bool isHoverStateLock() const { return m_hoverLocked; }

    /** @brief When set, the button shows its normal look right after a click even with the mouse still over it. */
    void setResetStateAfterSendAction(bool reset) { m_resetAfterAction = reset; }
    bool resetStateAfterSendAction() const { return m_resetAfterAction; }

    /** @brief The colours the next paint uses (for tests and subclasses). */
    QColor drawnBackgroundColor() const { return _backgroundDrawColor; }
    QColor drawnBorderColor() const { return _borderDrawColor; }
    QColor drawnTitleColor() const { return _titleDrawColor; }
    /** @brief The image the next paint uses; null when none. */
    QPixmap drawnImage() const { return currentImage(); }

    QSize sizeHint() const override;

    /** @brief The title as drawn: whole, or cut to the room beside the image with an ellipsis. */
    QString shownTitle() const;
    /** @brief Whether the title is drawn cut. */
    bool isTitleElided() const { return shownTitle() != text(); }
    /** @brief The tool tip shown over the button: its own, else its whole title. */
    QString shownToolTip() const;

protected:
    /** @brief Recomputes the drawn colours from the fields and the state, then repaints. */
    virtual void refreshLook();
    /** @brief The image for the current look. */
    virtual QPixmap currentImage() const;
    /** @brief Whether the hover look applies now (mouse over or locked). */
    bool showsHoverLook() const;
    /** @brief Left-aligned content (image then title) instead of centred. */
    void setContentAlignedLeft(bool left);

    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

    QColor _backgroundColor = Qt::transparent;
    QColor _backgroundHoverColor;
    QColor _backgroundDownColor;
    QColor _backgroundDisableColor;
    QColor _backgroundDrawColor = Qt::transparent;
    QColor _borderColor = Qt::transparent;
    QColor _borderHoverColor;
    QColor _borderDownColor;
    QColor _borderDrawColor = Qt::transparent;
    QColor _titleColor = QColor(51, 51, 51);
    QColor _titleHoverColor;
    QColor _titleDownColor;
    QColor _titleDisableColor;
    QColor _titleDrawColor = QColor(51, 51, 51);
    bool _isEnter = false;
    bool _isMouseDown = false;

private:
    void layoutImageView();
    /** @brief The size the image is drawn at: its own, or scaled down into the button. */
    QSizeF drawnImageSize(const QPixmap &image) const;

    Action m_action;
    int m_tag = 0;
    qreal m_borderRadius = 0;
    qreal m_borderWidth = 1;
    bool m_hasBorder = false;
    bool m_dimmedWhileDisabled = false;
    bool m_actionSent = false;
    bool m_hoverLocked = false;
    bool m_resetAfterAction = false;
    bool m_alignLeft = false;
    QPixmap m_image;
    QPixmap m_hoverImage;
    QPixmap m_downImage;
    QPointer<QWidget> m_imageView;
};
