#pragma once

#include <QString>

#include <optional>

#include "workbook/hyperlink.h"

namespace tablinor {

enum class THyperLinkType { URL, LocalFile };

struct THyperLink {
    THyperLinkType LinkType = THyperLinkType::URL;
    QString Address;
    QString Description;
    QString TargetFrame;
    QString TextMark;

    bool operator==(const THyperLink&) const = default;
};

// The first link of a cell text: the href of its first "<a " tag, or, when the grid shows URLs,
// the whole text when it starts with a known URL prefix.
std::optional<THyperLink> FindHyperlink(QStringView text, bool urlShow);

// The link as the workbook keeps it (its cell is set where it is added).
varnex::THyperlink WorkbookHyperlink(const THyperLink& link);

}  // namespace tablinor
