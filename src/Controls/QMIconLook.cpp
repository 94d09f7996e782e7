/*
 * Gives a button its normal, hover and pressed images, by default loaded from the resource folder.
 */
#include "Controls/QMIconLook.h"

#include "Widgets/QMHoverButton.h"
#include "Utils/ResourceFolder.h"

QPixmap QMIconLook::resource(const QString &name)
{
    return QPixmap::fromImage(ResourceFolder::imageNamed(name));
}

void QMIconLook::apply(QMHoverButton *button, const QString &name, const Source &source)
{
    // An empty source falls back to resource; the hover image is loaded once and used for both
    // hover and pressed.
    const Source from = source ? source : Source(&QMIconLook::resource);
    const QPixmap hover = from(name + QStringLiteral("Hover"));
    button->setImage(from(name));
    button->setHoverImage(hover);
    button->setDownImage(hover);
}
