// The parameter set of the card window: the options several card reports share, which
// the window hands to every report it creates and mirrors into its parameter pages.
#pragma once

#include "ComUnits/uParams.h"

#include <span>

namespace vcl {
class TComponent;
}

// One declared parameter: its key and type.
struct TRepParamDeclare {
    const char* Name;
    TMyParamType DataType;
};

// "ISGroup", "SRVDetail", "SUMAmount", "BNSDetail" (Boolean), "AllowPOSType" (text) and
// "DSCNTRound" (integer), in this order.
std::span<const TRepParamDeclare> CardRepParams();

// Clears the card window's parameter set and declares the parameters afresh. Any other
// window fails an assertion.
void RepParamsCreate(vcl::TComponent* window);
