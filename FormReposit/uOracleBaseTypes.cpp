/*
 * Packs a list of items into Oracle objects of the given schema. The constructor creates a TARRAY,
 * a TARRAYOBJECT and one TDBITEM staging object. For each item it fills the staging object and
 * stores it at the same index in ItemArray and in ArrayObject's MYARRAY attribute.
 */
#include "FormReposit/uOracleBaseTypes.h"

#include "ComUnits/uItemID.h"
#include "ora/OraSession.h"
#include "rtl/FloatToText.h"

TOracleDBItem::TOracleDBItem(ora::TOraSession* session, int subIdIndex, const TDBItemList& items, const std::string& schema)
    : SubIdIndex(subIdIndex), Session(session) {
    ora::TOraObjectPtr staging = session->CreateObject(schema + ".TDBITEM");
    ItemArray = session->CreateObject(schema + ".TARRAY");
    ArrayObject = session->CreateObject(schema + ".TARRAYOBJECT");
    ora::TOraObject& myArray = ArrayObject->AttrObject("MYARRAY");
    // The one staging object is refilled for every item, and each of its attributes is written on
    // each pass.
    for (int i = 0; i < items.Count(); ++i) {
        const TDBItem& item = *items.Items(i);
        const double id = item.GetID();
        staging->SetAttrValue("ID", id);
        staging->SetAttrValue("NAME", item.Name);
        staging->SetAttrValue("CAPTION", item.GetCaption());
        // An item with no find text is found by the text form of its identity.
        staging->SetAttrValue("FIELD_FOR_FIND", item.FindText.empty() ? rtl::IdentityToStr(id) : item.FindText);
        // An item without a numeric sub-identity sends none, rather than the one of the
        // item before it.
        rtl::Variant subId = rtl::Variant::Null();
        // A SubIdIndex below 0 turns sub-identities off. Otherwise the element at that index of an
        // array ID is used, when it exists and is numeric.
        if (SubIdIndex >= 0 && item.ID.IsArray() && static_cast<int>(item.ID.ArrayLength()) > SubIdIndex) {
            const rtl::Variant& sub = item.ID.Items()[static_cast<std::size_t>(SubIdIndex)];
            if (sub.IsNumeric()) subId = sub.AsDouble();
        }
        staging->SetAttrValue("SUB_ID", subId);
        ItemArray->SetElement(i, *staging);
        myArray.SetElement(i, *staging);
    }
}
