// Precompiled for the interface test programs, at their own flags: the
// interface set and Qt Test, which brings the whole of Qt Core.
#pragma once

#include "Interface.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtTest>
