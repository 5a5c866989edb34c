#pragma once
// The fixed compound file behind every new .xls workbook, built from its description: summary
// information, document summary information and CompObj in the mini stream, a 4096-byte "Workbook".
#include <cstdint>
#include <string>
#include <vector>

namespace varnex {

// The container as stored: both timestamps zero, "Workbook" 4096 zero bytes.
std::vector<std::uint8_t> FixedXlsContainer();

// The three small streams as they lie in the container's mini stream.
std::vector<std::uint8_t> FixedSummaryInformation();
std::vector<std::uint8_t> FixedDocumentSummaryInformation();
std::vector<std::uint8_t> FixedCompObj();

// The document properties that an .xls carries in its two property sets.
struct TXlsPropertyTexts {
    std::u16string Title, Subject, Author, Keywords, Comments, LastAuthor;  // summary information
    std::u16string Category, Manager, Company;                              // document summary information
    bool Any() const;
};

// The summary information holding the texts beside the fixed container's properties, both times set to
// fileTime. Texts go in code page 1252 when they all fit it, else in UTF-8 (code page 65001).
std::vector<std::uint8_t> SummaryInformationWith(const TXlsPropertyTexts& texts, std::uint64_t fileTime);
// The fixed document summary information with the category, manager and company that are not empty.
std::vector<std::uint8_t> DocumentSummaryInformationWith(const TXlsPropertyTexts& texts);

}  // namespace varnex
