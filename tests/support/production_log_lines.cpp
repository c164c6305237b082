#include "tests/support/production_log_lines.h"

#include <fstream>

#include "production/production_log.h"

std::vector<std::string> SplitCsvLine(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::vector<std::vector<std::string>> ReadProductionLog(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::vector<std::string>> lines;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (header) {
            header = false;
            continue;
        }
        if (!line.empty()) lines.push_back(SplitCsvLine(line));
    }
    return lines;
}

std::optional<std::string> LogField(const std::vector<std::string>& line, const std::string& name) {
    const std::vector<std::string>& columns = lorvane::productionLogColumns();
    for (size_t k = 0; k < columns.size(); ++k)
        if (columns[k] == name) {
            if (k < line.size()) return line[k];
            return std::nullopt;
        }
    return std::nullopt;
}
