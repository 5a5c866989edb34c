#include "xls/read/biff8_sst_reader.h"

#include "base/little_endian.h"

#include <algorithm>

namespace varnex::biff8 {

std::vector<TSSTRun> MakeSstRuns(std::span<const std::uint8_t> runBytes, std::size_t textLength,
                                 const TBiff8ReadContext& ctx)
{
    std::vector<TSSTRun> runs;
    runs.reserve(runBytes.size() / 4);
    for (std::size_t i = 0; i + 4 <= runBytes.size(); i += 4) {
        const std::uint32_t first = GetUInt16Le(runBytes.data() + i);
        const std::uint32_t font = static_cast<std::uint32_t>(ctx.FontIndex(GetUInt16Le(runBytes.data() + i + 2)));
        // The table needs ascending, distinct starts inside the text.
        if (first >= textLength || (!runs.empty() && first <= runs.back().FirstChar)) continue;
        runs.push_back({first, font});
    }
    return runs;
}

void ReadSstRecord(const TBiff8RecordCursor& cursor, TBiff8ReadContext& ctx)
{
    TBiffRecordReader r(cursor);
    TSST& sst = ctx.Wb.Globals.SST;
    if (r.Remaining() < 8) return;
    r.Skip(4);
    // Every entry takes at least three bytes, which bounds what a declared count may reserve.
    const std::uint32_t declared = r.U32();
    const std::uint32_t room = static_cast<std::uint32_t>(std::min<std::size_t>(declared, r.Remaining() / 3));
    sst.Reserve(static_cast<std::uint32_t>(sst.Count()) + room);
    ctx.SstIndex.reserve(ctx.SstIndex.size() + room);
    std::u16string text;
    std::vector<TSSTRun> runs;
    while (r.Remaining() > 0) {
        const std::size_t count = r.U16();
        const std::uint8_t options = r.U8();
        const std::size_t runCount = (options & 0x08) ? r.U16() : 0;
        const std::size_t extSize = (options & 0x04) ? r.U32() : 0;
        bool wide = (options & 0x01) != 0;
        r.Chars(count, wide, text);
        std::uint32_t slot;
        if (runCount > 0) {
            if (runCount > r.Remaining() / 4) r.Skip(r.Remaining() + 1);
            runs = MakeSstRuns(r.Bytes(runCount * 4), text.size(), ctx);
            r.Skip(extSize);
            slot = sst.Add(text, runs);
        } else {
            r.Skip(extSize);
            slot = sst.Add(text);
        }
        // A fresh entry holds the read's own reference; a repeated one already had it.
        if (sst.RefCount(slot) == 1) ctx.SstOwned.push_back(slot);
        else sst.Release(slot);
        ctx.SstIndex.push_back(slot);
    }
}

}  // namespace varnex::biff8
