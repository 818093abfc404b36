#include "host/image_file.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "host/input_file.h"

const char* const acceptedImageFormats = "PNG";

namespace {
// Bounds for the chunks beside the image data, which the list never uses: text or a colour
// profile of megabytes is only there to make the reader allocate.
constexpr png_alloc_size_t maxChunkBytes = 8u << 20;
constexpr png_uint_32 maxAncillaryChunks = 128;

// libpng reports a fault by calling the error function, which must not return. It jumps back to
// the setjmp of the step that made the call. A step owns nothing that a destructor would free
// (its callers do), so the jump skips no clean-up; the fault becomes an exception after it.
struct Fault {
    std::jmp_buf jump;
    char message[200] = {};
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    Fault* fault = static_cast<Fault*>(png_get_error_ptr(png));
    std::snprintf(fault->message, sizeof fault->message, "%s", message);
    std::longjmp(fault->jump, 1);
}

// An odd ancillary chunk in an otherwise sound picture is no reason to say anything.
void onWarning(png_structp, png_const_charp) {}

std::uint32_t bigEndian(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// What libpng reads: the bytes of a whole file at hand, or a file read as libpng asks for it, so
// that a file is read no further than its picture goes (an endless one that starts as a sound
// PNG is read up to its end chunk, and one that goes on into nonsense fails there). Each chunk's
// length is checked as it passes: libpng takes a chunk longer than its limit as a benign fault,
// warns, and goes on to allocate what the length claims, up to 2 GB for a file of a few bytes, so
// no chunk may claim more than the file holds, or may hold where its size is not known.
class Source {
public:
    // A whole file: a chunk past its end is damage.
    Source(const unsigned char* bytes, std::size_t size) : at(bytes), left(size), most(size) {}
    // A file whose first bytes were read into `head`, of at most `most` bytes in all. A chunk
    // past them is damage, or, given a `refusal`, the file refused with it.
    Source(InputFile& file, std::string head, std::uint64_t most, std::string refusal)
        : file(&file), head(std::move(head)), most(most), refusal(std::move(refusal)) {}

    // Copies the next `count` bytes; false, with the fault set, when they are not to be had.
    bool deliver(unsigned char* out, std::size_t count) {
        try {
            if (!take(out, count)) return failed("the file ends early", false);
        } catch (const InputFileError& failure) {
            return failed(failure.what(), true);
        }
        return watch(out, count);
    }
    const std::string& fault() const { return problem; }
    // The fault is the file's, said whole, not damage in the picture.
    bool refused() const { return refusedWhole; }

private:
    bool failed(std::string why, bool whole) {
        problem = std::move(why);
        refusedWhole = whole;
        return false;
    }

    bool take(unsigned char* out, std::size_t count) {
        if (file == nullptr) {
            if (count > left) return false;
            std::memcpy(out, at, count);
            at += count;
            left -= count;
            return true;
        }
        const std::size_t fromHead = std::min(count, head.size() - headUsed);
        std::memcpy(out, head.data() + headUsed, fromHead);
        headUsed += fromHead;
        return fromHead == count ||
               file->read(out + fromHead, count - fromHead) == count - fromHead;
    }

    // The bytes just delivered: where they hold the next chunk's length and type, its length
    // must fit.
    bool watch(const unsigned char* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count && !ended;) {
            const std::uint64_t place = offset + i;
            if (place < nextChunk) {
                i += std::size_t(std::min<std::uint64_t>(count - i, nextChunk - place));
                continue;
            }
            header[place - nextChunk] = bytes[i++];
            if (place - nextChunk < 7) continue;
            const std::uint32_t length = bigEndian(header);
            if (nextChunk + 8 + length > most) {
                return refusal.empty() ? failed("a chunk runs past the end of the file", false)
                                       : failed(refusal, true);
            }
            ended = std::memcmp(header + 4, "IEND", 4) == 0;
            nextChunk += 8 + std::uint64_t(length) + 4;  // length and type, data, check sum
        }
        offset += count;
        return true;
    }

    const unsigned char* at = nullptr;
    std::size_t left = 0;
    InputFile* file = nullptr;
    std::string head;
    std::size_t headUsed = 0;
    std::uint64_t most;
    std::string refusal;
    std::uint64_t offset = 0;     // of the next byte to be delivered
    std::uint64_t nextChunk = 8;  // past the signature
    unsigned char header[8] = {};
    bool ended = false;
    std::string problem;
    bool refusedWhole = false;
};

void readSource(png_structp png, png_bytep out, png_size_t count) {
    Source* source = static_cast<Source*>(png_get_io_ptr(png));
    if (!source->deliver(out, count)) png_error(png, source->fault().c_str());
}

struct Layout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int passes = 1;
};

// The steps, each guarded by its own setjmp; false when libpng reported a fault.
bool readHeader(png_structp png, png_infop info, Fault* fault, Layout* layout) {
    if (setjmp(fault->jump)) return false;
    png_set_user_limits(png, maxImageSide, maxImageSide);
    png_set_chunk_malloc_max(png, maxChunkBytes);
    png_set_chunk_cache_max(png, maxAncillaryChunks);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &layout->width, &layout->height, &depth, &colour, nullptr, nullptr,
                 nullptr);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (depth == 16) png_set_strip_16(png);
    if ((colour & PNG_COLOR_MASK_ALPHA) != 0) png_set_strip_alpha(png);
    if ((colour & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    layout->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(layout->width) * 3) {
        png_error(png, "the rows do not come out as RGB");
    }
    return true;
}

