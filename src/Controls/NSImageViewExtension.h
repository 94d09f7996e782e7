#pragma once

#include <QObject>

class QWidget;

/**
 * @brief The event handling every image view of the program shares: mouse
 * release, mouse drag, mouse enter and exit, and the Down arrow key are not
 * handled by the image view itself but passed on as a plain control would,
 * so what the image view does not consume reaches the widgets below it.
 * Mouse press is left to the image view.
 *
 * The image views of the program are the widgets that show one picture:
 * QMCustomImageView, a QLabel that shows a pixmap and no text, and any widget
 * whose property kImageView is true. installEverywhere() gives the handling
 * to each of them as it is first shown; install() to one widget.
 *
 * One filter object serves every image view; install() is idempotent.
 * Main thread only.
 */
class NSImageViewExtension : public QObject
{
    Q_OBJECT

public:
    static inline const char *const kImageView = "ovrinImageView";

    /** @brief Gives @p imageView the shared handling. */
    static void install(QWidget *imageView);
    /** @brief Installs on every image view of the application when it is polished. Call once at start. */
    static void installEverywhere();
    /** @brief @p widget is an image view in the sense above. */
    static bool isImageView(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit NSImageViewExtension(QObject *parent);
    static NSImageViewExtension *shared();
};
