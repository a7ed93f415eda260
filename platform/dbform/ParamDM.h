// TParamDM: the parameter module behind IParamDM.
#pragma once

#include "dbform/ComDBForm.h"

#include <string>

// Reference counted through TInterfacedObject. AddRef and Release only forward to it, which
// settles the choice between the two bases. The session is kept as given: the class neither opens
// nor frees it.
class TParamDM : public rtl::TInterfacedObject, public IParamDM {
public:
    // Reads the table; raises ora::EOraError when it cannot.
    TParamDM(ora::TOraSession* session, std::string schema);

    int AddRef() noexcept override { return rtl::TInterfacedObject::AddRef(); }
    int Release() noexcept override { return rtl::TInterfacedObject::Release(); }

    ora::TOraSession* GetSession() override { return session_; }
    std::string GetShema() override { return schema_; }
    void Refresh() override;
    int ParamCount() override { return params_.Count(); }
    TDMParam* GetDMParam(const std::string& name) override { return params_.FindParam(name); }
    TDMParams& GetParams() override { return params_; }
    std::string GetParamText(const std::string& name, const std::string& defaultText) override;
    void SaveParam(const std::string& name, const std::string& value) override;
    TDMParam& ParamByName(const std::string& name) override;

private:
    ora::TOraSession* session_;
    std::string schema_;
    // Parameters are owned here. References from GetDMParam, GetParams and ParamByName stay valid
    // across Refresh.
    TDMParams params_;
};
