#pragma once

#include <QSizeF>

/**
 * @brief The engine's frame ratio and the picture size that follows from it.
 *
 * One ratio state for the whole program: the start window sets it with
 * SetEditFrameRatio, the project code with QMAVBuilder::setPreViewRatio, and
 * both read the same value back. Ratio codes: 0 16:9, 1 9:16, 2 4:3, 3 3:4,
 * 4 1:1. The picture size is the coordinate space of the preview and of every
 * stack item's frame (points, origin bottom-left). Thread-safe.
 */
class QMAVDefaultSettings
{
public:
    static constexpr int kRatio16x9 = 0;
    static constexpr int kRatio9x16 = 1;
    static constexpr int kRatio4x3 = 2;
    static constexpr int kRatio3x4 = 3;
    static constexpr int kRatio1x1 = 4;

    /** @brief Sets the ratio; a code outside 0–4 is refused (false) and changes nothing. */
    static bool SetEditFrameRatio(int ratioCode);
    static int editFrameRatio();
    static bool isValidRatio(int ratioCode) { return ratioCode >= kRatio16x9 && ratioCode <= kRatio1x1; }

    /** @brief The picture size of the current ratio. */
    static QSizeF playFrameSize();
    /** @brief The picture size of @p ratioCode; the 16:9 size for an unknown code. */
    static QSizeF playFrameSizeForRatio(int ratioCode);

    /** @brief Tests: back to 16:9. */
    static void resetForTests();
};
