/*
 * Keeps the program-wide ratio code in one atomic integer that starts at 16:9, and turns a code
 * into its picture size; every setter and getter goes through that one integer.
 */
#include "Engine/AVEditor/QMAVDefaultSettings.h"

#include <atomic>

namespace {
std::atomic_int g_ratio{QMAVDefaultSettings::kRatio16x9};
}

bool QMAVDefaultSettings::SetEditFrameRatio(int ratioCode)
{
    if (!isValidRatio(ratioCode))
        return false;
    g_ratio.store(ratioCode);
    return true;
}

int QMAVDefaultSettings::editFrameRatio()
{
    return g_ratio.load();
}

QSizeF QMAVDefaultSettings::playFrameSize()
{
    return playFrameSizeForRatio(editFrameRatio());
}

QSizeF QMAVDefaultSettings::playFrameSizeForRatio(int ratioCode)
{
    switch (ratioCode) {
    case kRatio9x16:
        return QSizeF(720, 1280);
    case kRatio4x3:
        return QSizeF(960, 720);
    case kRatio3x4:
        return QSizeF(720, 960);
    case kRatio1x1:
        return QSizeF(720, 720);
    // An unknown code falls through to the default and gets the 16:9 size, 1280×720, rather than
    // an error.
    case kRatio16x9:
    default:
        return QSizeF(1280, 720);
    }
}

void QMAVDefaultSettings::resetForTests()
{
    g_ratio.store(kRatio16x9);
}
