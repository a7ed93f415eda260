// The link to the parameter library ComDBForm_RUV.dll, linked by import (the plug-in
// does not load without it): the parameter module of the server-side settings.
#pragma once

#include "dbform/ComDBForm.h"

#include <string>

// The parameter module for the session and schema. The library's error is raised again
// with its class name and text.
rtl::IPtr<IParamDM> GetIntParamDM(ora::TOraSession* session, const std::string& schema);
