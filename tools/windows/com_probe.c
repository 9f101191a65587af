/* Asks the controller on COM1 for its version with the calls Qt Serial Port makes on
   Windows; under Wine it tells the serial emulation apart from the program. */
#include <windows.h>
#include <stdio.h>
/* Exits with 0 only if at least 14 bytes came back. A failed setup call is printed and the run
   goes on; only a failed open ends it early. */
int main(void) {
    HANDLE h = CreateFileA("\\\\.\\COM1", GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED, NULL);
    if (h == INVALID_HANDLE_VALUE) { printf("CreateFile failed %lu\n", GetLastError()); return 1; }
    /* GetCommState needs DCBlength set beforehand, and it fills in the fields that are not
       overwritten below. */
    DCB dcb = {0}; dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h, &dcb)) printf("GetCommState failed %lu\n", GetLastError());
    dcb.BaudRate = 38400; dcb.ByteSize = 8; dcb.Parity = NOPARITY; dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE; dcb.fOutxCtsFlow = FALSE; dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE; dcb.fOutX = dcb.fInX = FALSE;
    printf("SetCommState %s (%lu)\n", SetCommState(h, &dcb) ? "ok" : "failed", GetLastError());
    /* MAXDWORD followed by two zeros makes a read return at once with the bytes already queued, so
       the waiting is left to WaitCommEvent. */
    COMMTIMEOUTS t = {MAXDWORD, 0, 0, 0, 0};
    printf("SetCommTimeouts %s\n", SetCommTimeouts(h, &t) ? "ok" : "failed");
    printf("SetCommMask %s\n", SetCommMask(h, EV_RXCHAR) ? "ok" : "failed");
    printf("PurgeComm %s\n", PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR) ? "ok" : "failed");
    OVERLAPPED wo = {0}; wo.hEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    const unsigned char req[] = {0xA5, 0x81, 0x00, 0x35, 0xA6};
    DWORD n = 0;
    /* On an overlapped handle a write may still be running when WriteFile returns;
       ERROR_IO_PENDING means wait for it, not failure. */
    if (!WriteFile(h, req, sizeof req, &n, &wo) && GetLastError() == ERROR_IO_PENDING)
        GetOverlappedResult(h, &wo, &n, TRUE);
    printf("wrote %lu bytes\n", n);
    unsigned char buf[64]; DWORD got = 0;
    /* Replies may arrive in pieces: 6 bytes and then 8 bring got to 14 and end the loop. A silent
       line costs up to one second a round, about 20 seconds in all. */
    for (int round = 0; round < 20 && got < 14; ++round) {
        OVERLAPPED eo = {0}; eo.hEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
        DWORD mask = 0;
        if (!WaitCommEvent(h, &mask, &eo) && GetLastError() == ERROR_IO_PENDING)
            if (WaitForSingleObject(eo.hEvent, 1000) != WAIT_OBJECT_0) { CancelIo(h); printf("no event\n"); continue; }
        COMSTAT st; DWORD errs = 0; ClearCommError(h, &errs, &st);
        /* An event can refer to bytes an earlier round has already read, so an empty queue just
           uses up a round. */
        if (st.cbInQue == 0) continue;
        OVERLAPPED ro = {0}; ro.hEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
        DWORD r = 0;
        if (!ReadFile(h, buf + got, st.cbInQue, &r, &ro) && GetLastError() == ERROR_IO_PENDING)
            GetOverlappedResult(h, &ro, &r, TRUE);
        got += r;
    }
    printf("received %lu bytes:", got);
    for (DWORD i = 0; i < got; ++i) printf(" %02X", buf[i]);
    printf("\n");
    CloseHandle(h);
    return got >= 14 ? 0 : 1;
}
