#include "cli/conversion_input.h"

#include "io/file_stream.h"
#include "io/unnamed_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace tablinor::cli {
namespace {

[[noreturn]] void FailReading(const char* what)
{
    throw std::runtime_error(std::string("could not ") + what + ": " + std::strerror(errno));
}

// Copies everything `from` holds to `to`.
void CopyAll(int from, int to)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailReading("read standard input");
        if (n == 0) return;
        for (ssize_t at = 0; at < n;) {
            const ssize_t w = ::write(to, buffer + at, static_cast<std::size_t>(n - at));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) FailReading("keep standard input in a temporary file");
            at += w;
        }
    }
}

}  // namespace

TConversionInput::TConversionInput(const QString& argument, int standardInput) : FArgument(argument), FPath(argument)
{
    if (argument != QLatin1String("-")) return;
    FDescriptor = varnex::OpenAnonymousTemporaryFile();
    if (FDescriptor < 0) FailReading("make a temporary file for standard input");
    CopyAll(standardInput, FDescriptor);
    // The file is read by its entry under /proc; where there is none, a named copy stands in.
    FPath = QStringLiteral("/proc/self/fd/%1").arg(FDescriptor);
    if (QFileInfo(FPath).isReadable()) return;
    FSpool = std::make_unique<QTemporaryFile>();
    if (!FSpool->open()) FailReading("make a temporary file for standard input");
    if (::lseek(FDescriptor, 0, SEEK_SET) != 0) FailReading("read standard input back");
    CopyAll(FDescriptor, FSpool->handle());
    ::close(FDescriptor);
    FDescriptor = -1;
    FPath = FSpool->fileName();
}

TConversionInput::~TConversionInput()
{
    if (FDescriptor >= 0) ::close(FDescriptor);
}

QString TConversionInput::Name() const { return IsStandardInput() ? QStringLiteral("standard input") : FArgument; }

varnex::TInputProbe TConversionInput::Probe() const
{
    if (!IsStandardInput()) {
        const QFileInfo info(FPath);
        if (!info.exists()) throw std::runtime_error("no such file; check its name and folder");
        if (info.isDir()) throw std::runtime_error("this is a folder, not a file; name a report or a workbook in it");
        if (!info.isFile()) throw std::runtime_error("not a regular file; to read from a pipe, give - as the input");
    }
    varnex::TFileStream stream(QFile::encodeName(FPath).toStdString(), varnex::TFileStream::TMode::Read);
    return varnex::ProbeInput(stream, FArgument.toStdU16String());
}

}  // namespace tablinor::cli
