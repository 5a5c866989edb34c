#include "xlsx/package/part_names.h"

#include <vector>

namespace varnex {

std::u16string ResolvePartTarget(std::u16string_view sourcePart, std::u16string_view target)
{
    std::u16string path;
    if (!target.empty() && target.front() == '/') {
        path = target;
    } else {
        const std::size_t slash = sourcePart.rfind(u'/');
        path = slash == std::u16string_view::npos ? u"/" : std::u16string(sourcePart.substr(0, slash + 1));
        path += target;
    }
    // Collapse "." and ".." segments; ".." never climbs above the package root.
    std::vector<std::u16string> segments;
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find(u'/', start);
        if (end == std::u16string::npos) end = path.size();
        const std::u16string segment = path.substr(start, end - start);
        if (segment == u"..") {
            if (!segments.empty()) segments.pop_back();
        } else if (segment != u"." && !segment.empty()) {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::u16string result;
    for (const std::u16string& segment : segments) result += u"/" + segment;
    return result.empty() ? u"/" : result;
}

}  // namespace varnex
