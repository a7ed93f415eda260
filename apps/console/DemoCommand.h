// console demo: the demo database beside the program (made when missing) and every
// report the window makes so far saved for a sample of cards into ./Reports.
#pragma once

// argv[0] is "demo". Returns the exit code of the run (see console run).
int DemoCommand(int argc, char** argv);
