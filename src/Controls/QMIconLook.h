#pragma once

#include <QPixmap>
#include <QString>

#include <functional>

class QMHoverButton;

/**
 * @brief The look of an icon button: the image "<name>", and "<name>Hover"
 * while the pointer is over the button and while it is pressed.
 *
 * The images come from the resource folder (ResourceFolder::imageNamed)
 * unless a source is given (the timeline's drawn icons, QMTimelineIcons).
 * Class operations only; main thread only.
 */
class QMIconLook
{
public:
    QMIconLook() = delete;

    using Source = std::function<QPixmap(const QString &name)>;

    /** @brief The image named @p name of the resource folder; a null pixmap when there is none. */
    static QPixmap resource(const QString &name);
    /** @brief @p button shows "<name>", and "<name>Hover" under the pointer and pressed, from @p source (by default resource). */
    static void apply(QMHoverButton *button, const QString &name, const Source &source = {});
};
