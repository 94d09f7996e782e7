/*
 * Keeps the framework's identity record, weakly held parent window and started flag in one
 * function-local static that every static method of VAViroviRedad reads or replaces.
 */
#include "Engine/Comm/VAViroviRedad.h"

namespace {

struct FrameworkState
{
    CommAppInfo info;
    QPointer<QObject> parentWindow;
    bool initialized = false;
};

FrameworkState &state()
{
    static FrameworkState instance;
    return instance;
}

} // namespace

void VAViroviRedad::initWithCommAppInfo_parentWindow(const CommAppInfo &info, QObject *parentWindow)
{
    state().info = info;
    state().parentWindow = parentWindow;
    state().initialized = true;
}

void VAViroviRedad::setAppInfo(const CommAppInfo &info)
{
    state().info = info;
}

CommAppInfo VAViroviRedad::appInfo()
{
    return state().info;
}

QObject *VAViroviRedad::parentWindow()
{
    return state().parentWindow.data();
}

bool VAViroviRedad::isInitialized()
{
    return state().initialized;
}

void VAViroviRedad::resetForTests()
{
    // Assigning a fresh default state empties the record, drops the window and clears the started
    // flag in one step.
    state() = FrameworkState();
}
