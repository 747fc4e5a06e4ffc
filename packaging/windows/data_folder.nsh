  ; Before the files: the shortcuts below need the data folder.
  StrCpy $DATA_FOLDER "$LOCALAPPDATA\zvonar"
  UserInfo::GetAccountType
  Pop $0
  StrCmp $0 "Admin" machine_wide 0
  StrCmp $0 "Power" machine_wide personal
  machine_wide:
    ; .onInit has set the context to all users: $APPDATA is %ProgramData% here. The local
    ; Users group by its SID, so that this works whatever the language of Windows; files made
    ; later in the folder (Baza.db, its journal) inherit the right.
    StrCpy $DATA_FOLDER "$APPDATA\zvonar"
    CreateDirectory "$DATA_FOLDER"
    nsExec::ExecToLog 'icacls "$DATA_FOLDER" /grant *S-1-5-32-545:(OI)(CI)M'
    Pop $0
  personal:
  CreateDirectory "$DATA_FOLDER"
