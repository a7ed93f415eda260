/*
 * Wraps the library's entry points, which report failure through a false result and a TLibError,
 * so that each failure is raised as an exception and the selection dialogs fill a TDBItemList.
 */
#include "ComUnits/uComDBFormLibInt.h"

#include "ComUnits/uItemID.h"
#include "rtl/LibError.h"

#include <memory>

rtl::IPtr<IParamDM> GetIntParamDM(ora::TOraSession* session, const std::string& schema) {
    rtl::IPtr<IParamDM> module;
    TLibError error;
    // On a false result the error is raised and no module is returned.
    if (!_GetIntParamDM(&module, session, schema.c_str(), &error)) rtl::RaiseLibError(error);
    return module;
}

namespace {

// Shared by the three selection dialogs, which differ only in the library function called.
bool Choose(T_GetTOList dialog, ora::TOraSession* session, const std::string& schema, TDBItemList& list) {
    TSelection chosen;
    bool confirmed = false;
    TLibError error;
    if (!dialog(session, schema.c_str(), &chosen, &confirmed, &error)) rtl::RaiseLibError(error);
    // A cancelled dialog leaves the list untouched.
    if (!confirmed) return false;
    list.Clear();
    list.AllSelected = chosen.AllSelected;
    for (TSelectedItem& s : chosen.Items) {
        auto item = std::make_unique<TDBItem>(rtl::VarArrayOf(std::move(s.ID)), s.Name);
        // The list owns the item only when Add accepts it; a rejected item is freed by the
        // unique_ptr.
        if (list.Add(item.get())) item.release();
    }
    // A negative SubParam or an empty list leaves PosSubParam as it was.
    if (chosen.SubParam >= 0 && list.Count() > 0) list.PosSubParam = chosen.SubParam;
    return true;
}

}  // namespace

bool GetTOList(ora::TOraSession* session, const std::string& schema, TDBItemList& list) {
    return Choose(&_GetTOList, session, schema, list);
}

bool GetSRVList(ora::TOraSession* session, const std::string& schema, TDBItemList& list) {
    return Choose(&_GetSRVList, session, schema, list);
}

bool GetShemList(ora::TOraSession* session, const std::string& schema, TDBItemList& list) {
    return Choose(&_GetShemList, session, schema, list);
}

void GetCardCondition(ora::TOraSession* session, const std::string& schema, ora::TOraQuery* query,
                      const std::string& keyField, rtl::TDateTime& begin, rtl::TDateTime& end) {
    TLibError error;
    if (!_GetCardCondition(session, schema.c_str(), query, keyField.c_str(), &begin, &end, &error))
        rtl::RaiseLibError(error);
}
