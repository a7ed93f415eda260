/*
 * Exports the library's C entry points. Each runs its work inside rtl::GuardLibCall with the
 * caller's TLibError, rejects missing pointer arguments by throwing rtl::Exception, and returns
 * GuardLibCall's result. The three list functions share Select and differ only in the kind of
 * objects offered; _GetCardCondition passes a period and a key field to dbform::TickByCondition.
 */
#include "dbform/ComDBForm.h"

#include "dbform/ParamDM.h"
#include "rtl/Exceptions.h"

extern "C" {

bool _GetIntParamDM(rtl::IPtr<IParamDM>* module, ora::TOraSession* session, const char* schema, TLibError* error) {
    return rtl::GuardLibCall(error, [&] {
        // An empty schema counts as missing here, while Select and _GetCardCondition pass a null
        // schema on as an empty one.
        if (!module) throw rtl::Exception("_GetIntParamDM: no place for the module is given");
        if (!session) throw rtl::Exception("_GetIntParamDM: no session is given");
        if (!schema || !*schema) throw rtl::Exception("_GetIntParamDM: no schema is given");
        *module = rtl::IPtr<IParamDM>(new TParamDM(session, schema));
    });
}
}

namespace {

bool Select(TSelectKind kind, ora::TOraSession* session, const char* schema, TSelection* selection, bool* confirmed,
            TLibError* error) {
    return rtl::GuardLibCall(error, [&] {
        if (!selection || !confirmed) throw rtl::Exception("no place for the selection is given");
        // The choice goes into a local first, so the caller's selection is replaced only when the
        // operator confirmed and is left as it was otherwise.
        TSelection chosen;
        *confirmed = dbform::SelectObjects(session, schema ? schema : "", kind, chosen);
        if (*confirmed) *selection = std::move(chosen);
    });
}

}  // namespace

extern "C" {

bool _GetTOList(ora::TOraSession* session, const char* schema, TSelection* selection, bool* confirmed,
                TLibError* error) {
    return Select(TSelectKind::ServicePoints, session, schema, selection, confirmed, error);
}

bool _GetSRVList(ora::TOraSession* session, const char* schema, TSelection* selection, bool* confirmed,
                 TLibError* error) {
    return Select(TSelectKind::Services, session, schema, selection, confirmed, error);
}

bool _GetShemList(ora::TOraSession* session, const char* schema, TSelection* selection, bool* confirmed,
                  TLibError* error) {
    return Select(TSelectKind::Schemes, session, schema, selection, confirmed, error);
}

bool _GetCardCondition(ora::TOraSession* session, const char* schema, ora::TOraQuery* query, const char* keyField,
                       rtl::TDateTime* begin, rtl::TDateTime* end, TLibError* error) {
    return rtl::GuardLibCall(error, [&] {
        // A null key field defaults to NAME and a null schema to an empty one; the session and the
        // query are passed on unchecked.
        if (!begin || !end) throw rtl::Exception("GetCardCondition: no period is given");
        dbform::TickByCondition(session, schema ? schema : "", query, keyField ? keyField : "NAME", *begin, *end);
    });
}
}
