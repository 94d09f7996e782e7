/*
 * Defines the media category, with info messages and above shown by default.
 */
#include "Engine/AVEditor/Media/QMAVMediaLog.h"

Q_LOGGING_CATEGORY(lcMedia, "ovrin.media", QtInfoMsg)
