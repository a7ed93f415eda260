// TRcheckObjectsDM: the server calls of the fast selection — the mass operation over a
// query's statement, the list of queries the tick store holds rows for, and the package
// constants that name the operation kinds.
#pragma once

#include "FormReposit/uBaseDM.h"
#include "ora/OraPackage.h"
#include "ora/OraStoredProc.h"

#include <string>

class TRcheckObjectsDM : public TBaseDM {
    RTL_DECLARE_CLASS(TRcheckObjectsDM)
public:
    TRcheckObjectsDM(vcl::TComponent* owner, ora::TOraSession* session, const std::string& schema);

    // After the base: reads cnstALL, cnstNOT and cnstINVERT of TEMP_SELECT_PACK as text.
    void AfterCreate() override;

    // 0 tick all, 1 untick all, 3 invert: the package's constant; any other kind "?????".
    std::string GetTypeConst(int kind) const;
    // The mass operation: the list becomes stale; a statement longer than 3994 characters
    // is refused with an information message and True; otherwise RCHECK_ALL runs (a server
    // error reaches the caller) and the answer is True.
    bool RunRCheckAll(const std::string& queryName, const std::string& statement, int kind);
    // (Re)opens the list of query names for ServiceGUID; a failure is shown and the list
    // stays stale.
    void PrepareRCheckList();
    // Whether the server's list holds the name (case ignored); a failure is shown, False.
    bool RCheckExists(const std::string& queryName);

    ora::TOraStoredProc* SP_RCHECK_ALL = nullptr;
    ora::TOraStoredProc* SP_GetRCheckingQueryList = nullptr;
    ora::TOraPackage* TEMP_SELECT_PACK = nullptr;

    std::string AllConst, NotConst, InvertConst;
    std::string ServiceGUID;
    bool ListStale = true;

protected:
    void CreateFormComponents() override;

private:
    void DataModuleCreate(rtl::TObject* sender);
};
