// console demo-db: makes a demo processing database.
#pragma once

// argv[0] is "demo-db". Returns the exit code: 0 made, 1 failed, 2 bad arguments.
int DemoDbCommand(int argc, char** argv);
