#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QMColorView;
class QMHoverButton;
class QMWindow;
class QMWindowTitleBarView;
class QWidget;

/**
 * @brief The looks every dialog shares: the primary and secondary buttons,
 * the white body under a dark title bar, and labels that show translated
 * texts as plain text.
 *
 * Class operations only; each applies a complete look to a widget that the
 * dialog has made, so two dialogs can never drift apart in colour or radius.
 */
class QMDialogLook
{
public:
    QMDialogLook() = delete;

    /** @brief Corner radius of dialog bodies and buttons. */
    static constexpr qreal kCornerRadius = 6;

    /** @brief The confirming button: white title on blue (24, 119, 225), lighter under the mouse, darker pressed. */
    static void applyPrimaryLook(QMHoverButton *button);
    /** @brief The other buttons: grey title on near-white with a thin border; blue with a white title under the mouse and pressed. */
    static void applySecondaryLook(QMHoverButton *button);

    /** @brief White body; rounded on the bottom corners when it lies under a title bar. */
    static void applyBodyLook(QMColorView *body, bool underTitleBar = true);
    /** @brief The dark title bar (RGB 0.12) with a light title. */
    static void applyTitleBarLook(QMWindowTitleBarView *titleBar);

    /**
     * @brief Gives @p panel the dialog frame: corner radius 6, the dark title
     * bar with @p title, and a white body filling the panel under the title
     * bar, which it returns for the dialog's own views.
     */
    static QMColorView *addBody(QMWindow *panel, const QString &title);

    /** @brief A label for translated text: plain text only, never read as markup; a text too wide ends in an ellipsis, whole in the tool tip (QMElidedLabel). */
    static QLabel *plainLabel(QWidget *parent, int pixelSize = 14, const QColor &color = textColor());

    /** @brief The system font at @p pixelSize (the design's point sizes are device-independent pixels). */
    static QFont systemFont(int pixelSize, bool bold = false);

    static QColor primaryColor() { return QColor(24, 119, 225); }
    static QColor hoverColor() { return QColor(69, 156, 236); }
    static QColor pressedColor() { return QColor(46, 137, 220); }
    static QColor secondaryBackgroundColor() { return QColor(252, 252, 252); }
    static QColor secondaryBorderColor() { return QColor(238, 238, 238); }
    static QColor secondaryTitleColor() { return QColor(51, 51, 51); }
    /** @brief Calibrated grey 0.2 of the dialog texts. */
    static QColor textColor() { return QColor(51, 51, 51); }
    static QColor titleBarColor() { return QColor::fromRgbF(0.12f, 0.12f, 0.12f); }
};
