#pragma once

#include <QApplication>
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

/** Test entry point: sealed environment, a QApplication, then the test object. */
#define OVRIN_TEST_MAIN(TestObject)                        \
    int main(int argc, char **argv)                        \
    {                                                      \
        TestEnvironment environment;                       \
        QApplication app(argc, argv);                      \
        TestObject test;                                   \
        return QTest::qExec(&test, argc, argv);            \
    }
