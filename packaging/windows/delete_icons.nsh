  Delete "$SMPROGRAMS\$MUI_TEMP\Zvonar.lnk"
  Delete "$SMPROGRAMS\$MUI_TEMP\Zvonar (реле).lnk"
  Delete "$SMSTARTUP\Zvonar.lnk"
