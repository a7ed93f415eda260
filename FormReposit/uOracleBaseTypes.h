// TOracleDBItem: an item list turned into the server's object array, the form in which
// the server list procedures receive the objects a report covers: a TARRAYOBJECT whose
// MYARRAY holds one TDBITEM (ID, NAME, CAPTION, FIELD_FOR_FIND, SUB_ID) per item.
#pragma once

#include "ora/OraTypes.h"
#include "rtl/Object.h"

#include <string>
#include <vector>

namespace ora {
class TOraSession;
}
class TDBItemList;

class TOracleDBItem : public rtl::TObject {
public:
    // Describes the schema's TDBITEM, TARRAY and TARRAYOBJECT through the session and
    // fills both arrays from the list, in list order. FIELD_FOR_FIND is the item's search
    // text, or its identity printed as a number when it has none (a whole number with all
    // its digits). subIdIndex names the ID element sent as SUB_ID (-1: none); an item
    // whose ID has no numeric element there sends a null SUB_ID. Raises ora::EOraError
    // when the session does not know the types.
    TOracleDBItem(ora::TOraSession* session, int subIdIndex, const TDBItemList& items, const std::string& schema);

    int SubIdIndex = -1;
    ora::TOraObjectPtr ItemArray;    // schema.TARRAY
    ora::TOraObjectPtr ArrayObject;  // schema.TARRAYOBJECT: what the procedures receive
    ora::TOraSession* Session = nullptr;
};

// The card numbers (as their texts) as a schema.TARRAYOBJECT whose TDBITEMs carry each
// number in NAME, the form INS_X$ARRAY_LIST takes them in, in the order given.
ora::TOraObjectPtr CardNumberArray(ora::TOraSession* session, const std::vector<std::string>& numbers,
                                   const std::string& schema);
