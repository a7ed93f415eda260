#include "dbform/ComDBForm.h"

#include "dbform/ParamDM.h"
#include "rtl/Exceptions.h"

namespace {

// Runs an entry point's body; an error it raises is handed back instead of thrown.
template <class Body>
bool Guarded(TLibError* error, Body body) noexcept {
    try {
        body();
        return true;
    } catch (const rtl::Exception& e) {
        if (error) *error = TLibError{e.ClassName(), e.Message()};
    } catch (const std::exception& e) {
        if (error) *error = TLibError{"Exception", e.what()};
    } catch (...) {
        if (error) *error = TLibError{"Exception", "unknown error"};
    }
    return false;
}

}  // namespace

extern "C" {

bool _GetIntParamDM(rtl::IPtr<IParamDM>* module, ora::TOraSession* session, const char* schema, TLibError* error) {
    return Guarded(error, [&] {
        if (!module) throw rtl::Exception("_GetIntParamDM: no place for the module is given");
        if (!session) throw rtl::Exception("_GetIntParamDM: no session is given");
        if (!schema || !*schema) throw rtl::Exception("_GetIntParamDM: no schema is given");
        *module = rtl::IPtr<IParamDM>(new TParamDM(session, schema));
    });
}

}
