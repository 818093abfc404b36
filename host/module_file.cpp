#include "host/module_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr std::uint64_t noEnd = std::numeric_limits<std::uint64_t>::max();

// The bytes of a table, or noEnd where no file could hold them.
std::uint64_t tableBytes(std::uint64_t count, std::uint64_t entryBytes) {
    return entryBytes != 0 && count > noEnd / entryBytes ? noEnd : count * entryBytes;
}

// Reads only what the file holds: a header names offsets anywhere, and the file itself is the
// bound of every read.
class FileBytes {
public:
    FileBytes(const std::string& path, std::uint64_t size)
        : in(path, std::ios::binary), size(size) {}

    bool opened() const { return in.is_open(); }
    std::uint64_t bytes() const { return size; }
    bool holds(std::uint64_t offset, std::uint64_t length) const {
        return offset <= size && length <= size - offset;
    }
    // The `count` bytes at `offset`; false where the file does not hold them all.
    bool read(std::uint64_t offset, unsigned char* out, std::size_t count) {
        return holds(offset, count) && readSome(offset, out, count) == count;
    }
    // As many of the `count` bytes at `offset` as the file holds; answers how many.
    std::size_t readSome(std::uint64_t offset, unsigned char* out, std::size_t count) {
        if (offset > size) return 0;
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(in.gcount());
    }

private:
    std::ifstream in;
    std::uint64_t size;
};

// The end of the furthest part of the file that its headers place, kept as they are read.
class Extent {
public:
    void part(std::uint64_t offset, std::uint64_t length) {
        end = length > noEnd - offset ? noEnd : std::max(end, offset + length);
    }
    void table(std::uint64_t offset, std::uint64_t count, std::uint64_t entryBytes) {
        part(offset, tableBytes(count, entryBytes));
    }
    // noEnd where the headers place a part past the end of any file.
    std::uint64_t bytes() const { return end; }

private:
    std::uint64_t end = 0;
};

std::uint64_t word(const unsigned char* at, std::size_t bytes, bool bigEndian) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value = value << 8 | at[bigEndian ? i : bytes - 1 - i];
    return value;
}

// Where an ELF file's class keeps the fields that place its parts.
struct ElfLayout {
    std::size_t headerBytes;
    std::size_t addressBytes;  // of e_phoff, e_shoff, p_offset, p_filesz, sh_offset, sh_size
    std::size_t programTable, sectionTable, counts;  // e_phoff, e_shoff, e_phentsize
    std::size_t programBytes, programOffset, programFileBytes;
    std::size_t sectionBytes, sectionOffset, sectionSize, sectionInfo;
};
constexpr ElfLayout elf32{52, 4, 28, 32, 42, 32, 4, 16, 40, 16, 20, 28};
constexpr ElfLayout elf64{64, 8, 32, 40, 54, 56, 8, 32, 64, 24, 32, 44};
constexpr std::uint64_t noProgramEntry = 0;                      // PT_NULL
constexpr std::uint64_t noSection = 0, sectionWithoutBytes = 8;  // SHT_NULL, SHT_NOBITS
// Counts too large for the ELF header are kept in section 0.
constexpr std::uint64_t programCountElsewhere = 0xffff;

// Every segment and section in the file, and the header tables themselves. None when the file is
// no ELF file; 0 for a class or byte order this reading does not know, left to the loader.
std::optional<std::uint64_t> elfExtent(FileBytes& file) {
    unsigned char header[64] = {};
    const std::size_t got = file.readSome(0, header, sizeof header);
    constexpr unsigned char magic[] = {0x7f, 'E', 'L', 'F'};
    if (got < sizeof magic || std::memcmp(header, magic, sizeof magic) != 0) return std::nullopt;
    // Where the class itself is cut off, the smaller header is the least the file lacks.
    const ElfLayout& at = got > 4 && header[4] == 2 ? elf64 : elf32;
    Extent extent;
    extent.part(0, at.headerBytes);
    if (got < at.headerBytes) return extent.bytes();
    if ((header[4] != 1 && header[4] != 2) || (header[5] != 1 && header[5] != 2)) return 0;
    const bool big = header[5] == 2;
    const auto field = [&](const unsigned char* record, std::size_t offset, std::size_t bytes) {
        return word(record + offset, bytes, big);
    };
    const std::uint64_t programs = field(header, at.programTable, at.addressBytes);
    const std::uint64_t sections = field(header, at.sectionTable, at.addressBytes);
    const std::uint64_t programEntry = field(header, at.counts, 2);
    std::uint64_t programCount = field(header, at.counts + 2, 2);
    const std::uint64_t sectionEntry = field(header, at.counts + 4, 2);
    std::uint64_t sectionCount = field(header, at.counts + 6, 2);
    unsigned char entry[64];
    if (sections != 0 && (sectionCount == 0 || programCount == programCountElsewhere)) {
        extent.table(sections, 1, sectionEntry);
        const bool readable =
            sectionEntry >= at.sectionBytes && file.read(sections, entry, at.sectionBytes);
        if (sectionCount == 0 && readable) {
            sectionCount = field(entry, at.sectionSize, at.addressBytes);
        }
        if (programCount == programCountElsewhere) {
            programCount = readable ? field(entry, at.sectionInfo, 4) : 0;
        }
    }
    extent.table(programs, programCount, programEntry);
    if (sections != 0) extent.table(sections, sectionCount, sectionEntry);

    // Each table is read where the file holds it whole, which bounds its count by the file's size.
    if (programEntry >= at.programBytes &&
        file.holds(programs, tableBytes(programCount, programEntry))) {
        for (std::uint64_t i = 0; i < programCount; ++i) {
            if (!file.read(programs + i * programEntry, entry, at.programBytes)) break;
            if (field(entry, 0, 4) == noProgramEntry) continue;
            extent.part(field(entry, at.programOffset, at.addressBytes),
                        field(entry, at.programFileBytes, at.addressBytes));
        }
    }
    if (sections != 0 && sectionEntry >= at.sectionBytes &&
        file.holds(sections, tableBytes(sectionCount, sectionEntry))) {
        for (std::uint64_t i = 0; i < sectionCount; ++i) {
            if (!file.read(sections + i * sectionEntry, entry, at.sectionBytes)) break;
            const std::uint64_t type = field(entry, 4, 4);
            if (type == noSection || type == sectionWithoutBytes) continue;
            extent.part(field(entry, at.sectionOffset, at.addressBytes),
                        field(entry, at.sectionSize, at.addressBytes));
        }
    }
    return extent.bytes();
}

