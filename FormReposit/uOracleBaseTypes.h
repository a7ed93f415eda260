// TOracleDBItem: an item list turned into the server's object array, the form in which
// the server list procedures receive the objects a report covers: a TARRAYOBJECT whose
// MYARRAY holds one TDBITEM (ID, NAME, CAPTION, FIELD_FOR_FIND, SUB_ID) per item.
#pragma once

#include "ora/OraTypes.h"
#include "rtl/Object.h"

#include <string>

namespace ora {
class TOraSession;
}
class TDBItemList;

class TOracleDBItem : public rtl::TObject {
public:
    // Describes the schema's TDBITEM, TARRAY and TARRAYOBJECT through the session and
    // fills both arrays from the list, in list order. subIdIndex names the ID element sent
    // as SUB_ID (-1: none); an item whose ID has no numeric element there leaves SUB_ID as
    // the item before it left it (null for the first). Raises ora::EOraError when the
    // session does not know the types.
    TOracleDBItem(ora::TOraSession* session, int subIdIndex, const TDBItemList& items, const std::string& schema);

    int SubIdIndex = -1;
    ora::TOraObjectPtr ItemArray;    // schema.TARRAY
    ora::TOraObjectPtr ArrayObject;  // schema.TARRAYOBJECT: what the procedures receive
    ora::TOraSession* Session = nullptr;
};
