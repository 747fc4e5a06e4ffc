  Delete "$SMPROGRAMS\$MUI_TEMP\Zvonar.lnk"
  Delete "$SMSTARTUP\Zvonar.lnk"
