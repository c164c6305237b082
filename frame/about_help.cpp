// SPDX-License-Identifier: GPL-3.0-or-later
// The help of the page "关于" on Linux: the udev rule and the virtual
// programmer of the source tree.
#include "frame/about_help.h"

const wxChar* AboutHelpText() {
    return wxS(
        "帮助\n"
        "· 普通用户使用编程器需要 udev 规则：安装 lorvane 软件包，或将 "
        "packaging/60-lorvane-usbasp.rules 复制到 /etc/udev/rules.d/，然后重新插拔编程器。\n"
        "· 没有编程器也能试用：在源码目录运行 scripts/run --virtual ATmega8，"
        "程序连接的是带一片虚拟芯片的虚拟编程器。\n"
        "· 写熔丝位前程序会读取芯片当前的熔丝位；可能使编程器再也无法连接芯片的写入会先询问。");
}

const wxChar* AccessHint() {
    return wxS("（见下面的 udev 规则）");
}
