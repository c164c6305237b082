// A file in the test's temporary directory, removed again at the end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

class TempFile {
public:
    explicit TempFile(const std::string& content) {
        static int counter = 0;
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string stem = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : stem) {
            if (c == '/') c = '_';
        }
        // The process id keeps two runs of the same case at once apart.
        path_ = testing::TempDir() + "lorvane_" + stem + "_" + std::to_string(getpid()) + "_" +
                std::to_string(counter++) + ".xml";
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
