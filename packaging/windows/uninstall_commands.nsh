  ; The driver service of this install goes with it, whoever registered it (the installer or
  ; the program): stopped first, so that the driver file can go too. Another install's
  ; service, from another folder, stays.
  ReadRegStr $0 HKLM "SYSTEM\CurrentControlSet\Services\lptwdmio" "ImagePath"
  StrCmp $0 "$INSTDIR\LPTWDMIO.SYS" driver_ours 0
  StrCmp $0 "\??\$INSTDIR\LPTWDMIO.SYS" driver_ours driver_kept
  driver_ours:
    nsExec::ExecToLog 'sc.exe stop lptwdmio'
    Pop $0
    nsExec::ExecToLog 'sc.exe delete lptwdmio'
    Pop $0
    Delete "$INSTDIR\LPTWDMIO.SYS"
  driver_kept:
