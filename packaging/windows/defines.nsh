  ; Where the timetable lives: %ProgramData%\zvonar for an install by an administrator, the
  ; machine's one timetable whoever signs in; the user's own folder otherwise.
  Var DATA_FOLDER

  ; The finish page starts the installed program in its data folder, as the shortcuts do.
  !define MUI_FINISHPAGE_RUN
  !define MUI_FINISHPAGE_RUN_FUNCTION StartInstalledProgram
  Function StartInstalledProgram
    SetOutPath "$DATA_FOLDER"
    Exec '"$INSTDIR\zvonar.exe"'
    SetOutPath "$INSTDIR"
  FunctionEnd

  ; The program the Startup entry starts: the relay boards' when the installer is given
  ; /RELAY (zvonar-1.0.0-win64.exe /S /RELAY), the parallel port's otherwise.
  !include FileFunc.nsh
  !include LogicLib.nsh
  Var AUTOSTART_PROGRAM
