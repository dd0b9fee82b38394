; The Windows installer of Tavlenor: the desktop program and the command-line program, the
; bundled example, a Start-menu entry, the .tvl file type opening in the program with its icon,
; and an uninstaller that takes all of it away again (the user's settings and recovery files in
; %APPDATA% and %LOCALAPPDATA% stay, as they are the user's). Built by
; tools/make-windows-installer, which defines VERSION, STAGE (the installed tree), ICON and OUTFILE.
; Silent: tavlenor-VERSION-setup.exe /S [/D=FOLDER]; uninstall.exe /S.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!define PRODUCT "Tavlenor"
!define CLASS "Tavlenor.Project"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavlenor"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "Software\${PRODUCT}" "InstallDir"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "LegalCopyright" "The Tavlenor developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Tells Explorer that file types changed, so that .tvl files show the icon at once.
!macro NOTIFY_ASSOCIATIONS
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

Section "Tavlenor"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${STAGE}\bin\tavlenor.exe"
  File "${STAGE}\bin\tavlenor-cli.exe"
  File "${STAGE}\copyright.txt"
  SetOutPath "$INSTDIR\examples"
  File "${STAGE}\examples\demo.wav"
  File "${STAGE}\examples\demo-lyrics.txt"
  File "${STAGE}\examples\demo-kana.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\tavlenor.exe" "" "$INSTDIR\tavlenor.exe" 0

  ; Project files open in the program, with its icon.
  WriteRegStr HKLM "Software\Classes\.tvl" "" "${CLASS}"
  WriteRegStr HKLM "Software\Classes\.tvl" "Content Type" "application/x-tavlenor-project"
  WriteRegStr HKLM "Software\Classes\${CLASS}" "" "Tavlenor project"
  WriteRegStr HKLM "Software\Classes\${CLASS}\DefaultIcon" "" "$INSTDIR\tavlenor.exe,0"
  WriteRegStr HKLM "Software\Classes\${CLASS}\shell\open\command" "" '"$INSTDIR\tavlenor.exe" "%1"'
  !insertmacro NOTIFY_ASSOCIATIONS

  WriteRegStr HKLM "Software\${PRODUCT}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Tavlenor developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavlenor.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$INSTDIR\tavlenor.exe"
  Delete "$INSTDIR\tavlenor-cli.exe"
  Delete "$INSTDIR\copyright.txt"
  Delete "$INSTDIR\examples\demo.wav"
  Delete "$INSTDIR\examples\demo-lyrics.txt"
  Delete "$INSTDIR\examples\demo-kana.txt"
  RMDir "$INSTDIR\examples"
  Delete "$INSTDIR\uninstall.exe"
  ; Only if empty: files the user put there stay.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"

  ; .tvl goes only while it still names this program's class (another program may have taken it).
  ReadRegStr $0 HKLM "Software\Classes\.tvl" ""
  StrCmp $0 "${CLASS}" 0 +2
    DeleteRegKey HKLM "Software\Classes\.tvl"
  DeleteRegKey HKLM "Software\Classes\${CLASS}"
  !insertmacro NOTIFY_ASSOCIATIONS
  DeleteRegKey HKLM "Software\${PRODUCT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
