  ; The timetable lives in the installing user's data folder, which is the entry's working
  ; folder; the first Baza.db is made there unless one is there already.
  SetShellVarContext current
  StrCpy $1 "$LOCALAPPDATA\zvonar"
  ClearErrors
  UserInfo::GetAccountType
  Pop $0
  StrCmp $0 "Admin" 0 +2
    SetShellVarContext all
  StrCmp $0 "Power" 0 +2
    SetShellVarContext all
  CreateDirectory "$1"
  SetOutPath "$1"
  IfFileExists "$1\Baza.db" +3
    nsExec::Exec '"$INSTDIR\zvonar-newdb.exe"'
    Pop $0
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Zvonar.lnk" "$INSTDIR\zvonar.exe"
  SetOutPath "$INSTDIR"
