// console run: the card report window driven headlessly through its controls, as an
// operator would, for scheduled report runs.
#pragma once

// argv[0] is "run". Returns the exit code: 0 every report made (or without data), 1 a
// report failed or the run was refused, 2 bad arguments or unknown values.
int RunCommand(int argc, char** argv);
