// A stand-in plug-in for the service-identity tests: it carries the common units and,
// unless built without it, the export GetServiceList. Its entry points answer in plain C.
#include "ComUnits/uComFuncOfServices.h"

#include <cstring>
#include <string>

namespace {
std::string answer;
}

extern "C" {

#ifndef WITHOUT_SERVICE_LIST
__attribute__((visibility("default"))) char** GetServiceList() {
    static char id[] = "{11111111-2222-3333-4444-555555555555}";
    static char* list[] = {id, nullptr};
    return list;
}
#endif

// The identity GetServiceGUID finds from inside this module, or "error: " and the error.
__attribute__((visibility("default"))) const char* TestServiceGUID() {
    try {
        answer = GetServiceGUID();
    } catch (const std::exception& e) {
        answer = std::string("error: ") + e.what();
    }
    return answer.c_str();
}

__attribute__((visibility("default"))) const char* TestModulePath() {
    answer = GetModulePath();
    return answer.c_str();
}
}
