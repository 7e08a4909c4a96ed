#pragma once

namespace ksbcc {

// The program: password check, splash (not in viewer mode), main window.
int runProgram(int argc, char *argv[]);

} // namespace ksbcc
