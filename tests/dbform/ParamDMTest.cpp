// The parameter module: the server's parameter table read through the console's
// session, looked up by name, typed readings, writing a value back, re-reading without
// invalidating what was handed out, and errors handed back across the entry point.
#include "dbform/ComDBForm.h"

#include "ora/OraSession.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Calls the entry point with the schema defaulting to "RUV"; a false return becomes a non-fatal
// test failure carrying the error's message, and the pointer is returned either way.
rtl::IPtr<IParamDM> Module(ora::TOraSession* session, const char* schema = "RUV") {
    rtl::IPtr<IParamDM> module;
    TLibError error;
    EXPECT_TRUE(_GetIntParamDM(&module, session, schema, &error)) << error.Message;
    return module;
}

// Name lookup ignores case, so "dtcard" and "DTCARD" find the same entry. A null value reads as
// empty text, and GetParamText falls back to its default for a null value and for an unknown name
// alike.
TEST(ParamDMTest, ReadsEveryParameterOfTheServerTableByName) {
    oratest::TOwner owner;
    ora::TOraSession* s = servertest::Session(owner.c);
    rtl::IPtr<IParamDM> dm = Module(s);
    EXPECT_EQ(dm->GetSession(), s);
    EXPECT_EQ(dm->GetShema(), "RUV");
    EXPECT_EQ(dm->ParamCount(), servertest::Count(s, "SELECT count(*) FROM PARAMS"));
    // Both calls yield the same address, so GetParams hands out the module's own table rather than
    // a copy.
    EXPECT_EQ(&dm->GetParams(), &dm->GetParams());
    ASSERT_NE(dm->GetDMParam("dtcard"), nullptr);
    EXPECT_EQ(dm->GetDMParam("DTCARD")->AsString(), "CARD");
    EXPECT_EQ(dm->ParamByName("E-MAIL&Port").AsInteger(), 25);
    EXPECT_EQ(dm->ParamByName("E-MAIL&Port").DataType(), 'I');
    EXPECT_FALSE(dm->ParamByName("E-MAIL&ISPswrd").AsBoolean());
    const TDMParam& folder = dm->ParamByName("COM_SETTINGS&RepTmpltFldr");
    EXPECT_TRUE(folder.IsNull());
    EXPECT_EQ(folder.AsString(), "");
    EXPECT_EQ(dm->GetParamText("COM_SETTINGS&RepTmpltFldr", "default"), "default");
    EXPECT_EQ(dm->GetParamText("NO_SUCH", "x"), "x");
    // An unknown name gives null from GetDMParam but an exception from ParamByName whose message
    // holds the name in double quotes.
    EXPECT_EQ(dm->GetDMParam("NO_SUCH"), nullptr);
    try {
        dm->ParamByName("NO_SUCH");
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_NE(e.Message().find("\"NO_SUCH\""), std::string::npos) << e.Message();
    }
    // A text that is no number is refused naming the parameter.
    EXPECT_THROW(dm->ParamByName("dtCARD").AsInteger(), rtl::EConvertError);
}

// Works on a copy of the demo database so that its writes do not reach the file other tests read.
TEST(ParamDMTest, SavedValuesReachTheServerAndRefreshKeepsHandedOutParameters) {
    oratest::TTempDir dir;
    const std::string file = dir / "copy.db";
    std::filesystem::copy_file(servertest::DemoFile(), file);
    oratest::TOwner owner;
    auto* s = vcl::Create<ora::TOraSession>(owner.c);
    s->SetServer(file);
    s->SetUsername("RUV");
    server::Attach(*s);
    s->Connect();
    rtl::IPtr<IParamDM> dm = Module(s);
    TDMParam* folder = dm->GetDMParam("COM_SETTINGS&RepTmpltFldr");
    // The name is given in another case than the stored one, and the pointer taken before the save
    // sees the new value.
    dm->SaveParam("com_settings&reptmpltfldr", "/srv/templates");
    EXPECT_EQ(folder->AsString(), "/srv/templates");
    // A second module, reading the table afresh, sees the value, so the save reached the server
    // table.
    EXPECT_EQ(Module(s)->GetParamText("COM_SETTINGS&RepTmpltFldr", ""), "/srv/templates");
    s->Connection().Execute("UPDATE PARAMS SET VALUE = '/other' WHERE NAME = 'COM_SETTINGS&RepTmpltFldr'");
    dm->Refresh();
    // Refresh updates the same TDMParam objects in place.
    EXPECT_EQ(folder, dm->GetDMParam("COM_SETTINGS&RepTmpltFldr"));
    EXPECT_EQ(folder->AsString(), "/other");
    // Saving empty text leaves the parameter null.
    dm->SaveParam("COM_SETTINGS&RepTmpltFldr", "");
    EXPECT_TRUE(folder->IsNull());
    EXPECT_THROW(dm->SaveParam("NO_SUCH", "1"), rtl::Exception);
}

// A failing call returns false, fills the class name and message, and leaves the out-pointer
// empty.
TEST(ParamDMTest, FailuresComeBackAcrossTheEntryPoint) {
    rtl::IPtr<IParamDM> module;
    TLibError error;
    EXPECT_FALSE(_GetIntParamDM(&module, nullptr, "RUV", &error));
    EXPECT_EQ(error.ClassName, "Exception");
    EXPECT_EQ(error.Message, "_GetIntParamDM: no session is given");
    EXPECT_FALSE(module);
    oratest::TOwner owner;
    ora::TOraSession* s = servertest::Session(owner.c);
    EXPECT_FALSE(_GetIntParamDM(&module, s, "NOSCHEMA", &error));
    EXPECT_NE(error.Message.find("NOSCHEMA"), std::string::npos) << error.Message;
    EXPECT_FALSE(_GetIntParamDM(nullptr, s, "RUV", nullptr));
}

}  // namespace
