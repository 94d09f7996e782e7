// Precompiled for the tests, on top of their layer's set.
#pragma once

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
