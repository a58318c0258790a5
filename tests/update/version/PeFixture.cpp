/*
 * Builds a minimal PE image in memory. A DOS stub points at the PE header at 0x40, which carries a
 * PE32 or PE32+ optional header and one .rsrc section at RVA 0x1000. The section's raw data starts
 * at file offset 0x200. The resource bytes are laid out first, as a type, name and language
 * directory tree, because their size feeds the headers; BuildPeImage is the one-language form.
 */
#include "tests/update/version/PeFixture.h"

namespace {

// Little-endian; At + 1 must lie inside Out.
void Put16(std::vector<std::uint8_t>& Out, std::size_t At, std::uint32_t Value) {
    Out[At] = static_cast<std::uint8_t>(Value & 0xFF);
    Out[At + 1] = static_cast<std::uint8_t>((Value >> 8) & 0xFF);
}

void Put32(std::vector<std::uint8_t>& Out, std::size_t At, std::uint32_t Value) {
    Put16(Out, At, Value & 0xFFFF);
    Put16(Out, At + 2, Value >> 16);
}

constexpr std::size_t PeHeader = 0x40;
constexpr std::size_t RawStart = 0x200;
constexpr std::uint32_t SectionRva = 0x1000;

} // namespace

std::vector<std::uint8_t> BuildPeImage(bool Pe32Plus,
                                       const std::optional<std::vector<std::uint8_t>>& VersionBlock,
                                       std::uint16_t Language) {
    // Without a block the section stays empty and no resource directory entry is set.
    if (!VersionBlock)
        return BuildPeImageLanguages(Pe32Plus, {});
    return BuildPeImageLanguages(Pe32Plus, {{Language, *VersionBlock}});
}

std::vector<std::uint8_t> BuildPeImageLanguages(
    bool Pe32Plus, const std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>>& Blocks) {
    // Resource section: type and name directories with one entry each, the
    // language directory, the data entries, the blocks.
    const std::size_t Count = Blocks.size();
    // Root directory at 0, name directory at 0x18, language directory at 0x30 with 8-byte entries
    // from 0x40, then 16-byte data entries; for one block DataEntries is 0x48 and the block starts
    // at 0x58.
    const std::size_t DataEntries = 0x40 + 8 * Count;
    std::vector<std::uint8_t> Rsrc(DataEntries + 16 * Count, 0);
    if (Count > 0) {
        // Offset 0x0E counts ID entries; the root's one entry is type 16, RT_VERSION, and the high
        // bit marks 0x18 as a subdirectory.
        Put16(Rsrc, 0x0E, 1);
        Put32(Rsrc, 0x10, 16);
        Put32(Rsrc, 0x14, 0x80000000u | 0x18);
        Put16(Rsrc, 0x18 + 0x0E, 1);
        Put32(Rsrc, 0x18 + 0x10, 1);
        Put32(Rsrc, 0x18 + 0x14, 0x80000000u | 0x30);
        Put16(Rsrc, 0x30 + 0x0E, static_cast<std::uint32_t>(Count));
        for (std::size_t I = 0; I < Count; ++I) {
            const std::size_t Entry = 0x40 + 8 * I;
            const std::size_t Data = DataEntries + 16 * I;
            Put32(Rsrc, Entry, Blocks[I].first);
            Put32(Rsrc, Entry + 4, static_cast<std::uint32_t>(Data));
            // Each block starts 4-aligned after the previous one, and its data entry holds that
            // place as an RVA.
            while (Rsrc.size() % 4 != 0)
                Rsrc.push_back(0);
            Put32(Rsrc, Data, SectionRva + static_cast<std::uint32_t>(Rsrc.size()));
            Put32(Rsrc, Data + 4, static_cast<std::uint32_t>(Blocks[I].second.size()));
            Rsrc.insert(Rsrc.end(), Blocks[I].second.begin(), Blocks[I].second.end());
        }
    }
    // Rounded up to the 0x200 file alignment, e.g. 0x2A0 becomes 0x400.
    const std::size_t RawSize = (Rsrc.size() + 0x1FF) & ~std::size_t{0x1FF};
    std::vector<std::uint8_t> Image(RawStart + RawSize, 0);
    Image[0] = 'M';
    Image[1] = 'Z';
    Put32(Image, 0x3C, PeHeader);
    Image[PeHeader] = 'P';
    Image[PeHeader + 1] = 'E';
    const std::size_t Coff = PeHeader + 4;
    const std::uint32_t OptionalSize = Pe32Plus ? 240 : 224;
    // Machine i386 or x86-64, with one section.
    Put16(Image, Coff, Pe32Plus ? 0x8664 : 0x14C);
    Put16(Image, Coff + 2, 1);
    Put16(Image, Coff + 16, OptionalSize);
    Put16(Image, Coff + 18, Pe32Plus ? 0x0022 : 0x0102);
    const std::size_t Optional = Coff + 20;
    Put16(Image, Optional, Pe32Plus ? 0x20B : 0x10B);
    // Data directories start 96 or 112 bytes into the optional header, right after their count;
    // the resource entry is index 2, at 0xD8 for PE32+.
    const std::size_t Directories = Optional + (Pe32Plus ? 112 : 96);
    Put32(Image, Optional + (Pe32Plus ? 32 : 32), 0x1000); // section alignment
    Put32(Image, Optional + 36, 0x200);                    // file alignment
    Put32(Image, Optional + 56, SectionRva + 0x1000);      // size of image
    Put32(Image, Optional + 60, RawStart);                 // size of headers
    Put16(Image, Optional + 68, 2);                        // subsystem: GUI
    Put32(Image, Directories - 4, 16);
    if (Count > 0) {
        Put32(Image, Directories + 16, SectionRva);
        Put32(Image, Directories + 20, static_cast<std::uint32_t>(Rsrc.size()));
    }
    // The section header follows the optional header, at 0x148 for PE32+; the name's padding is
    // already zero.
    const std::size_t Section = Optional + OptionalSize;
    const char Name[] = ".rsrc";
    for (std::size_t I = 0; I < 5; ++I)
        Image[Section + I] = static_cast<std::uint8_t>(Name[I]);
    Put32(Image, Section + 8, static_cast<std::uint32_t>(Rsrc.size()));
    Put32(Image, Section + 12, SectionRva);
    Put32(Image, Section + 16, static_cast<std::uint32_t>(RawSize));
    Put32(Image, Section + 20, RawStart);
    Put32(Image, Section + 36, 0x40000040u); // initialised data, readable
    std::copy(Rsrc.begin(), Rsrc.end(), Image.begin() + RawStart);
    return Image;
}
