// console report: makes one report of the card report service over a database, without
// the window, and saves it.
#pragma once

// argv[0] is "report". Returns the exit code: 0 saved (or no data), 1 failed, 2 bad
// arguments, 130 cancelled with Ctrl+C.
int ReportCommand(int argc, char** argv);
