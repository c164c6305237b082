// SPDX-License-Identifier: GPL-3.0-or-later
// The help of the page "关于" on Windows: the USB driver from Zadig.
#include "frame/about_help.h"

const wxChar* AboutHelpText() {
    return wxS(
        "帮助\n"
        "· Windows 没有 USBasp 的驱动：用 Zadig（https://zadig.akeo.ie/）为 USBasp "
        "（16C0:05DC）安装 WinUSB 或 libusb-win32，然后重新插拔编程器；"
        "步骤见安装目录中的 USB-驱动.txt。\n"
        "· 写熔丝位前程序会读取芯片当前的熔丝位；可能使编程器再也无法连接芯片的写入会先询问。");
}

const wxChar* AccessHint() {
    return wxS("（请用 Zadig 重新安装驱动）");
}
