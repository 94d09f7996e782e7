#pragma once

#include <QImage>

/**
 * @brief The transitions (QMAVEffectCodes::Transition) between two whole pictures.
 *
 * A is the outgoing clip's picture, B the incoming one, both of the output's
 * size; p runs from 0 (all A) to 1 (all B). Stateless; any thread.
 */
class QMAVTransitionRenderer
{
public:
    /**
     * @brief Writes transition @p code at progress @p p of @p a into @p b into @p out
     * (Format_RGB32, the pictures' size). False, leaving @p out alone, for an unknown code.
     */
    static bool compose(int code, const QImage &a, const QImage &b, double p, QImage &out);
};
