#include "TestSupport/TestRegistry.h"

// The entry of every grouped test program.
int main(int argc, char **argv)
{
    return TestRegistry::run(argc, argv);
}
