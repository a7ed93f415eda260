// TBaseDM: the base of the non-report data modules. It points every data-access
// component it owns at the console's session and schema (it never connects on its
// own), keeps a registry of its components, offers hooks around construction and
// destruction, and shows messages that can be silenced.
#pragma once

#include "ComUnits/uScrollComponents.h"
#include "ora/OraQuery.h"
#include "ora/OraSession.h"
#include "rtl/DateTime.h"
#include "vcl/DataModule.h"

#include <memory>
#include <string>

class TBaseDM : public vcl::TDataModule {
    RTL_DECLARE_CLASS(TBaseDM)
public:
    // Made through vcl::Create<T>(owner, session, schema): the components are built (a
    // module with OldCreateOrder runs its OnCreate there, before the session is set), then
    // Silent := false, SetSession, SetShema, the registry, AfterCreate.
    TBaseDM(vcl::TComponent* owner, ora::TOraSession* session, const std::string& schema);

    void Construct() override;
    // BeforeDestroy first, then the platform's destruction (OnDestroy, the components).
    void BeforeDestruction() override;

    // Stores the schema and applies it to every component the module owns.
    virtual void SetShema(const std::string& schema);
    // Stores the session and points the module's data sets and packages at it.
    virtual void SetSession(ora::TOraSession* session);
    virtual void AfterCreate() {}
    virtual void BeforeDestroy() {}
    virtual void SetPeriod(rtl::TDateTime begin, rtl::TDateTime end);

    // A message box over the active window unless Silent; never raises.
    void ShowMsg(const std::string& text, const std::string& caption, int kind);

    ora::TOraSession* Session = nullptr;
    std::unique_ptr<TScrollComponentList> ScrollList;
    rtl::TDateTime PeriodBegin = 0.0;
    rtl::TDateTime PeriodEnd = 0.0;
    bool Silent = false;
    std::string Shema;

    // The module's design-time components.
    ora::TOraSession* MainSession = nullptr;
    ora::TOraQuery* OraQuery1 = nullptr;

protected:
    ~TBaseDM() override;
    void CreateFormComponents() override;

private:
    ora::TOraSession* givenSession_;
    std::string givenSchema_;
};
