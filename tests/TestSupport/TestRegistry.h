#pragma once

#include <QString>
#include <QStringList>

/**
 * @brief The test classes linked into one test program.
 *
 * The tests of a folder are one program; each test file registers its entry
 * under its file's name ("tst_QMTrackView"), and the program's first argument
 * chooses which one runs (`tst_Lanes tst_QMFreeLanes -v2`). CTest runs every
 * test file as a process of its own, so tests never share a process.
 */
class TestRegistry
{
public:
    using Entry = int (*)(int argc, char **argv);

    /** @brief Registers the entry of the test file at path (its base name is the test's name). */
    static bool add(const char *path, Entry entry);

    /** @brief The registered names, sorted. */
    static QStringList names();

    /** @brief The name of the test this process runs ("" before one is chosen). */
    static QString current();

    /**
     * @brief Arguments that make this program run the current test again:
     * for a test that starts its own program as a child process.
     */
    static QStringList selfArguments();

    /** @brief The program's entry: picks the test named by argv[1] and runs it. */
    static int run(int argc, char **argv);
};
