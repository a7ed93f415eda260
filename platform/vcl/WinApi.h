// Window handles and messages, headless: a handle is an entry in the process's window
// table with a window procedure, a visible flag and nothing drawn. SendMessage calls the
// procedure synchronously, as the platform does on one thread.
#pragma once

#include "vcl/WinTypes.h"

#include <functional>

namespace vcl {

using TWndProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

HWND CreateWindowHandle(TWndProc proc);
// Destroying an unknown handle does nothing.
void DestroyWindowHandle(HWND wnd);
bool IsWindow(HWND wnd);
bool IsWindowVisible(HWND wnd);
void ShowWindowHandle(HWND wnd, bool visible);
// Replaces the window procedure and returns the previous one.
TWndProc SetWindowProc(HWND wnd, TWndProc proc);
// 0 when the handle is not a window.
LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Queues a message for the window; ProcessPostedMessages delivers the queue in order.
void PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Delivers what is queued (messages posted meanwhile too); returns how many went out.
int ProcessPostedMessages();

// One queued message.
struct TMsg {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
// The oldest message queued for the window itself (not for its children); false when
// there is none. With remove the message leaves the queue.
bool PeekMessage(TMsg& msg, HWND wnd, bool remove);
// How many messages are queued for the window.
int QueuedMessageCount(HWND wnd);

HWND GetActiveWindow();
void SetActiveWindow(HWND wnd);

}  // namespace vcl
