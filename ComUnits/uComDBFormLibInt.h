// The link to the parameter library ComDBForm_RUV.dll, linked by import (the plug-in
// does not load without it): the parameter module of the server-side settings, the
// selection dialogs of service points, services and bonus schemes, and the dialog that
// ticks records by a condition.
#pragma once

#include "dbform/ComDBForm.h"

#include <string>

class TDBItemList;

// The parameter module for the session and schema. The library's error is raised again
// with its class name and text.
rtl::IPtr<IParamDM> GetIntParamDM(ora::TOraSession* session, const std::string& schema);

// The selection dialogs: true when the operator confirmed; the list then holds the chosen
// objects (cleared, with AllSelected, when all were chosen). Service-point items carry
// four identity elements, PosSubParam naming the third (POS_DEPARTMENT). The library's
// error is raised again.
bool GetTOList(ora::TOraSession* session, const std::string& schema, TDBItemList& list);
bool GetSRVList(ora::TOraSession* session, const std::string& schema, TDBItemList& list);
bool GetShemList(ora::TOraSession* session, const std::string& schema, TDBItemList& list);
// Lets the operator tick the records of the query that match a condition; keyField names
// the column that identifies a card. The period is the window's, for update.
void GetCardCondition(ora::TOraSession* session, const std::string& schema, ora::TOraQuery* query,
                      const std::string& keyField, rtl::TDateTime& begin, rtl::TDateTime& end);
