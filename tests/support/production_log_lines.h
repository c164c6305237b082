// The lines of a production log as tests read them back: RFC 4180 fields,
// and a column by the header's name.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The log's lines after its header, each split into its fields; none when
// the file cannot be read.
std::vector<std::vector<std::string>> ReadProductionLog(const std::string& path);
// RFC 4180 fields of one line (without its line end).
std::vector<std::string> SplitCsvLine(const std::string& line);
// The field of column `name`; nothing when the line is short of it or the
// log has no such column.
std::optional<std::string> LogField(const std::vector<std::string>& line, const std::string& name);
