; The Windows installer: the bundle into the common VST3 folder, the factory
; presets into the user's VST3 preset folder, and an uninstaller registered
; with Windows. scripts/make_dist.sh defines VERSION, BUNDLE (the built
; bundle), PRESET_FILES and PRESET_DELETES (includes with a File line and a
; Delete line for each factory preset), DOCS (LICENSE.txt and
; THIRD-PARTY-NOTICES.txt with Windows line ends) and OUTFILE.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include FileFunc.nsh

!define PRODUCT "Solenne"
!define VENDOR "Tamsk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${VENDOR} ${PRODUCT}"
!define UNINSTALLER "Uninstall Solenne.exe"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; The uninstaller, the licence and the notices; the plug-in itself goes where
; hosts look for it.
InstallDir "$PROGRAMFILES64\${VENDOR}\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${VENDOR}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GNU General Public License, version 3 or later"

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs the ${PRODUCT} ${VERSION} reverb (VST3, 64-bit) into the common VST3 folder, where every VST3 host finds it, and its fourteen factory presets into your VST3 preset folder.$\r$\n$\r$\nClose your music software before you continue."
!insertmacro MUI_PAGE_WELCOME
!define MUI_LICENSEPAGE_TEXT_TOP "${PRODUCT} is free software: you may use, share and change it under the terms below."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "The licence asks nothing of you to use ${PRODUCT}. Click Next to continue."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${DOCS}\LICENSE.txt"
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} is installed. Let your host scan for new plug-ins; ${PRODUCT} appears under ${VENDOR}."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Section "Solenne"
  SetShellVarContext all
  ; A bundle left by an earlier version is replaced whole.
  RMDir /r "$COMMONFILES64\VST3\${PRODUCT}.vst3"
  SetOutPath "$COMMONFILES64\VST3\${PRODUCT}.vst3"
  File /r "${BUNDLE}\*"

  ; The factory presets, in the preset folder of the user who installs.
  SetShellVarContext current
  SetOutPath "$DOCUMENTS\VST3 Presets\${VENDOR}\${PRODUCT}"
  !include "${PRESET_FILES}"
  SetShellVarContext all

  SetOutPath "$INSTDIR"
  File "${DOCS}\LICENSE.txt"
  File "${DOCS}\THIRD-PARTY-NOTICES.txt"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  SetRegView 64
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} (VST3)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${VENDOR}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://www.tamsk.audio"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$COMMONFILES64\VST3\${PRODUCT}.vst3" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  RMDir /r "$COMMONFILES64\VST3\${PRODUCT}.vst3"
  RMDir "$COMMONFILES64\VST3"

  ; Only the factory presets: presets the user saved beside them stay.
  SetShellVarContext current
  !include "${PRESET_DELETES}"
  RMDir "$DOCUMENTS\VST3 Presets\${VENDOR}\${PRODUCT}"
  RMDir "$DOCUMENTS\VST3 Presets\${VENDOR}"
  RMDir "$DOCUMENTS\VST3 Presets"
  SetShellVarContext all

  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  RMDir "$PROGRAMFILES64\${VENDOR}"

  SetRegView 64
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
