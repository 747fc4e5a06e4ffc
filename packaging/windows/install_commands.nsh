  ; The first timetable, unless one is there already.
  SetOutPath "$DATA_FOLDER"
  IfFileExists "$DATA_FOLDER\Baza.db" +3
    nsExec::Exec '"$INSTDIR\zvonar-newdb.exe"'
    Pop $0
  SetOutPath "$INSTDIR"

  ; A port driver handed in beside the installer goes beside the program. The installer
  ; registers it to start with the system: after a reboot the device is there, and the
  ; program, finding it open, never needs the service manager's rights.
  IfFileExists "$EXEDIR\LPTWDMIO.SYS" 0 +2
    CopyFiles /SILENT "$EXEDIR\LPTWDMIO.SYS" "$INSTDIR\LPTWDMIO.SYS"
  IfFileExists "$INSTDIR\LPTWDMIO.SYS" 0 driver_done
    ; SC_MANAGER_ALL_ACCESS; SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER, SERVICE_AUTO_START,
    ; SERVICE_ERROR_NORMAL
    System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 0xF003F) p.r1'
    StrCmp $1 0 driver_done
    System::Call 'advapi32::CreateServiceW(p r1, w "lptwdmio", w "LPT port direct access service", i 0xF01FF, i 1, i 2, i 1, w "$INSTDIR\LPTWDMIO.SYS", p 0, p 0, p 0, p 0, p 0) p.r2'
    StrCmp $2 0 0 driver_start
      ; Registered before, by an earlier install or by the program on demand: start with
      ; the system from now on, from this folder.
      System::Call 'advapi32::OpenServiceW(p r1, w "lptwdmio", i 0xF01FF) p.r2'
      StrCmp $2 0 driver_close
      System::Call 'advapi32::ChangeServiceConfigW(p r2, i 0xFFFFFFFF, i 2, i 0xFFFFFFFF, w "$INSTDIR\LPTWDMIO.SYS", p 0, p 0, p 0, p 0, p 0, p 0)'
  driver_start:
    System::Call 'advapi32::StartServiceW(p r2, i 0, p 0)'
    System::Call 'advapi32::CloseServiceHandle(p r2)'
  driver_close:
    System::Call 'advapi32::CloseServiceHandle(p r1)'
  driver_done:
