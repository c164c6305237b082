// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/settings_store.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/utf8_text.h"
#include "memory/atomic_file.h"
#include "platform/settings_file.h"

namespace lorvane {

namespace {

// Catches what wxFileConfig would log while it parses: in a GUI program the
// default log target turns errors into message boxes.
// Logging is switched on for the parse, so that a caller's wxLogNull cannot
// hide a broken file.
class ParseLog : public wxLog {
public:
    ParseLog() : previous_(wxLog::SetActiveTarget(this)), wasEnabled_(wxLog::EnableLogging(true)) {}
    ~ParseLog() override {
        wxLog::EnableLogging(wasEnabled_);
        wxLog::SetActiveTarget(previous_);
    }
    int problems = 0;
    wxString first;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
        if (level > wxLOG_Warning) return;
        if (problems++ == 0) first = msg;
    }

private:
    wxLog* previous_;
    bool wasEnabled_;
};

void Complain(const std::string& path, const std::string& what) {
    std::fprintf(stderr, "lorvane: settings file %s %s\n", path.c_str(), what.c_str());
}

// The top level and the program's own groups, one deep: nothing else was
// given to the parser.
void CollectEntries(wxFileConfig& config, SettingsEntries& entries) {
    std::vector<wxString> groups = {wxString()};
    for (const char* group : kSettingsGroups) groups.push_back(wxString::FromUTF8(group));
    for (const wxString& group : groups) {
        if (!group.empty() && !config.HasGroup(wxS("/") + group)) continue;
        config.SetPath(wxS("/") + group);
        wxString name;
        long cookie = 0;
        for (bool more = config.GetFirstEntry(name, cookie); more;
             more = config.GetNextEntry(name, cookie)) {
            wxString value;
            config.Read(name, &value);
            entries[ToUtf8(group.empty() ? name : group + wxS("/") + name)] = ToUtf8(value);
        }
    }
}

// The entries of a readable file; false, with the reason, when it is not one.
bool ReadEntries(const std::string& path, SettingsEntries& entries, std::string& reason) {
    const SettingsFileProbe probe = probeSettingsFile(path);
    if (probe.state == SettingsFileState::kAbsent) return true;
    if (probe.state != SettingsFileState::kText) {
        reason = probe.reason;
        return false;
    }
    ParseLog log;
    wxStringInputStream text(FromUtf8(settingsTextToParse(probe.text)));
    wxFileConfig config(text, wxConvUTF8);
    config.SetExpandEnvVars(false);
    if (log.problems > 0) {
        reason = ToUtf8(log.first);
        return false;
    }
    CollectEntries(config, entries);
    return true;
}

}  // namespace

Settings LoadSettings(const std::string& path) {
    if (path.empty()) return Settings();
    SettingsEntries entries;
    std::string reason;
    if (!ReadEntries(path, entries, reason)) {
        Complain(path, "ignored: " + reason);
        return Settings();
    }
    SettingsRead read = settingsFromEntries(entries);
    if (!read.rejected.empty()) {
        std::string values;
        for (const std::string& entry : read.rejected)
            values += (values.empty() ? "" : ", ") + entry;
        Complain(path, "has values that were ignored: " + values);
    }
    return read.settings;
}

bool StoreSettings(const std::string& path, const Settings& run,
                   const RememberedFileChanges& changed) {
    if (path.empty()) return false;
    // What another window wrote meanwhile; a broken file is replaced.
    SettingsEntries onDisk;
    std::string ignored;
    if (!ReadEntries(path, onDisk, ignored)) onDisk.clear();
    const Settings stored = settingsToStore(settingsFromEntries(onDisk).settings, run, changed);

    wxStringInputStream nothing(wxEmptyString);
    wxFileConfig config(nothing, wxConvUTF8);
    config.SetExpandEnvVars(false);
    for (const auto& [key, value] : settingsEntries(stored))
        config.Write(wxS("/") + FromUtf8(key), FromUtf8(value));
    wxMemoryOutputStream out;
    if (!config.Save(out, wxConvUTF8)) {
        Complain(path, "not written: the settings could not be formatted");
        return false;
    }
    std::vector<uint8_t> bytes(out.GetLength());
    if (!bytes.empty()) out.CopyTo(bytes.data(), bytes.size());

    std::string reason;
    if (!makeSettingsFolder(path, reason)) {
        Complain(path, "not written: " + reason);
        return false;
    }
    const FileWriteOutcome outcome = writeFileAtomically(path, bytes);
    if (!outcome.ok()) {
        Complain(path, std::string("not written: ") + std::strerror(outcome.error));
        return false;
    }
    return true;
}

}  // namespace lorvane