// A picture read in one pass grows with its rows, so a file that claims far more pixels than it
// holds fails before the memory for all of them is taken.
bool readRows(png_structp png, Fault* fault, const Layout* layout,
              std::vector<unsigned char>* rgb) {
    if (setjmp(fault->jump)) return false;
    const std::size_t stride = std::size_t(layout->width) * 3;
    if (layout->passes > 1) rgb->resize(stride * layout->height);
    for (int pass = 0; pass < layout->passes; ++pass) {
        for (png_uint_32 y = 0; y < layout->height; ++y) {
            if (rgb->size() < stride * (y + 1)) rgb->resize(stride * (y + 1));
            png_read_row(png, rgb->data() + stride * y, nullptr);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

class Reader {
public:
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }

    png_structp png = nullptr;
    png_infop info = nullptr;
    Fault fault;
};

bool createReader(Reader* reader, Source* source) {
    Fault* fault = &reader->fault;
    if (setjmp(fault->jump)) return false;
    reader->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, fault, onError, onWarning);
    if (reader->png != nullptr) reader->info = png_create_info_struct(reader->png);
    if (reader->info == nullptr) {
        std::snprintf(fault->message, sizeof fault->message, "out of memory");
        return false;
    }
    png_set_read_fn(reader->png, source, readSource);
    return true;
}

DecodedImage decode(Source& source, const std::string& name) {
    Reader reader;
    Layout layout;
    DecodedImage image;
    if (!createReader(&reader, &source) ||
        !readHeader(reader.png, reader.info, &reader.fault, &layout) ||
        !readRows(reader.png, &reader.fault, &layout, &image.rgb)) {
        if (source.refused()) throw ImageFileError(source.fault());
        throw ImageFileError(name + ": damaged PNG file: " + reader.fault.message);
    }
    image.width = int(layout.width);
    image.height = int(layout.height);
    return image;
}

std::string notAccepted(const std::string& name) {
    return name + ": not a " + acceptedImageFormats + " file (images are read from " +
           acceptedImageFormats + " files only)";
}

// The picture's width and height, from its first chunk; none where the file does not start
// with one.
struct Header {
    std::uint32_t width, height;
    int depth, colour;
};
constexpr std::size_t headerBytes = 8 + 8 + 13;  // the signature, then IHDR's length, type, data

std::optional<Header> headerOf(const unsigned char* bytes, std::size_t size) {
    if (size < headerBytes || std::memcmp(bytes + 12, "IHDR", 4) != 0) return std::nullopt;
    return Header{bigEndian(bytes + 16), bigEndian(bytes + 20), bytes[24], bytes[25]};
}

// A PNG, and one of a size an image may have: said in the picture's own terms before libpng's
// limit would say it in its own.
void checkHeader(const unsigned char* bytes, std::size_t size, const std::string& name) {
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) throw ImageFileError(notAccepted(name));
    const std::optional<Header> header = headerOf(bytes, size);
    if (header && (header->width > std::uint32_t(maxImageSide) ||
                   header->height > std::uint32_t(maxImageSide))) {
        throw ImageFileError(name + ": " + std::to_string(header->width) + " x " +
                             std::to_string(header->height) + " pixels, larger than the " +
                             std::to_string(maxImageSide) + " x " + std::to_string(maxImageSide) +
                             " an image may have");
    }
}

// The most a PNG file of the declared picture may hold: its rows uncompressed with their filter
// bytes, an eighth more for deflate's stored blocks and the chunks around them, and room for
// the chunks beside the image data. Any real file, being compressed, stays below it.
std::uint64_t fileLimitOf(const std::optional<Header>& header) {
    constexpr std::uint64_t besideImageData = 64u << 20;
    if (!header) return besideImageData;
    const int channels[] = {1, 0, 3, 1, 2, 0, 4};
    const int perPixel = header->colour >= 0 && header->colour <= 6 ? channels[header->colour] : 4;
    const std::uint64_t bits = std::uint64_t(header->width) * perPixel * std::max(header->depth, 1);
    const std::uint64_t rows = std::uint64_t(header->height) * (1 + (bits + 7) / 8);
    return rows + rows / 8 + besideImageData;
}
}  // namespace

DecodedImage decodeImage(const unsigned char* bytes, std::size_t size, const std::string& name) {
    checkHeader(bytes, size, name);
    Source source(bytes, size);
    return decode(source, name);
}

DecodedImage readImageFile(const std::string& path) {
    try {
        InputFile file(path, "image");
        std::string head;
        file.read(head, headerBytes);
        const auto* data = reinterpret_cast<const unsigned char*>(head.data());
        checkHeader(data, head.size(), path);
        const std::optional<Header> header = headerOf(data, head.size());
        const std::uint64_t limit = fileLimitOf(header);
        const std::string limitText =
            header ? "a PNG file of " + std::to_string(header->width) + " x " +
                         std::to_string(header->height) + " pixels may be (" + sizeText(limit) + ")"
                   : "the " + sizeText(limit) + " a PNG file without a header may be";
        file.checkSize(limit, limitText);
        // A file whose size is known may hold no chunk past its end; one whose size is not
        // known (a pipe, a device), none past the limit.
        Source source = file.size()
                            ? Source(file, std::move(head), *file.size(), "")
                            : Source(file, std::move(head), limit, file.tooLarge(limitText).what());
        return decode(source, path);
    } catch (const InputFileError& failure) {
        throw ImageFileError(failure.what());
    } catch (const std::bad_alloc&) {
        throw ImageFileError(path + ": too large to be held in memory");
    }
}
