// Compound file throughput: a 32 MB "Workbook" stream written as small records into the .xls
// container, and read back forward in small pieces.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "xls/container/xls_container.h"
#include "xls/ole2/ole2_file.h"

namespace {

using namespace varnex;

constexpr std::size_t kStreamBytes = 32u << 20;
constexpr std::uint16_t kRecordData = 96;

// A sink that keeps nothing, so that the figures are those of the compound file writer alone.
class TNullStream : public TStream {
public:
    std::size_t Read(void*, std::size_t) override { return 0; }
    void Write(const void*, std::size_t count) override
    {
        FPosition += static_cast<std::int64_t>(count);
        FSize = std::max(FSize, FPosition);
    }
    std::int64_t Position() const override { return FPosition; }
    void Seek(std::int64_t position) override { FPosition = position; }
    std::int64_t Size() const override { return FSize; }

private:
    std::int64_t FPosition = 0;
    std::int64_t FSize = 0;
};

void WriteWorkbook(const std::vector<std::uint8_t>& container, TStream& output)
{
    TMemoryStream input(container);
    TOle2File ole(input, false);
    ole.PrepareForWrite(output, u"Workbook");
    std::vector<std::uint8_t> data(kRecordData, 0x5A);
    while (ole.StreamPosition() < kStreamBytes) {
        ole.WriteRecordHeader(0x00FD, kRecordData);
        ole.WriteBytes(data.data(), data.size());
    }
    ole.FinishWrite();
}

void BM_Ole2WriteRecords(benchmark::State& state)
{
    const auto container = MakeXlsContainer(std::chrono::system_clock::now());
    for (auto _ : state) {
        TNullStream output;
        WriteWorkbook(container, output);
        benchmark::DoNotOptimize(output.Size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}

void BM_Ole2ReadForward(benchmark::State& state)
{
    TMemoryStream written;
    WriteWorkbook(MakeXlsContainer(std::chrono::system_clock::now()), written);
    TMemoryStream input(written.Bytes());
    std::vector<std::uint8_t> buffer(kRecordData + 4);
    for (auto _ : state) {
        input.Seek(0);
        TOle2File ole(input, false);
        ole.SelectStream(u"Workbook", false);
        while (ole.StreamPosition() + buffer.size() <= ole.StreamSize()) ole.ReadBytes(buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
}

BENCHMARK(BM_Ole2WriteRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ole2ReadForward)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
