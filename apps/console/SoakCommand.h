// console soak: one card report window kept open on a database for a bounded time, ticking,
// unticking and running reports over a set of cards round after round, and checking after
// every round that what the database holds for this session (its ticks and the card list
// its reports read) is exactly what this window ticked. Several of them run side by side
// on one database to try it under concurrent use.
#pragma once

// argv[0] is "soak". Returns 0 when every round checked out, 1 at the first round that did
// not (named on the error stream), 2 for bad arguments, 130 when Ctrl+C stopped it.
int SoakCommand(int argc, char** argv);
