#pragma once
// "This call fails with engine error X", X given by its name in src/base/errors.h:
//   EXPECT_ENGINE_ERROR(file.Open(path), adapter_error::ZeroBytes);
//   EXPECT_EQ(EngineErrorOf([&] { reader.Read(); }), adapter_error::FileInvalid) << fixture;
//   EXPECT_EQ(EngineErrorOf<TCoreError>([&] { file.Save(path); }), core_error::NoOpenFile);
// The number is what the engine promises its callers; message texts are compared only by the table's
// own test.
#include <exception>
#include <functional>

#include <gtest/gtest.h>

#include "base/errors.h"

namespace varnex::testing {

// Number of the engine error that call raises; -1 when it returns normally, -2 when it raises another
// exception (a platform error of the file system, or an error of the other family when TError names one).
template <typename TError = TEngineError>
int EngineErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const TError& e) {
        return e.Number();
    } catch (const std::exception&) {
        return -2;
    }
    return -1;
}

}  // namespace varnex::testing

#define EXPECT_ENGINE_ERROR(statement, error) EXPECT_EQ(::varnex::testing::EngineErrorOf([&] { statement; }), (error))
