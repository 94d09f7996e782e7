/*
 * Keeps one function-local instance for the whole process; resetForTests overwrites it with
 * defaults.
 */
#include "Engine/AVEditor/QMAVEditTools.h"

QMAVEditTools &QMAVEditTools::instance()
{
    static QMAVEditTools tools;
    return tools;
}

void QMAVEditTools::resetForTests()
{
    instance() = QMAVEditTools();
}
