#pragma once

#include "Shell/QMShellDecisions.h"

#include <QMetaType>

// The shell's decision types as test data, declared once for every test of
// the folder (a batch compiles several test files as one source).
Q_DECLARE_METATYPE(QMShellDecisions::FirstWindow)
Q_DECLARE_METATYPE(QMShellDecisions::OpenRequestAction)
Q_DECLARE_METATYPE(QMShellDecisions::TerminationSource)
Q_DECLARE_METATYPE(QMShellDecisions::TerminationAction)
