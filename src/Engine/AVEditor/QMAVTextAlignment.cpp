/*
 * Maps each text alignment to the name stored in catalogues and projects through one five-entry
 * table, searched linearly in both directions.
 */
#include "Engine/AVEditor/QMAVTextAlignment.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<QMAVTextAlignment, QLatin1String>, 5> kNames{{
    {QMAVTextAlignment::Left, QLatin1String("left")},
    {QMAVTextAlignment::Right, QLatin1String("right")},
    {QMAVTextAlignment::Center, QLatin1String("center")},
    {QMAVTextAlignment::Justified, QLatin1String("justified")},
    {QMAVTextAlignment::Natural, QLatin1String("natural")},
}};

} // namespace

std::optional<QMAVTextAlignment> parseTextAlignment(const QString &name)
{
    for (const auto &[alignment, spelt] : kNames) {
        // Exact, case-sensitive comparison; the first match wins.
        if (name == spelt)
            return alignment;
    }
    return std::nullopt;
}

QString textAlignmentName(QMAVTextAlignment alignment)
{
    for (const auto &[candidate, spelt] : kNames) {
        if (candidate == alignment)
            return spelt;
    }
    // A value not in the table, such as an out-of-range cast, is given Center's name. The
    // recursion ends because Center is in the table.
    return textAlignmentName(QMAVTextAlignment::Center);
}
