# Sourced by the tests: Russian time settings for the Wine prefix's user, as a Russian
# Windows has them (Wine derives the 24-hour clock from the time format).
russian_time_settings() {
  local key='HKCU\Control Panel\International'
  wine reg add "$key" /v sTimeFormat /d "H:mm:ss" /f >/dev/null
  wine reg add "$key" /v iTLZero /d 0 /f >/dev/null
  wine reg add "$key" /v sTime /d ":" /f >/dev/null
}
