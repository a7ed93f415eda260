// console open: plays the operator console around one service window of the plug-in.
#pragma once

// argv[0] is "open". Returns the exit code: 0 the window was opened and closed, 1 it could
// not be opened, 2 bad arguments.
int OpenCommand(int argc, char** argv);