constexpr std::uint64_t dosHeaderBytes = 64, peHeaderPlace = 0x3c;
constexpr std::uint64_t peHeaderBytes = 24;  // "PE\0\0" and the file header
constexpr std::uint64_t peSectionBytes = 40;

// The headers (as SizeOfHeaders gives them, and the tables read) and every section's raw data.
// None when the file is no PE file.
std::optional<std::uint64_t> peExtent(FileBytes& file) {
    unsigned char dos[dosHeaderBytes] = {};
    const std::size_t got = file.readSome(0, dos, sizeof dos);
    if (got < 2 || dos[0] != 'M' || dos[1] != 'Z') return std::nullopt;
    Extent extent;
    extent.part(0, dosHeaderBytes);
    if (got < dosHeaderBytes) return extent.bytes();
    const std::uint64_t pe = word(dos + peHeaderPlace, 4, false);
    extent.part(pe, peHeaderBytes);
    unsigned char header[peHeaderBytes];
    if (!file.read(pe, header, sizeof header)) return extent.bytes();
    if (std::memcmp(header, "PE\0\0", 4) != 0) return std::nullopt;
    const std::uint64_t sectionCount = word(header + 6, 2, false);
    const std::uint64_t optionalBytes = word(header + 20, 2, false);
    const std::uint64_t optional = pe + peHeaderBytes, sections = optional + optionalBytes;
    extent.part(optional, optionalBytes);
    extent.table(sections, sectionCount, peSectionBytes);
    unsigned char sizeOfHeaders[4];
    if (optionalBytes >= 64 && file.read(optional + 60, sizeOfHeaders, 4)) {
        extent.part(0, word(sizeOfHeaders, 4, false));
    }
    if (file.holds(sections, tableBytes(sectionCount, peSectionBytes))) {
        for (std::uint64_t i = 0; i < sectionCount; ++i) {
            unsigned char section[peSectionBytes];
            if (!file.read(sections + i * peSectionBytes, section, sizeof section)) break;
            const std::uint64_t rawBytes = word(section + 16, 4, false);
            if (rawBytes != 0) extent.part(word(section + 20, 4, false), rawBytes);
        }
    }
    return extent.bytes();
}

const char* kindOf(fs::file_type type) {
    switch (type) {
        case fs::file_type::directory:
            return "a folder";
        case fs::file_type::fifo:
            return "a named pipe";
        case fs::file_type::character:
            return "a character device";
        case fs::file_type::block:
            return "a block device";
        case fs::file_type::socket:
            return "a socket";
        default:
            return "a special file";
    }
}
}  // namespace

std::optional<std::string> moduleFileFault(const std::string& path, ModuleFormat format) {
    std::error_code failed;
    const fs::file_status status = fs::status(path, failed);
    if (failed) return std::nullopt;
    // Opened, a named pipe or a device would hold the loader, and this reading, for ever.
    if (!fs::is_regular_file(status)) {
        return std::string(kindOf(status.type())) + ", not a module file";
    }
    const std::uintmax_t size = fs::file_size(path, failed);
    if (failed) return std::nullopt;
    if (size == 0) return std::string("empty, not a module file");
    FileBytes file(path, size);
    if (!file.opened()) return std::nullopt;
    const bool elf = format == ModuleFormat::elf;
    const std::optional<std::uint64_t> described = elf ? elfExtent(file) : peExtent(file);
    if (!described) {
        return std::string("not a module for this system: it has no ") + (elf ? "ELF" : "PE") +
               " header";
    }
    if (*described == noEnd) {
        return std::string("damaged: its headers place a part past the end of any file");
    }
    if (*described > file.bytes()) {
        return "cut short: its headers describe " + std::to_string(*described) +
               " bytes, the file holds " + std::to_string(file.bytes());
    }
    return std::nullopt;
}
