/*
 * Keeps a sorted map from test name to entry, which each test file fills through add() while
 * static objects are set up, before main. The map and the chosen name are function-local statics,
 * so they exist whenever the first add() runs, in whatever order the files' statics are set up.
 * run() dispatches on argv[1] and records the chosen name, which current() and selfArguments()
 * read afterwards.
 */
#include "TestSupport/TestRegistry.h"

#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
std::map<std::string, TestRegistry::Entry> &entries()
{
    static std::map<std::string, TestRegistry::Entry> map;
    return map;
}

std::string &currentName()
{
    static std::string name;
    return name;
}

// Drops the folders and everything from the first dot, e.g. "tests/Timeline/tst_QMLineView.cpp"
// gives "tst_QMLineView" and "a.b.cpp" gives "a".
std::string baseName(const char *path)
{
    std::string name(path);
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

void printNames(FILE *to)
{
    for (const auto &[name, entry] : entries())
        std::fprintf(to, "%s\n", name.c_str());
}
} // namespace

bool TestRegistry::add(const char *path, Entry entry)
{
    const std::string name = baseName(path);
    // emplace leaves the map as it was on a repeated key. The process stops at start rather than
    // leave one of two same-named tests unreachable.
    if (!entries().emplace(name, entry).second) {
        std::fprintf(stderr, "Two tests are named %s\n", name.c_str());
        std::abort();
    }
    return true;
}

QStringList TestRegistry::names()
{
    QStringList list;
    for (const auto &[name, entry] : entries())
        list << QString::fromStdString(name);
    return list;
}

QString TestRegistry::current()
{
    return QString::fromStdString(currentName());
}

QStringList TestRegistry::selfArguments()
{
    // Before run() has chosen a test the list is empty, so a child started then gets no test name.
    if (currentName().empty())
        return {};
    return {current()};
}

int TestRegistry::run(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
        printNames(stdout);
        return 0;
    }
    // A lone program name or an unknown test name falls through to the usage text and status 2.
    auto found = entries().end();
    if (argc >= 2)
        found = entries().find(argv[1]);
    if (found == entries().end()) {
        std::fprintf(stderr, "Usage: %s TEST [test options]; the tests of this program:\n",
                     argc > 0 ? argv[0] : "test");
        printNames(stderr);
        return 2;
    }
    currentName() = found->first;
    // The test sees its own options only, as if it were a program of its own.
    std::vector<char *> arguments(argv, argv + argc);
    // Removes the test name, so `prog tst_X -v2` reaches the entry as `prog -v2` with argc 2. The
    // pushed null keeps argv[argc] null, as main's arguments are.
    arguments.erase(arguments.begin() + 1);
    arguments.push_back(nullptr);
    return found->second(argc - 1, arguments.data());
}
