#pragma once
// A test with a fresh folder of its own under the system's temporary folder, removed with everything in
// it when the test ends; tests running at once never share files.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/utf.h"

namespace varnex::testing {

class TTempFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        FDir = std::filesystem::temp_directory_path() /
               ("tablinor_" + std::to_string(::getpid()) + "_" + test->test_suite_name() + "_" + test->name());
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir);
    }
    void TearDown() override { std::filesystem::remove_all(FDir); }

    // A file name in the folder, as the facade takes it and as the C library takes it.
    std::u16string Path(const std::string& name) const { return FromUtf8((FDir / name).string()); }
    std::string Utf8(const std::string& name) const { return (FDir / name).string(); }

    std::filesystem::path FDir;
};

}  // namespace varnex::testing
