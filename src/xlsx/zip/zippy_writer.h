#pragma once
// Streams entries one after another into a ZIP archive: no data descriptors, no ZIP64, UTF-8 names.
#include <memory>
#include <string>

#include "io/spill_file.h"
#include "io/stream.h"
#include "xlsx/zip/piece_deflater.h"
#include "xlsx/zip/zip_file_info.h"

namespace varnex {

class TXCompressStream;
class TStoredStream;
class TZippyReader;

class TZippyWriter {
public:
    static constexpr int Stored = 0;
    static constexpr int Deflated = 8;
    static constexpr int Automatic = -1;

    TZippyWriter();
    // Completes the archive, swallowing errors: call Close() to see them.
    ~TZippyWriter();
    TZippyWriter(const TZippyWriter&) = delete;
    TZippyWriter& operator=(const TZippyWriter&) = delete;

    void SetStream(TStream* stream, bool ownsStream);
    // An earlier archive whose deflated entries are copied unchanged when an entry of the same name
    // gets exactly their content (see TXCompressStream). It must outlive the writer's entries.
    void SetEarlierArchive(TZippyReader* earlier) { FEarlier = earlier; }
    // How the entries opened from now on are deflated.
    void SetDeflateSettings(const TDeflateSettings& settings) { FDeflate = settings; }
    // The returned stream belongs to the writer and lives until the next NewEntry or Close.
    TStream& NewEntry(const std::u16string& name, int method, const TZipDateTime& timestamp);
    TStream& NewEntry(const std::u16string& name, int method);
    // A deflated entry whose compressed bytes were made elsewhere: its local header already carries
    // the CRC and sizes, then the bytes are copied from the spill. The archive is the same as if the
    // content had been written to NewEntry(name, Deflated).
    void AddDeflatedEntry(const std::u16string& name, const TDeflatedData& data);
    // Finishes the open entry, writes the central directory and the end record.
    void Close();

    static int AutomaticMethod(const std::u16string& name);

private:
    // Finishes the open entry and checks what the new entry's headers will hold.
    std::unique_ptr<TZipFileInfo> BeginEntry(const std::u16string& name, int method, const TZipDateTime& timestamp);
    // Appends the entry to the list and writes its local header.
    void WriteLocalHeader(std::unique_ptr<TZipFileInfo> info);
    void FinishEntry();
    void WriteCentralHeader(const TZipFileInfo& info);
    void WriteEndRecord(std::int64_t directoryStart, std::int64_t directorySize);

    TStream* FStream = nullptr;
    bool FOwnsStream = false;
    TZipFileList FList{false};
    std::unique_ptr<TXCompressStream> FDeflated;
    std::unique_ptr<TStoredStream> FStored;
    TZippyReader* FEarlier = nullptr;
    TDeflateSettings FDeflate;
};

}  // namespace varnex
