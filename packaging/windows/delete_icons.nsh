  Delete "$SMPROGRAMS\$MUI_TEMP\Zvonar.lnk"
