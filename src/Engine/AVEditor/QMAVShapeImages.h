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
 * (ResourceFolder); a known name without a picture there is drawn in code
 * from the shape that QMAVEffectCodes describes, so every catalogue entry
 * renders. Tests may put in their own look-up. Thread-safe; the pictures are read-only once made.
 */
class QMAVShapeImages
{
public:
    using Provider = std::function<QImage(const QString &name)>;

    /** @brief The picture named @p name among the application's images; null when there is none. */
    static QImage resourceImage(const QString &name);
    /** @brief Tests: replaces the resource look-up; an empty function restores it. */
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
