/* The card report library's C interface: the record the console receives for a service
 * and the three exported entry points. The library, the console and the tests that load
 * the library all take these declarations from here.
 *
 * Texts are Windows-1251, zero terminated, and owned by the library for as long as it
 * stays loaded. No entry point lets an error escape: a failure is shown to the operator
 * and the entry point returns null (GetServiceAttribute leaves the record as it was). */
#ifndef R_CARDS_API_H
#define R_CARDS_API_H

#ifdef __cplusplus
extern "C" {
#endif

/* What the console receives for a service; the console owns the record, the library the
 * texts and the icon it points to (the icon is shared: the console must not destroy it). */
typedef struct ServiceAttributes {
    char* Caption;
    char* Description;
    void* Icon;
    char* IconName;
} ServiceAttributes;

/* The identities of the services the library offers, ending with a null entry. */
typedef char** (*TGetServiceList)(void);
/* Fills the record for the identity; an unknown identity is reported to the operator and
 * answered with the first service's attributes. */
typedef void (*TGetServiceAttribute)(ServiceAttributes* attributes, const char* identity);
/* Creates the window of the service; null when the identity is unknown or the window
 * could not be made (the reason has been shown to the operator). */
typedef void* (*TInitServiceForm)(const char* identity, const char* accessMode, void* host);

#if defined(R_CARDS_BUILDING_LIBRARY)
#define R_CARDS_EXPORT __attribute__((visibility("default")))
#else
#define R_CARDS_EXPORT
#endif

R_CARDS_EXPORT char** GetServiceList(void);
R_CARDS_EXPORT void GetServiceAttribute(ServiceAttributes* attributes, const char* identity);
R_CARDS_EXPORT void* InitServiceForm(const char* identity, const char* accessMode, void* host);

#ifdef __cplusplus
}
#endif

#endif
