// The grid interface of the windows. It is the form library's contract as well (the
// library receives grids only through it), so its declaration is the library's.
#pragma once

#include "formlib/DBGridInterface.h"
