  ; Every shortcut starts the program in the data folder, where it opens Baza.db.
  SetOutPath "$DATA_FOLDER"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Zvonar.lnk" "$INSTDIR\zvonar.exe"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Zvonar (реле).lnk" "$INSTDIR\zvonar-relay.exe"
  ${GetParameters} $AUTOSTART_PROGRAM
  ClearErrors
  ${GetOptions} $AUTOSTART_PROGRAM "/RELAY" $AUTOSTART_PROGRAM
  ${If} ${Errors}
    StrCpy $AUTOSTART_PROGRAM "zvonar.exe"
  ${Else}
    StrCpy $AUTOSTART_PROGRAM "zvonar-relay.exe"
  ${EndIf}
  CreateShortCut "$SMSTARTUP\Zvonar.lnk" "$INSTDIR\$AUTOSTART_PROGRAM"
  SetOutPath "$INSTDIR"
