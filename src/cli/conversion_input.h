#pragma once
// What a conversion reads: a file named on the command line, or standard input ("-").

#include "facade/open_format_probe.h"

#include <QString>

#include <memory>

class QTemporaryFile;

namespace tablinor::cli {

class TConversionInput {
public:
    // "-" reads all of `standardInput` first, into a temporary file that has no name where the system
    // allows it. Throws std::runtime_error when that fails.
    TConversionInput(const QString& argument, int standardInput);
    ~TConversionInput();
    TConversionInput(const TConversionInput&) = delete;
    TConversionInput& operator=(const TConversionInput&) = delete;

    bool IsStandardInput() const { return FDescriptor >= 0 || FSpool; }
    // A path the input can be read by.
    const QString& Path() const { return FPath; }
    // How messages name the input.
    QString Name() const;
    // What the input holds, by its first bytes. Throws std::runtime_error when it cannot be read.
    varnex::TInputProbe Probe() const;

private:
    QString FArgument;
    QString FPath;
    int FDescriptor = -1;
    std::unique_ptr<QTemporaryFile> FSpool;
};

}  // namespace tablinor::cli
