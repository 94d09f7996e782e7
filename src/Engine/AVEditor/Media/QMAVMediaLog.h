#pragma once

#include <QLoggingCategory>

/** @brief Log category of media access: probing, decoding, thumbnails, waveforms ("ovrin.media"). */
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
