// TRuv_DataModule: sends the lists a report needs (cards, service points, services, bonus
// schemes) into the server's temporary list table, once per report, and clears them
// after the report; it also holds the site's data-type keys and the service-point
// ownership codes that the parameter pages offer. A list goes as the object array of
// TOracleDBItem, so an item without a search text is found by its identity.
#pragma once

#include "ComUnits/uItemID.h"
#include "dbform/ComDBForm.h"
#include "FormReposit/uBaseDM.h"
#include "ora/OraStoredProc.h"

#include <deque>
#include <string>
#include <vector>

// A value and its name (the ownership-kind table).
struct TCorrespondence_Str_Name {
    std::string Value;
    std::string Name;
};

class TRuv_DataModule : public TBaseDM {
    RTL_DECLARE_CLASS(TRuv_DataModule)
public:
    TRuv_DataModule(vcl::TComponent* owner, ora::TOraSession* session, const std::string& schema);
    void Construct() override;
    void BeforeDestruction() override;

    // The text of a parameter of the parameter module (the parameter library's view of
    // the server's parameter table); raises naming it when there is no such parameter.
    virtual std::string ParamValue(const std::string& name);

    // The ownership code whose name is the argument (case ignored); "" when none.
    std::string GetPOSKindValue(const std::string& name) const;

    bool ToSendBaseCardList(TDBItemList* cards, bool allowAll);
    // A list made of a copy of the card, the client identity at position 1.
    bool ToSendBaseCardList(const TDBItem* card, bool allowAll);
    bool ToSendBasePOSList(TDBItemList* points, bool allowAll);
    bool ToSendServiceList(TDBItemList* services, bool allowAll);
    bool ToSendServiceListOfType(TDBItemList* services, bool allowAll, const std::string& dataType);
    bool ToSendSchemeList(TDBItemList* schemes, bool allowAll);
    // Clears the data type at once and, when that succeeded, drops a pending clean-up of
    // the same type.
    void ClearDataType(const std::string& dataType);
    // Runs every pending clean-up, first to last. A clear that fails keeps its step
    // pending (tried again by the next clean-up, at the latest when the module goes) and,
    // after the other steps ran, its error is raised.
    void RunCleanups();
    const std::deque<std::string>& CleanupList() const noexcept { return cleanups_; }

    // The data-type keys of the temporary list table.
    std::string dtCLIENT, dtSERVICE, dtPOS, dtGRPOS, dtCARD, dtSHEM;
    // The parameter module of the parameter library, obtained at creation.
    rtl::IPtr<IParamDM> ParamDM;

    ora::TOraStoredProc *SP_FilArrayTableCard = nullptr, *SP_FilArrayTablePOS = nullptr,
                        *SP_FilArrayTableService = nullptr, *SP_FilArrayTableSrvType = nullptr,
                        *SP_FilArrayTableShem = nullptr, *SP_ClearOfDataType = nullptr;

    // The ownership-kind table (process-wide), filled when a module is made.
    static const std::vector<TCorrespondence_Str_Name>& POSKinds();

protected:
    ~TRuv_DataModule() override = default;
    void CreateFormComponents() override;

private:
    bool Send(ora::TOraStoredProc* proc, const char* listParam, TDBItemList* list, bool allowAll, int subPos,
              const std::string* dataType, const std::string& cleanup);
    bool WarnEmpty(const std::string& text);
    void RunClear(const std::string& dataType);
    std::deque<std::string> cleanups_;
};
