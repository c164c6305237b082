; The Windows installer of Lorvane (makensis -INPUTCHARSET UTF8), made by
; scripts/package-windows. Defines given on the command line:
;   VERSION  the program's version
;   STAGE    the folder holding the files to install
;   OUTFILE  the installer to write
;   ICON     the program's icon (.ico), also the installer's
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "x64.nsh"

Name "Lorvane ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Lorvane"
InstallDirRegKey HKLM "Software\Lorvane" "InstallDir"
RequestExecutionLevel admin
BrandingText "Lorvane ${VERSION}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lorvane"

!define MUI_ABORTWARNING
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
Page custom DriverPage
!define MUI_FINISHPAGE_RUN "$INSTDIR\lorvane.exe"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

; How Windows gets a driver for the USBasp: Windows has none of its own.
Var DriverDialog
Function DriverPage
  !insertmacro MUI_HEADER_TEXT "USBasp 驱动程序" "Windows 不带 USBasp 的驱动，需要安装一次。"
  nsDialogs::Create 1018
  Pop $DriverDialog
  ${If} $DriverDialog == error
    Abort
  ${EndIf}
  ${NSD_CreateLabel} 0 0 100% 100% "Lorvane 通过 libusb 访问 USBasp（USB 编号 16C0:05DC）。Windows 自己没有这个设备的驱动，请用 Zadig（https://zadig.akeo.ie/）安装一次：$\r$\n$\r$\n1. 插上 USBasp，运行 Zadig。$\r$\n2. 菜单 Options 中勾选 List All Devices，在列表中选择 USBasp。$\r$\n3. 驱动选择 WinUSB（推荐）或 libusb-win32 (libusb0)，点击 Install Driver 或 Replace Driver。$\r$\n4. 完成后重新插拔 USBasp，再启动 Lorvane。$\r$\n$\r$\n已经装过 libusbK 或 libusb0 驱动的 USBasp 也可以直接使用。这些说明也保存在安装目录的 USB-驱动.txt 中。"
  Pop $0
  nsDialogs::Show
FunctionEnd

Section "Lorvane" SecMain
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${STAGE}\lorvane.exe"
  File "${STAGE}\libusb-1.0.dll"
  File "${STAGE}\device.xml"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\USB-驱动.txt"

  CreateDirectory "$SMPROGRAMS\Lorvane"
  CreateShortcut "$SMPROGRAMS\Lorvane\Lorvane.lnk" "$INSTDIR\lorvane.exe" "" "$INSTDIR\lorvane.exe" 0
  CreateShortcut "$SMPROGRAMS\Lorvane\USBasp 驱动说明.lnk" "$INSTDIR\USB-驱动.txt"
  CreateShortcut "$SMPROGRAMS\Lorvane\卸载 Lorvane.lnk" "$INSTDIR\uninstall.exe"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetRegView 64
  WriteRegStr HKLM "Software\Lorvane" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Lorvane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lorvane.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$INSTDIR\lorvane.exe"
  Delete "$INSTDIR\libusb-1.0.dll"
  Delete "$INSTDIR\device.xml"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\USB-驱动.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Lorvane\Lorvane.lnk"
  Delete "$SMPROGRAMS\Lorvane\USBasp 驱动说明.lnk"
  Delete "$SMPROGRAMS\Lorvane\卸载 Lorvane.lnk"
  RMDir "$SMPROGRAMS\Lorvane"
  SetRegView 64
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Lorvane"
SectionEnd
