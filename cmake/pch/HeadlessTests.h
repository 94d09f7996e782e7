// Precompiled for the headless test programs, at their own flags: the
// headless set and Qt Test, which brings the whole of Qt Core.
#pragma once

#include "Headless.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtTest>
