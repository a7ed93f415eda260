#include "dbform/ComDBForm.h"

#include "dbform/ParamDM.h"
#include "rtl/Exceptions.h"

namespace {

}  // namespace

extern "C" {

bool _GetIntParamDM(rtl::IPtr<IParamDM>* module, ora::TOraSession* session, const char* schema, TLibError* error) {
    return rtl::GuardLibCall(error, [&] {
        if (!module) throw rtl::Exception("_GetIntParamDM: no place for the module is given");
        if (!session) throw rtl::Exception("_GetIntParamDM: no session is given");
        if (!schema || !*schema) throw rtl::Exception("_GetIntParamDM: no schema is given");
        *module = rtl::IPtr<IParamDM>(new TParamDM(session, schema));
    });
}

}
