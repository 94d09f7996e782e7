/*
 * Defines the lcModel category object that the header only declares.
 */
#include "Model/QMModelLog.h"

Q_LOGGING_CATEGORY(lcModel, "ovrin.model")
