#pragma once
// Allocation tables of a compound file: the FAT over sectors and the mini FAT over mini sectors, with
// the links found bad by the cycle check and a cache that lets forward reads follow a chain once.
#include <cstdint>
#include <vector>

namespace varnex {

// Marks every sector that some link points to; a second link to a marked sector, or a link to its own
// sector, makes that link's position bad.
class TOleCycleDetector {
public:
    explicit TOleCycleDetector(std::size_t sectorCount) : FMarked(sectorCount, false) {}
    void Mark(std::uint32_t sector);
    // Checks the link at position with value; returns false when the position is bad.
    bool Check(std::uint32_t position, std::uint32_t value);

private:
    std::vector<bool> FMarked;
};

class TOle2FAT {
public:
    void Append(std::uint32_t link) { FLinks.push_back(link); }
    std::size_t Count() const { return FLinks.size(); }
    // Runs the cycle check over all links; premarked are the sectors that start chains of the header.
    void CheckCycles(const std::vector<std::uint32_t>& premarked);
    bool IsBad(std::uint32_t position) const;

    // The sector after sector; fails when the link is bad, out of range or ends the chain.
    std::uint32_t Next(std::uint32_t sector) const;
    // The link stored for sector, checked as Next but an end of chain is returned as is.
    std::uint32_t Follow(std::uint32_t sector) const;
    // The sector reached after steps links from start, continuing the last walk when it can.
    std::uint32_t Walk(std::uint32_t start, std::uint64_t steps);

private:
    std::vector<std::uint32_t> FLinks;
    std::vector<bool> FBad;
    std::uint32_t FCacheStart = 0;
    std::uint64_t FCacheSteps = 0;
    std::uint32_t FCacheSector = 0;
    bool FCacheValid = false;
};

class TOle2MiniFAT : public TOle2FAT {};

}  // namespace varnex
