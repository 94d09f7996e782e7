#pragma once

#include <QLoggingCategory>

/** @brief Log category of the media library, its database and the template store ("ovrin.model"). */
Q_DECLARE_LOGGING_CATEGORY(lcModel)
