#pragma once

#include <QString>

#include <optional>

/**
 * @brief How a text layer lines up its text inside its frame.
 *
 * Catalogues and project files store the mode by name ("left", "right",
 * "center", "justified", "natural"); these two functions are the only place
 * the names are spelt.
 */
enum class QMAVTextAlignment {
    Left,
    Right,
    Center,
    Justified,
    Natural, ///< the writing direction's own start: left for left-to-right text
};

/** @brief The alignment a stored name gives; nullopt for any other text (case matters). */
std::optional<QMAVTextAlignment> parseTextAlignment(const QString &name);

/** @brief The stored name of @p alignment. */
QString textAlignmentName(QMAVTextAlignment alignment);
