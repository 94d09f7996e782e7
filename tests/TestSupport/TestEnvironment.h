#pragma once

#include <QTemporaryDir>
#include <QTest>

#include "TestSupport/TestRegistry.h"

/**
 * @brief Puts a test process into a sealed environment before Qt starts.
 *
 * HOME and the XDG folders point into a fresh temporary folder that is removed
 * at exit, so no test ever reads or writes the real home. The platform plug-in
 * is "offscreen" unless the caller chose another one.
 */
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    /** @brief The temporary home of this test process. */
    static QString home();

    /**
     * @brief Stops the media engine's shared objects while the application
     * object lives, as the program does at its end.
     */
    static void stopEngine();
    /**
     * @brief A test function's fresh start: the media engine's queue, decoder
     * pool, probe cache, parked files and pending readings as new.
     */
    static void resetEngine();

private:
    QTemporaryDir m_root;
};

// Interface tests get a QApplication; tests of the headless libraries, which
// do not link Qt Widgets, get a QGuiApplication.
#ifdef QT_WIDGETS_LIB
#include <QApplication>
using OvrinTestApplication = QApplication;
#else
#include <QGuiApplication>
using OvrinTestApplication = QGuiApplication;
#endif

/**
 * Test entry point: sealed environment, the application object, then the test
 * object; the engine is stopped before the application object goes. The entry is registered under the test file's name; the folder's
 * test program runs it when its first argument names it.
 */
#define OVRIN_TEST_MAIN(TestObject)                                              \
    namespace {                                                                  \
    int ovrinTestEntry_##TestObject(int argc, char **argv)                                    \
    {                                                                            \
        TestEnvironment environment;                                             \
        OvrinTestApplication app(argc, argv);                                    \
        TestObject test;                                                         \
        const int status = QTest::qExec(&test, argc, argv);                      \
        TestEnvironment::stopEngine();                                           \
        return status;                                                           \
    }                                                                            \
    const bool ovrinTestRegistered_##TestObject =                                \
        TestRegistry::add(__FILE__, ovrinTestEntry_##TestObject);                \
    }

/** A test file with an entry of its own: `int entry(int argc, char **argv)`. */
#define OVRIN_TEST_ENTRY(entry)                                                  \
    namespace {                                                                  \
    const bool ovrinTestRegistered_##entry = TestRegistry::add(__FILE__, entry); \
    }
