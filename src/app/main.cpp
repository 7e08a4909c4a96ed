/*
 * Entry point: passes argc and argv to runProgram and returns its exit code.
 */
#include "app/StartRoutine.h"

int main(int argc, char *argv[])
{
    return ksbcc::runProgram(argc, argv);
}
