#include "cli/parallel_conversions.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tablinor::cli {
namespace {

struct TResult {
    QString Out;
    QString Err;
    bool Converted = false;
    bool Done = false;
};

}  // namespace

bool ConvertAtOnce(const QStringList& reports, int jobs, const TConvertOne& convert, QTextStream& out, QTextStream& err)
{
    std::vector<TResult> results(static_cast<std::size_t>(reports.size()));
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<qsizetype> next = 0;
    const auto work = [&] {
        for (qsizetype i = next++; i < reports.size(); i = next++) {
            TResult result;
            {
                QTextStream reportOut(&result.Out);
                QTextStream reportErr(&result.Err);
                try {
                    result.Converted = convert(reports[i], reportOut, reportErr);
                } catch (const std::exception& e) {
                    reportErr << "tablinor-convert: " << reports[i] << ": " << QString::fromUtf8(e.what()) << '\n';
                }
            }
            {
                std::lock_guard lock(mutex);
                result.Done = true;
                results[static_cast<std::size_t>(i)] = std::move(result);
            }
            finished.notify_all();
        }
    };

    std::vector<std::thread> threads;
    for (int j = 0; j < std::min<qsizetype>(jobs, reports.size()); ++j) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads; none at all and this thread converts them in turn below
        }
    }
    if (threads.empty()) work();

    bool allConverted = true;
    for (std::size_t i = 0; i < results.size(); ++i) {
        TResult result;
        {
            std::unique_lock lock(mutex);
            finished.wait(lock, [&] { return results[i].Done; });
            result = std::move(results[i]);
        }
        err << result.Err;
        err.flush();
        out << result.Out;
        out.flush();
        allConverted = result.Converted && allConverted;
    }
    for (std::thread& t : threads) t.join();
    return allConverted;
}

}  // namespace tablinor::cli
