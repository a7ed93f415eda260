// console gui: the operator console on screen.
#pragma once

int GuiCommand(int argc, char** argv);
