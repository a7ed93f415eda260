// A stand-in for the form library, beside its own test program: its mail sender only
// hands back, as an error, what the plug-in passed it; the folder dialog is missing.
#include "formlib/ComFormLibs.h"

#include <string>

extern "C" bool _RunMailSenderEx(const rtl::TStringList* jobs, const TSMTPConnectInfo* server,
                                 const TEMailMessageComInfo* from, const TEMailMessageToInfo* letter,
                                 const char* archiveName, const rtl::TStringList* prepared, TLibError* error) {
    std::string seen;
    for (int i = 0; jobs && i < jobs->Count(); ++i) {
        const auto* files = dynamic_cast<const TStringObject*>(jobs->Objects(i));
        seen += jobs->Strings(i) + ": " + (files ? files->Text : std::string("-")) + "; ";
    }
    seen += "server " + server->Host + ":" + std::to_string(server->Port) + "; from " + from->SenderAddress +
            "; subject " + letter->Subject + "; archive " + archiveName + "; prepared " +
            std::to_string(prepared ? prepared->Count() : -1);
    *error = TLibError{"ESmtpError", seen};
    return false;
}
