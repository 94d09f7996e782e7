#pragma once

#include <QTemporaryDir>
#include <QTest>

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

/** Test entry point: sealed environment, the application object, then the test object. */
#define OVRIN_TEST_MAIN(TestObject)                        \
    int main(int argc, char **argv)                        \
    {                                                      \
        TestEnvironment environment;                       \
        OvrinTestApplication app(argc, argv);                      \
        TestObject test;                                   \
        return QTest::qExec(&test, argc, argv);            \
    }
