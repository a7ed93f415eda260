/* A host written in C: it loads the library through the public C interface and calls
 * every entry point, including calls that fail inside the library. A C caller has no
 * way to handle a C++ exception, so the program must reach its end and exit with 0. */
#include "R_CardsApi/R_CardsApi.h"

#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s PATH-TO-R_Cards.dll\n", argv[0]);
        return 2;
    }
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 2;
    }
    TGetServiceList getList = (TGetServiceList)dlsym(lib, "GetServiceList");
    TGetServiceAttribute getAttribute = (TGetServiceAttribute)dlsym(lib, "GetServiceAttribute");
    TInitServiceForm initForm = (TInitServiceForm)dlsym(lib, "InitServiceForm");
    if (!getList || !getAttribute || !initForm) return 3;

    char** list = getList();
    if (!list || !list[0]) return 4;
    ServiceAttributes attributes = {0, 0, 0, 0};
    getAttribute(&attributes, list[0]);
    if (!attributes.Caption) return 5;
    getAttribute(NULL, "unknown");
    /* The known service and an unknown one: both answered with null, neither throws. */
    if (initForm(list[0], "0101", NULL) != NULL) return 6;
    if (initForm("unknown", "0101", NULL) != NULL) return 7;
    if (initForm(NULL, NULL, NULL) != NULL) return 8;
    puts("C host: all entry points returned");
    return 0;
}
