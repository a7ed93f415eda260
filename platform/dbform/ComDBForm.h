// The parameter library's contract with the plug-in: the parameter module of the
// server-side settings (IParamDM), obtained for the console's session and schema. The
// module reads the server's parameter table once when it is made and again on Refresh.
// No exception leaves the library: its entry points hand errors back in a TLibError.
#pragma once

#include "dbform/DMParams.h"
#include "dbform/SelectDialogs.h"
#include "rtl/LibError.h"
#include "rtl/Interface.h"

#include <string>

namespace ora {
class TOraSession;
class TOraQuery;
}

class IParamDM : public virtual rtl::IInterface {
public:
    // 1: the session the module reads through.
    virtual ora::TOraSession* GetSession() = 0;
    // 2: the schema of the parameter table.
    virtual std::string GetShema() = 0;
    // 3: reads the parameter table again.
    virtual void Refresh() = 0;
    // 4: the number of parameters.
    virtual int ParamCount() = 0;
    // 5: the parameter of that name (case ignored), or nullptr.
    virtual TDMParam* GetDMParam(const std::string& name) = 0;
    // 6: the parameters, in the table's order of names.
    virtual TDMParams& GetParams() = 0;
    // 7: the parameter's text, or the default when there is no such parameter or it is null.
    virtual std::string GetParamText(const std::string& name, const std::string& defaultText) = 0;
    // 8: writes the parameter's value (text, or null for an empty text) to the server's
    // table and to the module; raises when there is no such parameter.
    virtual void SaveParam(const std::string& name, const std::string& value) = 0;
    // 9: the parameter of that name; raises rtl::Exception naming it when there is none.
    virtual TDMParam& ParamByName(const std::string& name) = 0;

protected:
    ~IParamDM() = default;
};

extern "C" {
// Puts a new parameter module for the session and schema into *module (replacing what
// was there). False, with `error` filled, when the session is missing or the parameter
// table cannot be read.
bool _GetIntParamDM(rtl::IPtr<IParamDM>* module, ora::TOraSession* session, const char* schema, TLibError* error);
// The selection dialogs of the report parameters: the service points (whose items carry
// four identity elements, the third, POS_DEPARTMENT, as the sub-identity), services and
// bonus schemes of the server. *confirmed tells whether the operator confirmed; the
// selection is filled only then. False, with `error` filled, when the dialog could not
// be shown (no session, a server error).
bool _GetTOList(ora::TOraSession* session, const char* schema, TSelection* selection, bool* confirmed,
                TLibError* error);
bool _GetSRVList(ora::TOraSession* session, const char* schema, TSelection* selection, bool* confirmed,
                 TLibError* error);
bool _GetShemList(ora::TOraSession* session, const char* schema, TSelection* selection, bool* confirmed,
                  TLibError* error);
// The condition dialog: ticks in the selection store the records of the query that match
// the operator's condition; the period the operator typed is handed back in *begin and *end.
bool _GetCardCondition(ora::TOraSession* session, const char* schema, ora::TOraQuery* query, const char* keyField,
                       rtl::TDateTime* begin, rtl::TDateTime* end, TLibError* error);
}
using T_GetIntParamDM = decltype(&_GetIntParamDM);
using T_GetTOList = decltype(&_GetTOList);
using T_GetCardCondition = decltype(&_GetCardCondition);
