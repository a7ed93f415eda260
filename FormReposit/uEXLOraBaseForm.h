// TEXLOraBaseReportDM: a report data module bound to the console's session and schema.
// It never connects on its own: every Oracle data set and package it owns is pointed at
// the console's session once its components are built, and the schema replaces the
// placeholder schema of their names and macros.
#pragma once

#include "FormReposit/EXLBaseReport.h"

#include <string>

namespace ora {
class TOraPackage;
class TOraSession;
}  // namespace ora

class TEXLOraBaseReportDM : public TEXLBaseReportDM {
    RTL_DECLARE_CLASS(TEXLOraBaseReportDM)
public:
    // Made through vcl::Create<T>(owner, session, schema). Session and Shema are set
    // before the components are built (OnCreate handlers may use them); after the
    // platform's construction (components, OnCreate, AfterCreate) the components are
    // bound to the session and the schema is applied to them.
    TEXLOraBaseReportDM(vcl::TComponent* owner, ora::TOraSession* session, const std::string& schema);

    void Construct() override;

    std::string Shema;
    ora::TOraSession* Session = nullptr;  // the console's session, not owned
    std::string Currency;

    // The module's design-time components.
    ora::TOraSession* MainSession = nullptr;  // placeholder; never connects
    ora::TOraPackage* PARAM_PACK = nullptr;   // "xxx.PARAM_PACK"

protected:
    ~TEXLOraBaseReportDM() override;
    void CreateFormComponents() override;

private:
    // A data set that was not bound to the console's session tries to connect.
    void MainSessionBeforeConnect(rtl::TObject* sender);

    ora::TOraSession* givenSession_;
    std::string givenSchema_;
};
