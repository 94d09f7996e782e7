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
 * One filter object serves every image view; install() is idempotent.
 * Main thread only.
 */
class NSImageViewExtension : public QObject
{
    Q_OBJECT

public:
    /** @brief Gives @p imageView the shared handling. */
    static void install(QWidget *imageView);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit NSImageViewExtension(QObject *parent);
    static NSImageViewExtension *shared();
};
