  ; Every shortcut starts the program in the data folder, where it opens Baza.db.
  SetOutPath "$DATA_FOLDER"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Zvonar.lnk" "$INSTDIR\zvonar.exe"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Zvonar (реле).lnk" "$INSTDIR\zvonar-relay.exe"
  CreateShortCut "$SMSTARTUP\Zvonar.lnk" "$INSTDIR\zvonar.exe"
  SetOutPath "$INSTDIR"
