/*
 * Points the Oracle components owned by a window or data module at a session and a schema. Queries
 * take the schema through a macro, and packages and stored procedures through the prefix of their
 * names. A stored procedure saves its parameter values across the rename and the new Prepare.
 * Query and procedure failures are shown in message boxes and the loop goes on, while other errors
 * leave fSetShema with the component's name in front.
 */
#include "ComUnits/uOraFunctions.h"

#include "ComUnits/uComFunctions.h"

#include "ora/OraPackage.h"
#include "ora/OraQuery.h"
#include "ora/OraSession.h"
#include "ora/OraStoredProc.h"
#include "rtl/Exceptions.h"
#include "rtl/Strings.h"
#include "vcl/Component.h"

// Example: "OLD.PKG_X" with schema "NEW" finds the dot at 3 and gives "NEW.PKG_X"; only the first
// dot counts, so "A.B.C" with "S" gives "S.B.C".
void fSetShemaName(std::string& name, const std::string& schema) {
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos)
        throw rtl::Exception("uOraFunctions.fSetShemaName: Symbol \".\" is not found in \"" + name + "\"");
    name = schema + name.substr(dot);
}

void SetSessionOfComponents(vcl::TComponent* owner, ora::TOraSession* session) {
    if (!owner) return;
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        vcl::TComponent* c = owner->Components(i);
        // A data set is tried before a package, and a component of neither class is skipped.
        if (auto* ds = dynamic_cast<ora::TOraDataSet*>(c)) ds->SetSession(session);
        else if (auto* pkg = dynamic_cast<ora::TOraPackage*>(c)) pkg->SetSession(session);
    }
}

void fSetShemaOfComponent(vcl::TComponent* component, const std::string& schema) {
    if (!component || component->Tag() != 0) return;
    if (auto* q = dynamic_cast<ora::TOraQuery*>(component)) {
        try {
            q->MacroByName("Shema").SetValue(schema);
            // Unpreparing drops any statement prepared with the old macro value.
            q->UnPrepare();
        } catch (const std::exception& e) {
            ShowKindBoxActive("Component: " + q->Name() + ":" + "\r\n" + rtl::Trim(e.what()), 1);
        }
        return;
    }
    if (auto* pkg = dynamic_cast<ora::TOraPackage*>(component)) {
        std::string name = pkg->PackageName();
        fSetShemaName(name, schema);
        pkg->SetPackageName(name);
        return;
    }
    if (auto* sp = dynamic_cast<ora::TOraStoredProc*>(component)) {
        std::string name = sp->StoredProcName();
        fSetShemaName(name, schema);
        // An unchanged name needs no new Prepare, so the parameters are left untouched.
        if (name == sp->StoredProcName()) return;
        try {
            // The parameters and their values outlive the rename.
            ora::TOraParams saved;
            for (int i = 0; i < sp->Params().Count(); ++i) {
                const ora::TOraParam& p = sp->Params().Items(i);
                saved.CreateParam(p.DataType(), p.Name(), p.ParamType()).Assign(p);
            }
            sp->SetStoredProcName(name);
            sp->Prepare();
            sp->Params().AssignValues(saved);
        } catch (const std::exception& e) {
            ShowBoxActive(sp->Name() + ": " + rtl::Trim(e.what()), "Conversion  of parameters", 1);
        }
    }
}

void fSetShema(vcl::TComponent* owner, const std::string& schema) {
    // A schema of blanks alone counts as empty.
    if (rtl::Trim(schema).empty()) {
        ShowKindBoxActive("uOraFunctions.fSetShema: \r\nSchema is not define", 1);
        return;
    }
    if (!owner) return;
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        vcl::TComponent* c = owner->Components(i);
        try {
            fSetShemaOfComponent(c, schema);
        } catch (const std::exception& e) {
            // The rethrow is an rtl::Exception carrying only the text, so the original exception
            // type is lost.
            throw rtl::Exception(c->Name() + ": " + e.what());
        }
    }
}
