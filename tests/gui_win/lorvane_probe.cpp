// Looks at a running Lorvane from outside, as a user's tools would, through
// the window messages of the Windows controls: the installer test starts
// the installed program under Wine and asks this probe what its window
// shows. Nothing here links the program's code, only two of its headers:
// the inline UTF-16 conversion and the frame's control ids
// (frame/control_ids.h), which are its windows' ids on Windows.
//   lorvane-probe device-list      the items of the device choice
//   lorvane-probe flash-used       the text of the flash label
//   lorvane-probe read-id          presses the signature's read button and
//                                  reports the message box that follows
//   lorvane-probe load-flash FILE  opens the flash load dialog, gives it FILE
//                                  and reports the flash label it leaves, or
//                                  the message box
// Output is UTF-8, one item per line; exit status 0 when the step was done.
#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/control_ids.h"
#include "platform/utf16_text_win.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(30);

std::wstring TextOf(HWND window) {
    // WM_GETTEXT works across processes; GetWindowText does not for controls.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
}

std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND ChildWithId(HWND parent, int id) {
    for (HWND child : Descendants(parent)) {
        if (GetDlgCtrlID(child) == id) return child;
    }
    return nullptr;
}

HWND ChildOfClass(HWND parent, const wchar_t* className) {
    for (HWND child : Descendants(parent)) {
        if (ClassOf(child) == className) return child;
    }
    return nullptr;
}

// Waits, bounded, until `find` names a window.
template <class Find>
HWND WaitFor(Find find) {
    const Clock::time_point limit = Clock::now() + kPatience;
    for (;;) {
        if (HWND window = find()) return window;
        if (Clock::now() > limit) return nullptr;
        Sleep(20);
    }
}

HWND MainWindow() {
    return WaitFor([] { return FindWindowW(nullptr, L"Lorvane"); });
}

// A visible dialog box (#32770) of the program's process other than `except`.
HWND DialogOf(HWND main, HWND except = nullptr) {
    DWORD process = 0;
    GetWindowThreadProcessId(main, &process);
    struct Search {
        DWORD process;
        HWND except;
        HWND found;
    } search{process, except, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->process && window != s->except && IsWindowVisible(window) &&
                ClassOf(window) == L"#32770") {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Prints a message box's caption and texts and closes it with its OK.
void ReportMessageBox(HWND box) {
    std::printf("caption: %s\n", lorvane::detail::Utf8FromWide(TextOf(box)).c_str());
    for (HWND child : Descendants(box)) {
        if (ClassOf(child) == L"Static" && !TextOf(child).empty())
            std::printf("text: %s\n", lorvane::detail::Utf8FromWide(TextOf(child)).c_str());
    }
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    const Clock::time_point limit = Clock::now() + kPatience;
    while (IsWindow(box) && Clock::now() < limit) Sleep(20);
}

int DeviceList(HWND main) {
    HWND choice = ChildWithId(main, ID_WXCHOICE1);
    if (choice == nullptr) return 1;
    const LRESULT count = SendMessageW(choice, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(choice, CB_GETLBTEXTLEN, i, 0);
        std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(choice, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<std::size_t>(length));
        std::printf("%s\n", lorvane::detail::Utf8FromWide(item).c_str());
    }
    return 0;
}

int FlashUsed(HWND main) {
    HWND label = ChildWithId(main, ID_WXSTAFLASHUSED);
    if (label == nullptr) return 1;
    std::printf("%s\n", lorvane::detail::Utf8FromWide(TextOf(label)).c_str());
    return 0;
}

int ReadId(HWND main) {
    HWND button = ChildWithId(main, ID_WXBTNREADID);
    if (button == nullptr) return 1;
    PostMessageW(button, BM_CLICK, 0, 0);
    HWND box = WaitFor([main] { return DialogOf(main); });
    if (box == nullptr) return 1;
    ReportMessageBox(box);
    return 0;
}

int LoadFlash(HWND main, const std::wstring& file) {
    HWND toolbar = ChildOfClass(main, L"ToolbarWindow32");
    HWND label = ChildWithId(main, ID_WXSTAFLASHUSED);
    if (toolbar == nullptr || label == nullptr) return 1;
    const std::wstring before = TextOf(label);
    // What a click on the tool sends to the frame.
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(ID_WXTBOPENFLASH, BN_CLICKED),
                 reinterpret_cast<LPARAM>(toolbar));
    HWND dialog = WaitFor([main] { return DialogOf(main); });
    if (dialog == nullptr) return 1;
    HWND name = WaitFor([dialog] { return ChildOfClass(dialog, L"Edit"); });
    if (name == nullptr) return 1;
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // Done when the label tells of the new file, or a box says why not.
    HWND box = nullptr;
    const bool done = WaitFor([&]() -> HWND {
                          box = DialogOf(main, dialog);
                          if (box != nullptr) return box;
                          return !IsWindow(dialog) && TextOf(label) != before ? label : nullptr;
                      }) != nullptr;
    if (!done) return 1;
    if (box != nullptr) {
        ReportMessageBox(box);
        return 1;
    }
    return FlashUsed(main);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string command = argv[1];
    HWND main = MainWindow();
    if (main == nullptr) {
        std::fprintf(stderr, "no window titled Lorvane\n");
        return 1;
    }
    int status = 2;
    if (command == "device-list") status = DeviceList(main);
    if (command == "flash-used") status = FlashUsed(main);
    if (command == "read-id") status = ReadId(main);
    if (command == "load-flash" && argc == 3) {
        // The wide command line: main's narrow one is in the ANSI code page.
        int count = 0;
        LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
        if (args != nullptr && count == 3) status = LoadFlash(main, args[2]);
        LocalFree(args);
    }
    std::fflush(stdout);
    return status;
}
