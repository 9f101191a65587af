/* Starts a window program, waits until it shows a box beside its main window
   (the search's "no connection" message), closes the box and then the main
   window as a user would, and exits with the program's exit status.
   run_and_close.exe PROGRAM [SECONDS]: 2 when no box came in time. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct Windows {
    DWORD pid;
    HWND main, box;
};

static BOOL CALLBACK take(HWND w, LPARAM arg) {
    struct Windows* found = (struct Windows*)arg;
    DWORD pid = 0;
    wchar_t title[256];
    GetWindowThreadProcessId(w, &pid);
    if (pid != found->pid || !IsWindowVisible(w)) return TRUE;
    GetWindowTextW(w, title, 256);
    /* The boxes are titled "ZK3 Konfig" too: the main window by its whole caption. */
    if (wcscmp(title, L"ZK3 Konfig 1V0") == 0)
        found->main = w;
    else
        found->box = w;
    return TRUE;
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const int seconds = argc > 2 ? atoi(argv[2]) : 60;
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi;
    char command[1024];
    snprintf(command, sizeof command, "\"%s\"", argv[1]);
    if (!CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
        printf("cannot start %s (%lu)\n", argv[1], GetLastError());
        return 2;
    }
    struct Windows found = {pi.dwProcessId, NULL, NULL};
    for (int waited = 0; waited < seconds * 10 && !(found.main && found.box); ++waited) {
        Sleep(100);
        found.main = found.box = NULL;
        EnumWindows(take, (LPARAM)&found);
    }
    if (!found.main || !found.box) {
        printf("no box beside the main window within %d s\n", seconds);
        TerminateProcess(pi.hProcess, 3);
        return 2;
    }
    printf("a box came; closing it, then the main window\n");
    PostMessageW(found.box, WM_CLOSE, 0, 0);
    Sleep(500);
    PostMessageW(found.main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) {
        printf("the program did not close\n");
        TerminateProcess(pi.hProcess, 3);
        return 2;
    }
    DWORD status = 0;
    GetExitCodeProcess(pi.hProcess, &status);
    printf("closed with status %lu\n", status);
    return (int)status;
}
