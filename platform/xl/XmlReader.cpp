/*
 * Drives expat over an XML part held in memory and forwards each element start, element end and
 * text run to a TXmlHandler. The handler reaches the callbacks as expat's user data, and element
 * names arrive without their namespace prefix. A parse error becomes one conversion error naming
 * the file, the part, expat's reason and the line.
 */
#include "xl/XmlReader.h"

#include "rtl/Exceptions.h"

#include <expat.h>

#include <limits>
#include <new>

namespace xl {

namespace {

// Keeps the text after the last colon, so "x:row" gives "row"; a name without a colon is returned
// whole.
std::string_view Local(const char* name) {
    std::string_view n(name);
    std::size_t colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attrs) {
    static_cast<TXmlHandler*>(data)->StartElement(Local(name), attrs);
}
void XMLCALL OnEnd(void* data, const XML_Char* name) { static_cast<TXmlHandler*>(data)->EndElement(Local(name)); }
void XMLCALL OnText(void* data, const XML_Char* s, int len) {
    static_cast<TXmlHandler*>(data)->Characters(std::string_view(s, static_cast<std::size_t>(len)));
}

}  // namespace

void ParseXml(const std::string& text, TXmlHandler& handler, const std::string& file, const std::string& part) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser) throw std::bad_alloc();
    XML_SetUserData(parser, &handler);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    std::string error;
    try {
        const char* p = text.data();
        std::size_t left = text.size();
        // XML_Parse takes an int length, so the text is fed in slices of at most half the int
        // range; only the final slice is flagged last, so expat checks that the document ends
        // properly.
        const std::size_t chunk = static_cast<std::size_t>(std::numeric_limits<int>::max() / 2);
        do {
            std::size_t n = std::min(left, chunk);
            bool last = n == left;
            if (XML_Parse(parser, p, static_cast<int>(n), last) == XML_STATUS_ERROR) {
                error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                        std::to_string(XML_GetCurrentLineNumber(parser));
                break;
            }
            p += n;
            left -= n;
        } while (left > 0);
    } catch (...) {
        XML_ParserFree(parser);
        throw;
    }
    XML_ParserFree(parser);
    if (!error.empty()) throw rtl::EConvertError("\"" + file + "\" is not a workbook: part " + part + ": " + error);
}

const char* XmlAttr(const char** attrs, std::string_view name) {
    for (int i = 0; attrs[i]; i += 2)
        if (Local(attrs[i]) == name) return attrs[i + 1];
    return nullptr;
}

}  // namespace xl
