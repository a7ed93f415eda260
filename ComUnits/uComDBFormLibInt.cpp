#include "ComUnits/uComDBFormLibInt.h"

#include "rtl/LibError.h"

rtl::IPtr<IParamDM> GetIntParamDM(ora::TOraSession* session, const std::string& schema) {
    rtl::IPtr<IParamDM> module;
    TLibError error;
    if (!_GetIntParamDM(&module, session, schema.c_str(), &error)) rtl::RaiseLibError(error);
    return module;
}
