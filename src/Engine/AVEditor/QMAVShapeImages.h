#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

/**
 * @brief The named pictures the compositor needs: mask shapes
 * (`maskImageName`) and title backgrounds (`imageName` of a title's picture
 * layer).
 *
 * Only the names QMAVEffectCodes lists are used (any other name is no mask,
 * no background). A name is looked up among the application's images
 * through the look-up the program installs at start (the engine does not
 * know where the application keeps its files); a known name without a
 * picture there, or with no look-up installed, is drawn in code from the
 * shape that QMAVEffectCodes describes, so every catalogue entry renders.
 * Thread-safe; the pictures are read-only once made.
 */
class QMAVShapeImages
{
public:
    using Provider = std::function<QImage(const QString &name)>;

    /** @brief The picture named @p name among the application's images; null when there is none. */
    static QImage resourceImage(const QString &name);
    /** @brief Installs the look-up of the application's images; an empty function leaves only the drawn pictures. */
    static void setResourceProvider(Provider provider);

    /**
     * @brief The alpha mask @p name filling @p size: opaque inside the shape.
     * The mask keeps its proportions (a circle stays a circle), centred, and
     * what overhangs the size is cut, as the editing box shows it. Null for
     * the empty name and any name that is not a known mask (no mask).
     */
    static QImage maskImage(const QString &name, QSize size);
    /** @brief @p picture stretched to the size of @p mask and cut by the mask's alpha (what a masked layer shows). */
    static QImage cutByMask(const QImage &picture, const QImage &mask);

    /**
     * @brief The title background @p name stretched to @p size; null for the
     * empty name and any name that is not a known background.
     */
    static QImage backgroundImage(const QString &name, QSize size);

    /** @brief A known mask drawn in code (white on transparency, filling @p size as maskImage does), whatever the resources hold. */
    static QImage drawnMask(const QString &name, QSize size);
    /**
     * @brief A known title background drawn in code, whatever the resources hold:
     * laid out on a whole picture of @p size, as a title's picture layer covers it.
     */
    static QImage drawnBackground(const QString &name, QSize size);
};
