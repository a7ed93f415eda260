/*
 * Declares the card window's shared report parameters from one fixed table, which both
 * CardRepParams and the window's parameter set read, so the list and the set always agree on
 * names, types and order.
 */
#include "R_Cards/uRuvCrd_ComRepParams.h"

#include "R_Cards/uFrm_Cards.h"
#include "rtl/Exceptions.h"

namespace {
constexpr TRepParamDeclare kParams[] = {{"ISGroup", ptBoolean},     {"SRVDetail", ptBoolean},
                                        {"SUMAmount", ptBoolean},   {"BNSDetail", ptBoolean},
                                        {"AllowPOSType", ptString}, {"DSCNTRound", ptInteger}};
}  // namespace

std::span<const TRepParamDeclare> CardRepParams() { return kParams; }

void RepParamsCreate(vcl::TComponent* window) {
    auto* cards = dynamic_cast<TFrm_Cards*>(window);
    rtl::Assert(cards != nullptr, "uRuvCrd_ComRepParams.RepParamsCreate: pFrm_Cards NOT IS TFrm_Cards!",
                "R_Cards/uRuvCrd_ComRepParams", 46);
    TMyParams& params = *cards->ReportParams;
    // Clearing first lets the window call this again without declaring any parameter twice.
    params.Clear();
    for (const TRepParamDeclare& d : kParams) params.CreateParam(d.DataType, d.Name);
}
