// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file writes on Windows: a temporary file beside the target, flushed,
// then moved over it with MoveFileExW, which replaces the old file in one
// step on NTFS.
#include "memory/atomic_file.h"

#include <windows.h>

#include <algorithm>
#include <random>

#include "platform/utf16_text_win.h"

namespace lorvane {

namespace {

// Windows' own code for the last failure, which wxSysErrorMsgStr turns
// into the system's message on Windows as it does errno elsewhere.
int LastError() {
    return static_cast<int>(GetLastError());
}

std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return L".";
    return path.substr(0, slash == 0 || path[slash - 1] == L':' ? slash + 1 : slash);
}

// A new hidden file in `folder`, created exclusively.
HANDLE CreateTemporary(const std::wstring& folder, std::wstring& tempPath) {
    static constexpr wchar_t kLetters[] =
        L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters / sizeof kLetters[0] - 2);
    const bool rooted = !folder.empty() && (folder.back() == L'\\' || folder.back() == L'/');
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = L".lorvane-";
        for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
        tempPath = rooted ? folder + name : folder + L"\\" + name;
        const HANDLE file = CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE file, const std::vector<uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        done += written;
    }
    return true;
}

FileWriteOutcome Failed(FileWriteStep step, HANDLE file, const std::wstring& tempPath) {
    const int error = LastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!tempPath.empty()) DeleteFileW(tempPath.c_str());
    return {step, error};
}

}  // namespace

FileWriteOutcome writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::wstring target = detail::WideFromUtf8(path);
    std::wstring tempPath;
    const HANDLE file = CreateTemporary(FolderOf(target), tempPath);
    if (file == INVALID_HANDLE_VALUE) return {FileWriteStep::CreateTemporary, LastError()};
    if (!WriteAll(file, bytes)) return Failed(FileWriteStep::Write, file, tempPath);
    if (!FlushFileBuffers(file)) return Failed(FileWriteStep::Sync, file, tempPath);
    if (!CloseHandle(file)) return Failed(FileWriteStep::Write, INVALID_HANDLE_VALUE, tempPath);
    // The new file shows as the old one did: not hidden unless the old was.
    const DWORD old = GetFileAttributesW(target.c_str());
    SetFileAttributesW(tempPath.c_str(),
                       old == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_NORMAL : old);
    if (!MoveFileExW(tempPath.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return Failed(FileWriteStep::Rename, INVALID_HANDLE_VALUE, tempPath);
    }
    return {};
}

}  // namespace lorvane
