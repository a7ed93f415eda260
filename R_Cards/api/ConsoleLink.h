/* The link between the operator console and a service window: the window messages of
 * the handshake, the records the console answers with, and the console's host object.
 * A service window asks the console's main window for its version and for its database
 * session (WM_SRV_REQUEST); while handling that message the console sends the two
 * records back to the asking window (WM_SRV_CONSOLEINFO, WM_SRV_SESSION).
 *
 * Texts are zero terminated; the version texts are held in the records themselves. */
#ifndef CONSOLE_LINK_H
#define CONSOLE_LINK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Messages: WParam the sender's window, LParam 2024 or the record's address. */
#define WM_SRV_REQUEST 2024
#define WM_SRV_CONSOLEINFO 2025
#define WM_SRV_SESSION 2026

/* Replies (32-bit). */
#define SRV_ACCEPTED 0xFF439EB2u
#define SRV_REFUSED 12345678u

#define SRV_VERTEXT_SIZE 64

/* The console's version block: six texts in a row; the third and the fifth are read. */
typedef struct TFileVerInfo {
    char CompanyName[SRV_VERTEXT_SIZE];
    char FileDescription[SRV_VERTEXT_SIZE];
    char FileVersion[SRV_VERTEXT_SIZE];
    char InternalName[SRV_VERTEXT_SIZE];
    char ProductVersion[SRV_VERTEXT_SIZE];
    char ProductName[SRV_VERTEXT_SIZE];
} TFileVerInfo;

typedef struct TConsoleInfo {
    unsigned char IsConsole;               /* set by the console: it is the standard console */
    char MinVersion[SRV_VERTEXT_SIZE];     /* set by the window */
    unsigned char VersionOK;               /* set by the window */
    TFileVerInfo VerInfo;                  /* set by the console */
} TConsoleInfo;

/* The schema the window queries and the console's open database session; the console
 * owns both. */
typedef struct ConsoleSession {
    const char* Schema;
    void* Session;
} ConsoleSession;

/* The console's host object, handed to InitServiceForm. Its first operation is told,
 * with (host, NULL, the service identity, 1), that the service's window has gone; it
 * answers 0 (fine), 1 (error of loading), 3 (not found) or another code (unknown error). */
typedef struct TServiceHost TServiceHost;
typedef struct TServiceHostVtbl {
    int (*ServiceClosed)(TServiceHost* host, void* reserved, const char* identity, int flag);
} TServiceHostVtbl;
struct TServiceHost {
    const TServiceHostVtbl* Vtbl;
};

#ifdef __cplusplus
}
#endif

#endif
