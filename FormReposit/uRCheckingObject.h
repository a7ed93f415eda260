// TRCheckingObject: the fast selection of the report window. It prepares the window's
// selectable queries (service identity and query name into their macros, their check
// fields watched), decides whether a query may be ticked on the server, builds the
// statement the server marks, runs the mass operation and tells whether the server holds
// ticks for a query.
#pragma once

#include "ComUnits/uScrollComponents.h"
#include "FormReposit/uRcheckObjectsDM.h"
#include "db/Fields.h"
#include "ora/OraQuery.h"
#include "rtl/StringList.h"

#include <map>
#include <memory>
#include <string>

class TRCheckingObject : public rtl::TObject {
public:
    // The registry must be given (assertion "constructor TRCheckingObject.Create:
    // AScrollList: TScrollComponentList = nil", COMUNITS/uRCheckingObject, line 59).
    TRCheckingObject(ora::TOraSession* session, const std::string& schema, TScrollComponentList* scrollList);
    ~TRCheckingObject() override;
    TRCheckingObject(const TRCheckingObject&) = delete;
    TRCheckingObject& operator=(const TRCheckingObject&) = delete;

    // Prepares every qualifying query of the registry's query entry.
    void SetupQueries();
    // The macros GUID_SERVICE and NAME_QUERY and the fields RCHECK and ROWID_QUERY are there.
    bool IsRCheckable(ora::TOraQuery* query) const;
    // Qualifies and carries no local filter; remembers the query (none after a refusal).
    bool CanRChecking(ora::TOraQuery* query);
    // The statement the server marks: the final text with the parameters' values put in
    // (numbers as they are, texts and dates as quoted literals), without ORDER BY, white
    // space made single blanks.
    std::string GetQuerySQL(ora::TOraQuery* query) const;
    // The mass operation of the kind on the approved query; a misuse is a warning and
    // True, a server error is shown and False.
    bool RunRCHECK(ora::TOraQuery* query, int kind);
    // Whether the server holds ticks for the query (the list is read again when stale).
    bool IsRegistered(const std::string& queryName);

    std::unique_ptr<TRcheckObjectsDM, void (*)(TRcheckObjectsDM*)> ObjectsDM;
    rtl::TStringList QueryStates;
    TScrollComponentList* ScrollList = nullptr;
    TScrollComponent* QueryEntry = nullptr;
    ora::TOraQuery* CheckedQuery = nullptr;
    std::string ServiceGUID;
    std::string CheckFieldName = "RCHECK";
    std::map<db::TField*, db::TFieldNotifyEvent> SavedChanges;

private:
    void SetupQuery(vcl::TComponent* component);
    void FieldChanged(db::TField* field);
};
