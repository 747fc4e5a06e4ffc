// end-session: announces the end of the session to every top-level window, as Windows does
// at a logoff or a shutdown: first the question, then the end itself.
#include <windows.h>

int main() {
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(HWND_BROADCAST, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                          SMTO_ABORTIFHUNG, 5000, &answer);
    ::SendMessageTimeoutW(HWND_BROADCAST, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                          5000, &answer);
    return 0;
}
